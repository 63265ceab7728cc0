// Build tool: writes the pixels of the built-in PNG images as C++ arrays, so the program decodes no image.
// Usage: embed_images OUTPUT.cpp IMAGE.png...
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTextStream>

#include <cstdio>

namespace {

// Two-colour images stay 1 bit a pixel; the rest take the format Qt would decode them to, with alpha where the
// file has it. Drawn, each gives the same pixels as the decoded file.
QImage embeddable(QImage image)
{
    // A null image, from a file that could not be read, stays null through the conversion, so main
    // can test the result alone.
    if (image.format() == QImage::Format_Mono) {
        return image;
    }
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

// Names the three formats that embeddable() returns, as C++ source text. A further format there
// needs its own case here, since the default writes RGB32.
const char *formatName(QImage::Format format)
{
    switch (format) {
    case QImage::Format_Mono:
        return "QImage::Format_Mono";
    case QImage::Format_ARGB32:
        return "QImage::Format_ARGB32";
    default:
        return "QImage::Format_RGB32";
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // At least one image is required: with none, the table written at the end would be an array
    // without elements, which C++ does not accept.
    if (argc < 3) {
        std::fprintf(stderr, "usage: embed_images OUTPUT.cpp IMAGE.png...\n");
        return 2;
    }
    // The text is gathered in memory and the output opened only after the last image, so an
    // unreadable image leaves an earlier output file as it was.
    QString text;
    QTextStream out(&text);
    out << "// Made by embed_images from the PNG files of ui/images at build time.\n"
           "#include \"ui/images/embedded_images.h\"\n\n"
           "namespace {\n";
    // Table rows wait here while the arrays are written, because the generated table refers to
    // arrays that must be declared before it.
    QStringList entries;
    for (int i = 2; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        QImageReader reader(path, "png");
        const QImage image = embeddable(reader.read());
        if (image.isNull()) {
            std::fprintf(stderr, "embed_images: %s: %s\n", argv[i], qPrintable(reader.errorString()));
            return 1;
        }
        const QString name = QStringLiteral("image%1").arg(i - 2);
        // QImage needs 32-bit aligned scan lines when it wraps existing memory, hence the alignas
        // in the generated array.
        out << "alignas(4) const unsigned char " << name << "Bits[] = {";
        const auto *bits = image.constBits();
        // The size counts whole scan lines with their padding, matching the bytesPerLine written
        // to the table. Each unsigned char promotes to int, so it comes out as a number, not a
        // character.
        for (qsizetype b = 0; b < image.sizeInBytes(); ++b) {
            out << (b % 24 == 0 ? "\n    " : " ") << bits[b] << ',';
        }
        out << "\n};\n";
        QString colours = QStringLiteral("{}");
        if (image.colorCount() > 0) {
            out << "const QRgb " << name << "Colours[] = {";
            // Qt::hex stays set on the stream, so Qt::dec must follow each colour, or the next
            // image's bytes would be written in hexadecimal without a prefix.
            for (const QRgb colour : image.colorTable()) {
                out << "0x" << Qt::hex << colour << Qt::dec << "u, ";
            }
            out << "};\n";
            colours = name + QStringLiteral("Colours");
        }
        entries << QStringLiteral("    {u\"%1\", %2Bits, %3, %4, %5, %6, %7, %8},\n")
                       .arg(QFileInfo(path).fileName(), name)
                       .arg(image.width())
                       .arg(image.height())
                       .arg(image.bytesPerLine())
                       .arg(QString::fromLatin1(formatName(image.format())), colours)
                       .arg(image.devicePixelRatio());
    }
    out << "const EmbeddedImage images[] = {\n"
        << entries.join(QString())
        << "};\n\n"
           "} // namespace\n\n"
           "const std::span<const EmbeddedImage> embeddedImages = images;\n";
    out.flush();

    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0) {
        std::fprintf(stderr, "embed_images: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
