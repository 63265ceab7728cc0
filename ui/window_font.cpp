// The fonts of the window's tables as Qt fonts.
#include "ui/window_font.h"

#include "ui/qt_text.h"

QFont windowFont(FontStyle style, const QStringList &installedFamilies)
{
    const QString family = qString(style.family);
    QFont font(installedFamilies.contains(family) ? family : QStringLiteral("Liberation Sans"));
    font.setPixelSize(qRound(style.points * 96 / 72));
    font.setBold(style.bold);
    return font;
}
