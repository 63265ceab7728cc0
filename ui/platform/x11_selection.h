// Text of an X11 selection asked of its owner over a connection of the program's own, within a deadline and no
// more of it than is wanted, so that an owner that answers slowly, never, or with far more cannot hold the window.
#pragma once

#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>

enum class X11Selection { Clipboard, Primary, Drop };

// Whether a program other than this one holds the selection, as the X server says at once. False off X11.
bool heldByAnotherProgram(X11Selection selection);

// The first `units` UTF-16 units of the selection's text (its UTF8_STRING, else its STRING), asked of its owner with
// the X time `time` (0 for the current time), by `deadline` at the latest. Of what the owner sends, whole or in
// INCR steps, no more is read than those units can take. An empty text where the owner has none; nothing where it
// did not answer, or sent less than those units and not all of its text, by the deadline.
std::optional<QString> x11SelectionText(X11Selection selection, qsizetype units,
                                        std::chrono::steady_clock::time_point deadline, std::uint32_t time = 0);
