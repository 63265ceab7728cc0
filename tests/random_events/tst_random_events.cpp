// Seeded random sequences of clicks, keys, typed, pasted and dropped texts on the real window, with the
// sheet checked after every event and every OK and Reset checked against the headless logic.
//
// tst_random_events [--seed=FIRST] [--seeds=COUNT] [--events=COUNT] [--trace] [Qt Test options]
// or GPA_EVENT_SEED, GPA_EVENT_SEEDS, GPA_EVENT_COUNT and GPA_EVENT_TRACE=1. A failure names its seed and
// event and the command that replays it.
#include "tests/random_events/random_texts.h"
#include "tests/support/fake_view.h"
#include "tests/support/message_box_wait.h"
#include "tests/support/plain_number.h"

#include "logic/calculate.h"
#include "logic/entry_rules.h"
#include "ui/application_set_up.h"
#include "ui/form1.h"
#include "ui/form1_layout.h"
#include "ui/qt_text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace {

// These defaults hold for whatever neither an environment variable nor a command-line option sets.
// With them a run plays seeds 1, 2 and 3 with up to 300 events apiece, 900 in all; a seed stops
// early at its first fault.
struct Options {
    quint32 firstSeed = 1;
    int seeds = 3;
    int events = 300;
    bool trace = false;
};

// What the runs did, so a summary can show that the checks were reached.
struct Stats {
    // One Stats object belongs to the test class and is passed by reference through EventRun to
    // Window, so the counts add up over all seeds and windows of the process and are not reset
    // between seeds.
    long long events = 0;
    int seeds = 0;
    int failures = 0;
    int windows = 0;
    int okRuns = 0;
    int okChecked = 0; // OK runs without a message, whose numbers were checked as plain numbers
    int resets = 0;
    int messages = 0;
    int pastes = 0;
    int menuPastes = 0;
    int megabytePastes = 0;
};

// The whole text has to match, so a change of wording in the logic must be repeated here or the
// run fails with an unknown message. Rows count from 1: a message about row 0 or row rowCount + 1
// is unknown too.
bool isKnownMessage(const QString &text)
{
    if (text == u"Enter Grade and Hours") {
        return true;
    }
    for (int n = 1; n <= rowCount; ++n) {
        if (text == QStringLiteral("Credit hours in row %1 must be one digit from 0 to 9.").arg(n)) {
            return true;
        }
    }
    return false;
}

QString fieldText(const CalculatorState &state, FieldId field)
{
    return qString(state.text(field));
}

QString name(FieldId field)
{
    return qString(fieldName(field));
}

// One Form1 and what the fixture saw of it: the messages it opened, whether it ended, and the first
// fault that a watcher found while an event ran.
class Window {
public:
    // The seed feeds m_dismissals alone, a generator apart from the one that draws the events. So
    // the number of messages a window shows does not use up draws of the event sequence.
    Window(quint32 seed, Stats &stats) : m_dismissals(seed), m_stats(stats)
    {
        for (const FieldId field : allFields) {
            // The lookup goes by object name, so a text box must carry the name that fieldName
            // gives for its field. The form owns the boxes; the pointers last as long as this
            // Window.
            m_boxes[fieldIndex(field)] = form.findChild<QLineEdit *>(name(field));
        }
        for (const ControlDescriptor &c : form1Controls) {
            const QString controlName = qString(c.name);
            QWidget *control = form.findChild<QWidget *>(controlName);
            controls.push_back(control);
            // Members of the result group are kept a second time, because sheetFault must compare
            // their visibility with the state's resultsVisible().
            if (c.resultGroup) {
                m_resultGroup.push_back(control);
            }
        }
        m_ok = form.findChild<QPushButton *>(QStringLiteral("btn_ok"));
        m_reset = form.findChild<QPushButton *>(QStringLiteral("Command1"));
        // Form1 connected its commands first, so these slots see the sheet after the command.
        QObject::connect(m_ok, &QAbstractButton::pressed, &form, [this] { takeSnapshot(); });
        // A button emits pressed before clicked, so the snapshot exists by the time the command
        // runs. A press released outside the button gives no clicked; that snapshot is simply
        // replaced at the next press.
        QObject::connect(m_ok, &QAbstractButton::clicked, &form, [this] { checkCommand(Command::Ok); });
        QObject::connect(m_reset, &QAbstractButton::pressed, &form, [this] { takeSnapshot(); });
        QObject::connect(m_reset, &QAbstractButton::clicked, &form, [this] { checkCommand(Command::Reset); });
        // The state is copied at the very moment of the signal, so that fault() can later tell
        // whether anything still changed the sheet after the end. The count, not a flag, is what
        // reveals a second ending.
        QObject::connect(&form, &Form1::programEnded, &form, [this] {
            ++m_endings;
            m_atEnd = form.state();
            // Cleared so that the copy does not report to the window the original state listens
            // to.
            m_atEnd.setListener(nullptr);
        });
        QObject::connect(&m_watch, &QTimer::timeout, &m_watch, [this] { dismissMessage(); });
        // The timer also fires in the nested event loop of a message box. That is what lets a
        // simulated click on OK return: the click blocks while the box is open, and a tick of this
        // timer dismisses it meanwhile.
        m_watch.start(1);
        form.show();
        // Keys go to the active window's focus widget, so events sent before activation would be
        // lost or misdirected. A failure here is noted and comes out in fault() after the first
        // event.
        if (!QTest::qWaitForWindowActive(&form)) {
            noteFault(QStringLiteral("the new window did not become active"));
        }
    }

    // Input is sent to this native window and not to single widgets, so that Qt itself picks the
    // widget under the pointer or with the focus, as with real input. It exists once the
    // constructor has shown the form.
    QWindow *handle() const { return form.windowHandle(); }
    bool ended() const { return m_endings > 0; }
    const std::array<QLineEdit *, fieldCount> &boxes() const { return m_boxes; }

    // After an event: empty when the window and the sheet agree and every watcher was content.
    QString fault() const
    {
        // A watcher's fault comes first because it arose while the event ran; what the checks
        // below would find may only be its consequence.
        if (!m_fault.isEmpty()) {
            return m_fault;
        }
        // An event must have closed whatever it opened by the time it returns. A box or menu left
        // over would take the input of the next event.
        if (QApplication::activeModalWidget()) {
            return QStringLiteral("a modal box is still open");
        }
        if (QApplication::activePopupWidget()) {
            return QStringLiteral("a popup is still open");
        }
        // An ended window is measured against the copy made at the signal: ended once, hidden and
        // unchanged. It then returns without sheetFault, whose checks are meant for a window in
        // use.
        if (m_endings > 0) {
            if (m_endings > 1) {
                return QStringLiteral("the program ended %1 times").arg(m_endings);
            }
            if (form.isVisible()) {
                return QStringLiteral("the window is still shown after the program ended");
            }
            for (const FieldId field : allFields) {
                if (form.state().text(field) != m_atEnd.text(field)) {
                    return QStringLiteral("%1 changed after the program ended").arg(name(field));
                }
            }
            return {};
        }
        // Reached only when no programEnded arrived, so a hidden window here means that it closed
        // without reporting its end.
        if (!form.isVisible()) {
            return QStringLiteral("the window went away without the Exit command");
        }
        return sheetFault();
    }

