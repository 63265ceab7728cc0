// What the start-up asks a Wayland compositor before Qt connects to it.
#pragma once

#include <optional>

// What the start-up needs to know of the Wayland compositor that Qt is to connect to: whether it has a seat, and
// the largest scale of its outputs.
struct WaylandCompositor {
    bool seat = false;
    int scale = 1;
};

// Asked over the display that Qt would connect to, in round trips of its own; nothing where it cannot be asked.
// libwayland-client is loaded here, where Qt would load it next, and not on the way to X11 alone; so the
// protocol's requests, inline functions of its header that call into the library, are made by hand through the
// functions loaded.
std::optional<WaylandCompositor> askWaylandCompositor();
