// The built-in images' pixels, compiled into the program from the PNG files of ui/images by embed_images.
#pragma once

#include <QImage>

#include <span>
#include <string_view>

struct EmbeddedImage {
    std::u16string_view file; // the name of the PNG file it was made from, such as u"scale@2x.png"
    const uchar *bits;
    int width;
    int height;
    int bytesPerLine;
    QImage::Format format;
    std::span<const QRgb> colours; // for a 1-bit image
    qreal ratio;                   // 2 for the "@2x" files, as Qt reads them
};

extern const std::span<const EmbeddedImage> embeddedImages;