    // Whether every text box shows its field within its limit and the result group agrees with the sheet.
    QString sheetFault() const
    {
        // Called after events and also from dismissMessage while a box is open, so the rules below
        // must hold in the middle of a command as well, whenever it shows a message.
        const CalculatorState &state = form.state();
        for (const FieldId field : allFields) {
            const QLineEdit *box = m_boxes[fieldIndex(field)];
            const QString shown = box->text();
            if (shown != fieldText(state, field)) {
                return QStringLiteral("%1 shows %2 but its field holds %3")
                    .arg(name(field), shownText(shown), shownText(fieldText(state, field)));
            }
            const std::size_t limit = fieldLimit(field);
            // Sizes count UTF-16 units, so a character outside the Basic Multilingual Plane takes
            // two of them. Text box and field must share one limit, or a long paste would leave
            // the box showing more than the field keeps.
            if (state.text(field).size() > limit) {
                return QStringLiteral("%1 holds %2, past its limit of %3")
                    .arg(name(field), shownText(shown))
                    .arg(limit);
            }
            if (box->maxLength() != static_cast<int>(limit)) {
                return QStringLiteral("%1 takes %2 units, its field %3")
                    .arg(name(field))
                    .arg(box->maxLength())
                    .arg(limit);
            }
        }
        for (const QWidget *control : m_resultGroup) {
            // isVisibleTo asks whether the control would show if the form did, so the answer
            // depends on the control and its parents below the form, not on the form's own
            // visibility.
            if (control->isVisibleTo(&form) != state.resultsVisible()) {
                return QStringLiteral("%1 is %2 while the result group is %3")
                    .arg(control->objectName(), control->isVisibleTo(&form) ? u"shown" : u"hidden",
                         state.resultsVisible() ? u"shown" : u"hidden");
            }
        }
        if (form.findChild<QWidget *>(QStringLiteral("f"))->isEnabled()) {
            return QStringLiteral("the frame f is enabled");
        }
        // For a window, focusWidget() is the child that has the focus or gets it back on
        // activation, so this also works behind an open message box. No focus at all is accepted.
        if (const QWidget *focus = form.focusWidget(); focus && (!focus->isVisibleTo(&form) || !focus->isEnabled())) {
            return QStringLiteral("the focus is on %1, which cannot take it").arg(focus->objectName());
        }
        return {};
    }

    // Members are built in the order of declaration and destroyed in reverse: the set-up is in
    // place before the form is made and outlasts it. Keep it above form.
    ApplicationSetUp setUp; // as main makes it before its window
    Form1 form;
    // EventRun builds its weights by walking this vector and uses the number drawn as an index
    // into it, so its order and size must not change while the window lives.
    std::vector<QWidget *> controls; // in the order of the tables

private:
    enum class Command { Ok, Reset };

    void noteFault(const QString &fault)
    {
        // The first fault wins, since later ones tend to follow from it. It is never cleared, as
        // the run ends at the first fault it sees.
        if (m_fault.isEmpty()) {
            m_fault = fault;
        }
    }

    // The sheet just before a command runs; the focus decides what the focus rules after it do.
    void takeSnapshot()
    {
        m_before = form.state();
        m_before.setListener(nullptr); // the copy must not report to the window
        // Empty when the focus is on no field, for example on a button. FakeView starts from the
        // same value, so both sides apply the focus rules to the same situation.
        m_beforeFocus = fieldOf(form.focusWidget());
        // Marks where this command's messages will start in m_messages, which collects those of
        // the window's whole life.
        m_messagesBefore = m_messages.size();
    }

    // The command ran on the window; the same command on the copy through a headless view must give the
    // same sheet, the same messages and the same focus.
    void checkCommand(Command command)
    {
        // A further copy, because the headless command writes its results into it while m_before
        // stays as it was at the press.
        CalculatorState expected = m_before;
        FakeView view(expected, m_beforeFocus);
        const char *what = command == Command::Ok ? "OK" : "Reset";
        if (command == Command::Ok) {
            calculate(expected, view);
            ++m_stats.okRuns;
        } else {
            resetSheet(expected, view);
            ++m_stats.resets;
        }
        const CalculatorState &state = form.state();
        for (const FieldId field : allFields) {
            // Fields are compared in full, inputs as well as results, so a command that alters an
            // entry it should leave alone is caught too.
            if (state.text(field) != expected.text(field)) {
                noteFault(QStringLiteral("after %1 %2 holds %3, the headless logic gives %4")
                              .arg(what, name(field), shownText(fieldText(state, field)),
                                   shownText(fieldText(expected, field))));
            }
        }
        if (state.resultsVisible() != expected.resultsVisible()) {
            noteFault(QStringLiteral("after %1 the result group is %2")
                          .arg(what, state.resultsVisible() ? u"shown" : u"hidden"));
        }
        // Takes the messages added since the press. With four recorded before and five now, mid(4)
        // gives the fifth alone. The comparison below covers number, order and wording.
        const QStringList seen = m_messages.mid(m_messagesBefore);
        QStringList wanted;
        for (const std::u16string &text : view.messages) {
            wanted << qString(text);
        }
        if (seen != wanted) {
            noteFault(QStringLiteral("%1 showed [%2], the headless logic [%3]")
                          .arg(what, seen.join(u"|"), wanted.join(u"|")));
        }
        // Both sides are optionals: if the window's focus and the headless focus are both on no
        // field they count as equal, whichever button or other control holds the real focus.
        if (const std::optional<FieldId> focus = fieldOf(form.focusWidget()); focus != view.focused) {
            noteFault(QStringLiteral("after %1 the focus is on %2, the headless logic puts it on %3")
                          .arg(what, form.focusWidget() ? form.focusWidget()->objectName() : QStringLiteral("nothing"),
                               view.focused ? name(*view.focused) : QStringLiteral("no field")));
        }
        // A run without a message must have left readable numbers in the points of all rows and in
        // the three totals. A run that showed a message is judged by the comparison with the
        // headless logic alone.
        if (command == Command::Ok && seen.isEmpty()) {
            ++m_stats.okChecked;
            for (int n = 1; n <= rowCount; ++n) {
                checkPlainNumber(courseRow(n).points);
            }
            checkPlainNumber(FieldId::tbx_gp);
            checkPlainNumber(FieldId::tbx_ch);
            checkPlainNumber(FieldId::tbx_gpa);
        }
    }

