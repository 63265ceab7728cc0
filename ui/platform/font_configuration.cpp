// The program's own fontconfig configuration: the window's families only, with the system's rendering rules.
#include "ui/platform/font_configuration.h"

#include "ui/platform/font_record.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLineEdit>

#include <fontconfig/fontconfig.h>

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// The window's typefaces, their substitute, and the serif the grading scale is drawn in at other scales.
constexpr std::array keptFamilies = {"Arial", "MS Sans Serif", "Liberation Sans", "Liberation Serif"};
// Without these the window would draw in whatever the system picks, so then the system picks everything.
constexpr std::array neededFamilies = {"Liberation Sans", "Liberation Serif"};

// The environment that decides where fontconfig looks for the user's configuration, fonts and caches.
constexpr std::array placeVariables = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                       "FONTCONFIG_SYSROOT"};

struct FcPatternDeleter {
    void operator()(FcPattern *pattern) const { FcPatternDestroy(pattern); }
};
struct FcFontSetDeleter {
    void operator()(FcFontSet *set) const { FcFontSetDestroy(set); }
};
struct FcObjectSetDeleter {
    void operator()(FcObjectSet *set) const { FcObjectSetDestroy(set); }
};
struct FcConfigDeleter {
    void operator()(FcConfig *config) const { FcConfigDestroy(config); }
};
using UniqueConfig = std::unique_ptr<FcConfig, FcConfigDeleter>;
struct FcStrListDeleter {
    void operator()(FcStrList *list) const { FcStrListDone(list); }
};

const char *chars(const FcChar8 *text)
{
    return reinterpret_cast<const char *>(text);
}

bool parse(FcConfig *config, const std::string &elements)
{
    const std::string text = "<?xml version=\"1.0\"?><fontconfig>" + elements + "</fontconfig>";
    return FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8 *>(text.c_str()), FcTrue);
}

std::string escaped(const std::string &text)
{
    return QString::fromStdString(text).toHtmlEscaped().toStdString();
}

// The system's main configuration file, as fontconfig itself would find it. Asked of `config`, as asking of no
// configuration would load the default one.
std::string systemConfigurationFile(FcConfig *config)
{
    FcChar8 *file = FcConfigGetFilename(config, nullptr);
    if (!file) {
        return {};
    }
    std::string path = chars(file);
    FcStrFree(file);
    return path;
}

// The system's main file without its includes, which would bring in every rule file, and without its font
// folders, of which only those that hold the window's families are read: its cache folders, so that the fonts
// are read from the caches that fc-cache wrote, and its few rules of its own.
bool parseSystemRules(FcConfig *config, const std::string &systemFile)
{
    QFile file(QString::fromStdString(systemFile));
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    std::string text = file.readAll().toStdString();
    for (const std::string element : {"include", "dir"}) {
        const std::string end = "</" + element + ">";
        for (std::size_t start = 0; (start = text.find("<" + element, start)) != std::string::npos;) {
            const char next = text[start + element.size() + 1];
            if (next != '>' && next != ' ' && next != '\t' && next != '\n') {
                ++start;  // another element whose name begins the same
                continue;
            }
            const std::size_t stop = text.find(end, start);
            text.erase(start, stop == std::string::npos ? std::string::npos : stop - start + end.size());
        }
    }
    return FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8 *>(text.c_str()), FcTrue);
}

// The rule files that decide how glyphs are rendered (hinting, anti-aliasing, sub-pixel order, LCD filter) and
// those through which the administrator and the user add rules and fonts of their own, in the order
// fontconfig reads them.
bool isRenderingRule(const std::string &file)
{
    const bool conf = file.ends_with(".conf");
    return (conf && (file.starts_with("10-") || file.starts_with("11-"))) || file == "50-user.conf" ||
           file == "51-local.conf";
}

