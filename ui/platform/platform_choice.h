// The platform that the window opens on, settled before QApplication, which aborts when it finds no display.
#pragma once

#include "ui/platform/wayland_probe.h"

#include <QString>

#include <optional>

// The platform settled, or why there is none.
struct PlatformChoice {
    QString problem; // the one line that says why the window can be opened nowhere; empty where it can
    QString notice;  // one line for stderr where a Wayland compositor that did not answer was passed over
    std::optional<WaylandCompositor> compositor; // what the Wayland compositor told, where it was asked
};

// Settles the platform for QApplication: the requested one (a -platform argument or QT_QPA_PLATFORM), which
// always wins, or else X11 where the X server named (x11DisplayName) answers, through Xwayland on a Wayland desktop
// too, but Wayland where the window is sharper there (sharperOnWayland), and Wayland where only a Wayland compositor
// answers. A Wayland compositor is asked within a second; one that does not answer by then is passed over with a
// notice, or, where it was requested, is the problem, as Qt would wait for it for good. On a Wayland compositor with
// no seat, Qt before 6.7 is given its own input context rather than the compositor's text input.
PlatformChoice choosePlatform(const QString &requestedPlatform);

// Whether the window is sharper as a Wayland client than as an X11 one through Xwayland, on an output of this
// density (WaylandOutput::density) where the X side's clients draw at xDpi: not where nothing is scaled or where X
// clients are drawn at the output's density (their DPI is its density's), but wherever they are drawn at another
// and scaled to it. Where Qt draws the density exactly (a whole number, or a fraction on Qt 6.5 and later with a
// compositor's fractional scaling) that is plain; where it does not either (Qt 6.4 draws 1.5 at 2 and the compositor
// scales that down), Wayland's pixels still come closer to the window drawn at 1.5 than X11's at 1 scaled up.
bool sharperOnWayland(double density, double xDpi);

// The one line that says why the platform that Qt is about to open cannot be opened (PlatformStart says it).
QString platformFailure(const QString &requestedPlatform);
