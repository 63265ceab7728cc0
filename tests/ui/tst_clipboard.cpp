// Another program's text reaching the window: pasted by Ctrl+V, Shift+Insert, Ctrl+Shift+Insert, the middle button
// and the menu, and dropped, from owners that answer at once, never, stall, or send 200 MB; the boxes' menu and
// undo steps as Qt's own paste has them.
#include "tests/support/window_fixture.h"

#include <QClipboard>
#include <QCursor>
#include <QElapsedTimer>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>

namespace {

// Far past the second a paste may take, and far short of the 5 s that Qt waits for each request: a paste that
// waits on its owner fails here rather than hangs.
constexpr qint64 mostMilliseconds = 4000;
// The largest step that selection_owner sends of a large text: a paste takes one step at most.
constexpr qint64 oneStep = 256 * 1024;
const QString twoHundredMegabytes = QStringLiteral("209715200");

// Another program that holds the clipboard, the primary selection or a drag (tests/support/selection_owner).
class OtherProgram {
public:
    explicit OtherProgram(const QStringList &arguments)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(SELECTION_OWNER), arguments);
    }
    ~OtherProgram()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    OtherProgram(const OtherProgram &) = delete;
    OtherProgram &operator=(const OtherProgram &) = delete;

    // What it said so far, a line each: what it wrote before it answered is there once the answer is.
    const QStringList &lines()
    {
        while (m_process.waitForReadyRead(0)) {
        }
        while (m_process.canReadLine()) {
            m_lines << QString::fromUtf8(m_process.readLine()).trimmed();
        }
        return m_lines;
    }
    bool said(const QString &line) { return lines().contains(line); }
    // Waits, the window's events handled meanwhile, until it has said `line`.
    bool waitFor(const QString &line)
    {
        QElapsedTimer timer;
        timer.start();
        while (!said(line) && timer.elapsed() < 20000 && m_process.state() != QProcess::NotRunning) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            m_process.waitForReadyRead(10);
        }
        return said(line);
    }
    int requests() { return static_cast<int>(lines().filter(QRegularExpression(QStringLiteral("^request "))).size()); }
    // The bytes it sent to requestors in INCR steps, as it last said.
    qint64 sent()
    {
        qint64 bytes = 0;
        for (const QString &line : lines()) {
            if (line.startsWith(u"sent ") || line.startsWith(u"done ")) {
                bytes = std::max(bytes, line.section(u' ', 1).toLongLong());
            }
        }
        return bytes;
    }

private:
    QProcess m_process;
    QStringList m_lines;
};

enum class Paste { CtrlV, ShiftInsert, CtrlShiftInsert, MiddleButton, ShiftMiddleButton, MenuPaste, MenuOpened };

// The box's menu, opened by a right click at its middle, through the window as the platform's click comes: Qt makes
// the context menu event of the click there.
QMenu *openMenu(QLineEdit *box)
{
    QWidget *window = box->window();
    const QPoint at = box->mapTo(window, box->rect().center());
    // The pointer on the box first, as a user's is when they click: Qt 6.11 gives the menu's event to the widget
    // that the pointer last came to, not to the one the click reached.
    QCursor::setPos(window->mapToGlobal(at));
    if (!QTest::qWaitFor([box] { return box->underMouse(); })) {
        return nullptr;
    }
    QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, at);
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

QString label(const QAction *action)
{
    return action->text().remove(u'&').section(u'\t', 0, 0);
}

QAction *item(QMenu *menu, const QString &wanted)
{
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator() && label(action) == wanted) {
            return action;
        }
    }
    return nullptr;
}

