// The window kept whole in a Wayland compositor.
#include "ui/platform/desktop_integration.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace {

// A compositor may put the fixed window in a maximised or full-screen state whatever its size hints say: weston's
// Super+Shift+M, and Qt's own Wayland title bar, which offers maximise whatever the window's flags and sends the
// request before anyone hears of it. xdg-shell then wants the next frame of the state's size (weston ends the
// connection of a client that commits another), but Qt 6.4 holds a configured size within the window's maximum
// size. So the window's maximum is lifted wherever Qt may apply what the compositor sent (a queued call to Qt's
// platform window, or the end of a paint: the only signs of it before Qt acknowledges it), and set again while it
// is in the normal state; the compositor is told the fixed size between. A frame of the state's size once committed,
// the window asks for the normal state (weston answers no request to leave a state it has had no frame of), and is of
// its fixed size again. Nothing is mapped afresh, so the focus, the boxes' texts and their cursors stay as they were. A
// minimised window is the compositor's to bring back, as it brings back any other. Seen with Qt 6.4 and 6.8; retest
// tst_wayland's maximise and full-screen rows without the keeper with a newer Qt.
class NormalStateKeeper final : public QObject {
public:
    explicit NormalStateKeeper(QWidget *window)
        : QObject(window), m_widget(window), m_window(window->windowHandle()), m_fixed(window->maximumSize())
    {
        m_window->installEventFilter(this);
        QCoreApplication::instance()->installEventFilter(this);
        // The window's own request (Qt's title bar's) is heard before the compositor can answer it.
        connect(m_window, &QWindow::windowStateChanged, this, [this](Qt::WindowState state) {
            if (state == Qt::WindowMaximized || state == Qt::WindowFullScreen) {
                lift();
            }
        });
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        constexpr Qt::WindowStates sized = Qt::WindowMaximized | Qt::WindowFullScreen;
        // Qt applies what the compositor sent in a queued call to its platform window, or, where that comes while
        // the window paints, as the paint ends.
        const bool paints = (watched == m_window || watched == m_widget)
            && (event->type() == QEvent::UpdateRequest || event->type() == QEvent::UpdateLater
                || event->type() == QEvent::Expose || event->type() == QEvent::Paint);
        if (paints || (event->type() == QEvent::MetaCall && watched->inherits("QtWaylandClient::QWaylandWindow"))) {
            lift();
            // Queued after the call: the state it leaves is known by then.
            QMetaObject::invokeMethod(this, &NormalStateKeeper::fixWhereNormal, Qt::QueuedConnection);
        } else if (watched == m_window && event->type() == QEvent::WindowStateChange && event->spontaneous()) {
            const bool held = m_window->windowStates() & sized;
            if (held && !m_held) {
                // Queued after the state's frame, which Qt commits as it applies the state.
                QMetaObject::invokeMethod(
                    this, [this] { m_window->setWindowStates(Qt::WindowNoState); }, Qt::QueuedConnection);
            }
            m_held = held;
        }
        return false;
    }

private:
    // The widget's maximum, which its window's follows: a widget held to its fixed size would resize its window
    // back to it.
    void lift() { m_widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX); }

    // Not while a state is asked for, nor before the compositor has given the normal state back and Qt has applied
    // it: a frame of the fixed size committed while the compositor holds the window maximised ends the connection.
    void fixWhereNormal()
    {
        constexpr Qt::WindowStates sized = Qt::WindowMaximized | Qt::WindowFullScreen;
        if (!m_held && !(m_window->windowStates() & sized) && m_window->size() == m_fixed) {
            m_widget->setMaximumSize(m_fixed);
        }
    }

    QWidget *m_widget;
    QWindow *m_window;
    QSize m_fixed;
    bool m_held = false; // the compositor holds the window maximised or full screen
};

} // namespace

void prepareForDesktop(QWidget *window)
{
    if (QGuiApplication::platformName().startsWith(u"wayland")) {
        window->winId(); // the native window made, not yet shown
        new NormalStateKeeper(window);
    }
}
