// Qt Test of the real window on Qt's X11 platform: what a user sees after keys, clicks and messages.
#include "ui/form1.h"
#include "ui/form1_layout.h"
#include "ui/platform/desktop_settings.h"
#include "ui/qt_text.h"

#include "tests/support/taskbar_entry.h"
#include "tests/support/window_with_messages.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

using Window = WindowWithMessages;

const QStringList resultGroup{"f", "tc", "tbx_ch", "gp", "tbx_gp", "gpa", "tbx_gpa"};

QStringList entryFields()
{
    QStringList names;
    for (int n = 1; n <= 10; ++n) {
        names << QStringLiteral("tbx%1").arg(n) << QStringLiteral("c%1").arg(n);
    }
    return names;
}

// Clicks the field, and where it is the credit hours' total, shows the results first and empties it.
void clickEmptied(Window &w, const QString &field)
{
    if (field == u"tbx_ch") {
        w.firstCourse();
        w.key(Qt::Key_Return);
        w.click(field);
        w.box(field)->selectAll();
        w.key(Qt::Key_Delete);
    } else {
        w.click(field);
    }
}

// How a control of the window behind an open message box is sent a click.
enum class Sent { ByTheProgram, ByAScreenReader, ByItsAccessKey, ByARawMouseEvent };

void send(QWidget *target, Sent how)
{
    auto *button = qobject_cast<QAbstractButton *>(target);
    switch (how) {
    case Sent::ByTheProgram:
        button->click();
        break;
    case Sent::ByAScreenReader: {
        // Qt animates the press: the button clicks a moment later, while the box is still open.
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        QAccessible::queryAccessibleInterface(target)->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(clicked.count(), 1);
        break;
    }
    case Sent::ByItsAccessKey: {
        QShortcutEvent shortcut(button->shortcut(), 0);
        QCoreApplication::sendEvent(target, &shortcut);
        break;
    }
    case Sent::ByARawMouseEvent: {
        const QPoint centre = target->rect().center();
        QMouseEvent press(QEvent::MouseButtonPress, centre, target->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                          {});
        QCoreApplication::sendEvent(target, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, centre, target->mapToGlobal(centre), Qt::LeftButton, {}, {});
        QCoreApplication::sendEvent(target, &release);
        break;
    }
    }
}

} // namespace

Q_DECLARE_METATYPE(Sent)

class TstForm1 : public QObject {
    Q_OBJECT

public:
    // Before QApplication, as the program does.
    static void initMain() { leaveOutDesktopTheme(); }

private slots:
    void startsWithTbx1EmptyAndFocused();
    void workedExampleByMouse();
    void enterRunsOkWithoutMovingTheFocus();
    void accessKeyMovesTheFocusFirst();
    void zeroHoursShowsTheMessageThenClears();
    void resetByMouse();
    void resetByEnterOnItsButton();
    void exitWays_data();
    void exitWays();
    void commandsDoNothingWhileTheMessageIsOpen_data();
    void commandsDoNothingWhileTheMessageIsOpen();
    void tabOrder_data();
    void tabOrder();
    void clickRunsTheRulesInOrder();
    void focusLeavingTheWindowRunsNoRule();
    void pressReleasedOutsideAButtonRunsNoCommand();
    void controlsWithoutRules_data();
    void controlsWithoutRules();
    void characterLimits_data();
    void characterLimits();
    void limitsKeepWholeCharacters_data();
    void limitsKeepWholeCharacters();
    void defaultButtonMark();
    void windowProperties();
};

void TstForm1::startsWithTbx1EmptyAndFocused()
{
    Window w;
    QCOMPARE(w.focus(), QStringLiteral("tbx1"));
    QCOMPARE(w.text("tbx1"), QString());
    for (const QString &name : entryFields()) {
        if (name != u"tbx1") {
            QCOMPARE(w.text(name), QStringLiteral("0"));
        }
    }
    for (const QString &name : resultGroup) {
        QVERIFY2(!w.control(name)->isVisible(), qPrintable(name));
    }
    QVERIFY(!w.control("f")->isEnabled());
}

