// Renders the icon from its SVG source, which uses only rectangles and straight-edged paths.
#pragma once

#include <QImage>
#include <QString>

// Renders the SVG file at `size` x `size` pixels; a null image, with a warning, if the file is outside that subset.
QImage renderIcon(const QString &svgPath, int size);
