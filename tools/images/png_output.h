// Saving images as small PNG files.
#pragma once

#include <QImage>
#include <QString>

// Writes the image at the highest compression, as a palette PNG when it has at most 256 colours.
bool savePng(const QImage &image, const QString &path);
