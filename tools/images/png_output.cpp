// Saving images as small PNG files.
#include "png_output.h"

#include <QImageWriter>
#include <QSet>

namespace {

// An exact palette, never a dithered one: images of more colours stay true-colour.
QImage withExactPalette(const QImage &image)
{
    // These formats already hold a palette, so the image goes back as it came, without a count of
    // its colours.
    if (image.format() == QImage::Format_Mono || image.format() == QImage::Format_Indexed8) {
        return image;
    }
    // One 32-bit layout lets both passes read each pixel as a QRgb, whatever the source format.
    // Alpha is part of that value, so two pixels that differ only in opacity take two palette
    // entries.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QList<QRgb> palette;
    QHash<QRgb, int> indexOf;
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (!indexOf.contains(line[x])) {
                // Tested before the new colour is added, so exactly 256 colours still fit, at
                // indexes 0 to 255. The 257th gives up and returns the caller's image, not the
                // converted copy.
                if (palette.size() == 256) {
                    return image;
                }
                indexOf.insert(line[x], int(palette.size()));
                palette.append(line[x]);
            }
        }
    }
    QImage indexed(argb.size(), QImage::Format_Indexed8);
    indexed.setColorTable(palette);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        uchar *out = indexed.scanLine(y);
        for (int x = 0; x < argb.width(); ++x) {
            // The first pass entered every pixel's colour, so the lookup always finds one, and no
            // index passes 255, the most a uchar holds.
            out[x] = uchar(indexOf.value(line[x]));
        }
    }
    return indexed;
}

} // namespace

bool savePng(const QImage &image, const QString &path)
{
    QImageWriter writer(path, "png");
    writer.setCompression(100); // per cent of the most zlib does
    if (!writer.write(withExactPalette(image))) {
        qWarning("Cannot write %s: %s", qPrintable(path), qPrintable(writer.errorString()));
        return false;
    }
    return true;
}
