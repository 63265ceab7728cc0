// Qt Test of the window's paste on Windows, under Wine: another program's clipboard text, from an owner that
// answers and from one that never does, which must not hold the window.
#include "ui/form1.h"

#include "tests/support/window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QTest>

namespace {

// Longer than the window may be held by a paste; Windows itself waits up to 30 s for an owner that does not render.
constexpr qint64 mostMilliseconds = 4000;

// Another program that holds the clipboard (tests/support/windows/clipboard_owner, built beside this one).
class OtherProgram {
public:
    explicit OtherProgram(const QStringList &arguments)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/clipboard_owner.exe"), arguments);
    }
    ~OtherProgram()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    OtherProgram(const OtherProgram &) = delete;
    OtherProgram &operator=(const OtherProgram &) = delete;

    bool ready()
    {
        QElapsedTimer timer;
        timer.start();
        while (!m_output.contains("ready") && timer.elapsed() < 20000 && m_process.state() != QProcess::NotRunning) {
            m_process.waitForReadyRead(100);
            m_output += m_process.readAll();
        }
        return m_output.contains("ready");
    }

private:
    QProcess m_process;
    QByteArray m_output;
};

enum class Paste { CtrlV, ShiftInsert, MenuPaste };

// The box's menu opened as a right click opens it, and its Paste chosen once it is shown; whether Paste was enabled.
bool pasteFromMenu(QLineEdit *box)
{
    const QPoint middle = box->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, middle, box->mapToGlobal(middle));
    QCoreApplication::sendEvent(box, &event);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (!menu) {
        return false;
    }
    for (QAction *action : menu->actions()) {
        if (action->text().startsWith(u"&Paste")) {
            const bool enabled = action->isEnabled();
            menu->close();
            action->trigger();
            return enabled;
        }
    }
    menu->close();
    return false;
}

} // namespace

Q_DECLARE_METATYPE(Paste)

class TstPaste final : public QObject {
    Q_OBJECT

private slots:
    void pasteFromAnotherProgram_data();
    void pasteFromAnotherProgram();
};

void TstPaste::pasteFromAnotherProgram_data()
{
    QTest::addColumn<QStringList>("owner");
    QTest::addColumn<Paste>("how");
    QTest::addColumn<QString>("expected");
    const QStringList silent{"silent"};
    QTest::newRow("an owner that answers, by Ctrl+V") << QStringList{"answers", "B+"} << Paste::CtrlV << "B+";
    QTest::newRow("an owner that answers, by the menu's Paste")
        << QStringList{"answers", "B+"} << Paste::MenuPaste << "B+";
    QTest::newRow("an owner that answers with more than the box takes")
        << QStringList{"answers", "ABCDEFGHIJ"} << Paste::ShiftInsert << "ABCD";
    QTest::newRow("an owner that never answers, by Ctrl+V") << silent << Paste::CtrlV << "";
    QTest::newRow("an owner that never answers, by Shift+Insert") << silent << Paste::ShiftInsert << "";
    QTest::newRow("an owner that never answers, by the menu's Paste") << silent << Paste::MenuPaste << "";
}

// Whatever the other program does, the paste is over within the bound, the box holds what it can take of the text,
// the menu's Paste is enabled while the clipboard holds text, and the window goes on: typing still reaches the box.
void TstPaste::pasteFromAnotherProgram()
{
    QFETCH(QStringList, owner);
    QFETCH(Paste, how);
    QFETCH(QString, expected);
    WindowFixture w;
    QLineEdit *box = w.box(QStringLiteral("tbx1"));
    OtherProgram other(owner);
    QVERIFY(other.ready());

    QElapsedTimer timer;
    timer.start();
    switch (how) {
    case Paste::CtrlV:
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        break;
    case Paste::ShiftInsert:
        QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
        break;
    case Paste::MenuPaste:
        QVERIFY(pasteFromMenu(box));
        break;
    }
    const qint64 took = timer.elapsed();
    QVERIFY2(took < mostMilliseconds, qPrintable(QStringLiteral("%1 ms").arg(took)));
    QCOMPARE(box->text(), expected);
    box->clear();
    w.type(QStringLiteral("B"));
    QCOMPARE(box->text(), QStringLiteral("B"));
}

QTEST_MAIN(TstPaste)
#include "tst_paste.moc"