    void checkPlainNumber(FieldId field)
    {
        // Reads what the box displays, not the state, so the check covers what a user sees. The
        // view below points into this string, which therefore has to stay alive until the check is
        // done.
        const QString text = m_boxes[fieldIndex(field)]->text();
        const QStringView shown(text);
        if (!isPlainNumber(std::u16string_view(shown.utf16(), static_cast<std::size_t>(shown.size())))) {
            noteFault(
                QStringLiteral("after OK %1 shows %2, which is no plain number").arg(name(field), shownText(text)));
        }
    }

    // Runs inside the message box's own event loop: records the box, checks what stands behind it and
    // dismisses it as a user would, by mouse or key.
    void dismissMessage()
    {
        bool late = false;
        // Null on a tick without a box that is ready to be handled; the next tick asks again.
        QMessageBox *box = m_message.ready(&late);
        if (!box) {
            return;
        }
        if (late) {
            noteFault(MessageBoxWait::lateFault());
        }
        int method = 0; // a click on OK, the fallback when another way left the box open
        // A box not seen before is recorded and inspected once. The same box on a later tick
        // survived the first attempt; it skips the inspection and gets a click on OK.
        if (box != m_box) {
            m_box = box;
            m_tries = 0;
            m_messages << box->text();
            ++m_stats.messages;
            if (!isKnownMessage(box->text())) {
                noteFault(QStringLiteral("unknown message %1").arg(shownText(box->text())));
            }
            // The box must carry the form's title, have no icon and a single button, and be a
            // child of the form.
            if (box->windowTitle() != form.windowTitle() || box->icon() != QMessageBox::NoIcon
                || box->buttons().size() != 1 || box->parentWidget() != &form) {
                noteFault(QStringLiteral("the message box has the title %1, %2 buttons, icon %3")
                              .arg(shownText(box->windowTitle()))
                              .arg(box->buttons().size())
                              .arg(box->icon()));
            }
            // The command is still waiting inside the box here, so this proves that sheet and
            // window already agree when the message appears, not merely once the command has
            // finished.
            if (const QString behind = sheetFault(); !behind.isEmpty()) {
                noteFault(QStringLiteral("behind the message: ") + behind);
            }
            // 0 to 3 stand for a click on OK, Return, Escape and Space; 4 falls to the default and
            // closes the box's window. Ways that leave the box open are followed by clicks on
            // later ticks.
            method = uniform(m_dismissals, 0, 4);
        } else if (++m_tries > 1000) {
            // After a thousand further ticks the box is ended by force. Otherwise its event loop
            // would never return to the event that opened it, and the fault could not be reported.
            noteFault(QStringLiteral("the message box did not close"));
            box->done(0);
            return;
        }
        QAbstractButton *ok = box->button(QMessageBox::Ok);
        switch (method) {
        case 0:
            // Without an OK button this does nothing and the box stays; the tries then run up to
            // the limit above.
            if (ok) {
                QTest::mouseClick(ok, Qt::LeftButton);
            }
            break;
        case 1:
            QTest::keyClick(box->windowHandle(), Qt::Key_Return);
            break;
        case 2:
            QTest::keyClick(box->windowHandle(), Qt::Key_Escape);
            break;
        case 3:
            QTest::keyClick(box->windowHandle(), Qt::Key_Space);
            break;
        default:
            box->windowHandle()->close();
            break;
        }
    }

    std::array<QLineEdit *, fieldCount> m_boxes{};
    std::vector<QWidget *> m_resultGroup;
    QPushButton *m_ok = nullptr;
    QPushButton *m_reset = nullptr;
    Random m_dismissals;
    Stats &m_stats;
    QTimer m_watch;
    MessageBoxWait m_message;
    // A QPointer turns null when the box is destroyed, so a new box that happens to get the same
    // address is still taken as new.
    QPointer<QMessageBox> m_box;
    // Ticks on which the current box was found still open after its first handling; set back to 0
    // with each new box.
    int m_tries = 0;
    QStringList m_messages;
    qsizetype m_messagesBefore = 0;
    CalculatorState m_before;
    std::optional<FieldId> m_beforeFocus;
    CalculatorState m_atEnd;
    int m_endings = 0;
    QString m_fault;
};

// One seed's run: a sequence of events over windows that end by Exit, Esc or the close box and start anew.
class EventRun {
public:
    // The seed starts the one generator that all event choices draw from. Adding, removing or
    // reordering a draw anywhere in this class changes what follows it for a given seed.
    EventRun(quint32 seed, int events, bool trace, Stats &stats)
        : m_seed(seed), m_events(events), m_trace(trace), m_random(seed), m_stats(stats)
    {
    }

    // Empty when every check held; else the fault, the seed, the event and the events before it.
    QString run()
    {
        // Guarantees one megabyte paste in any run long enough to reach it: drawn as 40, it comes
        // in a run of 300 events but not in one of 30. The draw does not depend on the event
        // count, so a shortened replay has it in the same place.
        const int megabyteAt = uniform(m_random, 0, 99);
        const std::vector<double> weights = kindWeights();
        // Yields an index into kinds(), since kindWeights lists the weights in the same order.
        std::discrete_distribution<int> kinds(weights.begin(), weights.end());
        for (int event = 0; event < m_events; ++event) {
            // A window is made only when an event needs one, so after an ending on the last event
            // no new window opens. The control picker belongs to the window's controls and is
            // rebuilt with it.
            if (!m_window) {
                const quint32 windowSeed = m_seed * 1000003u + static_cast<quint32>(m_stats.windows);
                m_window = std::make_unique<Window>(windowSeed, m_stats);
                ++m_stats.windows;
                m_controlPicker = controlWeights();
            }
            const QString what = event == megabyteAt ? megabytePaste(true) : perform(kinds(m_random));
            ++m_stats.events;
            m_recent.push_back(QStringLiteral("%1: %2").arg(event).arg(what));
            // Keeps the last sixteen events: the seventeenth entry pushes out the oldest. That is
            // enough to see what led to a fault without the full trace.
            if (m_recent.size() > 16) {
                m_recent.pop_front();
            }
            if (m_trace) {
                // Printed after the event has run and before the checks, so the failing event is
                // the last line of the trace.
                qInfo("%s", qPrintable(m_recent.back()));
            }
            QString fault = m_window->fault();
            // The window has the keyboard back after a message box, as it has for a user.
            if (fault.isEmpty() && !m_window->ended() && !QTest::qWaitForWindowActive(&m_window->form)) {
                fault = QStringLiteral("the window did not get the keyboard back");
            }
            if (!fault.isEmpty()) {
                const QString recent = QStringList(m_recent.begin(), m_recent.end()).join(u"\n  ");
                // Events count from 0, so a fault at event 41 needs --events=42 to be reached
                // again.
                return QStringLiteral("seed %1, event %2: %3\n"
                                      "replay: tst_random_events --seed=%1 --seeds=1 --events=%4 --trace\n"
                                      "the last events:\n  %5")
                    .arg(m_seed)
                    .arg(event)
                    .arg(fault)
                    .arg(event + 1)
                    .arg(recent);
            }
            // Destroyed only after fault() has examined the ended window. The empty pointer tells
            // the next round to open a new one.
            if (m_window->ended()) {
                m_window.reset();
            }
        }
        return {};
    }

private:
    using Event = QString (EventRun::*)();
    // A weight is a share relative to the sum of the list, not a percentage; perform is the member
    // function that carries out the event and returns its description.
    struct Kind {
        double weight;
        Event perform;
    };