void TstForm1::workedExampleByMouse()
{
    Window w;
    w.firstCourse();
    w.fill("tbx2", "B+");
    w.fill("c2", "3");
    w.fill("tbx3", "B");
    w.fill("c3", "1");
    w.click("btn_ok");

    QCOMPARE(w.focus(), QStringLiteral("btn_ok"));
    const QStringList grades{"3.7", "3.4", "3", "0", "0", "0", "0", "0", "0", "0"};
    const QStringList cells{"11.1", "10.2", "3", "0", "0", "0", "0", "0", "0", "0"};
    for (int n = 1; n <= 10; ++n) {
        QCOMPARE(w.text(QStringLiteral("tbx%1").arg(n)), grades[n - 1]);
        QCOMPARE(w.text(QStringLiteral("t%1").arg(n)), cells[n - 1]);
    }
    QCOMPARE(w.text("tbx_gp"), QStringLiteral("24.3"));
    QCOMPARE(w.text("tbx_ch"), QStringLiteral("7"));
    QCOMPARE(w.text("tbx_gpa"), QStringLiteral("3.471"));
    for (const QString &name : resultGroup) {
        QVERIFY2(w.control(name)->isVisible(), qPrintable(name));
    }
    QVERIFY(w.messages.isEmpty());

    // Pressing OK again shows the same texts.
    w.click("btn_ok");
    QCOMPARE(w.text("tbx_gpa"), QStringLiteral("3.471"));
    QCOMPARE(w.text("tbx1"), QStringLiteral("3.7"));
    QVERIFY(w.messages.isEmpty());
}

void TstForm1::enterRunsOkWithoutMovingTheFocus()
{
    Window w;
    w.firstCourse();
    w.click("c2"); // emptied by its click rule; Enter does not give its "0" back
    w.key(Qt::Key_Return);

    QCOMPARE(w.messages.size(), 1);
    QCOMPARE(w.messages[0].text, QStringLiteral("Credit hours in row 2 must be one digit from 0 to 9."));
    QTRY_COMPARE(w.focus(), QStringLiteral("c2"));
    QCOMPARE(w.text("c2"), QString());
    QCOMPARE(w.text("t1"), QStringLiteral("11.1"));
    QVERIFY(w.resultsShown());

    // With a digit typed, Enter completes and the focus stays in the field.
    w.type("2");
    w.key(Qt::Key_Enter);
    QCOMPARE(w.messages.size(), 1);
    QCOMPARE(w.focus(), QStringLiteral("c2"));
    QCOMPARE(w.text("tbx_gpa"), QStringLiteral("2.22"));
}

void TstForm1::accessKeyMovesTheFocusFirst()
{
    Window w;
    w.firstCourse();
    w.click("c2");
    w.key(Qt::Key_O, Qt::AltModifier);

    // The focus-loss rule gave c2 its "0" back before OK read it, and OK ran at once.
    QCOMPARE(w.focus(), QStringLiteral("btn_ok"));
    QCOMPARE(w.text("c2"), QStringLiteral("0"));
    QCOMPARE(w.text("tbx_gpa"), QStringLiteral("3.7"));
    QVERIFY(w.messages.isEmpty());
}

void TstForm1::zeroHoursShowsTheMessageThenClears()
{
    Window w;
    w.firstCourse();
    w.click("btn_ok");
    QCOMPARE(w.text("tbx_gpa"), QStringLiteral("3.7"));

    w.fill("c1", "0");
    w.fill("tbx2", "B");
    w.click("btn_ok");

    QCOMPARE(w.messages.size(), 1);
    const SeenMessage &m = w.messages[0];
    QCOMPARE(m.text, QStringLiteral("Enter Grade and Hours"));
    QCOMPARE(m.title, w.form.windowTitle());
    QCOMPARE(m.icon, QMessageBox::NoIcon);
    QCOMPARE(m.buttons, 1);
    QVERIFY(m.ownedByWindow);
    QVERIFY(m.resultsShown);
    QCOMPARE(m.gpa, QStringLiteral("3.7")); // the last GPA, still on screen behind the message

    QTRY_COMPARE(w.focus(), QStringLiteral("tbx1"));
    QCOMPARE(w.text("tbx1"), QString());
    for (const QString &name : entryFields()) {
        if (name != u"tbx1") {
            QCOMPARE(w.text(name), QStringLiteral("0"));
        }
    }
    QVERIFY(!w.resultsShown());
    QCOMPARE(w.text("tbx_gpa"), QStringLiteral("3.7"));
    QCOMPARE(w.text("tbx_gp"), QStringLiteral("0"));
}