void paste(WindowFixture &w, QLineEdit *box, Paste how)
{
    switch (how) {
    case Paste::CtrlV:
        w.key(Qt::Key_V, Qt::ControlModifier);
        break;
    case Paste::ShiftInsert:
        w.key(Qt::Key_Insert, Qt::ShiftModifier);
        break;
    case Paste::CtrlShiftInsert:
        w.key(Qt::Key_Insert, Qt::ControlModifier | Qt::ShiftModifier);
        break;
    case Paste::MiddleButton:
        QTest::mouseClick(box, Qt::MiddleButton, {}, box->rect().center());
        break;
    case Paste::ShiftMiddleButton:
        // Shift extends the box's selection to the press, as on any press; the release pastes at the cursor.
        QTest::mouseClick(box, Qt::MiddleButton, Qt::ShiftModifier, box->rect().center());
        break;
    case Paste::MenuPaste:
    case Paste::MenuOpened: {
        QMenu *menu = openMenu(box);
        QVERIFY(menu);
        if (how == Paste::MenuPaste) {
            QAction *pasteItem = item(menu, QStringLiteral("Paste"));
            QVERIFY(pasteItem && pasteItem->isEnabled());
            pasteItem->trigger();
        }
        menu->close();
        break;
    }
    }
}

// One step of an edit: typing, a key, or the paste.
struct Step {
    enum Kind { Type, Key, Paste } kind;
    QString text = {};
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = {};
};
using Steps = QList<Step>;

Step type(const QString &text)
{
    return {Step::Type, text};
}
Step key(Qt::Key k, Qt::KeyboardModifiers modifiers = {})
{
    return {Step::Key, {}, k, modifiers};
}
const Step pasteStep{Step::Paste};
const Step undo = key(Qt::Key_Z, Qt::ControlModifier);
const Step redo = key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);

// The box's text after each step, in a fresh window; with the clipboard this program's, holding `ownText`, where
// that is given. Qt takes the clipboard with the time of the last X event it has seen: once the window is shown
// and active, one later than any other program's.
QStringList textsAfter(const Steps &steps, const QString &ownText = {})
{
    WindowFixture w;
    QLineEdit *box = w.box(QStringLiteral("tbx1"));
    if (!ownText.isNull()) {
        QGuiApplication::clipboard()->setText(ownText);
        if (!QGuiApplication::clipboard()->ownsClipboard()) {
            return {QStringLiteral("the clipboard not taken")};
        }
    }
    QStringList texts;
    for (const Step &step : steps) {
        switch (step.kind) {
        case Step::Type:
            w.type(step.text);
            break;
        case Step::Key:
            w.key(step.key, step.modifiers);
            break;
        case Step::Paste:
            w.key(Qt::Key_V, Qt::ControlModifier);
            break;
        }
        texts << box->text() + u'|' + box->selectedText();
    }
    return texts;
}

// What the box's menu shows: each item's label, shortcut and whether it is enabled, or a separator.
QStringList menuShown(QMenu *menu)
{
    QStringList shown;
    for (const QAction *action : menu->actions()) {
        shown << (action->isSeparator() ? QStringLiteral("--")
                                        : action->text() + QLatin1StringView(action->isEnabled() ? " +" : " -")
                          + QLatin1StringView(action->icon().isNull() ? "" : " icon"));
    }
    return shown;
}

} // namespace

Q_DECLARE_METATYPE(Paste)
Q_DECLARE_METATYPE(Steps)

class TstClipboard : public QObject {
    Q_OBJECT

private slots:
    void pasteFromAnotherProgram_data();
    void pasteFromAnotherProgram();
    void pastedTextIsAnUndoStepAsInQtsPaste_data();
    void pastedTextIsAnUndoStepAsInQtsPaste();
    void menuIsQtsOwn_data();
    void menuIsQtsOwn();
    void menuItemsDoWhatQtsDo_data();
    void menuItemsDoWhatQtsDo();
    void dropFromAnotherProgram_data();
    void dropFromAnotherProgram();
};

