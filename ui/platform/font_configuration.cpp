// The program's own fontconfig configuration: its families only, with the system's rendering rules.
#include "ui/platform/font_configuration.h"

#include "ui/platform/font_look.h"
#include "ui/platform/font_record.h"
#include "ui/platform/font_rules.h"
#include "ui/platform/fontconfig_objects.h"

#include <QFontDatabase>
#include <QString>

#include <optional>

namespace {

// The family whose file reloads Qt's font lists once the system's configuration is current; empty while the
// program's own is not.
std::string reloadFamily;

} // namespace

void useFontConfiguration(const FontFamilies &families)
{
    if (!qEnvironmentVariableIsEmpty("FONTCONFIG_FILE") || !qEnvironmentVariableIsEmpty("FONTCONFIG_PATH")) {
        return;
    }
    FcConfigOwned config(FcConfigCreate());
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
        folders = lookAtSystemFonts(families.kept());
        if (!folders) {
            return;
        }
        if (recordFolder && folders->settled) {
            writeFontRecord(*recordFolder, *folders);
        }
    }
    if (!parseSystemRules(config.get(), systemFile)
        || !parseRules(config.get(), windowRules(systemFile, folders->window, families))
        || !FcConfigBuildFonts(config.get())) {
        return;
    }
    // Without these the program would draw in whatever the system picks, so then the system picks everything.
    for (const std::string &family : {families.twin, families.serif}) {
        if (familyFiles(config.get(), family.c_str()).empty()) {
            return;
        }
    }
    if (!FcConfigSetCurrent(config.get())) {
        return;
    }
    reloadFamily = families.twin;
}

bool ownFontConfiguration()
{
    return !reloadFamily.empty();
}

void useSystemFontConfiguration()
{
    if (reloadFamily.empty()) {
        return;
    }
    // One of the program's own font files, for the reload below, while its configuration is still current.
    const std::vector<std::string> files = familyFiles(FcConfigGetCurrent(), reloadFamily.c_str());
    reloadFamily.clear();
    const FcConfigOwned system(FcInitLoadConfigAndFonts());
    if (!system) {
        return;
    }
    FcConfigSetCurrent(system.get());
    // Qt reads its font lists again, and forgets the fallbacks and fonts it found, only when an application
    // font is removed; adding one and removing it does that (Qt 6.4 and 6.8 have no call for it: retest
    // tst_font_configuration's pastedTextFallsBack with a newer Qt's).
    const QString file = files.empty() ? QString() : QString::fromStdString(files.front());
    QFontDatabase::removeApplicationFont(QFontDatabase::addApplicationFont(file));
}
