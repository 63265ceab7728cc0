// The one query made of a configuration's fonts: the files of a family's faces.
#include "ui/platform/fontconfig_objects.h"

// Lists the fonts of `config` that match a pattern holding only the family, asking for nothing but
// their file paths.
std::vector<std::string> familyFiles(FcConfig *config, const char *family)
{
    const FcOwned<FcPattern, FcPatternDestroy> pattern(
        FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, family, nullptr));
    const FcOwned<FcObjectSet, FcObjectSetDestroy> objects(FcObjectSetBuild(FC_FILE, nullptr));
    const FcOwned<FcFontSet, FcFontSetDestroy> fonts(FcFontList(config, pattern.get(), objects.get()));
    std::vector<std::string> files;
    // A null font set skips the loop, so the result is empty.
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcChar8 *file = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch) {
            // Copied, since `file` points into the pattern that `fonts` frees on return.
            files.emplace_back(chars(file));
        }
    }
    return files;
}
