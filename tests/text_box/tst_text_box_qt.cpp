// What the text box takes from inside QLineEdit, which Qt does not promise: each check fails when a Qt changes it.
#include "ui/text_box/field_box.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QImage>
#include <QTest>

class TstTextBoxQt : public QObject {
    Q_OBJECT

private slots:
    void characterRectangleKeepsQLineEditsMargin();
    void lineControlHasItsDeleteSlot();
};

// The box's character rectangles put the text where QLineEdit draws it, a private margin inside its contents. An
// empty box without a frame shows nothing but its cursor, which Qt draws at that margin; a character typed in it
// starts at the same column.
void TstTextBoxQt::characterRectangleKeepsQLineEditsMargin()
{
    QApplication::setCursorFlashTime(0); // the cursor shown in every frame
    QAccessible::installFactory(FieldBox::accessible);
    FieldBox box(nullptr, FieldId::tbx1);
    box.setGeometry(100, 100, 120, 30);
    box.setFrame(false); // whatever the style, nothing drawn but the text and the cursor
    QPalette palette = box.palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    box.setPalette(palette);
    box.show();
    box.activateWindow(); // on a bare X server, which has no window manager to do it
    QVERIFY(QTest::qWaitForWindowActive(&box));
    box.setFocus();
    QTRY_VERIFY(box.hasFocus());

    const QImage image = box.grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    int cursorColumn = -1;
    for (int x = 0; x < box.width() && cursorColumn < 0; ++x) {
        for (int y = 0; y < box.height(); ++y) {
            if (qGray(image.pixel(qRound(x * ratio), qRound(y * ratio))) < 128) {
                cursorColumn = x;
                break;
            }
        }
    }
    QVERIFY2(cursorColumn >= 0, "no cursor drawn in the empty box");

    QTest::keyClicks(&box, QStringLiteral("A"));
    QCOMPARE(box.text(), QStringLiteral("A"));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&box);
    QVERIFY(accessible && accessible->textInterface());
    const QRect first = accessible->textInterface()->characterRect(0);
    QCOMPARE(box.mapFromGlobal(first.topLeft()).x(), cursorColumn);
}

// The paste guard's Delete item ends its undo step through this private slot of QLineEdit's line control, which
// Qt's own Delete item calls; without it the guard falls back to del(), whose step runs on into the next edit.
void TstTextBoxQt::lineControlHasItsDeleteSlot()
{
    FieldBox box(nullptr, FieldId::tbx1);
    const QObject *control = nullptr;
    for (const QObject *child : box.children()) {
        if (child->inherits("QWidgetLineControl")) {
            control = child;
        }
    }
    QVERIFY2(control, "QLineEdit has no QWidgetLineControl child");
    QVERIFY(control->metaObject()->indexOfMethod("_q_deleteSelected()") >= 0);
}

QTEST_MAIN(TstTextBoxQt)
#include "tst_text_box_qt.moc"