    // The weights add up to 116.28. So clickControl with 24 is about one event in five, while
    // closeWindow with 0.05 is about one in 2300. Events that end the window are kept rare because
    // a new one starts with an empty history.
    static const std::vector<Kind> &kinds()
    {
        // clang-format off: weights side by side
        static const std::vector<Kind> list{
            {24, &EventRun::clickControl},   {3, &EventRun::clickAnywhere}, {4, &EventRun::doubleClick},
            {3, &EventRun::contextMenu},     {1, &EventRun::middleClick},   {2, &EventRun::drag},
            {2, &EventRun::drop},            {10, &EventRun::tab},          {5, &EventRun::backtab},
            {14, &EventRun::typeText},       {3, &EventRun::inputMethod},   {8, &EventRun::paste},
            {3, &EventRun::splitPair},       {12, &EventRun::editKey},      {3, &EventRun::undoRedo},
            {3, &EventRun::cutCopy},         {4, &EventRun::enter},         {2, &EventRun::altO},
            {1, &EventRun::space},           {0.1, &EventRun::escape},      {0.1, &EventRun::altX},
            {0.05, &EventRun::closeWindow},  {0.03, &EventRun::randomMegabytePaste},
            {5, &EventRun::fillRow},         {4, &EventRun::correctHours},
        };
        // clang-format on
        return list;
    }
    static std::vector<double> kindWeights()
    {
        std::vector<double> weights;
        for (const Kind &k : kinds()) {
            weights.push_back(k.weight);
        }
        return weights;
    }

    // kind must be an index from the distribution built by kindWeights; it is not checked here.
    QString perform(int kind) { return (this->*kinds()[static_cast<std::size_t>(kind)].perform)(); }

    // Entry fields and OK often, Reset sometimes, Exit rarely, every other control now and then.
    std::discrete_distribution<int> controlWeights() const
    {
        std::vector<double> weights;
        for (const QWidget *control : m_window->controls) {
            const QString n = control->objectName();
            const std::optional<FieldId> field = fieldOf(control);
            double weight = 1;
            // Result fields are fields too, but isEntryField leaves them at weight 1 like the
            // remaining controls. A click is thus three times as likely on a given entry box and
            // eight times as likely on OK.
            if (field && isEntryField(*field)) {
                weight = 3;
            } else if (n == u"btn_ok") {
                weight = 8;
            } else if (n == u"Command1") {
                weight = 3;
            } else if (n == u"btn_exit") {
                weight = 0.1;
            }
            weights.push_back(weight);
        }
        return std::discrete_distribution<int>(weights.begin(), weights.end());
    }

    Form1 &form() { return m_window->form; }
    QWindow *handle() { return m_window->handle(); }
    QWidget *randomControl() { return m_window->controls[static_cast<std::size_t>(m_controlPicker(m_random))]; }
    QLineEdit *randomBox() { return pick(m_random, m_window->boxes()); }
    // Null when the focus is on something other than a text box, or nowhere; callers then fall
    // back to another box or to a default.
    QLineEdit *focusedBox() { return qobject_cast<QLineEdit *>(QApplication::focusWidget()); }

