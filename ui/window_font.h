// The window's families: the program's font configuration of them, and the fonts of the window's tables.
#pragma once

#include "ui/form1_layout.h"

#include <QFont>
#include <QStringList>

// The font of a table's style, in a family the font database holds itself: the typeface where it is installed,
// else its metric twin from fonts-liberation. Naming a missing family would send every look-up at start-up
// through fontconfig's aliases and fallbacks. The size is the table's points at 96 dpi, in pixels: the layout is
// in pixels too, so text keeps its room whatever font DPI the desktop sets (Xft.dpi, QT_FONT_DPI) apart from its
// scale.
QFont windowFont(FontStyle style, const QStringList &installedFamilies);

// The program's own font configuration, of the window's families; before QApplication (useFontConfiguration).
void useWindowFontConfiguration();
