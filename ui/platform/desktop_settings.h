// What the program takes from the desktop's settings: the user's timings for the mouse and the text cursor, not
// the desktop's look, which the window's own fixed look would override anyway; and the desktop's changes of its
// settings while the program runs, where they are sane.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QSize>

#include <memory>

struct xcb_connection_t;

// Call before the QApplication is made. Qt then loads no platform theme for the desktop it finds (on GNOME the
// GTK theme, which brings GTK and its settings with it, at a cost larger than the window's own start), and keeps
// its own. A theme that the user names in QT_QPA_PLATFORMTHEME is still loaded, as asked, but GTK's accessibility
// bridge is kept off: it registers a second, empty application beside Qt's (Qt 6.4 and 6.8 with GTK 3; retest
// tst_atspi_gtk3 without NO_AT_BRIDGE).
void leaveOutDesktopTheme();

// Call once the QApplication exists. On X11 (Xwayland included), the double-click interval, the cursor's blink
// and the drag distance that the desktop's settings manager publishes through XSETTINGS, as GNOME's, Xfce's,
// MATE's and Cinnamon's do, and as the GTK theme would have read them; where none publishes them, Qt's own
// values stay. The double-click interval and the blink are kept to what desktops offer their users, whoever
// set them: a double click that took seconds would turn two clicks far apart into one.
void followDesktopTimings();

// Call once the QApplication exists, and keep what it returns for as long as the program runs. On X11, a change
// of the desktop's settings reaches Qt, which follows it at once, only where the settings are of a sane size and
// whole, and a window of clientSize at their font DPI fits the screen, and their timings are such as desktops
// offer; another is ignored, with one line a minute at most. Nothing where no settings manager runs. Qt 6.4 and
// 6.8 follow any change, however large, and warn at each malformed one: retest tst_desktop_settings without the
// watch with a newer Qt.
std::unique_ptr<QAbstractNativeEventFilter> watchDesktopSettings(QSize clientSize);

// The font DPI that Qt's X11 platform takes from the desktop of the X screen: XSETTINGS' Xft/DPI, else Xft.dpi
// in the X resources, else 96.
int desktopFontDpi(xcb_connection_t *connection, int screen);

// The scale the desktop draws its own title bars at, once the QApplication exists: on X11 its font DPI over 96,
// at least 1; 1 where the window system scales them itself.
double desktopScale();
