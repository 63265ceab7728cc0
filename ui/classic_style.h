// The window's classic look: Qt's Windows style, its three-dimensional edges drawn in whole device pixels.
#pragma once

#include <QProxyStyle>

// The Windows style with its sunken text boxes and frames, raised push buttons, the default button's mark and
// the etched box drawn in whole device pixels; everything else as the Windows style draws it. Qt 6.4 and 6.8's Windows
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
