// The program's own fontconfig configuration: the window's families only, with the system's rendering rules.
#include "ui/font_configuration.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLineEdit>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// The window's typefaces, their substitute, and the serif the grading scale is drawn in at other scales.
constexpr std::array keptFamilies = {"Arial", "MS Sans Serif", "Liberation Sans", "Liberation Serif"};
// Without these the window would draw in whatever the system picks, so then the system picks everything.
constexpr std::array neededFamilies = {"Liberation Sans", "Liberation Serif"};

// PDF readers' character maps and the X server's encodings, which Debian keeps under its font folder.
constexpr std::array prunedFolders = {"cmap", "cMap", "X11/encodings", "X11/util"};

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

// The system's main file without its includes, which would bring in every rule file: its font folders and
// cache folders, so that the fonts are found where the system keeps them and read from the caches that fc-cache
// wrote, and its few rules of its own.
bool parseSystemFolders(FcConfig *config, const std::string &systemFile)
{
    QFile file(QString::fromStdString(systemFile));
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    std::string text = file.readAll().toStdString();
    for (std::size_t start; (start = text.find("<include")) != std::string::npos;) {
        const std::size_t end = text.find("</include>", start);
        text.erase(start, end == std::string::npos ? std::string::npos : end - start + sizeof "</include>" - 1);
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

std::string windowRules(const std::string &systemFile)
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
    for (const fs::path &rule : rules) {
        text += "<include ignore_missing=\"yes\">" + escaped(rule.string()) + "</include>";
    }

    // Of all the installed fonts only the kept families, accepted before every other font is rejected.
    text += "<selectfont><acceptfont>";
    for (const char *family : keptFamilies) {
        text += std::string("<pattern><patelt name=\"family\"><string>") + family + "</string></patelt></pattern>";
    }
    text += "</acceptfont><rejectfont><pattern/>";
    // Folders that hold no fonts but character maps and encodings, left unvisited: each folder costs fontconfig a
    // few dozen system calls to check against its cache.
    for (const char *folder : prunedFolders) {
        text += std::string("<glob>*/") + folder + "</glob>";
    }
    text += "</rejectfont></selectfont>";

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
    if (systemFile.empty() || !parseSystemFolders(config.get(), systemFile) ||
        !parse(config.get(), windowRules(systemFile)) || !FcConfigBuildFonts(config.get())) {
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
