// The scale the window is shown at, kept within bounds around the making of QApplication, where Qt settles it
// once for good.
#pragma once

#include <QSize>

#include <vector>

// Whether the window can be shown at this scale at all: below a quarter it is a speck, and beyond ten it is wider
// than the widest screens made (8K).
bool isScale(double factor);

// Whether the window of clientSize fits into room (in device pixels) at this scale, with a title bar such as
// desktops draw at it.
bool fitsAt(double scale, QSize clientSize, QSizeF room);

// Made just before QApplication: QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS or QT_FONT_DPI that is no scale at all
// (not a number, zero, negative, or beyond any screen made) is dropped with one line saying so, as Qt would divide
// by it or make a window of it that no screen shows.
//
// keepWithin(), once QApplication is made and before any window: on X11, where the desktop's font DPI sets the
// scale, a scale at which the window of clientSize would be several times the screen is refused with one line,
// and one at which it merely does not fit is lowered to the largest of the desktop's steps (a quarter) that fits,
// title bar included. Either way the program starts afresh at that scale, with the arguments main got.
class ScaleBounds {
public:
    ScaleBounds(const char *program, char *argv[], QSize clientSize);
    void keepWithin();

private:
    const char *m_program;
    std::vector<char *> m_arguments; // as main got them, before QApplication takes its own out
    QSize m_clientSize;
};