void TstClipboard::pasteFromAnotherProgram_data()
{
    QTest::addColumn<QStringList>("owner"); // selection_owner's arguments
    QTest::addColumn<Paste>("how");
    QTest::addColumn<QString>("typed");    // typed into tbx1 first, and selected
    QTest::addColumn<QString>("expected"); // tbx1 afterwards
    QTest::addColumn<bool>("asked");       // whether the owner is asked for its text at all
    const QStringList text = {QStringLiteral("text"), QStringLiteral("A-")};
    const QStringList primary = {QStringLiteral("--primary"), QStringLiteral("text"), QStringLiteral("B+")};
    const QStringList silent = {QStringLiteral("silent")};
    const QStringList large = {QStringLiteral("large"), twoHundredMegabytes};
    const QString none;

    QTest::newRow("a text by Ctrl+V") << text << Paste::CtrlV << none << "A-" << true;
    QTest::newRow("a text by Shift+Insert") << text << Paste::ShiftInsert << none << "A-" << true;
    QTest::newRow("a text by the menu's Paste") << text << Paste::MenuPaste << none << "A-" << true;
    QTest::newRow("the primary selection by the middle button")
        << primary << Paste::MiddleButton << none << "B+" << true;
    QTest::newRow("the primary selection by Shift and the middle button, after a selection, inserted")
        << QStringList{"--primary", "text", "Z"} << Paste::ShiftMiddleButton << "ABC" << "ABCZ" << true;
    QTest::newRow("the primary selection by Ctrl+Shift+Insert")
        << primary << Paste::CtrlShiftInsert << none << "B+" << true;
    QTest::newRow("a text over a selection") << text << Paste::CtrlV << "CDE" << "A-" << true;
    QTest::newRow("only in Latin-1") << QStringList{"--latin1", "text", "\u00e9t\u00e9"} << Paste::CtrlV << none
                                     << "\u00e9t\u00e9" << true;
    QTest::newRow("more than the box takes")
        << QStringList{"text", "1234567"} << Paste::CtrlV << none << "1234" << true;
    QTest::newRow("a character its limit cuts")
        << QStringList{"text", "123\U0001F600"} << Paste::CtrlV << none << "123" << true;
    QTest::newRow("a character its limit takes whole")
        << QStringList{"text", "12\U0001F6009"} << Paste::CtrlV << none << "12\U0001F600" << true;
    QTest::newRow("no text, over a selection, which goes as in Qt's paste")
        << QStringList{"refuse"} << Paste::CtrlV << "CDE" << "" << true;
    QTest::newRow("an owner that never answers, by Ctrl+V") << silent << Paste::CtrlV << none << "" << true;
    QTest::newRow("an owner that never answers, over a selection, which stays")
        << silent << Paste::CtrlV << "CDE" << "CDE" << true;
    QTest::newRow("an owner that never answers, by the middle button")
        << QStringList{"--primary", "silent"} << Paste::MiddleButton << none << "" << true;
    QTest::newRow("an owner that never answers, by the menu's Paste")
        << silent << Paste::MenuPaste << none << "" << true;
    QTest::newRow("an owner that never answers, the menu opened") << silent << Paste::MenuOpened << none << "" << false;
    QTest::newRow("a stalled INCR transfer") << QStringList{"stall"} << Paste::CtrlV << none << "" << true;
    // Cut short by the paste's second after a step that holds what the box takes, its last character whole.
    QTest::newRow("an INCR transfer stalled after a step of as much as the box takes")
        << QStringList{"stall", "ABCD"} << Paste::CtrlV << none << "ABCD" << true;
    QTest::newRow("200 MB in INCR steps, by Ctrl+V") << large << Paste::CtrlV << none << "1234" << true;
    QTest::newRow("200 MB in INCR steps, by the menu's Paste") << large << Paste::MenuPaste << none << "1234" << true;
    QTest::newRow("200 MB in INCR steps, the menu opened") << large << Paste::MenuOpened << none << "" << false;
    // Several steps in one property: the server copies it whole at each append, so a larger one takes the owner
    // itself more than the paste's second on a busy machine.
    QTest::newRow("2 MB in one property")
        << QStringList{"property", "2097152"} << Paste::CtrlV << none << "1234" << true;
}

