// fontconfig's objects held by std::unique_ptr, and the one query made of a configuration's fonts.
#pragma once

#include <fontconfig/fontconfig.h>

#include <memory>
#include <string>
#include <vector>

// Frees a fontconfig object with the function fontconfig has for its type.
template <auto free>
struct FcFree {
    template <typename T>
    void operator()(T *object) const
    {
        free(object);
    }
};

template <typename T, auto free>
using FcOwned = std::unique_ptr<T, FcFree<free>>;

using FcConfigOwned = FcOwned<FcConfig, FcConfigDestroy>;
using FcStrListOwned = FcOwned<FcStrList, FcStrListDone>;

inline const char *chars(const FcChar8 *text)
{
    return reinterpret_cast<const char *>(text);
}

// The file of every face of `family` in `config`, in fontconfig's order; none where it has none.
std::vector<std::string> familyFiles(FcConfig *config, const char *family);
