// Faults the random event runs found, each as its smallest case: mouse input that reaches the window while
// another window is active. On X11 the pointer reaches any window, focused or not; a desktop with no window
// manager, or one that passes the click on before it activates the window, delivers it that way.
#include "tests/support/window_fixture.h"
#include "ui/form1.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

namespace {

// A fresh window with tbx1 focused, and another window that then takes the activation away from it;
// every message box is closed and remembered. Clicks go through the window system, not to the widget.
class InactiveWindow : public WindowFixture {
public:
    InactiveWindow() : WindowFixture([this](const QMessageBox &box) { messages << box.text(); }) {}

    void activateOther()
    {
        other.setGeometry(10, 10, 100, 100);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(!form.isActiveWindow());
    }

    void click(const QString &name)
    {
        QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, control(name)->geometry().center());
    }

    QWidget other;
    QStringList messages;
};

} // namespace

class TstInactiveWindow : public QObject {
    Q_OBJECT

private slots:
    void clickIntoAFieldRunsTheRules();
    void okByMouseReadsTheFieldLeft();
    void resetByMouseLeavesTbx1Empty();
};

// The click moves the focus from tbx1 to c2, so tbx1's focus-loss rule puts its "0" back.
void TstInactiveWindow::clickIntoAFieldRunsTheRules()
{
    InactiveWindow w;
    w.activateOther();
    w.click("c2");
    QCOMPARE(w.form.focusWidget(), w.box("c2"));
    QCOMPARE(w.text("c2"), QString());
    QCOMPARE(w.text("tbx1"), QStringLiteral("0"));
}

// The click on OK moves the focus away from the emptied c2 first, so OK reads "0" there and completes.
void TstInactiveWindow::okByMouseReadsTheFieldLeft()
{
    InactiveWindow w;
    QTest::keyClick(w.form.windowHandle(), 'A');
    w.click("c1");
    QTest::keyClick(w.form.windowHandle(), '3');
    w.click("c2");
    QCOMPARE(w.text("tbx1"), QStringLiteral("A"));
    QCOMPARE(w.text("c2"), QString());
    w.activateOther();
    w.click("btn_ok");
    QCOMPARE(w.messages, QStringList());
    QCOMPARE(w.text("tbx_gpa"), QStringLiteral("3.7"));
}

// Reset moves the focus from its button to tbx1, whose focus-gain rule empties the "0" that Reset wrote.
void TstInactiveWindow::resetByMouseLeavesTbx1Empty()
{
    InactiveWindow w;
    w.activateOther();
    w.click("Command1");
    QCOMPARE(w.form.focusWidget(), w.box("tbx1"));
    QCOMPARE(w.text("tbx1"), QString());
}

QTEST_MAIN(TstInactiveWindow)
#include "tst_inactive_window.moc"
