// The grading-scale table: black on white, no other colour.
#pragma once

#include <QImage>
#include <QString>

// Draws the table at `scale` device pixels per pixel (1, or 2 for High-DPI screens) in the given serif family.
QImage drawGradingScale(int scale, const QString &serifFamily);
