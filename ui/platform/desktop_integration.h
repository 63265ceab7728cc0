// What the program does for the desktops it runs on: it picks the platform the window opens on, around the making
// of QApplication (which aborts when it finds no display), and keeps the window whole in a Wayland compositor.
#pragma once

#include <QString>

class QWidget;

// Settles the platform for QApplication: the requested one (a -platform argument or QT_QPA_PLATFORM), which
// always wins, or else X11 where an X server answers, through Xwayland on a Wayland desktop too, but Wayland on a
// desktop whose X clients would be drawn upscaled (an output scale above 1 that the X side's font DPI does not
// match), and Wayland where only a Wayland compositor answers. Returns a one-line reason when the window can be
// opened nowhere. On a Wayland compositor with no seat, Qt before 6.7 is given its own input context rather than
// the compositor's text input.
QString choosePlatform(const QString &requestedPlatform, const QString &requestedDisplay);

// The one line that says why the platform that Qt is about to open cannot be opened.
QString platformFailure(const QString &requestedPlatform, const QString &requestedDisplay);

// Made just before QApplication and finished just after it: where Qt finds that it cannot open the platform
// after all (no such screen, an X server that refuses the authorisation or closes the connection at once), the
// program says so in one line after its name, as platformFailure words it, and ends with status 1, instead of
// Qt's fatal error and a core dump. What the libraries print on stderr meanwhile is held back, and printed once
// QApplication is made, or as the program dies of a fault or a sanitizer's report on the way.
class PlatformStart {
public:
    PlatformStart(const char *program, const QString &requestedPlatform, const QString &requestedDisplay);
    PlatformStart(const PlatformStart &) = delete;
    PlatformStart &operator=(const PlatformStart &) = delete;
    void finish();
    [[noreturn]] void fail();
    // Puts stderr back and prints what was held; safe in a signal handler, and done once.
    void release() noexcept;

private:
    const char *m_program;
    QString m_requestedPlatform, m_requestedDisplay;
    int m_stderr = -1;  // the real standard error while it is held back
    int m_held = -1;
};

// Call on the window before it is shown. On Wayland it stays whole when Qt's own title bar asks for maximise or
// full screen, which it does not have. The desktop finds its menu entry by the names Qt gives it: on Wayland the
// app_id (setDesktopFileName's), on X11 WM_CLASS, whose class the entry's StartupWMClass names.
void prepareForDesktop(QWidget *window);