// The folders that hold the window's families, the rendering rules, and the families kept of those folders.
std::string windowRules(const std::string &systemFile, const std::vector<std::string> &folders)
{
    namespace fs = std::filesystem;
    std::error_code error;
    std::vector<fs::path> rules;
    for (const fs::directory_entry &entry :
         fs::directory_iterator(fs::path(systemFile).parent_path() / "conf.d", error)) {
        if (isRenderingRule(entry.path().filename().string())) {
            rules.push_back(entry.path());
        }
    }
    std::sort(rules.begin(), rules.end());
    std::string text;
    for (const std::string &folder : folders) {
        text += "<dir>" + escaped(folder) + "</dir>";
    }
    for (const fs::path &rule : rules) {
        text += "<include ignore_missing=\"yes\">" + escaped(rule.string()) + "</include>";
    }

    // Of those folders' fonts only the kept families, accepted before every other font is rejected.
    text += "<selectfont><acceptfont>";
    for (const char *family : keptFamilies) {
        text += std::string("<pattern><patelt name=\"family\"><string>") + family + "</string></patelt></pattern>";
    }
    text += "</acceptfont><rejectfont><pattern/></rejectfont></selectfont>";

    // The typefaces where they are installed, else their metric twin; and the twins for the generic names.
    for (const char *family : {"Arial", "MS Sans Serif", "sans-serif"}) {
        text += std::string("<alias binding=\"same\"><family>") + family +
                "</family><default><family>Liberation Sans</family></default></alias>";
    }
    text += "<alias><family>serif</family><default><family>Liberation Serif</family></default></alias>";
    return text;
}

// The file of one face of `family` in `config`, or nothing where it has none.
QString fontFile(FcConfig *config, const char *family)
{
    const std::unique_ptr<FcPattern, FcPatternDeleter> pattern(
        FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, family, nullptr));
    const std::unique_ptr<FcObjectSet, FcObjectSetDeleter> objects(FcObjectSetBuild(FC_FILE, nullptr));
    const std::unique_ptr<FcFontSet, FcFontSetDeleter> fonts(FcFontList(config, pattern.get(), objects.get()));
    FcChar8 *file = nullptr;
    if (!fonts || fonts->nfont == 0 || FcPatternGetString(fonts->fonts[0], FC_FILE, 0, &file) != FcResultMatch) {
        return {};
    }
    return QString::fromUtf8(chars(file));
}

// When a file or folder last changed, in nanoseconds, or -1 where there is none. A font added to a folder or
// removed from it, or a rule file added, changes its folder's time; fontconfig checks its caches by the same.
long long changeTime(const std::string &path)
{
    struct stat status {};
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

// While no file or folder that a look checked has changed and the environment names the same places, another
// look would find the same folders; that look costs as much as the rest of the start-up, and more with every font
// installed.
bool upToDate(const FontFolders &folders)
{
    const auto unchanged = [](const auto &entry) { return changeTime(entry.first) == entry.second; };
    return folders.environment == placesEnvironment() &&
           std::all_of(folders.checked.begin(), folders.checked.end(), unchanged) &&
           std::all_of(folders.fontFolders.begin(), folders.fontFolders.end(), unchanged);
}

// The system's whole configuration, as any other program would load it: the folders of every face of the
// window's families, wherever a rule file put them, and every file and folder that decided it.
std::optional<FontFolders> lookAtSystem()
{
    // A second's margin for file systems whose times are coarser than the clock.
    timespec clock {};
    clock_gettime(CLOCK_REALTIME, &clock);
    const long long began = (static_cast<long long>(clock.tv_sec) - 1) * 1'000'000'000 + clock.tv_nsec;
    const UniqueConfig system(FcInitLoadConfigAndFonts());
    if (!system) {
        return std::nullopt;
    }
    FontFolders found;
    found.environment = placesEnvironment();
    const auto check = [&](std::initializer_list<FcStrList *> lists, auto &into) {
        std::set<std::string> paths;
        for (FcStrList *list : lists) {
            const std::unique_ptr<FcStrList, FcStrListDeleter> owned(list);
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
    const std::unique_ptr<FcObjectSet, FcObjectSetDeleter> objects(FcObjectSetBuild(FC_FILE, nullptr));
    for (const char *family : keptFamilies) {
        const std::unique_ptr<FcPattern, FcPatternDeleter> pattern(
            FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, family, nullptr));
        const std::unique_ptr<FcFontSet, FcFontSetDeleter> fonts(
            FcFontList(system.get(), pattern.get(), objects.get()));
        for (int i = 0; fonts && i < fonts->nfont; ++i) {
            FcChar8 *file = nullptr;
            if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch) {
                window.insert(std::filesystem::path(chars(file)).parent_path().string());
            }
        }
    }
    found.window.assign(window.begin(), window.end());
    return found;
}

// From the first text in a text box that the window's fonts cannot show: the system's own configuration, with
// every installed font for fallback, and Qt's font lists read again from it.
class FallbackWatch final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Polish) {
            if (auto *box = qobject_cast<QLineEdit *>(watched)) {
                connect(box, &QLineEdit::textChanged, this, &FallbackWatch::checkText, Qt::UniqueConnection);
            }
        }
        return false;
    }

