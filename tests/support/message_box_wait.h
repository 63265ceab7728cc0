// The message box in front of the window, handed out only once it is shown and holds the keyboard.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QString>

// A test closes a message box as a user does: once it is shown and holds the keyboard. A box closed earlier races
// the window system's activation of it, which may then come after the box has gone, and what the window does
// then would depend on which came first. Ask from a timer that runs inside the box's own event loop.
class MessageBoxWait {
public:
    static constexpr int boundMs = 5000;

    // The box to act on now, or null while there is none or it waits for the keyboard. A box that has not had
    // it within the bound is handed out all the same, with `late` set, so that the test fails rather than hangs.
    QMessageBox *ready(bool *late = nullptr)
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            m_waiting.invalidate();
            return nullptr;
        }
        if (!box->isActiveWindow()) {
            if (!m_waiting.isValid()) {
                m_waiting.start();
            }
            if (!m_waiting.hasExpired(boundMs)) {
                return nullptr;
            }
        }
        if (late) {
            *late = !box->isActiveWindow();
        }
        m_waiting.invalidate();
        return box;
    }

    static QString lateFault()
    {
        return QStringLiteral("the message box did not take the keyboard within %1 s").arg(boundMs / 1000);
    }

private:
    QElapsedTimer m_waiting; // since the box in front was first seen without the keyboard
};
