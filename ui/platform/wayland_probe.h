// What the start-up asks a Wayland compositor before Qt connects to it.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// One output as the compositor lays it out: its pixels and its size in the compositor's logical pixels.
struct WaylandOutput {
    int scale = 1;                           // the whole-number scale it tells its clients to draw at
    int width = 0, height = 0;               // its mode, in its own pixels, turned as it is laid out
    int logicalWidth = 0, logicalHeight = 0; // in logical pixels (xdg-output); where not told, the mode by the scale

    // The pixels the compositor gives one logical pixel, fractional where its scale is: 1.5 for a mode of 1920
    // pixels laid out as 1280.
    double density() const { return logicalWidth > 0 && width > 0 ? static_cast<double>(width) / logicalWidth : scale; }
};

// What the start-up needs to know of the Wayland compositor that Qt is to connect to.
struct WaylandCompositor {
    bool seat = false;
    std::vector<WaylandOutput> outputs;

    // The output of the highest density: where a blurred window would be seen first.
    std::optional<WaylandOutput> densest() const;
};

// How the compositor at socketPath (WAYLAND_DISPLAY's) answered.
struct WaylandAnswer {
    std::optional<WaylandCompositor> compositor; // what it said, where it answered in time
    bool reached = false;                        // it took the connection, whether it answered or not
};

// Asked over its socket in round trips of its own, given up at the deadline: a compositor that is stopped, or a
// socket that takes connections and never answers, is not waited for, as Qt would wait for it for good.
WaylandAnswer askWaylandCompositor(const std::string &socketPath, std::chrono::milliseconds patience);
