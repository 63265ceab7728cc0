// The window kept whole in a Wayland compositor.
#include "ui/platform/desktop_integration.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace {

// Qt's own Wayland title bar offers maximise (and full screen by a double click) whatever the window's flags, and
// Qt sends the request before anyone hears of it. A compositor that grants it ends the connection of a client
// that then commits another size than the state's (weston does). So the window asks for the normal state at
// once, and takes the state's size for as long as the compositor holds it. The compositor answers every such
// request with the state it gives (xdg-shell's configure): weston and GNOME Shell grant it and give it back, sway
// keeps a floating window as it is; the window is of its fixed size again as soon as the state is the normal one.
// Nothing is mapped afresh, so the focus, the boxes' texts and their cursors stay as they were. A minimised
// window is the compositor's to bring back, as it brings back any other. Seen with Qt 6.4 and 6.8's bradient
// decoration; retest tst_wayland's maximise and full-screen rows without the keeper with a newer Qt.
class NormalStateKeeper final : public QObject {
public:
    explicit NormalStateKeeper(QWidget *window) : QObject(window), m_window(window), m_designed(window->size())
    {
        QWindow *handle = window->windowHandle();
        handle->installEventFilter(this);
        connect(handle, &QWindow::windowStateChanged, this, [this, handle](Qt::WindowState state) {
            if (state == Qt::WindowMaximized || state == Qt::WindowFullScreen) {
                m_window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
                handle->setWindowStates(Qt::WindowNoState);
            }
        });
    }

    // What the compositor gives comes as a spontaneous event; the window's own requests come as none.
    bool eventFilter(QObject *, QEvent *event) override
    {
        constexpr Qt::WindowStates sized = Qt::WindowMaximized | Qt::WindowFullScreen;
        if (event->type() == QEvent::WindowStateChange && event->spontaneous()
            && !(m_window->windowHandle()->windowStates() & sized)) {
            m_window->setFixedSize(m_designed);
        }
        return false;
    }

private:
    QWidget *m_window;
    QSize m_designed;
};

} // namespace

void prepareForDesktop(QWidget *window)
{
    if (QGuiApplication::platformName().startsWith(u"wayland")) {
        window->winId(); // the native window made, not yet shown
        new NormalStateKeeper(window);
    }
}