void TstForm1::resetByMouse()
{
    Window w;
    w.type("B");
    w.fill("c1", "4");
    w.click("btn_ok");
    QVERIFY(w.resultsShown());
    w.fill("tbx2", "A");

    w.click("Command1");

    QCOMPARE(w.focus(), QStringLiteral("tbx1"));
    QCOMPARE(w.text("tbx1"), QString());
    QCOMPARE(w.text("tbx2"), QStringLiteral("0"));
    QCOMPARE(w.text("c1"), QStringLiteral("0"));
    QCOMPARE(w.text("t1"), QStringLiteral("0"));
    for (const QString &name : resultGroup) {
        QVERIFY2(!w.control(name)->isVisible(), qPrintable(name));
    }
    QCOMPARE(w.text("tbx_gpa"), QStringLiteral("3"));
    QVERIFY(w.messages.isEmpty());
}

void TstForm1::resetByEnterOnItsButton()
{
    Window w;
    w.type("B");
    w.fill("c1", "4");
    w.key(Qt::Key_Tab); // btn_ok is reached after c10; go there through the buttons instead
    w.control("Command1")->setFocus(Qt::TabFocusReason);
    QCOMPARE(w.focus(), QStringLiteral("Command1"));
    w.key(Qt::Key_Return);
    QCOMPARE(w.focus(), QStringLiteral("tbx1"));
    QCOMPARE(w.text("c1"), QStringLiteral("0"));
    QVERIFY(!w.resultsShown());
    QVERIFY(w.messages.isEmpty());
}

void TstForm1::exitWays_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("how");
    QTest::newRow("Esc in tbx1") << "tbx1" << "Esc";
    QTest::newRow("Esc on btn_ok") << "btn_ok" << "Esc";
    QTest::newRow("Esc on Picture1") << "Picture1" << "Esc";
    QTest::newRow("Alt+X in c3") << "c3" << "Alt+X";
    QTest::newRow("click on Exit") << "tbx1" << "click";
    QTest::newRow("Space on Exit") << "btn_exit" << "Space";
    QTest::newRow("Enter on Exit") << "btn_exit" << "Enter";
    QTest::newRow("close box") << "c1" << "close";
}

void TstForm1::exitWays()
{
    QFETCH(QString, focus);
    QFETCH(QString, how);
    Window w;
    w.control(focus)->setFocus(Qt::TabFocusReason);
    if (how == u"Esc") {
        w.key(Qt::Key_Escape);
    } else if (how == u"Alt+X") {
        w.key(Qt::Key_X, Qt::AltModifier);
    } else if (how == u"click") {
        w.click("btn_exit");
    } else if (how == u"Space") {
        w.key(Qt::Key_Space);
    } else if (how == u"Enter") {
        w.key(Qt::Key_Return);
    } else {
        w.form.windowHandle()->close();
    }
    QCOMPARE(w.ended.count(), 1);
    QVERIFY(!w.form.isVisible());
    QVERIFY(w.messages.isEmpty());
}

