// The window on a Wayland compositor (weston): it opens with its title and fixed size, takes the worked
// example, and outlives what Qt's own title bar offers and what the compositor does unasked, maximise, full screen
// and minimise, with its sheet intact.
#include "tests/support/window_fixture.h"
#include "ui/platform/desktop_integration.h"

#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

namespace {

// Counts the frames Qt is asked to draw for a window: on Wayland, each once the compositor has shown the last.
class FrameCounter final : public QObject {
public:
    explicit FrameCounter(QWindow *window) { window->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::UpdateRequest;
        return false;
    }
    int count = 0;
};

} // namespace

class TstWayland : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland")); }

    void opensWithItsFixedSize()
    {
        WindowFixture window;
        // Qt's Wayland platform cannot ask for activation; the compositor gives the new window the keyboard.
        QTRY_VERIFY(window.form.isActiveWindow());
        QWindow *handle = window.form.windowHandle();
        QCOMPARE(handle->size(), QSize(817, 465));
        QCOMPARE(handle->minimumSize(), QSize(817, 465));
        QCOMPARE(handle->maximumSize(), QSize(817, 465));
        QVERIFY(!(handle->flags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QTRY_COMPARE(window.focus(), QStringLiteral("tbx1"));
    }

    void workedExample()
    {
        WindowFixture window;
        // Qt's Wayland platform cannot ask for activation; the compositor gives the new window the keyboard.
        QTRY_VERIFY(window.form.isActiveWindow());
        window.workedExample();
        QCOMPARE(window.text(QStringLiteral("tbx_gpa")), QStringLiteral("3.471"));
    }

    // What the title bar's buttons and the compositor's keys ask of the window, as they ask it: the window's own
    // request, as Qt's own title bar makes it, and weston's Super+Shift+M and Super+Shift+F, which put it in that
    // state unasked. Weston ends the connection of a client whose next frame is not of a maximised state's size, and
    // answers no request to leave a state that it has had no frame of. The window survives in the same surface and
    // is of its fixed size in the normal state again: it is never hidden and mapped afresh, so the focused box
    // keeps its text and cursor with nothing selected, and the next key goes on from there. Minimise is the
    // compositor's.
    void statesKeepTheWindow_data()
    {
        QTest::addColumn<Qt::WindowState>("state");
        // "request", as the title bar's buttons ask (QWindow::setWindowStates), or weston's keys
        QTest::addColumn<QString>("how");
        QTest::newRow("maximise asked") << Qt::WindowMaximized << "request";
        QTest::newRow("minimise asked") << Qt::WindowMinimized << "request";
        QTest::newRow("full screen asked") << Qt::WindowFullScreen << "request";
        QTest::newRow("maximised by weston's keys") << Qt::WindowMaximized << "super+shift+m";
        QTest::newRow("full screen by weston's keys") << Qt::WindowFullScreen << "super+shift+f";
    }
    void statesKeepTheWindow()
    {
        QFETCH(Qt::WindowState, state);
        QFETCH(QString, how);
        if (how != u"request" && !qEnvironmentVariableIsEmpty("GPA_COMPOSITOR")) {
            QSKIP("weston's keys, reached through its X11 output");
        }
        WindowFixture window;
        // Qt's Wayland platform cannot ask for activation; the compositor gives the new window the keyboard.
        QTRY_VERIFY(window.form.isActiveWindow());
        prepareForDesktop(&window.form);
        window.fill(QStringLiteral("c1"), QStringLiteral("3"));
        window.fill(QStringLiteral("tbx1"), QStringLiteral("B"));
        QWindow *handle = window.form.windowHandle();
        QSignalSpy visibility(handle, &QWindow::visibleChanged);
        QSignalSpy widths(handle, &QWindow::widthChanged);
        if (how == u"request") {
            handle->setWindowStates(state);
        } else {
            QVERIFY(xdotool({QStringLiteral("key"), how}));
        }
        if (state != Qt::WindowMinimized) {
            // Weston gives the state, first of the state's size; others keep the fixed window as it is. Then out of
            // the state: of its fixed size again.
            if (qEnvironmentVariableIsEmpty("GPA_COMPOSITOR")) {
                QTRY_VERIFY(!widths.isEmpty());
                QVERIFY(widths.first().first().toInt() > 817);
            }
            QTRY_COMPARE(handle->windowStates(), Qt::WindowNoState);
            QTRY_COMPARE(handle->size(), QSize(817, 465));
            QTRY_COMPARE(handle->maximumSize(), QSize(817, 465));
            // A compositor that objects to a commit ends the connection; a frame shown after one means it took it.
            FrameCounter frames(handle);
            handle->requestUpdate();
            QTRY_VERIFY(frames.count > 0);
        }
        QVERIFY(visibility.isEmpty());
        QVERIFY(window.form.isVisible());
        QCOMPARE(window.focus(), QStringLiteral("tbx1"));
        QVERIFY(!window.box(QStringLiteral("tbx1"))->hasSelectedText());
        window.type(QStringLiteral("+"));
        QCOMPARE(window.text(QStringLiteral("tbx1")), QStringLiteral("B+"));
        window.click(QStringLiteral("btn_ok"));
        QCOMPARE(window.text(QStringLiteral("tbx_gpa")), QStringLiteral("3.4"));
    }

private:
    static bool xdotool(const QStringList &arguments)
    {
        return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
    }
};

QTEST_MAIN(TstWayland)
#include "tst_wayland.moc"
