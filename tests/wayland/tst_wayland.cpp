// The window on a Wayland compositor (weston): it opens with its title and fixed size, takes the worked
// example, and outlives what Qt's own title bar offers, maximise and minimise, with its sheet intact.
#include "tests/support/window_fixture.h"
#include "ui/platform/desktop_integration.h"

#include <QGuiApplication>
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

    // What the title bar's buttons ask of the window, as they ask it. Weston grants maximise and full screen and
    // ends the connection of a client that then commits another size. The window survives in the same surface:
    // it is never hidden and mapped afresh, so the focused box keeps its text and cursor with nothing selected,
    // and the next key goes on from there. Minimise is the compositor's.
    void titleBarRequestsKeepTheWindow_data()
    {
        QTest::addColumn<Qt::WindowState>("state");
        QTest::newRow("maximise") << Qt::WindowMaximized;
        QTest::newRow("minimise") << Qt::WindowMinimized;
        QTest::newRow("full screen") << Qt::WindowFullScreen;
    }
    void titleBarRequestsKeepTheWindow()
    {
        QFETCH(Qt::WindowState, state);
        WindowFixture window;
        // Qt's Wayland platform cannot ask for activation; the compositor gives the new window the keyboard.
        QTRY_VERIFY(window.form.isActiveWindow());
        prepareForDesktop(&window.form);
        window.fill(QStringLiteral("c1"), QStringLiteral("3"));
        window.fill(QStringLiteral("tbx1"), QStringLiteral("B"));
        QWindow *handle = window.form.windowHandle();
        QSignalSpy visibility(handle, &QWindow::visibleChanged);
        handle->setWindowStates(state);
        // Settled: of its fixed size again, or of the size of the state the compositor holds it in.
        QTRY_VERIFY(window.form.maximumSize() == QSize(817, 465) || handle->size() != QSize(817, 465));
        if (state != Qt::WindowMinimized) {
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
};

QTEST_MAIN(TstWayland)
#include "tst_wayland.moc"
