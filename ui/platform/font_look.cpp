// The look at the system's whole font configuration: where the program's families are, and what decided it.
#include "ui/platform/font_look.h"

#include "ui/platform/fontconfig_objects.h"

#include <QByteArray>

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <set>

namespace {

// The environment that decides where fontconfig looks for the user's configuration, fonts and caches.
constexpr std::array placeVariables = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                       "FONTCONFIG_SYSROOT"};

// When a file or folder last changed, in nanoseconds, or -1 where there is none. A font added to a folder or
// removed from it, or a rule file added, changes its folder's time; fontconfig checks its caches by the same.
long long changeTime(const std::string &path)
{
    struct stat status{};
    if (stat(path.c_str(), &status) != 0) {
        return -1;
    }
    return static_cast<long long>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
}

// The places as the environment's bytes name them.
std::vector<std::pair<std::string, std::string>> placesEnvironment()
{
    std::vector<std::pair<std::string, std::string>> environment;
    for (const char *name : placeVariables) {
        environment.emplace_back(name, qgetenv(name).toStdString());
    }
    return environment;
}

} // namespace

bool upToDate(const FontFolders &folders)
{
    const auto unchanged = [](const auto &entry) { return changeTime(entry.first) == entry.second; };
    return folders.environment == placesEnvironment()
        && std::all_of(folders.checked.begin(), folders.checked.end(), unchanged)
        && std::all_of(folders.fontFolders.begin(), folders.fontFolders.end(), unchanged);
}

std::optional<FontFolders> lookAtSystemFonts(const std::vector<std::string> &families)
{
    // A second's margin for file systems whose times are coarser than the clock.
    timespec clock{};
    clock_gettime(CLOCK_REALTIME, &clock);
    const long long began = (static_cast<long long>(clock.tv_sec) - 1) * 1'000'000'000 + clock.tv_nsec;
    const FcConfigOwned system(FcInitLoadConfigAndFonts());
    if (!system) {
        return std::nullopt;
    }
    FontFolders found;
    found.environment = placesEnvironment();
    const auto check = [&](std::initializer_list<FcStrList *> lists, auto &into) {
        std::set<std::string> paths;
        for (FcStrList *list : lists) {
            const FcStrListOwned owned(list);
            while (const FcChar8 *path = FcStrListNext(list)) {
                paths.insert(chars(path));
            }
        }
        for (const std::string &path : paths) {
            into.emplace_back(path, changeTime(path));
            found.settled = found.settled && into.back().second < began;
        }
    };
    check({FcConfigGetConfigFiles(system.get()), FcConfigGetConfigDirs(system.get())}, found.checked);
    check({FcConfigGetFontDirs(system.get())}, found.fontFolders);

    std::set<std::string> window;
    for (const std::string &family : families) {
        for (const std::string &file : familyFiles(system.get(), family.c_str())) {
            window.insert(std::filesystem::path(file).parent_path().string());
        }
    }
    found.window.assign(window.begin(), window.end());
    return found;
}
