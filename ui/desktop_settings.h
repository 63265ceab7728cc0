// What the program takes from the desktop's settings: the user's timings for the mouse and the text cursor, not
// the desktop's look, which the window's own fixed look would override anyway.
#pragma once

// Call before the QApplication is made. Qt then loads no platform theme for the desktop it finds (on GNOME the
// GTK theme, which brings GTK and its settings with it, about 40 ms and 13 MB), and keeps its own. A theme that
// the user names in QT_QPA_PLATFORMTHEME is still loaded, as asked, but GTK's accessibility bridge is kept off.
void leaveOutDesktopTheme();

#include <cstdint>
#include <map>
#include <string>

struct xcb_connection_t;

// Call once the QApplication exists. On X11 (Xwayland included), the double-click interval, the cursor's blink
// and the drag distance that the desktop's settings manager publishes through XSETTINGS, as GNOME's, Xfce's,
// MATE's and Cinnamon's do, and as the GTK theme would have read them; where none publishes them, Qt's own
// values stay. The double-click interval and the blink are kept to what desktops offer their users, whoever
// set them: a double click that took seconds would turn two clicks far apart into one.
void followDesktopTimings();

// The integer settings that the desktop's XSETTINGS manager of the X screen publishes, by name; none where no
// manager runs or the property cannot be read.
std::map<std::string, std::int32_t> desktopIntegerSettings(xcb_connection_t *connection, int screen);
