// The Ostrevin logo: a crest with an open book above the name.
#include "logo.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int imageWidth = 115;
constexpr int imageHeight = 69;
// The window shows only the left 109 columns, so the design is centred on them.
constexpr qreal centreX = 109 / 2.0;

const QColor background(0xfb, 0xf8, 0xf1);
const QColor navy(0x1e, 0x3a, 0x6e);
const QColor gold(0xc9, 0xa2, 0x27);
const QColor page(0xff, 0xff, 0xff);

QPainterPath shield()
{
    constexpr qreal halfWidth = 17, top = 3, shoulder = 22, point = 42;
    QPainterPath path;
    path.moveTo(centreX - halfWidth, top);
    path.lineTo(centreX + halfWidth, top);
    path.lineTo(centreX + halfWidth, shoulder);
    path.cubicTo(centreX + halfWidth, shoulder + 11, centreX + 8, point - 3, centreX, point);
    path.cubicTo(centreX - 8, point - 3, centreX - halfWidth, shoulder + 11, centreX - halfWidth, shoulder);
    path.closeSubpath();
    return path;
}

// One page of the open book, its inner edge on the spine; `side` is -1 for the left page, +1 for the right.
QPainterPath bookPage(int side)
{
    constexpr qreal spineTop = 13, spineBottom = 32, outer = 12, lift = 2;
    QPainterPath path;
    path.moveTo(centreX, spineTop + lift);
    path.quadTo(centreX + side * outer / 2, spineTop - 1, centreX + side * outer, spineTop);
    path.lineTo(centreX + side * outer, spineBottom - lift);
    path.quadTo(centreX + side * outer / 2, spineBottom - lift - 1, centreX, spineBottom);
    path.closeSubpath();
    return path;
}

} // namespace

QImage drawLogo(int scale, const QString &serifFamily)
{
    QImage image(imageWidth * scale, imageHeight * scale, QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale, scale);

    painter.setPen(QPen(gold, 1.5));
    painter.setBrush(navy);
    painter.drawPath(shield());

    painter.setPen(Qt::NoPen);
    painter.setBrush(page);
    painter.drawPath(bookPage(-1));
    painter.drawPath(bookPage(+1));
    painter.setPen(QPen(gold, 1.0));
    painter.drawLine(QPointF(centreX, 15.5), QPointF(centreX, 31.5));
    painter.setPen(QPen(navy, 0.8));
    for (qreal y = 17.5; y <= 27.5; y += 3) {
        painter.drawLine(QPointF(centreX - 10, y), QPointF(centreX - 2.5, y + 0.5));
        painter.drawLine(QPointF(centreX + 2.5, y + 0.5), QPointF(centreX + 10, y));
    }

    // Text is laid out at the device size, so the hinting suits each scale.
    painter.resetTransform();
    QFont font(serifFamily);
    font.setPixelSize(19 * scale);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(navy);
    const QString name = u"Ostrevin"_qs;
    const qreal width = QFontMetricsF(font).horizontalAdvance(name);
    painter.drawText(QPointF(centreX * scale - width / 2, 60 * scale), name);

    painter.setPen(QPen(gold, 1.0 * scale, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF((centreX - 30) * scale, 64.5 * scale), QPointF((centreX + 30) * scale, 64.5 * scale));
    return image;
}