// Whatever the other program does, the paste is over within the bound, the box holds what it can take of the text,
// as Qt's paste would leave it, and of a large text no more than one step is taken; opening the menu asks nothing.
void TstClipboard::pasteFromAnotherProgram()
{
    QFETCH(QStringList, owner);
    QFETCH(Paste, how);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QFETCH(bool, asked);
    WindowFixture w;
    QLineEdit *box = w.box(QStringLiteral("tbx1"));
    if (!typed.isEmpty()) {
        w.type(typed);
        box->selectAll();
    }
    OtherProgram other(owner);
    QVERIFY(other.waitFor(QStringLiteral("ready")));

    QElapsedTimer timer;
    timer.start();
    paste(w, box, how);
    const qint64 took = timer.elapsed();
    QVERIFY2(took < mostMilliseconds, qPrintable(QStringLiteral("%1 ms").arg(took)));
    QCOMPARE(box->text(), expected);
    QCOMPARE(other.requests() > 0, asked);
    QVERIFY2(other.sent() <= oneStep, qPrintable(QStringLiteral("%1 bytes taken").arg(other.sent())));
    // The window goes on as ever: typing still reaches the box.
    box->clear();
    w.type(QStringLiteral("B"));
    QCOMPARE(box->text(), QStringLiteral("B"));
}

void TstClipboard::pastedTextIsAnUndoStepAsInQtsPaste_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::newRow("typed, pasted, typed, then undone and redone")
        << Steps{type("A"), pasteStep, type("C"), undo, undo, undo, redo, redo, redo};
    QTest::newRow("pasted over a selection")
        << Steps{type("AD"), key(Qt::Key_A, Qt::ControlModifier), pasteStep, type("C"), undo, undo, undo, redo};
    QTest::newRow("pasted into a box emptied of its selection")
        << Steps{type("AD"), key(Qt::Key_A, Qt::ControlModifier), key(Qt::Key_Backspace), pasteStep, undo, undo, redo};
    QTest::newRow("pasted twice, at the start")
        << Steps{type("D"), key(Qt::Key_Home), pasteStep, pasteStep, undo, undo, redo};
    QTest::newRow("typed after a paste, then deleted")
        << Steps{pasteStep, type("C"), key(Qt::Key_Backspace), key(Qt::Key_Backspace), undo, undo, undo};
}

// A paste of another program's text is the same undo step as Qt's paste of this program's own: the same texts and
// selections after every step.
void TstClipboard::pastedTextIsAnUndoStepAsInQtsPaste()
{
    QFETCH(Steps, steps);
    const QStringList qts = textsAfter(steps, QStringLiteral("B"));
    OtherProgram other({QStringLiteral("text"), QStringLiteral("B")});
    QVERIFY(other.waitFor(QStringLiteral("ready")));
    QTRY_VERIFY(!QGuiApplication::clipboard()->ownsClipboard());
    QCOMPARE(textsAfter(steps), qts);
    QVERIFY(other.requests() > 0);
}

void TstClipboard::menuIsQtsOwn_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("selected"); // characters selected from the start
    QTest::newRow("an empty box") << QString() << 0;
    QTest::newRow("a typed text") << QStringLiteral("AB") << 0;
    QTest::newRow("part of it selected") << QStringLiteral("AB") << 1;
    QTest::newRow("all of it selected") << QStringLiteral("AB") << 2;
}

// While another program holds the clipboard, the box's menu is Qt's, item for item, but for Paste, enabled without
// the text having been asked for (Qt's own, where nobody holds the clipboard, is disabled).
void TstClipboard::menuIsQtsOwn()
{
    QFETCH(QString, typed);
    QFETCH(int, selected);
    const auto shown = [&] {
        WindowFixture w;
        QLineEdit *box = w.box(QStringLiteral("tbx1"));
        w.type(typed);
        if (selected > 0) {
            box->setSelection(0, selected);
        }
        QMenu *menu = openMenu(box);
        const QStringList items = menu ? menuShown(menu) : QStringList();
        if (menu) {
            menu->close();
        }
        return items;
    };
    QGuiApplication::clipboard()->clear();
    QStringList qts = shown();
    QVERIFY(!qts.isEmpty());
    OtherProgram other({QStringLiteral("silent")});
    QVERIFY(other.waitFor(QStringLiteral("ready")));
    const QStringList ours = shown();
    const qsizetype paste = qts.indexOf(QRegularExpression(QStringLiteral("^&Paste.* -")));
    QVERIFY(paste >= 0);
    qts[paste].replace(QStringLiteral(" -"), QStringLiteral(" +"));
    QCOMPARE(ours, qts);
    QCOMPARE(other.requests(), 0);
}

