// The program's own fontconfig configuration: the window's families only, with the system's rendering rules.
#include "ui/font_configuration.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLineEdit>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <fontconfig/fontconfig.h>

#include <array>
#include <memory>

namespace {

// The window's typefaces, their substitute, and the serif the grading scale is drawn in at other scales.
constexpr std::array keptFamilies = {"Arial", "MS Sans Serif", "Liberation Sans", "Liberation Serif"};
// Without these the window would draw in whatever the system picks, so then the system picks everything.
constexpr std::array neededFamilies = {"Liberation Sans", "Liberation Serif"};

// The rule files that decide how glyphs are rendered (hinting, anti-aliasing, sub-pixel order, LCD filter) and
// those through which the administrator and the user add rules and fonts of their own.
const QStringList renderingRules = {QStringLiteral("10-*.conf"), QStringLiteral("11-*.conf"),
                                    QStringLiteral("50-user.conf"), QStringLiteral("51-local.conf")};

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

// The system's main configuration file, as fontconfig itself would find it. Asked of `config`, as asking of no
// configuration would load the default one.
QString systemConfigurationFile(FcConfig *config)
{
    FcChar8 *file = FcConfigGetFilename(config, nullptr);
    if (!file) {
        return {};
    }
    QString path = QString::fromUtf8(reinterpret_cast<const char *>(file));
    FcStrFree(file);
    return path;
}

// The font folders and cache folders of the system's main file, element for element: the fonts are found where
// the system keeps them, and read from the caches that fc-cache wrote, not scanned.
void copyFolders(const QString &systemFile, QXmlStreamWriter &out)
{
    QFile file(systemFile);
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    QXmlStreamReader in(&file);
    while (in.readNextStartElement()) {
        if (in.name() != u"fontconfig") {
            in.skipCurrentElement();
            continue;
        }
        while (in.readNextStartElement()) {
            const QString element = in.name().toString();
            if (element != u"dir" && element != u"cachedir") {
                in.skipCurrentElement();
                continue;
            }
            const QXmlStreamAttributes attributes = in.attributes();
            out.writeStartElement(element);
            out.writeAttributes(attributes);
            out.writeCharacters(in.readElementText());
            out.writeEndElement();
        }
    }
}

void writeFamily(QXmlStreamWriter &out, const char *family)
{
    out.writeTextElement(QStringLiteral("family"), QString::fromLatin1(family));
}

QByteArray windowConfiguration(const QString &systemFile)
{
    QByteArray text;
    QXmlStreamWriter out(&text);
    out.writeStartDocument();
    out.writeStartElement(QStringLiteral("fontconfig"));
    copyFolders(systemFile, out);

    const QDir rules(QFileInfo(systemFile).dir().filePath(QStringLiteral("conf.d")));
    for (const QString &rule : rules.entryList(renderingRules, QDir::Files, QDir::Name)) {
        out.writeStartElement(QStringLiteral("include"));
        out.writeAttribute(QStringLiteral("ignore_missing"), QStringLiteral("yes"));
        out.writeCharacters(rules.filePath(rule));
        out.writeEndElement();
    }

    // Of all the installed fonts only the kept families, accepted before every other font is rejected.
    out.writeStartElement(QStringLiteral("selectfont"));
    out.writeStartElement(QStringLiteral("acceptfont"));
    for (const char *family : keptFamilies) {
        out.writeStartElement(QStringLiteral("pattern"));
        out.writeStartElement(QStringLiteral("patelt"));
        out.writeAttribute(QStringLiteral("name"), QStringLiteral("family"));
        out.writeTextElement(QStringLiteral("string"), QString::fromLatin1(family));
        out.writeEndElement();
        out.writeEndElement();
    }
    out.writeEndElement();
    out.writeStartElement(QStringLiteral("rejectfont"));
    out.writeEmptyElement(QStringLiteral("pattern"));
    out.writeEndElement();
    out.writeEndElement();

    // The typefaces where they are installed, else their metric twin; and the twins for the generic names.
    for (const char *family : {"Arial", "MS Sans Serif", "sans-serif"}) {
        out.writeStartElement(QStringLiteral("alias"));
        out.writeAttribute(QStringLiteral("binding"), QStringLiteral("same"));
        writeFamily(out, family);
        out.writeStartElement(QStringLiteral("default"));
        writeFamily(out, "Liberation Sans");
        out.writeEndElement();
        out.writeEndElement();
    }
    out.writeStartElement(QStringLiteral("alias"));
    writeFamily(out, "serif");
    out.writeStartElement(QStringLiteral("default"));
    writeFamily(out, "Liberation Serif");
    out.writeEndElement();
    out.writeEndElement();

    out.writeEndElement();
    out.writeEndDocument();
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
    return QString::fromUtf8(reinterpret_cast<const char *>(file));
}

// A font file the window uses, for the reload below.
QString g_windowFontFile;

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
        FcConfig *system = FcInitLoadConfigAndFonts();
        if (!system) {
            return;
        }
        FcConfigSetCurrent(system);
        FcConfigDestroy(system);
        // Qt reads its font lists again, and forgets the fallbacks and fonts it found, only when an application
        // font is removed; adding one and removing it does that.
        QFontDatabase::removeApplicationFont(QFontDatabase::addApplicationFont(g_windowFontFile));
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
    const QString systemFile = systemConfigurationFile(config.get());
    if (systemFile.isEmpty()) {
        return;
    }
    const QByteArray text = windowConfiguration(systemFile);
    if (!FcConfigParseAndLoadFromMemory(config.get(), reinterpret_cast<const FcChar8 *>(text.constData()), FcTrue) ||
        !FcConfigBuildFonts(config.get())) {
        return;
    }
    for (const char *family : neededFamilies) {
        if (fontFile(config.get(), family).isEmpty()) {
            return;
        }
    }
    g_windowFontFile = fontFile(config.get(), neededFamilies[0]);
    if (!FcConfigSetCurrent(config.get())) {
        return;
    }
    qAddPreRoutine(watchTextBoxes);
}