private:
    void checkText(const QString &text)
    {
        auto *box = qobject_cast<QLineEdit *>(sender());
        if (m_done || !box) {
            return;
        }
        const QFontMetrics metrics(box->font());
        for (const char32_t c : text.toUcs4()) {
            if (c >= 0x80 && !metrics.inFontUcs4(c)) {
                m_done = true;
                useSystemConfiguration();
                // The box laid its text out before this: again, now that the fallback fonts are there.
                QEvent fontChange(QEvent::FontChange);
                QCoreApplication::sendEvent(box, &fontChange);
                deleteLater();
                return;
            }
        }
    }

    static void useSystemConfiguration()
    {
        // One of the window's own font files, for the reload below, while its configuration is still current.
        const QString windowFont = fontFile(FcConfigGetCurrent(), neededFamilies[0]);
        FcConfig *system = FcInitLoadConfigAndFonts();
        if (!system) {
            return;
        }
        FcConfigSetCurrent(system);
        FcConfigDestroy(system);
        // Qt reads its font lists again, and forgets the fallbacks and fonts it found, only when an application
        // font is removed; adding one and removing it does that.
        QFontDatabase::removeApplicationFont(QFontDatabase::addApplicationFont(windowFont));
    }

    bool m_done = false;
};

void watchTextBoxes()
{
    qApp->installEventFilter(new FallbackWatch(qApp));
}

} // namespace

void useWindowFontConfiguration()
{
    if (!qEnvironmentVariableIsEmpty("FONTCONFIG_FILE") || !qEnvironmentVariableIsEmpty("FONTCONFIG_PATH")) {
        return;
    }
    UniqueConfig config(FcConfigCreate());
    if (!config) {
        return;
    }
    const std::string systemFile = systemConfigurationFile(config.get());
    if (systemFile.empty()) {
        return;
    }
    const std::optional<std::string> recordFolder = fontRecordFolder();
    std::optional<FontFolders> folders = recordFolder ? readFontRecord(*recordFolder) : std::nullopt;
    if (!folders || !upToDate(*folders)) {
        folders = lookAtSystem();
        if (!folders) {
            return;
        }
        if (recordFolder && folders->settled) {
            writeFontRecord(*recordFolder, *folders);
        }
    }
    if (!parseSystemRules(config.get(), systemFile) || !parse(config.get(), windowRules(systemFile, folders->window)) ||
        !FcConfigBuildFonts(config.get())) {
        return;
    }
    for (const char *family : neededFamilies) {
        if (fontFile(config.get(), family).isEmpty()) {
            return;
        }
    }
    if (!FcConfigSetCurrent(config.get())) {
        return;
    }
    qAddPreRoutine(watchTextBoxes);
}