void TstClipboard::menuItemsDoWhatQtsDo_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("selected"); // characters of "ABC" selected from the start
    QTest::newRow("Undo") << "Undo" << 0;
    QTest::newRow("Redo, after an undo") << "Redo" << -1;
    QTest::newRow("Cut") << "Cut" << 2;
    QTest::newRow("Copy") << "Copy" << 2;
    QTest::newRow("Delete") << "Delete" << 2;
    QTest::newRow("Select All") << "Select All" << 0;
}

// Each other item of the menu does what the same item of Qt's menu does: the same text, selection, clipboard
// afterwards, and the same undo step.
void TstClipboard::menuItemsDoWhatQtsDo()
{
    QFETCH(QString, chosen);
    QFETCH(int, selected);
    const auto after = [&] {
        WindowFixture w;
        QLineEdit *box = w.box(QStringLiteral("tbx1"));
        w.type(QStringLiteral("ABC"));
        if (selected < 0) {
            box->undo();
        } else if (selected > 0) {
            box->setSelection(0, selected);
        }
        QStringList result;
        QMenu *menu = openMenu(box);
        QAction *action = menu ? item(menu, chosen) : nullptr;
        if (!action || !action->isEnabled()) {
            return QStringList{QStringLiteral("no item ") + chosen};
        }
        action->trigger();
        menu->close();
        // The clipboard's text only where it is this program's: another program's would be asked for.
        QClipboard *clipboard = QGuiApplication::clipboard();
        result << box->text() << box->selectedText()
               << (clipboard->ownsClipboard() ? clipboard->text() : QStringLiteral("-"));
        box->deselect();
        w.type(QStringLiteral("D"));
        box->undo();
        result << box->text();
        return result;
    };
    QGuiApplication::clipboard()->clear();
    const QStringList qts = after();
    QVERIFY2(!qts.front().startsWith(u"no item"), qPrintable(qts.front()));
    OtherProgram other({QStringLiteral("silent")});
    QVERIFY(other.waitFor(QStringLiteral("ready")));
    QCOMPARE(after(), qts);
}

void TstClipboard::dropFromAnotherProgram_data()
{
    QTest::addColumn<QStringList>("owner");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("a text") << QStringList{"text", "B+"} << "B+" << true;
    QTest::newRow("more than the box takes") << QStringList{"text", "1234567"} << "1234" << true;
    QTest::newRow("an owner that never answers") << QStringList{"silent"} << "" << false;
    QTest::newRow("a stalled INCR transfer") << QStringList{"stall"} << "" << false;
    QTest::newRow("200 MB in INCR steps") << QStringList{"large", twoHundredMegabytes} << "1234" << true;
}

// Another program's text dragged onto tbx1 and dropped there, through the X11 drag and drop protocol: the drop is
// over within the bound, the box holds what it can take, and of a large text no more than one step is taken.
void TstClipboard::dropFromAnotherProgram()
{
    QFETCH(QStringList, owner);
    QFETCH(QString, expected);
    QFETCH(bool, accepted);
    WindowFixture w;
    QLineEdit *box = w.box(QStringLiteral("tbx1"));
    const QPoint at = box->mapToGlobal(box->rect().center());
    QElapsedTimer timer;
    timer.start();
    OtherProgram other(QStringList{QStringLiteral("--drop"), QString::number(w.form.winId()), QString::number(at.x()),
                                   QString::number(at.y())}
                       + owner);
    QVERIFY(other.waitFor(QStringLiteral("status accepted")));
    const QString finished = accepted ? QStringLiteral("finished accepted") : QStringLiteral("finished refused");
    QVERIFY2(other.waitFor(finished), qPrintable(other.lines().join(u", ")));
    const qint64 took = timer.elapsed();
    QVERIFY2(took < mostMilliseconds, qPrintable(QStringLiteral("%1 ms").arg(took)));
    QCOMPARE(box->text(), expected);
    QVERIFY2(other.sent() <= oneStep, qPrintable(QStringLiteral("%1 bytes taken").arg(other.sent())));
}

QTEST_MAIN(TstClipboard)

#include "tst_clipboard.moc"
