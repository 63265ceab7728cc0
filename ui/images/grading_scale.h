// The grading-scale table: black on white, no other colour. Compiled into the program and into the image
// generator, so that the built-in images and those drawn at run time come from the same code.
#pragma once

#include <QImage>
#include <QString>

#include <optional>

// The serif the table is set in, from fonts-liberation.
inline constexpr char16_t gradingScaleFamily[] = u"Liberation Serif";

// Draws the table for `ratio` device pixels per pixel: rule positions and type scaled, each rule a whole number of
// device pixels thick, the text without anti-aliasing. The image is `deviceHeight` rows high, its last rule on the last
// row; by default as high as the scaled table. Ratios 1 and 2 give the built-in images, exactly where the serif and
// the rasteriser are those they were made with (Debian 12's); another FreeType or Liberation moves a few pixels.
QImage drawGradingScale(qreal ratio, const QString &serifFamily, std::optional<int> deviceHeight = {});
