// The scale the window is shown at, kept within bounds around the making of QApplication, where Qt settles it
// once for good.
#pragma once

#include "ui/platform/wayland_probe.h"

#include <QSize>

#include <optional>
#include <vector>

// Whether the window can be shown at this scale at all: below a quarter it is a speck, and beyond ten it is wider
// than the widest screens made (8K).
bool isScale(double factor);

// Whether the window of clientSize fits into room (in device pixels) at this scale, with a title bar such as
// desktops draw at it.
bool fitsAt(double scale, QSize clientSize, QSizeF room);

// The factor on Qt's own scale (QT_SCALE_FACTOR) at which the window of clientSize, drawn at asked times Qt's own
// scale, fits each of the compositor's outputs with a frame: asked where it fits them all, otherwise the largest at
// which it draws a quarter step of output pixels to its own pixel that fits them, and at smallest one pixel to one.
double waylandFit(const WaylandCompositor &compositor, QSize clientSize, double asked);

// Made just before QApplication: QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS or QT_FONT_DPI that is no scale at all
// (not a number, zero, negative, or beyond any screen made) is dropped with one line saying so, as Qt would divide
// by it or make a window of it that no screen shows. On Wayland (the compositor told), where the window of
// clientSize with a frame would not fit an output's logical area at that output's scale, it is drawn smaller, at
// the largest quarter step of the output's pixels to its own that fits, never below one (waylandFit).
//
// keepWithin(), once QApplication is made and before any window: on X11, where the desktop's font DPI sets the
// scale, a scale at which the window of clientSize would be several times the screen is refused with one line,
// and one at which it merely does not fit is lowered to the largest of the desktop's steps (a quarter) that fits,
// with a title bar such as desktops draw at their own scale (their font DPI's). Either way the program starts
// afresh at that scale, with the arguments main got.
class ScaleBounds {
public:
    ScaleBounds(const char *program, char *argv[], QSize clientSize,
                const std::optional<WaylandCompositor> &compositor = std::nullopt);
    void keepWithin();

private:
    const char *m_program;
    std::vector<char *> m_arguments; // as main got them, before QApplication takes its own out
    QSize m_clientSize;
};
