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

// Every path of the lists, once.
std::set<std::string> pathsOf(std::initializer_list<FcStrList *> lists)
{
    std::set<std::string> paths;
    for (FcStrList *list : lists) {
        const FcStrListOwned owned(list);
        while (const FcChar8 *path = FcStrListNext(list)) {
            paths.insert(chars(path));
        }
    }
    return paths;
}

// Whether `path` is one of the font folders `roots` or lies within one, as fontconfig reads each with every folder
// in it; written as fontconfig writes paths (absolute, without "." or ".." or a doubled or trailing slash), so that
// no spelling leads out of them.
bool withinFontFolders(const std::string &path, const std::set<std::string> &roots)
{
    if (!path.starts_with('/') || std::filesystem::path(path).lexically_normal().string() != path
        || (path.size() > 1 && path.ends_with('/'))) {
        return false;
    }
    return std::any_of(roots.begin(), roots.end(), [&](const std::string &root) {
        return path == root || (path.starts_with(root) && (root.ends_with('/') || path[root.size()] == '/'));
    });
}

} // namespace

bool upToDate(const FontFolders &folders)
{
    if (folders.environment != placesEnvironment()) {
        return false;
    }
    // The record's files and folders must be the configuration's own, and its font folders within the
    // configuration's, or a record made elsewhere could have a start read any folder at all, wait on whatever
    // stands in it, and write fontconfig's caches for it where the system's configuration would write none.
    const FcConfigOwned parsed(FcInitLoadConfig());
    if (!parsed) {
        return false;
    }
    std::set<std::string> checked;
    for (const auto &entry : folders.checked) {
        checked.insert(entry.first);
    }
    if (checked != pathsOf({FcConfigGetConfigFiles(parsed.get()), FcConfigGetConfigDirs(parsed.get())})) {
        return false;
    }
    const std::set<std::string> roots = pathsOf({FcConfigGetFontDirs(parsed.get())});
    const auto within = [&](const std::string &path) { return withinFontFolders(path, roots); };
    const auto unchanged = [](const auto &entry) { return changeTime(entry.first) == entry.second; };
    return std::all_of(folders.fontFolders.begin(), folders.fontFolders.end(),
                       [&](const auto &entry) { return within(entry.first); })
        && std::all_of(folders.window.begin(), folders.window.end(), within)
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
        for (const std::string &path : pathsOf(lists)) {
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