void TstForm1::commandsDoNothingWhileTheMessageIsOpen_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<Sent>("how");
    // Once the box is closed, the control clicked as a user clicks it: the messages and ends by then, and the
    // texts of tbx1 and of c4, which the message is about.
    QTest::addColumn<int>("messages");
    QTest::addColumn<int>("ended");
    QTest::addColumn<QString>("tbx1");
    QTest::addColumn<QString>("c4");
    const struct {
        const char *button;
        int messages, ended;
        const char *tbx1, *c4;
    } buttons[] = {{"btn_ok", 2, 0, "3.7", "x"}, {"Command1", 1, 0, "", "0"}, {"btn_exit", 1, 1, "3.7", "x"}};
    const struct {
        Sent how;
        const char *name;
    } ways[] = {{Sent::ByTheProgram, "clicked by the program"},
                {Sent::ByAScreenReader, "pressed by a screen reader"},
                {Sent::ByItsAccessKey, "given its access key"},
                {Sent::ByARawMouseEvent, "clicked by a raw mouse event"}};
    for (const auto &b : buttons) {
        for (const auto &way : ways) {
            QTest::addRow("%s %s", b.button, way.name)
                << b.button << way.how << b.messages << b.ended << QString(b.tbx1) << QString(b.c4);
        }
    }
    // Past Qt's modal block the window's own filter is all that keeps a box's click rule from running.
    QTest::newRow("c4 clicked by a raw mouse event") << "c4" << Sent::ByARawMouseEvent << 1 << 0 << "3.7" << "";
    QTest::newRow("tbx1 clicked by a raw mouse event") << "tbx1" << Sent::ByARawMouseEvent << 1 << 0 << "" << "x";
}

// The window behind the box takes no input, whoever sends it: a control of the blocked window does what a
// user's click on it does, nothing. Exit too: the user closes the box first, as a sighted user must.
void TstForm1::commandsDoNothingWhileTheMessageIsOpen()
{
    QFETCH(QString, control);
    QFETCH(Sent, how);
    QFETCH(int, messages);
    QFETCH(int, ended);
    QFETCH(QString, tbx1);
    QFETCH(QString, c4);
    Window w;
    // A box opened inside the first one is closed and counted, so a fault shows as a count, not as a hang.
    int boxesInside = 0;
    QMessageBox *outer = nullptr;
    QTimer inside;
    QObject::connect(&inside, &QTimer::timeout, &inside, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box && box != outer && box->isVisible()) {
            ++boxesInside;
            box->button(QMessageBox::Ok)->click();
        }
    });
    w.whileOpen = [&] {
        if (outer) {
            return;
        }
        outer = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        inside.start(5);
        send(w.control(control), how);
        inside.stop();
    };
    w.firstCourse();
    w.fill("c4", "x");
    w.click("btn_ok");
    QVERIFY(outer);
    QCOMPARE(boxesInside, 0);

    // One message, and afterwards the sheet that OK alone leaves: the results shown, the focus back in c4.
    QCOMPARE(w.messages.size(), 1);
    QCOMPARE(w.messages[0].text, QStringLiteral("Credit hours in row 4 must be one digit from 0 to 9."));
    QCOMPARE(w.ended.count(), 0);
    // The window's own focus: on a bare X server nobody activates the window again once the box has been
    // open a while.
    QCOMPARE(w.form.focusWidget()->objectName(), QStringLiteral("c4"));
    QCOMPARE(w.text("c4"), QStringLiteral("x"));
    QCOMPARE(w.text("tbx1"), QStringLiteral("3.7"));
    QCOMPARE(w.text("t1"), QStringLiteral("11.1"));
    QCOMPARE(w.text("tbx_gpa"), QString());
    QVERIFY(w.resultsShown());

    // Once the box is closed the control works again.
    w.click(control);
    QCOMPARE(w.messages.size(), messages);
    QCOMPARE(w.ended.count(), ended);
    QCOMPARE(w.text("tbx1"), tbx1);
    QCOMPARE(w.text("c4"), c4);
}

