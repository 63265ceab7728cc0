// The X display that the program opens: the one its command line names, else DISPLAY's.
#pragma once

#include <QString>

#include <optional>
#include <string>

// Call once the command line is read, before anything below is asked: `requested` is its -display, or empty.
void nameX11Display(const QString &requested);

// The display's name as xcb and Qt take it; empty where none is named.
QString x11DisplayName();

// What the name says, as xcb reads it: the host (empty, or "unix", for this machine), the display's number and
// the screen's; nothing where it says none.
struct X11DisplayParts {
    std::string host;
    int number = 0;
    int screen = 0;
};
std::optional<X11DisplayParts> x11DisplayParts();
