// The window's classic look: Qt's Windows style, its three-dimensional edges drawn in whole device pixels.
#pragma once

#include <QColor>
#include <QProxyStyle>

#include <initializer_list>

class QBrush;
class QPainter;
class QRect;

// One ring of a three-dimensional edge: its top and left sides in one colour, its bottom and right in another.
struct EdgeRing {
    QColor topLeft, bottomRight;
};

// Draws `rings` inside `rect`, outermost first, each one pixel wide at 96 dpi, then fills what they enclose with
// `fill` if one is given. At any scale each ring runs from where the device's pixels put its outer edge to where
// they put its inner one, as Qt places a filled rectangle, so that rings and fill meet with no gap and every ring
// is as thick as the scale makes one pixel.
void drawEdges(QPainter *painter, const QRect &rect, std::initializer_list<EdgeRing> rings,
               const QBrush *fill = nullptr);

// The Windows style with its sunken text boxes and frames, raised push buttons, the default button's mark and
// the etched box drawn by drawEdges; everything else as the Windows style draws it. Qt 6.4 and 6.8's Windows
// style does not draw these edges as their 96-dpi edges scaled in whole device pixels; retest tst_form1's
// bordersScaleInDevicePixels with the plain Windows style and a newer Qt.
class ClassicStyle final : public QProxyStyle {
public:
    ClassicStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
};