    // A point inside the control, in the window's coordinates; a hidden control's place gets the click
    // of whatever lies there.
    QPoint pointIn(QWidget *control)
    {
        // Stays off the outermost pixels: a width of 60 gives 1 to 58. The inner max keeps the
        // range valid for a control less than three pixels wide, which gives just 1.
        const int x = uniform(m_random, 1, std::max(1, control->width() - 2));
        const int y = uniform(m_random, 1, std::max(1, control->height() - 2));
        // Clicks are sent to the window, so the point is translated from the control's coordinates
        // to the form's.
        return control->mapTo(&form(), QPoint(x, y));
    }
    QPoint anywhere()
    {
        // The x is drawn in a statement of its own, so that x and y consume the generator in a
        // fixed order and a seed gives the same point again.
        const int x = uniform(m_random, 1, form().width() - 1);
        return {x, uniform(m_random, 1, form().height() - 1)};
    }

    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(handle(), k, modifiers); }

    // The leading :: reaches the free function of the same name; without it the lookup would stop
    // at this member, which takes no arguments.
    QString randomText() { return ::randomText(m_random, randomLength(m_random)); }

    static QString where(const QWidget *control, QPoint p)
    {
        return QStringLiteral("%1 at %2,%3").arg(control->objectName()).arg(p.x()).arg(p.y());
    }

    QString clickControl()
    {
        QWidget *control = randomControl();
        const QPoint p = pointIn(control);
        const Qt::KeyboardModifiers modifiers = chance(m_random, 0.05) ? Qt::ShiftModifier : Qt::NoModifier;
        // If this hits OK and the logic shows a message, the call returns only after the Window's
        // timer has dismissed the box. The checks of the command have run by then as well.
        QTest::mouseClick(handle(), Qt::LeftButton, modifiers, p);
        return QStringLiteral("click %1%2").arg(where(control, p), modifiers ? u" with Shift" : u"");
    }

    QString clickAnywhere()
    {
        const QPoint p = anywhere();
        QTest::mouseClick(handle(), Qt::LeftButton, {}, p);
        return QStringLiteral("click at %1,%2").arg(p.x()).arg(p.y());
    }

    QString doubleClick()
    {
        QWidget *control = chance(m_random, 0.7) ? randomBox() : randomControl();
        const QPoint p = pointIn(control);
        QTest::mouseDClick(handle(), Qt::LeftButton, {}, p);
        return QStringLiteral("double click ") + where(control, p);
    }

    // A right click opens a text box's menu; one of its entries is chosen, or it is closed unused.
    QString contextMenu()
    {
        QWidget *control = chance(m_random, 0.8) ? randomBox() : randomControl();
        const QPoint p = pointIn(control);
        QTest::mouseClick(handle(), Qt::RightButton, {}, p);
        // usePopup acts on the menu while the description is being put together, so it is more
        // than a piece of text: without this call a menu would stay open. The empty string asks
        // for no particular entry.
        return QStringLiteral("right click %1%2").arg(where(control, p), usePopup(QString()));
    }

    // A menu entry's label without its access key and shortcut: "&Paste\tCtrl+V" is Paste.
    static QString label(const QAction *action) { return action->text().remove(u'&').section(u'\t', 0, 0); }

    // Chooses the entry labelled `wanted` of an open menu, or a random one, or closes the menu.
    QString usePopup(const QString &wanted)
    {
        // Without an open menu the result is empty, as after a right click on a control that has
        // none, so callers can append it to their description unconditionally.
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu) {
            return QString();
        }
        std::vector<QAction *> usable;
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions()) {
            // Separators, disabled or hidden entries and submenus are left out, because a click on
            // them would not choose anything and would leave the menu open.
            if (!action->isSeparator() && action->isEnabled() && action->isVisible() && !action->menu()) {
                usable.push_back(action);
                if (label(action) == wanted) {
                    chosen = action;
                }
            }
        }
        QString how;
        // A random entry is taken only when the caller named none. If Paste was asked for but is
        // disabled, the menu is closed unused and no other entry is chosen in its place.
        if (!chosen && wanted.isEmpty() && !usable.empty() && chance(m_random, 0.8)) {
            chosen = usable[static_cast<std::size_t>(uniform(m_random, 0, static_cast<int>(usable.size()) - 1))];
        }
        if (chosen) {
            how = QStringLiteral(", menu entry ") + label(chosen);
            // actionGeometry is in the menu's own coordinates, hence the click goes to the menu
            // and not to the form's window.
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
        } else if (chance(m_random, 0.5)) {
            how = QStringLiteral(", menu closed by Esc");
            QTest::keyClick(menu, Qt::Key_Escape);
        } else {
            const QPoint p = anywhere();
            how = QStringLiteral(", menu closed by a click at %1,%2").arg(p.x()).arg(p.y());
            QTest::mouseClick(handle(), Qt::LeftButton, {}, p);
        }
        // Closes whatever is still open, such as a menu that ignored the click or key, and says so
        // in the description; otherwise fault() would report an open popup.
        if (QApplication::activePopupWidget()) {
            how += QStringLiteral(" (left open, closed)");
            QApplication::activePopupWidget()->close();
        }
        if (!wanted.isEmpty() && chosen && label(chosen) == wanted) {
            // Counts the pastes asked for by name. A Paste entry hit by the random choice has an
            // empty wanted and does not count.
            ++m_stats.menuPastes;
        }
        return how;
    }

    // The middle button pastes the primary selection on X11.
    QString middleClick()
    {
        QString text;
        // In the other cases text stays null and the primary selection is left as it is, so the
        // click pastes what an earlier event selected or set.
        if (chance(m_random, 0.4)) {
            text = randomText();
            QApplication::clipboard()->setText(text, QClipboard::Selection);
        }
        QWidget *control = chance(m_random, 0.8) ? randomBox() : randomControl();
        const QPoint p = pointIn(control);
        QTest::mouseClick(handle(), Qt::MiddleButton, {}, p);
        const QString selection = text.isNull() ? QString() : QStringLiteral(", selection ") + shownText(text);
        return QStringLiteral("middle click %1%2").arg(where(control, p), selection);
    }

    // Press on one control, release on another or the same: a selection by mouse, or a press on a
    // button released outside it.
    QString drag()
    {
        QWidget *from = randomControl();
        const QPoint p = pointIn(from);
        // Half of the drags stay within one control, which selects text in a box or completes a
        // click on a button. The others may press a button and release elsewhere: a snapshot is
        // taken but no command is checked.
        QWidget *to = chance(m_random, 0.5) ? from : randomControl();
        const QPoint q = pointIn(to);
        QTest::mousePress(handle(), Qt::LeftButton, {}, p);
        QTest::mouseMove(handle(), q);
        QTest::mouseRelease(handle(), Qt::LeftButton, {}, q);
        return QStringLiteral("drag from %1 to %2").arg(where(from, p), where(to, q));
    }

    // Text dragged in from another program and dropped on a text box that takes drops.
    QString drop()
    {
        QLineEdit *box = randomBox();
        // The events below go straight to the box and would reach it even when hidden or disabled,
        // where a real pointer could not drop anything. So such a box is passed over.
        if (!box->isVisible() || !box->isEnabled()) {
            return QStringLiteral("drop: %1 takes none").arg(box->objectName());
        }
        const QString text = randomText();
        QMimeData mime;
        mime.setText(text);
        // Since the box gets the events directly, the point is translated back from window to box
        // coordinates.
        const QPoint p = box->mapFrom(&form(), pointIn(box));
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(p, actions, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &enter);
        // Follows the protocol of a real drag: a box that refuses the enter event gets neither
        // move nor drop. The mime data lives on the stack and is merely pointed to by the events,
        // so they must all be sent before this function returns.
        if (enter.isAccepted()) {
            QDragMoveEvent move(p, actions, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(box, &move);
            QDropEvent dropped(QPointF(p), actions, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(box, &dropped);
        }
        return QStringLiteral("drop %1 on %2").arg(shownText(text), box->objectName());
    }

    QString clickAndType(FieldId field, const QString &text)
    {
        QWidget *box = m_window->boxes()[fieldIndex(field)];
        const QPoint p = pointIn(box);
        // The click puts the cursor somewhere into the present text and does not clear it, so the
        // typed text is inserted into what the box already holds. The keys go wherever the focus
        // is after the click.
        QTest::mouseClick(handle(), Qt::LeftButton, {}, p);
        typeKeys(text);
        return QStringLiteral("click %1, type %2").arg(where(box, p), shownText(text));
    }

    // What a student does most: a grade into a row, then its credit hours, by mouse or Tab.
    QString fillRow()
    {
        static const std::array grades{u"A+", u"A", u"B+",  u"B", u"B-",   u"C+", u"C",  u"D", u"F",  u"a",
                                       u"b+", u"c", u"3.5", u"4", u"2.75", u"0",  u"A-", u"W", u".5", u"-1"};
        // Rows are numbered from 1 to rowCount, as in the messages.
        const CourseRow row = courseRow(uniform(m_random, 1, rowCount));
        const QString grade = QString::fromUtf16(pick(m_random, grades));
        const QString hours(QChar(u'0' + uniform(m_random, 0, 9)));
        QString what = clickAndType(row.grade, grade);
        // The typed keys may have gone to a button and ended the window, so Tab is sent only while
        // the form is shown. This path also relies on Tab leading from a row's grade to its hours.
        if (chance(m_random, 0.5) && m_window->form.isVisible()) {
            key(Qt::Key_Tab);
            typeKeys(hours);
            return what + QStringLiteral(", Tab, type ") + shownText(hours);
        }
        return what + QStringLiteral(", ") + clickAndType(row.hours, hours);
    }

    // After the credit-hours message the student puts a digit into the first row that has none.
    QString correctHours()
    {
        // A random row serves as the fallback when all rows already hold a digit.
        FieldId field = courseRow(uniform(m_random, 1, rowCount)).hours;
        // Runs from the last row up so that the lowest match is assigned last: if rows 2 and 5
        // lack a digit, field becomes row 5 and then row 2. Anything but a single digit counts as
        // lacking, so "12" does as well as an empty text.
        for (int n = rowCount; n >= 1; --n) {
            const std::u16string &text = m_window->form.state().text(courseRow(n).hours);
            if (text.size() != 1 || text[0] < u'0' || text[0] > u'9') {
                field = courseRow(n).hours;
            }
        }
        return clickAndType(field, QString(QChar(u'0' + uniform(m_random, 0, 9))));
    }

    QString tab()
    {
        key(Qt::Key_Tab);
        return QStringLiteral("Tab");
    }

    QString backtab()
    {
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        return QStringLiteral("Shift+Tab");
    }

    // Each character as its own key: printable ASCII with its key code, anything else as the text of a
    // key the platform has no code for, as a keyboard layout or compose sequence delivers it.
    void typeKeys(const QString &text)
    {
        // The visibility is tested before each key because a key can end the window, for instance
        // a space while a button has the focus. The rest of the text is then dropped.
        for (qsizetype i = 0; i < text.size() && m_window->form.isVisible(); ++i) {
            const QChar c = text[i];
            if (c.unicode() >= 0x20 && c.unicode() < 0x7F) {
                QTest::keyClick(handle(), static_cast<char>(c.unicode()));
            } else if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                // Both halves of a surrogate pair go out as the text of one key event, as a
                // keyboard delivers such a character; the extra step of i skips the low half. An
                // unpaired half falls to the last branch and is sent by itself.
                QTest::sendKeyEvent(QTest::Click, handle(), Qt::Key_unknown, text.mid(i, 2), Qt::NoModifier);
                ++i;
            } else {
                QTest::sendKeyEvent(QTest::Click, handle(), Qt::Key_unknown, QString(c), Qt::NoModifier);
            }
        }
    }

    QString typeText()
    {
        // Typing thousands of keys adds little that a long paste does not; keep typed texts shorter.
        const QString text = ::randomText(m_random, std::min(randomLength(m_random), 300));
        typeKeys(text);
        return QStringLiteral("type ") + shownText(text);
    }

    // An input method commits text, sometimes after a preedit and replacing units around the cursor.
    QString commit(const QString &text)
    {
        QObject *target = QGuiApplication::focusObject();
        if (!target) {
            return QStringLiteral("input method: no focus");
        }
        // Asks the focused object whether it accepts input method text before sending any, as the
        // platform's input method does. Buttons, for example, do not, and the event ends with a
        // note.
        QInputMethodQueryEvent query(Qt::ImEnabled);
        QApplication::sendEvent(target, &query);
        if (!query.value(Qt::ImEnabled).toBool()) {
            return QStringLiteral("input method: %1 takes none").arg(target->objectName());
        }
        QString how;
        if (chance(m_random, 0.3)) {
            QInputMethodEvent preedit(text.left(3), {});
            QApplication::sendEvent(target, &preedit);
            how += QStringLiteral(" after a preedit");
        }
        QInputMethodEvent event;
        int from = 0, length = 0;
        if (chance(m_random, 0.3)) {
            // The range is relative to the cursor. From -1 with length 2 replaces one unit before
            // the cursor and one after it; 0 and 0 is a plain commit.
            from = uniform(m_random, -2, 0);
            length = uniform(m_random, 0, 2);
            how += QStringLiteral(" replacing %1 from %2").arg(length).arg(from);
        }
        event.setCommitString(text, from, length);
        QApplication::sendEvent(target, &event);
        return QStringLiteral("input method commits %1 to %2%3").arg(shownText(text), target->objectName(), how);
    }

    QString inputMethod() { return commit(randomText()); }

    // Ctrl+V, Shift+Insert or the text box's menu.
    QString pasteBy(const QString &text, int method)
    {
        ++m_stats.pastes;
        // A null text means: paste what is on the clipboard already, perhaps from an earlier cut
        // or copy. An empty text that is not null does replace the clipboard.
        if (!text.isNull()) {
            QApplication::clipboard()->setText(text);
        }
        const QString what = text.isNull() ? QStringLiteral("the clipboard") : shownText(text);
        switch (method) {
        case 0:
            key(Qt::Key_V, Qt::ControlModifier);
            return QStringLiteral("paste %1 by Ctrl+V").arg(what);
        case 1:
            key(Qt::Key_Insert, Qt::ShiftModifier);
            return QStringLiteral("paste %1 by Shift+Insert").arg(what);
        default: {
            // The menu way needs a box to click on: the focused one, or a random one if the focus
            // is elsewhere. The two key ways go to whatever has the focus.
            QWidget *box = focusedBox();
            if (!box) {
                box = randomBox();
            }
            const QPoint p = pointIn(box);
            QTest::mouseClick(handle(), Qt::RightButton, {}, p);
            // The paste itself happens in the usePopup call among these arguments. It finds the
            // entry by its English label, so the application must run with untranslated menus.
            return QStringLiteral("paste %1 by the menu of %2%3")
                .arg(what, where(box, p), usePopup(QStringLiteral("Paste")));
        }
        }
    }

    int pasteMethod()
    {
        const int roll = uniform(m_random, 0, 99);
        // 0 to 54 is Ctrl+V, 55 to 74 Shift+Insert and 75 to 99 the menu: shares of 55, 20 and 25
        // percent.
        return roll < 55 ? 0 : roll < 75 ? 1 : 2;
    }

    QString paste()
    {
        const QString text = chance(m_random, 0.75) ? randomText() : QString();
        return pasteBy(text, pasteMethod());
    }

    // A character outside the Basic Multilingual Plane whose two halves straddle the focused box's limit.
    QString splitPair()
    {
        QLineEdit *box = focusedBox();
        // Selected text is about to be replaced, so it does not count as taking up room.
        const qsizetype kept = box ? box->text().size() - box->selectedText().size() : 0;
        const int room = box ? box->maxLength() - static_cast<int>(kept) : 1;
        // Fills all but one of the free units, so the pair's first half would be the last unit to
        // fit and its second half the first one past the limit. With a limit of 5 and "12" in the
        // box, room is 3 and the text is "77" and the pair. A full box, or no focused box, gets
        // the pair without filler.
        QString text(std::max(room - 1, 0), u'7');
        text += surrogatePair(m_random);
        if (chance(m_random, 0.5)) {
            text += ::randomText(m_random, uniform(m_random, 1, 3));
        }
        // The same text goes in by paste in 60 percent, by input method in 25 and by single keys
        // in 15, as the three may cut off at the limit in different ways.
        const int roll = uniform(m_random, 0, 99);
        if (roll < 60) {
            return QStringLiteral("split pair: ") + pasteBy(text, pasteMethod());
        }
        if (roll < 85) {
            return QStringLiteral("split pair: ") + commit(text);
        }
        typeKeys(text);
        return QStringLiteral("split pair: type ") + shownText(text);
    }

    QString megabytePaste(bool intoEntryField)
    {
        QString how;
        // A text box that has the focus already is used as it is; otherwise a click on one of the
        // first twenty boxes is meant to put the focus there.
        if (intoEntryField && !focusedBox()) {
            QWidget *box = m_window->boxes()[static_cast<std::size_t>(uniform(m_random, 0, 19))];
            const QPoint p = pointIn(box);
            QTest::mouseClick(handle(), Qt::LeftButton, {}, p);
            how = QStringLiteral("click %1, then ").arg(where(box, p));
        }
        ++m_stats.megabytePastes;
        const QString text = megabyteText(m_random);
        // The roll is drawn even when intoEntryField settles the way, which is then Ctrl+V.
        // Otherwise seven in ten are ordinary pastes, two go through the input method and one
        // through the middle button.
        const int roll = uniform(m_random, 0, 9);
        if (roll < 7 || intoEntryField) {
            return how + QStringLiteral("megabyte ") + pasteBy(text, intoEntryField ? 0 : pasteMethod());
        }
        if (roll < 9) {
            return QStringLiteral("megabyte ") + commit(text);
        }
        QApplication::clipboard()->setText(text, QClipboard::Selection);
        QWidget *box = randomBox();
        const QPoint p = pointIn(box);
        QTest::mouseClick(handle(), Qt::MiddleButton, {}, p);
        return QStringLiteral("megabyte selection pasted by a middle click on ") + where(box, p);
    }

    QString randomMegabytePaste() { return megabytePaste(false); }

    QString editKey()
    {
        struct Key {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            const char *name;
        };
        // Backspace and Delete stand in the list twice to raise their share over the keys that
        // move the cursor.
        static const std::array keys{
            Key{Qt::Key_Backspace, {}, "Backspace"},
            Key{Qt::Key_Backspace, {}, "Backspace"},
            Key{Qt::Key_Delete, {}, "Delete"},
            Key{Qt::Key_Delete, {}, "Delete"},
            Key{Qt::Key_Home, {}, "Home"},
            Key{Qt::Key_End, {}, "End"},
            Key{Qt::Key_Left, {}, "Left"},
            Key{Qt::Key_Right, {}, "Right"},
            Key{Qt::Key_Left, Qt::ShiftModifier, "Shift+Left"},
            Key{Qt::Key_Right, Qt::ShiftModifier, "Shift+Right"},
            Key{Qt::Key_Home, Qt::ShiftModifier, "Shift+Home"},
            Key{Qt::Key_End, Qt::ShiftModifier, "Shift+End"},
            Key{Qt::Key_A, Qt::ControlModifier, "Ctrl+A"},
            Key{Qt::Key_Left, Qt::ControlModifier, "Ctrl+Left"},
            Key{Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+Right"},
            Key{Qt::Key_Backspace, Qt::ControlModifier, "Ctrl+Backspace"},
            Key{Qt::Key_Delete, Qt::ControlModifier, "Ctrl+Delete"},
            Key{Qt::Key_K, Qt::ControlModifier, "Ctrl+K"},
            Key{Qt::Key_U, Qt::ControlModifier, "Ctrl+U"},
            Key{Qt::Key_Up, {}, "Up"},
            Key{Qt::Key_Down, {}, "Down"},
            Key{Qt::Key_PageDown, {}, "PageDown"},
            Key{Qt::Key_Insert, {}, "Insert"},
            Key{Qt::Key_Menu, {}, "Menu"},
            Key{Qt::Key_F1, {}, "F1"},
            Key{Qt::Key_Alt, {}, "Alt"},
        };
        const Key k = pick(m_random, keys);
        key(k.key, k.modifiers);
        // One of these keys can open a menu, which must be used or closed before the event ends.
        return QString::fromLatin1(k.name) + usePopup(QString());
    }

    QString undoRedo()
    {
        const int roll = uniform(m_random, 0, 9);
        if (roll < 6) {
            key(Qt::Key_Z, Qt::ControlModifier);
            return QStringLiteral("Ctrl+Z");
        }
        if (roll < 8) {
            key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            return QStringLiteral("Ctrl+Shift+Z");
        }
        key(Qt::Key_Y, Qt::ControlModifier);
        return QStringLiteral("Ctrl+Y");
    }

    QString cutCopy()
    {
        QString how;
        // Half of the time everything is selected first, so that there is something to cut or
        // copy; otherwise the selection left by earlier events is used, which may be empty.
        if (chance(m_random, 0.5)) {
            key(Qt::Key_A, Qt::ControlModifier);
            how = QStringLiteral("Ctrl+A, ");
        }
        const int roll = uniform(m_random, 0, 99);
        if (roll < 40) {
            key(Qt::Key_X, Qt::ControlModifier);
            return how + QStringLiteral("Ctrl+X");
        }
        if (roll < 60) {
            key(Qt::Key_Delete, Qt::ShiftModifier);
            return how + QStringLiteral("Shift+Delete");
        }
        if (roll < 85) {
            key(Qt::Key_C, Qt::ControlModifier);
            return how + QStringLiteral("Ctrl+C");
        }
        key(Qt::Key_Insert, Qt::ControlModifier);
        return how + QStringLiteral("Ctrl+Insert");
    }

    QString enter()
    {
        if (chance(m_random, 0.7)) {
            key(Qt::Key_Return);
            return QStringLiteral("Return");
        }
        key(Qt::Key_Enter, Qt::KeypadModifier);
        return QStringLiteral("Enter");
    }

    QString altO()
    {
        key(Qt::Key_O, Qt::AltModifier);
        return QStringLiteral("Alt+O");
    }

    QString space()
    {
        key(Qt::Key_Space);
        return QStringLiteral("Space");
    }

    QString escape()
    {
        key(Qt::Key_Escape);
        return QStringLiteral("Esc");
    }

    QString altX()
    {
        key(Qt::Key_X, Qt::AltModifier);
        return QStringLiteral("Alt+X");
    }

    QString closeWindow()
    {
        // Closing the native window sends the form a close event, the same path as the window's
        // close box, and not a direct call of the Exit command.
        handle()->close();
        return QStringLiteral("close box");
    }

    quint32 m_seed;
    int m_events;
    bool m_trace;
    Random m_random;
    Stats &m_stats;
    std::unique_ptr<Window> m_window;
    std::discrete_distribution<int> m_controlPicker;
    std::deque<QString> m_recent;
};

// Characters of scripts that no installed font shapes make Qt warn once per font tried: a fact of the
// machine's fonts, not of the window. Every other message goes on to Qt Test.
QtMessageHandler qtTestHandler = nullptr;

void quietFontWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Type and wording must both match, so other warnings still reach Qt Test and appear in its
    // log.
    if (type == QtWarningMsg && message.contains(u"OpenType support missing for")) {
        return;
    }
    qtTestHandler(type, context, message);
}

} // namespace