void TstForm1::tabOrder_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<bool>("resultsShown");
    QTest::addColumn<QString>("to");
    QTest::newRow("tbx1 to c1") << "tbx1" << false << false << "c1";
    QTest::newRow("c1 to tbx2") << "c1" << false << false << "tbx2";
    QTest::newRow("c9 to tbx10") << "c9" << false << false << "tbx10";
    QTest::newRow("c10 to OK") << "c10" << false << false << "btn_ok";
    QTest::newRow("OK to Reset") << "btn_ok" << false << false << "Command1";
    QTest::newRow("Reset to Exit") << "Command1" << false << false << "btn_exit";
    QTest::newRow("Exit to logo") << "btn_exit" << false << false << "Picture2";
    QTest::newRow("logo to scale") << "Picture2" << false << false << "Picture1";
    QTest::newRow("scale to tbx1, hidden") << "Picture1" << false << false << "tbx1";
    QTest::newRow("scale to totals, shown") << "Picture1" << false << true << "tbx_ch";
    QTest::newRow("hours total to points total") << "tbx_ch" << false << true << "tbx_gp";
    QTest::newRow("points total to GPA") << "tbx_gp" << false << true << "tbx_gpa";
    QTest::newRow("GPA to tbx1, past the cells") << "tbx_gpa" << false << true << "tbx1";
    QTest::newRow("back from tbx1, hidden") << "tbx1" << true << false << "Picture1";
    QTest::newRow("back from tbx1, shown") << "tbx1" << true << true << "tbx_gpa";
    QTest::newRow("back from OK") << "btn_ok" << true << false << "c10";
    QTest::newRow("back from tbx_ch") << "tbx_ch" << true << true << "Picture1";
}

void TstForm1::tabOrder()
{
    QFETCH(QString, from);
    QFETCH(bool, backwards);
    QFETCH(bool, resultsShown);
    QFETCH(QString, to);
    Window w;
    if (resultsShown) {
        w.firstCourse();
        w.key(Qt::Key_Return);
        QVERIFY(w.resultsShown());
    }
    w.control(from)->setFocus(Qt::OtherFocusReason);
    QCOMPARE(w.focus(), from);
    w.key(backwards ? Qt::Key_Backtab : Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
    QCOMPARE(w.focus(), to);
}

void TstForm1::clickRunsTheRulesInOrder()
{
    Window w;
    QStringList changes;
    for (const QString &name : entryFields()) {
        QObject::connect(w.box(name), &QLineEdit::textChanged, w.box(name),
                         [&changes, name](const QString &text) { changes << name + "=" + text; });
    }
    w.fill("c2", "5");
    QCOMPARE(changes, (QStringList{"tbx1=0", "c2=", "c2=5"}));

    // Into a field holding a digit: the field left gets "0" back, then the click empties the new one.
    changes.clear();
    w.click("tbx1");
    w.click("c2");
    QCOMPARE(changes, (QStringList{"tbx1=", "tbx1=0", "c2="}));

    // Tab into a field holding a grade keeps it; a click into it empties it.
    w.fill("tbx3", "B+");
    w.key(Qt::Key_Tab);
    w.key(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(w.text("tbx3"), QStringLiteral("B+"));
    w.click("tbx3");
    QCOMPARE(w.text("tbx3"), QString());

    // A click into the field that holds the focus runs its click rule only, and a double click once.
    w.type("7");
    changes.clear();
    QTest::mouseDClick(w.form.windowHandle(), Qt::LeftButton, {}, w.box("tbx3")->geometry().center());
    QCOMPARE(changes, (QStringList{"tbx3="}));
    w.type("8");
    QCOMPARE(w.text("tbx3"), QStringLiteral("8"));

    // A press inside and a release outside is no click.
    QTest::mousePress(w.box("tbx3"), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(w.box("tbx3"), Qt::LeftButton, {}, QPoint(5, -40));
    QCOMPARE(w.text("tbx3"), QStringLiteral("8"));
}

void TstForm1::focusLeavingTheWindowRunsNoRule()
{
    Window w;
    w.click("c2");
    QCOMPARE(w.text("c2"), QString());

    // Another application's window takes the focus and gives it back.
    QWidget other;
    other.setGeometry(10, 10, 100, 100);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QCOMPARE(w.text("c2"), QString());
    w.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.form));
    QCOMPARE(w.focus(), QStringLiteral("c2"));
    QCOMPARE(w.text("c2"), QString());

    // A context menu opens and closes.
    QWindow *window = w.form.windowHandle();
    QTest::mouseClick(window, Qt::RightButton, {}, w.box("c2")->geometry().center());
    QTRY_VERIFY(QApplication::activePopupWidget());
    QApplication::activePopupWidget()->close();
    QTRY_COMPARE(w.focus(), QStringLiteral("c2"));
    QCOMPARE(w.text("c2"), QString());
    QCOMPARE(w.text("tbx1"), QStringLiteral("0"));
}

void TstForm1::pressReleasedOutsideAButtonRunsNoCommand()
{
    Window w;
    w.click("c1");
    QWidget *ok = w.control("btn_ok");
    QTest::mousePress(ok, Qt::LeftButton, {}, ok->rect().center());
    QCOMPARE(w.focus(), QStringLiteral("btn_ok"));
    QCOMPARE(w.text("c1"), QStringLiteral("0"));
    QTest::mouseRelease(ok, Qt::LeftButton, {}, QPoint(-20, -20));
    QVERIFY(!w.resultsShown());
    QVERIFY(w.messages.isEmpty());
}

void TstForm1::controlsWithoutRules_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("resultsShown");
    QTest::addColumn<QString>("focusAfter");
    QTest::newRow("label") << "Label35" << false << "c1";
    QTest::newRow("row number") << "Label13" << false << "c1";
    QTest::newRow("grading scale") << "Picture1" << false << "Picture1";
    QTest::newRow("logo") << "Picture2" << false << "Picture2";
    QTest::newRow("cell") << "t1" << true << "c1";
    QTest::newRow("total") << "tbx_gp" << true << "tbx_gp";
}

