// The window's families: the program's font configuration of them, and the fonts of the window's tables.
#include "ui/window_font.h"

#include "ui/platform/font_configuration.h"
#include "ui/qt_text.h"

QFont windowFont(FontStyle style, const QStringList &installedFamilies)
{
    const QString family = qString(style.family);
    static const QString twin = QString::fromLatin1(windowFamilies.twin);
    QFont font(installedFamilies.contains(family) ? family : twin);
    font.setPixelSize(qRound(style.points * 96 / 72));
    font.setBold(style.bold);
    return font;
}

void useWindowFontConfiguration()
{
    useFontConfiguration(
        {.typefaces = std::vector<std::string>(windowFamilies.typefaces.begin(), windowFamilies.typefaces.end()),
         .twin = std::string(windowFamilies.twin),
         .serif = std::string(windowFamilies.serif)});
}