// Qt Test calls initTestCase once, then randomEvents once for each row that randomEvents_data
// adds, and cleanupTestCase at the end. The statistics are kept here so that they outlive the
// single runs.
class TstRandomEvents : public QObject {
    Q_OBJECT

public:
    explicit TstRandomEvents(Options options) : m_options(options) {}

private slots:
    void initTestCase();
    void randomEvents_data();
    void randomEvents();
    void cleanupTestCase();

private:
    Options m_options;
    Stats m_stats;
    QElapsedTimer m_clock;
};

void TstRandomEvents::initTestCase()
{
    // A drag of selected text would start the desktop's drag and drop, which waits for a real pointer;
    // text from other programs arrives by the drop events instead.
    QApplication::setStartDragDistance(1 << 20);
    // A text box starts a drag after a distance or after a waiting time, so both are put out of
    // reach: 1048576 pixels and about twelve days in milliseconds.
    QApplication::setStartDragTime(1 << 30);
    // Qt Test has installed its own handler by now, so the previous handler returned here is the
    // one that quietFontWarnings must pass messages on to.
    qtTestHandler = qInstallMessageHandler(quietFontWarnings);
    m_clock.start();
}

void TstRandomEvents::randomEvents_data()
{
    QTest::addColumn<quint32>("seed");
    for (int i = 0; i < m_options.seeds; ++i) {
        // Unsigned arithmetic wraps around: a first seed of 4294967295 with two seeds gives
        // 4294967295 and then 0.
        const quint32 seed = m_options.firstSeed + static_cast<quint32>(i);
        QTest::addRow("seed %u", seed) << seed;
    }
}