void TstForm1::controlsWithoutRules()
{
    QFETCH(QString, control);
    QFETCH(bool, resultsShown);
    QFETCH(QString, focusAfter);
    Window w;
    w.firstCourse();
    if (resultsShown) {
        w.key(Qt::Key_Return);
    }
    w.fill("c1", "");
    const QString gp = w.text("tbx_gp");
    w.click(control);
    QCOMPARE(w.focus(), focusAfter);
    // Only the focus-loss rule of c1 may have run, when the focus moved.
    QCOMPARE(w.text("c1"), focusAfter == u"c1" ? QString() : QStringLiteral("0"));
    QCOMPARE(w.text("tbx1"), resultsShown ? QStringLiteral("3.7") : QStringLiteral("A"));
    QCOMPARE(w.text("tbx_gp"), gp);
    QCOMPARE(w.text("t1"), resultsShown ? QStringLiteral("11.1") : QStringLiteral("0"));
    QCOMPARE(w.resultsShown(), resultsShown);
    QVERIFY(w.messages.isEmpty());
}

void TstForm1::characterLimits_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("shown");
    QTest::newRow("second digit in c1") << "c1" << "12" << "" << "1";
    QTest::newRow("fifth character in tbx1") << "tbx1" << "B+B+B" << "" << "B+B+";
    QTest::newRow("paste into tbx1") << "tbx1" << "" << "123456789" << "1234";
    QTest::newRow("paste after typing") << "tbx2" << "A" << "xyz12" << "Axyz";
    QTest::newRow("paste into c4") << "c4" << "" << "98" << "9";
    QTest::newRow("sixth character in tbx_ch") << "tbx_ch" << "123456" << "" << "12345";
}

void TstForm1::characterLimits()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, shown);
    Window w;
    clickEmptied(w, field);
    w.type(typed);
    if (!pasted.isEmpty()) {
        QApplication::clipboard()->setText(pasted);
        w.key(Qt::Key_V, Qt::ControlModifier);
    }
    QCOMPARE(w.text(field), shown);
    // The sheet holds what the box shows: OK reads it.
    QCOMPARE(qString(w.form.state().text(*fieldOf(w.box(field)))), shown);
}

