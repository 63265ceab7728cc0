// The floor window: what any Qt Widgets program showing the calculator window must pay at start-up.
#include "floor_window.h"

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QString>

namespace {

QLabel *addLabel(QWidget *parent, const QString &caption, int x, int y, int width, int height)
{
    auto *label = new QLabel(caption, parent);
    label->setGeometry(x, y, width, height);
    return label;
}

QLineEdit *addLineEdit(QWidget *parent, int x, int y, int width, int height, int maxLength, const QString &text)
{
    auto *box = new QLineEdit(text, parent);
    box->setMaxLength(maxLength);
    box->setGeometry(x, y, width, height);
    return box;
}

QLabel *addPicture(QWidget *parent, int x, int y, int width, int height, int imageWidth, int imageHeight,
                   Qt::GlobalColor fill)
{
    QPixmap image(imageWidth, imageHeight);
    image.fill(fill);
    auto *picture = new QLabel(parent);
    picture->setPixmap(image);
    picture->setGeometry(x, y, width, height);
    return picture;
}

} // namespace

void buildFloorWindow(QDialog &dialog)
{
    dialog.setWindowTitle(QStringLiteral("Ostrevin \"GPA\" Calculation System"));
    dialog.setFixedSize(817, 465);
    dialog.move(237, 272);

    addLabel(&dialog, QStringLiteral("Only Enter Your \" Grade \"    and    \"Cradit Hours\""), 8, 8, 449, 25);
    addLabel(&dialog, QStringLiteral("Enter Grade"), 48, 40, 65, 17);
    addLabel(&dialog, QStringLiteral("Credit Hours"), 152, 40, 81, 33);
    addLabel(&dialog, QStringLiteral("Grade Points"), 248, 40, 81, 25);
    addLabel(&dialog, QStringLiteral("Grading System of Ostrevin"), 328, 72, 401, 73);

    // The frame and everything of the result group start hidden, as in the calculator.
    auto *frame = new QFrame(&dialog);
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Sunken);
    frame->setGeometry(256, 64, 73, 321);
    frame->setEnabled(false);
    for (int n = 1; n <= 10; ++n) {
        const int y = 72 + 32 * (n - 1);
        addLabel(&dialog, QString::number(n) + u'.', n == 10 ? 16 : 24, y, n == 10 ? 22 : 13, 19);
        addLineEdit(&dialog, 56, y, 57, 20, 4, QStringLiteral("0"));
        addLabel(&dialog, QStringLiteral("*"), 136, y, 7, 22);
        addLineEdit(&dialog, 160, y, 57, 20, 1, QStringLiteral("0"));
        addLabel(&dialog, QStringLiteral("="), 232, n <= 7 ? y + 8 : y, 9, 19);
        addLineEdit(frame, 8, 8 + 32 * (n - 1), 57, 20, 5, QStringLiteral("0"));
    }
    frame->hide();

    addPicture(&dialog, 696, 72, 113, 73, 115, 69, Qt::darkBlue);
    addPicture(&dialog, 328, 144, 481, 241, 488, 237, Qt::white);

    QWidget *results[] = {
        addLabel(&dialog, QStringLiteral("Total Cardit hours = "), 16, 392, 121, 17),
        addLineEdit(&dialog, 144, 392, 145, 27, 5, QString()),
        addLabel(&dialog, QStringLiteral("Total Grade Points = "), 296, 392, 129, 17),
        addLineEdit(&dialog, 416, 392, 145, 27, 5, QString()),
        addLabel(&dialog, QStringLiteral("GPA"), 584, 392, 49, 25),
        addLineEdit(&dialog, 664, 392, 145, 25, 5, QString()),
    };
    for (QWidget *widget : results) {
        widget->hide();
    }

    auto *ok = new QPushButton(QStringLiteral("&OK"), &dialog);
    ok->setGeometry(0, 432, 89, 33);
    ok->setDefault(true);
    (new QPushButton(QStringLiteral("Reset"), &dialog))->setGeometry(88, 432, 89, 33);
    (new QPushButton(QStringLiteral("E&xit"), &dialog))->setGeometry(176, 432, 89, 33);

    addLabel(&dialog, QStringLiteral("Type a grade and the credit hours of each course, then press OK."),
             280, 440, 585, 25);
}