void TstRandomEvents::randomEvents()
{
    QFETCH(quint32, seed);
    ++m_stats.seeds;
    EventRun run(seed, m_options.events, m_options.trace, m_stats);
    const QString fault = run.run();
    if (!fault.isEmpty()) {
        // Counted before QFAIL, because that macro returns from the function.
        ++m_stats.failures;
        QFAIL(qPrintable(fault));
    }
}

void TstRandomEvents::cleanupTestCase()
{
    const Stats &s = m_stats;
    // One line of name=value pairs. Counts such as ok_checked or menu_pastes at 0 show that a
    // check or path was never reached, even though the run passed.
    std::printf("random events: seeds=%d first_seed=%u events=%lld failures=%d windows=%d ok_runs=%d ok_checked=%d "
                "resets=%d messages=%d pastes=%d menu_pastes=%d megabyte_pastes=%d seconds=%.1f\n",
                s.seeds, m_options.firstSeed, s.events, s.failures, s.windows, s.okRuns, s.okChecked, s.resets,
                s.messages, s.pastes, s.menuPastes, s.megabytePastes, static_cast<double>(m_clock.elapsed()) / 1000);
    std::fflush(stdout);
}

namespace {

// A whole number from an option or variable; false when it is none.
template <typename T>
bool readNumber(std::string_view text, T &value)
{
    T parsed{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // The whole text must be used up: "12x" stops at the x and is refused, as are an empty text, a
    // number out of range and a minus sign for the unsigned seed. value changes only on success.
    if (error != std::errc() || end != text.data() + text.size()) {
        return false;
    }
    value = parsed;
    return true;
}

// Shared by the environment variables and the command line, so both accept the same values. On
// false the caller prints a message and leaves, so the options are not used after a refusal.
bool readSetting(std::string_view name, std::string_view text, Options &options)
{
    if (name == "seed") {
        return readNumber(text, options.firstSeed);
    }
    if (name == "seeds") {
        return readNumber(text, options.seeds) && options.seeds >= 0;
    }
    if (name == "events") {
        return readNumber(text, options.events) && options.events >= 0;
    }
    if (name == "trace") {
        // An option without a value or with 1 turns the trace on; any other value turns it off and
        // is still accepted, so --trace=0 overrides GPA_EVENT_TRACE=1.
        options.trace = text.empty() || text == "1";
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    Options options;
    const std::pair<const char *, const char *> variables[] = {
        {"GPA_EVENT_SEED", "seed"},
        {"GPA_EVENT_SEEDS", "seeds"},
        {"GPA_EVENT_COUNT", "events"},
        {"GPA_EVENT_TRACE", "trace"},
    };
    // Read before the command line, so that an option given there replaces the value from the
    // environment.
    for (const auto &[variable, setting] : variables) {
        if (const char *value = std::getenv(variable); value && !readSetting(setting, value, options)) {
            std::fprintf(stderr, "%s: not a valid value: %s\n", variable, value);
            return 2;
        }
    }
    // Our options --name=value out, Qt Test's own (one dash) left for it.
    std::vector<char *> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg(argv[i]);
        if (!arg.starts_with("--")) {
            rest.push_back(argv[i]);
            continue;
        }
        const std::size_t equals = arg.find('=');
        // For "--seed=7" the equals sign is at 6: four characters from position 2 give "seed" and
        // the rest from 7 gives "7". Without an equals sign the name runs to the end and the value
        // is empty, as for --trace.
        const std::string_view setting = arg.substr(2, equals == std::string_view::npos ? equals : equals - 2);
        const std::string_view value = equals == std::string_view::npos ? std::string_view() : arg.substr(equals + 1);
        if (!readSetting(setting, value, options)) {
            std::fprintf(stderr,
                         "usage: %s [--seed=FIRST] [--seeds=COUNT] [--events=COUNT] [--trace] [Qt Test options]\n",
                         argv[0]);
            return 2;
        }
    }
    // Counted before the closing null pointer is added, which an argument vector must have at its
    // end but which is no argument.
    int restCount = static_cast<int>(rest.size());
    rest.push_back(nullptr);
    // QApplication keeps a reference to the count and the pointer to the vector's data, and may
    // take out options of its own. Both must therefore outlive app, and the vector must not grow
    // any more.
    QApplication app(restCount, rest.data());
    QApplication::setAttribute(Qt::AA_Use96Dpi, true);
    TstRandomEvents test(options);
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, restCount, rest.data());
}

#include "tst_random_events.moc"
