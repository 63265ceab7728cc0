// The window on a Wayland compositor (weston): it opens with its title and fixed size, takes the worked
// example, and outlives what Qt's own title bar offers, maximise and minimise, with its sheet intact.
#include "ui/desktop_integration.h"
#include "tests/support/window_fixture.h"

#include <QGuiApplication>
#include <QTest>
#include <QWindow>

class TstWayland : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    }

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

    // What the title bar's buttons ask of the window, as they ask it. Before the program dropped them,
    // maximise ended it (weston closes the connection: the surface cannot take the maximised size) and
    // minimise left it mapped nowhere.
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
        keepWindowReachable(&window.form);
        window.fill(QStringLiteral("tbx1"), QStringLiteral("B+"));
        window.fill(QStringLiteral("c1"), QStringLiteral("3"));
        QWindow *handle = window.form.windowHandle();
        handle->setWindowStates(state);
        // Shown again in its normal state, with a frame from the compositor (a fresh surface) to show it in.
        QTRY_VERIFY(handle->isExposed() && handle->windowStates() == Qt::WindowNoState && window.form.isVisible());
        QTRY_VERIFY(window.form.isActiveWindow());
        // A compositor that objects to a surface says so at its next commit and ends the connection: the
        // window takes a new frame and stays shown.
        window.form.repaint();
        QTRY_VERIFY(handle->isExposed() && window.form.isVisible());
        QCOMPARE(handle->size(), QSize(817, 465));
        QCOMPARE(window.text(QStringLiteral("tbx1")), QStringLiteral("B+"));
        QTRY_COMPARE(window.focus(), QStringLiteral("c1"));  // given back once the window is active again
        QCOMPARE(window.text(QStringLiteral("c1")), QStringLiteral("3"));
        window.click(QStringLiteral("btn_ok"));
        QCOMPARE(window.text(QStringLiteral("tbx_gpa")), QStringLiteral("3.4"));
    }
};

QTEST_MAIN(TstWayland)
#include "tst_wayland.moc"
