// The rules of the program's own fontconfig configuration, written as fontconfig's XML.
#include "ui/platform/font_rules.h"

#include "ui/platform/fontconfig_objects.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <filesystem>

namespace {

std::string escaped(const std::string &text)
{
    return QString::fromStdString(text).toHtmlEscaped().toStdString();
}

// The rule files that decide how glyphs are rendered (hinting, anti-aliasing, sub-pixel order, LCD filter) and
// those through which the administrator and the user add rules and fonts of their own, in the order
// fontconfig reads them.
bool isRenderingRule(const std::string &file)
{
    const bool conf = file.ends_with(".conf");
    return (conf && (file.starts_with("10-") || file.starts_with("11-"))) || file == "50-user.conf"
        || file == "51-local.conf";
}

} // namespace

bool parseRules(FcConfig *config, const std::string &elements)
{
    const std::string text = "<?xml version=\"1.0\"?><fontconfig>" + elements + "</fontconfig>";
    return FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8 *>(text.c_str()), FcTrue);
}

// Asked of `config`, as asking of no configuration would load the default one.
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
                ++start; // another element whose name begins the same
                continue;
            }
            const std::size_t stop = text.find(end, start);
            text.erase(start, stop == std::string::npos ? std::string::npos : stop - start + end.size());
        }
    }
    return FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8 *>(text.c_str()), FcTrue);
}

std::string windowRules(const std::string &systemFile, const std::vector<std::string> &folders,
                        const FontFamilies &families)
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
    for (const std::string &family : families.kept()) {
        text += "<pattern><patelt name=\"family\"><string>" + family + "</string></patelt></pattern>";
    }
    text += "</acceptfont><rejectfont><pattern/></rejectfont></selectfont>";

    // The typefaces where they are installed, else their metric twin; and the twins for the generic names.
    std::vector<std::string> twinned = families.typefaces;
    twinned.emplace_back("sans-serif");
    for (const std::string &family : twinned) {
        text += "<alias binding=\"same\"><family>" + family + "</family><default><family>" + families.twin
            + "</family></default></alias>";
    }
    text += "<alias><family>serif</family><default><family>" + families.serif + "</family></default></alias>";
    return text;
}
