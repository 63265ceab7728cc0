// The platform that the window opens on, settled before QApplication, which aborts when it finds no display.
#pragma once

#include <QString>

// Settles the platform for QApplication: the requested one (a -platform argument or QT_QPA_PLATFORM), which
// always wins, or else X11 where the X server named (x11DisplayName) answers, through Xwayland on a Wayland desktop
// too, but Wayland on a desktop whose X clients would be drawn upscaled (an output scale above 1 that the X side's font
// DPI does not match), and Wayland where only a Wayland compositor answers. Returns a one-line reason when the window
// can be opened nowhere. On a Wayland compositor with no seat, Qt before 6.7 is given its own input context rather than
// the compositor's text input.
QString choosePlatform(const QString &requestedPlatform);

// The one line that says why the platform that Qt is about to open cannot be opened (PlatformStart says it).
QString platformFailure(const QString &requestedPlatform);
