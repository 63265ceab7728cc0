// The window and another program's text: for each owner the paste tests try, how long a paste, the box's menu or a
// drop keeps the window from its events, how far its memory rose at the peak, and how much of the text it took.
// One run of each; on a desktop of its own:
//   tools/desktop-session build/bench/bench/paste/paste_bench
#include "ui/application_set_up.h"
#include "ui/form1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {

// The longest the event loop went without running a 5 ms timer, from now on.
class Stall {
public:
    Stall()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { m_longest = std::max(m_longest, m_last.restart()); });
        m_last.start();
        m_timer.start();
    }
    qint64 longest()
    {
        QApplication::processEvents();
        return std::max(m_longest, m_last.elapsed());
    }

private:
    QTimer m_timer;
    QElapsedTimer m_last;
    qint64 m_longest = 0;
};

// A line of /proc/self/status, in KiB.
qint64 statusKiB(const char *name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(name)) {
            return line.mid(static_cast<qsizetype>(qstrlen(name))).trimmed().split(' ').front().toLongLong();
        }
    }
    return -1;
}

// Sets the peak of the resident set back to what it is now (Linux: 5 into clear_refs).
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) {
        clear.write("5");
    }
}

enum class Action { CtrlV, MiddleButton, MenuOpened, Drop };

struct Case {
    const char *name;
    QStringList owner;
    Action action;
};

struct Result {
    qint64 heldMs;
    qint64 peakRiseKiB;
    qsizetype taken;
    qint64 sentBytes;
    QString finished;
};

Result run(const Case &c)
{
    const ApplicationSetUp setUp;
    Form1 form;
    form.show();
    if (!QTest::qWaitForWindowActive(&form)) {
        std::fprintf(stderr, "paste_bench: the window was not shown\n");
    }
    QLineEdit *box = form.findChild<QLineEdit *>(QStringLiteral("tbx1"));
    QStringList arguments = c.owner;
    if (c.action == Action::Drop) {
        const QPoint at = box->mapToGlobal(box->rect().center());
        arguments = QStringList{QStringLiteral("--drop"), QString::number(form.winId()), QString::number(at.x()),
                                QString::number(at.y())}
            + arguments;
    }
    // From before the other program starts: a drop comes as soon as the window has answered its drag.
    QApplication::processEvents();
    const qint64 before = statusKiB("VmRSS:");
    resetPeak();
    Stall stall;
    QProcess other;
    other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    other.start(QStringLiteral(SELECTION_OWNER), arguments);
    QString said;
    const auto waitFor = [&](const QString &line) {
        QElapsedTimer timer;
        timer.start();
        while (!said.contains(line) && timer.elapsed() < 60000 && other.state() != QProcess::NotRunning) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            other.waitForReadyRead(5);
            said += QString::fromUtf8(other.readAll());
        }
    };
    const QString ready = c.action == Action::Drop ? QStringLiteral("status ") : QStringLiteral("ready");
    waitFor(ready);
    QWidget *window = box->window();
    const QPoint middle = box->mapTo(window, box->rect().center());
    switch (c.action) {
    case Action::CtrlV:
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        break;
    case Action::MiddleButton:
        QTest::mouseClick(box, Qt::MiddleButton, {}, box->rect().center());
        break;
    case Action::MenuOpened:
        QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, middle);
        if (QWidget *menu = QApplication::activePopupWidget()) {
            menu->close();
        }
        break;
    case Action::Drop:
        waitFor(QStringLiteral("finished "));
        break;
    }
    const qint64 held = stall.longest();
    const qint64 peak = statusKiB("VmHWM:");
    other.waitForReadyRead(100);
    said += QString::fromUtf8(other.readAll());
    qint64 sent = 0;
    QString finished;
    for (const QString &line : said.split(u'\n')) {
        if (line.startsWith(u"sent ") || line.startsWith(u"done ")) {
            sent = std::max(sent, line.section(u' ', 1).toLongLong());
        } else if (line.startsWith(u"finished ")) {
            finished = line.section(u' ', 1);
        }
    }
    other.kill();
    other.waitForFinished();
    return {held, peak - before, box->text().size(), sent, finished};
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString large = QStringLiteral("209715200");
    const Case cases[] = {
        {"a short text, Ctrl+V", {"text", "A-"}, Action::CtrlV},
        {"an owner that never answers, Ctrl+V", {"silent"}, Action::CtrlV},
        {"an owner that never answers, the middle button", {"--primary", "silent"}, Action::MiddleButton},
        {"an owner that never answers, the menu opened", {"silent"}, Action::MenuOpened},
        {"a stalled INCR transfer, Ctrl+V", {"stall"}, Action::CtrlV},
        {"200 MB in INCR steps, Ctrl+V", {"large", large}, Action::CtrlV},
        {"200 MB in one property, Ctrl+V", {"property", large}, Action::CtrlV},
        {"200 MB in INCR steps, the menu opened", {"large", large}, Action::MenuOpened},
        {"a drop of a short text", {"text", "A-"}, Action::Drop},
        {"a drop from an owner that never answers", {"silent"}, Action::Drop},
        {"a drop of 200 MB in INCR steps", {"large", large}, Action::Drop},
        // Qt reads a drag's type list as it enters, before any widget hears of the drag; at most 100 of its types.
        {"a drag announcing 100,000 types", {"--types", "100000", "text", "A-"}, Action::Drop},
    };
    std::printf("%-50s %10s %12s %7s %12s %9s\n", "case", "held ms", "peak +MiB", "chars", "taken B", "drop");
    for (const Case &c : cases) {
        const Result r = run(c);
        std::printf("%-50s %10lld %12.1f %7lld %12lld %9s\n", c.name, static_cast<long long>(r.heldMs),
                    static_cast<double>(r.peakRiseKiB) / 1024, static_cast<long long>(r.taken),
                    static_cast<long long>(r.sentBytes), r.finished.isEmpty() ? "" : qPrintable(r.finished));
        std::fflush(stdout);
    }
    return 0;
}
