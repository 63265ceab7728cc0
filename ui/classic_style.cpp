// The window's classic look: its edges in whole device pixels, and the controls that it draws with them.
#include "ui/classic_style.h"

#include <QFrame>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

namespace {

// One ring of a three-dimensional edge: its top and left sides in one colour, its bottom and right in another.
struct EdgeRing {
    QColor topLeft, bottomRight;
};

// Draws `rings` inside `rect`, outermost first, each one pixel wide at 96 dpi, then fills what they enclose with
// `fill` if one is given. At any scale each ring runs from where the device's pixels put its outer edge to where
// they put its inner one, as Qt places a filled rectangle, so that rings and fill meet with no gap and every ring
// is as thick as the scale makes one pixel.
void drawEdges(QPainter *painter, const QRect &rect, std::initializer_list<EdgeRing> rings,
               const QBrush *fill = nullptr)
{
    const int count = static_cast<int>(rings.size());
    if (rect.width() < 2 * count || rect.height() < 2 * count) {
        return;
    }
    // The edges of the rectangle inset by k pixels, in device pixels: each rounded on its own, as Qt rounds the
    // sides of a filled rectangle, so that a neighbouring fill of the same rectangle lines up with them.
    const QTransform toDevice = painter->deviceTransform();
    const auto device = [&toDevice](qreal x, qreal y) { return toDevice.map(QPointF(x, y)).toPoint(); };
    const auto inset = [&](int k) {
        return QRect(device(rect.left() + k, rect.top() + k),
                     device(rect.left() + rect.width() - k, rect.top() + rect.height() - k) - QPoint(1, 1));
    };
    painter->save();
    painter->setWorldTransform(toDevice.inverted(), true);
    QRect outer = inset(0);
    int k = 0;
    for (const EdgeRing &ring : rings) {
        const QRect inner = inset(++k);
        // The top-left colour stops where the right side starts and the bottom begins; the bottom-right colour
        // has the corners at the top right and the bottom left.
        painter->fillRect(QRect(QPoint(outer.left(), outer.top()), QPoint(inner.right(), inner.top() - 1)),
                          ring.topLeft);
        painter->fillRect(QRect(QPoint(outer.left(), inner.top()), QPoint(inner.left() - 1, inner.bottom())),
                          ring.topLeft);
        painter->fillRect(QRect(QPoint(outer.left(), inner.bottom() + 1), outer.bottomRight()), ring.bottomRight);
        painter->fillRect(QRect(QPoint(inner.right() + 1, outer.top()), QPoint(outer.right(), inner.bottom())),
                          ring.bottomRight);
        outer = inner;
    }
    if (fill) {
        painter->fillRect(outer, *fill);
    }
    painter->restore();
}

// The sunken panel of text boxes and picture boxes: dark over black above and left, white over the inner
// colour below and right.
void drawSunkenPanel(QPainter *painter, const QRect &rect, const QPalette &palette, const QColor &innerLight)
{
    drawEdges(painter, rect,
              {{palette.dark().color(), palette.light().color()}, {palette.shadow().color(), innerLight}});
}

} // namespace

ClassicStyle::ClassicStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Windows"))) {}

void ClassicStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                 const QWidget *widget) const
{
    const QPalette &palette = option->palette;
    switch (element) {
    case PE_FrameLineEdit:
        // The Windows style draws a text box's frame as a sunken panel whose inner light is the window's colour.
        drawSunkenPanel(painter, option->rect, palette, palette.window().color());
        return;
    case PE_FrameDefaultButton:
        // As the Windows style draws it, the mark leaves the button's last column and row to what lies beneath.
        drawEdges(painter, option->rect.adjusted(0, 0, -1, -1), {{palette.shadow().color(), palette.shadow().color()}});
        return;
    case PE_PanelButtonCommand:
        if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option)) {
            const QBrush fill = palette.button();
            const State state = option->state;
            if ((button->features & QStyleOptionButton::DefaultButton) && (state & State_Sunken)) {
                // The default button held down: flat, in a dark outline, its last column and row left like the mark's.
                drawEdges(painter, option->rect.adjusted(0, 0, -1, -1),
                          {{palette.dark().color(), palette.dark().color()}}, &fill);
            } else if (state & (State_Sunken | State_On)) {
                drawEdges(painter, option->rect,
                          {{palette.shadow().color(), palette.light().color()},
                           {palette.dark().color(), palette.button().color()}},
                          &fill);
            } else if (state & State_Raised) {
                drawEdges(painter, option->rect,
                          {{palette.light().color(), palette.shadow().color()},
                           {palette.button().color(), palette.dark().color()}},
                          &fill);
            } else {
                painter->fillRect(option->rect, fill);
            }
            return;
        }
        break;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void ClassicStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                               const QWidget *widget) const
{
    if (element == CE_ShapedFrame) {
        if (const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option)) {
            const QPalette &palette = frame->palette;
            const bool sunken = frame->state & State_Sunken;
            const bool raised = frame->state & State_Raised;
            if (frame->frameShape == QFrame::WinPanel && sunken) {
                drawSunkenPanel(painter, frame->rect, palette, palette.midlight().color());
                return;
            }
            if (frame->frameShape == QFrame::Box && (sunken || raised) && frame->lineWidth == 1
                && frame->midLineWidth == 0) {
                // The etched outline: a dark line with a light one beside it, the other way round when raised.
                const QColor dark = palette.dark().color(), light = palette.light().color();
                const QColor first = sunken ? dark : light, second = sunken ? light : dark;
                drawEdges(painter, frame->rect, {{first, second}, {second, first}});
                return;
            }
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}
