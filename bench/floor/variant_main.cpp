// The floor with one cost added at a time, chosen on the command line, to weigh each against the bare floor.
//   --style-sheet   colours by an application style sheet
//   --palette       the same colours by widget palettes
//   --fonts=one     the calculator's fonts, all of one family (Arial)
//   --fonts=two     the same, but the entry fields in a second family (DejaVu Sans)
//   --fonts=local   the calculator's fonts, named by the family installed for Arial (Liberation Sans)
//   --sizes=N       the window in Liberation Sans 9 bold, the labels cycling through N sizes of it (1 to 8)
//   --app-font      the application's own font set to Liberation Sans 9 bold before the window is built
//   --substitute    Arial looked up as Liberation Sans (QFont::insertSubstitution), before any font is used
//   --png           the large picture decoded from a PNG resource, its format found by Qt
//   --png-format    the same, the format named ("PNG"), so no image plugin is asked
//   --png-reader    the same through a QImageReader told the format and not to guess it
//   --bitmap        the large picture made from 1-bit pixels held in the program (QImage over static data)
//   --draw          the large picture drawn in code: a ruled table of 52 texts, not anti-aliased
//   --icon          a 16 x 16 window icon
//   --accessible    an accessible name on every entry field and button
#include "floor_window.h"

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace {

QLabel *largePicture(QDialog &window)
{
    for (QLabel *label : window.findChildren<QLabel *>()) {
        if (label->pixmap().width() == 488) {
            return label;
        }
    }
    return nullptr;
}

void useFonts(QDialog &window, const QString &family, bool secondFamily)
{
    window.setFont(QFont(family, 9, QFont::Bold));
    int n = 0;
    for (QLabel *label : window.findChildren<QLabel *>()) {
        static const double sizes[] = {12, 14.25, 8.25, 24, 9, 11.25};
        QFont font(family);
        font.setPointSizeF(sizes[n++ % 6]);
        font.setBold(true);
        label->setFont(font);
    }
    for (QLineEdit *box : window.findChildren<QLineEdit *>()) {
        QFont font(secondFamily ? QStringLiteral("DejaVu Sans") : family);
        font.setPointSizeF(8.25);
        box->setFont(font);
    }
    for (QPushButton *button : window.findChildren<QPushButton *>()) {
        QFont font(family);
        font.setPointSizeF(8.25);
        font.setBold(true);
        button->setFont(font);
    }
}

void useSizes(QDialog &window, int count)
{
    window.setFont(QFont(QStringLiteral("Liberation Sans"), 9, QFont::Bold));
    static const double sizes[] = {9, 12, 14.25, 24, 8.25, 11.25, 9.75, 10};
    int n = 0;
    for (QLabel *label : window.findChildren<QLabel *>()) {
        QFont font = window.font();
        font.setPointSizeF(sizes[n++ % count]);
        label->setFont(font);
    }
}

void usePalette(QDialog &window)
{
    const QColor lightBlue(0xC0, 0xC0, 0xFF);
    for (QLineEdit *box : window.findChildren<QLineEdit *>()) {
        QPalette palette = box->palette();
        palette.setColor(QPalette::Base, lightBlue);
        box->setPalette(palette);
    }
    for (QPushButton *button : window.findChildren<QPushButton *>()) {
        QPalette palette = button->palette();
        palette.setColor(QPalette::Button, lightBlue);
        button->setPalette(palette);
    }
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(0xD4, 0xD0, 0xC8));
    window.setPalette(palette);
}

QPixmap drawnTable()
{
    QImage image(488, 237, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    font.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, 487, 236);
    for (int x : {120, 220, 340}) {
        painter.drawLine(x, 0, x, 236);
    }
    for (int row = 0; row < 13; ++row) {
        const int y = 13 + row * 17;
        painter.drawLine(0, y + 4, 487, y + 4);
        painter.drawText(6, y, QStringLiteral("Row %1 marks").arg(row));
        painter.drawText(126, y, QStringLiteral("B+"));
        painter.drawText(226, y, QStringLiteral("3.40"));
        painter.drawText(346, y, QStringLiteral("Category %1").arg(row));
    }
    painter.end();
    return QPixmap::fromImage(image);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList options = QApplication::arguments().mid(1);
    if (options.contains(QStringLiteral("--style-sheet"))) {
        app.setStyleSheet(QStringLiteral("QDialog { background-color: #D4D0C8; }"
                                         " QLineEdit, QPushButton { background-color: #C0C0FF; }"
                                         " QLabel { color: #0000C0; }"));
    }
    if (options.contains(QStringLiteral("--app-font"))) {
        QApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 9, QFont::Bold));
    }
    if (options.contains(QStringLiteral("--substitute"))) {
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    }
    QDialog window;
    buildFloorWindow(window);
    for (const QString &option : options) {
        if (option == QLatin1String("--palette")) {
            usePalette(window);
        } else if (option == QLatin1String("--fonts=one") || option == QLatin1String("--fonts=two")) {
            useFonts(window, QStringLiteral("Arial"), option.endsWith(QLatin1String("two")));
        } else if (option == QLatin1String("--fonts=local")) {
            useFonts(window, QStringLiteral("Liberation Sans"), false);
        } else if (option.startsWith(QLatin1String("--sizes="))) {
            useSizes(window, std::clamp(option.mid(8).toInt(), 1, 8));
        } else if (option == QLatin1String("--png")) {
            largePicture(window)->setPixmap(QPixmap(QStringLiteral(":/sample_488x237.png")));
        } else if (option == QLatin1String("--png-format")) {
            largePicture(window)->setPixmap(QPixmap(QStringLiteral(":/sample_488x237.png"), "PNG"));
        } else if (option == QLatin1String("--png-reader")) {
            QImageReader reader(QStringLiteral(":/sample_488x237.png"), "PNG");
            reader.setAutoDetectImageFormat(false);
            largePicture(window)->setPixmap(QPixmap::fromImage(reader.read()));
        } else if (option == QLatin1String("--bitmap")) {
            static const uchar bits[62 * 237] = {};
            QImage image(bits, 488, 237, 62, QImage::Format_Mono);
            image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
            largePicture(window)->setPixmap(QPixmap::fromImage(image));
        } else if (option == QLatin1String("--draw")) {
            largePicture(window)->setPixmap(drawnTable());
        } else if (option == QLatin1String("--icon")) {
            QPixmap icon(16, 16);
            icon.fill(Qt::darkBlue);
            window.setWindowIcon(QIcon(icon));
        } else if (option == QLatin1String("--accessible")) {
            int n = 0;
            for (QWidget *widget : window.findChildren<QLineEdit *>()) {
                widget->setAccessibleName(QStringLiteral("Field %1").arg(++n));
            }
            for (QWidget *widget : window.findChildren<QPushButton *>()) {
                widget->setAccessibleName(QStringLiteral("Button %1").arg(++n));
            }
        } else if (option != QLatin1String("--style-sheet") && option != QLatin1String("--substitute")
                   && option != QLatin1String("--app-font")) {
            std::fprintf(stderr, "gpa_floor_variant: unknown option %s\n", qPrintable(option));
            return 2;
        }
    }
    window.show();
    return app.exec();
}