void TstForm1::limitsKeepWholeCharacters_data()
{
    const QString face = QStringLiteral("\U0001F600"); // one character of two 16-bit units
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("left"); // Left presses after typing, to paste inside the text
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("shown");
    QTest::newRow("typed into c1") << "c1" << face << 0 << "" << "";
    QTest::newRow("typed after a digit in c2") << "c2" << "3" + face << 0 << "" << "3";
    QTest::newRow("typed as the fourth unit of tbx1") << "tbx1" << "ABC" + face << 0 << "" << "ABC";
    QTest::newRow("typed as the third and fourth") << "tbx2" << "AB" + face << 0 << "" << "AB" + face;
    QTest::newRow("pasted into c3") << "c3" << "" << 0 << face << "";
    QTest::newRow("pasted after typing") << "tbx3" << "A" << 0 << "BC" + face << "ABC";
    QTest::newRow("pasted inside the text") << "tbx4" << "AD" << 1 << "B" + face << "ABD";
    QTest::newRow("pasted whole") << "tbx5" << "A" << 0 << face << "A" + face;
    QTest::newRow("typed into tbx_ch") << "tbx_ch" << "12.3" + face << 0 << "" << "12.3";
}

// The limits count 16-bit units; where one falls between the two halves of a character, the character
// stays out whole, as the sheet's own cut leaves it out.
void TstForm1::limitsKeepWholeCharacters()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(int, left);
    QFETCH(QString, pasted);
    QFETCH(QString, shown);
    Window w;
    clickEmptied(w, field);
    // One key press per character, as a keyboard or an input method sends it, both units in its text.
    for (qsizetype i = 0; i < typed.size(); i += typed[i].isHighSurrogate() ? 2 : 1) {
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown,
                            typed.mid(i, typed[i].isHighSurrogate() ? 2 : 1), {});
    }
    for (int i = 0; i < left; ++i) {
        w.key(Qt::Key_Left);
    }
    if (!pasted.isEmpty()) {
        QApplication::clipboard()->setText(pasted);
        w.key(Qt::Key_V, Qt::ControlModifier);
    }
    QCOMPARE(w.text(field), shown);
    QCOMPARE(qString(w.form.state().text(*fieldOf(w.box(field)))), shown);
}

void TstForm1::defaultButtonMark()
{
    Window w;
    auto *ok = w.control<QPushButton>("btn_ok");
    auto *reset = w.control<QPushButton>("Command1");
    QVERIFY(ok->isDefault());
    reset->setFocus(Qt::TabFocusReason);
    QVERIFY(!ok->isDefault());
    QVERIFY(reset->isDefault());
    w.click("tbx4");
    QVERIFY(ok->isDefault());
    QVERIFY(!reset->isDefault());
}

void TstForm1::windowProperties()
{
    Window w;
    QCOMPARE(w.form.windowTitle(), QStringLiteral("Ostrevin \"GPA\" Calculation System"));
    QCOMPARE(w.form.size(), QSize(817, 465));
    QCOMPARE(w.form.minimumSize(), QSize(817, 465));
    QCOMPARE(w.form.maximumSize(), QSize(817, 465));
    QCOMPARE(w.form.geometry().topLeft(), QPoint(237, 272));
    const Qt::WindowFlags flags = w.form.windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QCOMPARE(w.form.windowIcon().availableSizes().value(0), QSize(16, 16));

    // A taskbar entry, and a place in the desktop's window switcher and pager: without them a covered window
    // could not be brought back.
    QVERIFY(hasTaskbarEntry(w.form));

    // Every label and button shows its caption as the tables give it (whose texts the layout test holds).
    for (const ControlDescriptor &c : form1Controls) {
        if (c.kind == ControlKind::Label) {
            QCOMPARE(w.control<QLabel>(qString(c.name))->text(), qString(c.caption));
        } else if (c.kind == ControlKind::PushButton) {
            QCOMPARE(w.control<QPushButton>(qString(c.name))->text(), qString(c.caption));
        }
    }
    QCOMPARE(w.box("tbx_gpa")->font().pixelSize(), 13); // 9.75 points at 96 dpi
    QVERIFY(w.box("tbx_gpa")->font().bold());
    QCOMPARE(w.box("tbx_gpa")->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QCOMPARE(w.box("tbx1")->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    QCOMPARE(w.control("Label34")->font().pixelSize(), 32);      // 24 points
    QCOMPARE(w.control("t3")->geometry(), QRect(8, 72, 57, 20)); // inside the frame
}

QTEST_MAIN(TstForm1)
#include "tst_form1.moc"
