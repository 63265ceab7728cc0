// Renders the icon from its SVG source, which uses only rectangles and straight-edged paths.
#include "icon.h"

#include <QColor>
#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <optional>

namespace {

// One filled outline in the SVG's own units; the scaling to pixels happens when it is painted.
struct Shape {
    QPainterPath path;
    QColor fill;
};

// Path data of absolute or relative M, L, H, V and Z commands.
std::optional<QPainterPath> parsePathData(const QString &data)
{
    // Separators match nothing and drop out, and a sign or second point starts a new number:
    // "M10-5.5.5" gives M, 10, -5.5 and .5.
    static const QRegularExpression token(u"[MmLlHhVvZz]|-?(?:\\d+\\.?\\d*|\\.\\d+)"_qs);
    QPainterPath path;
    // The pen position, and the start of the subpath, to which Z returns.
    QPointF current, start;
    QChar command;
    auto it = token.globalMatch(data);
    QStringList tokens;
    while (it.hasNext()) {
        tokens.append(it.next().captured());
    }
    qsizetype i = 0;
    // Takes the next token if it is a number. At a letter or the end it takes nothing, which the
    // callers treat as a missing coordinate.
    const auto number = [&]() -> std::optional<qreal> {
        if (i >= tokens.size() || tokens[i][0].isLetter()) {
            return std::nullopt;
        }
        return tokens[i++].toDouble();
    };
    // Each round handles one segment. The letter may be left out, in which case the last command
    // applies again: "H 5 9" draws two lines.
    while (i < tokens.size()) {
        if (tokens[i][0].isLetter()) {
            command = tokens[i++][0];
        }
        const bool relative = command.isLower();
        // An absolute command counts from the origin, a relative one from the pen: after "M10 20",
        // "h5" leads to 15,20 and "H5" to 5,20.
        const QPointF base = relative ? current : QPointF();
        switch (command.toUpper().unicode()) {
        case 'M':
        case 'L': {
            const auto x = number(), y = number();
            if (!x || !y) {
                return std::nullopt;
            }
            current = base + QPointF(*x, *y);
            // "m2 3 4 0" moves to 2,3 and then, as a relative line, draws to 6,3.
            if (command.toUpper() == u'M') {
                path.moveTo(current);
                start = current;
                command = relative ? u'l' : u'L'; // further pairs are lines
            } else {
                path.lineTo(current);
            }
            break;
        }
        case 'H': {
            const auto x = number();
            if (!x) {
                return std::nullopt;
            }
            current.setX(base.x() + *x);
            path.lineTo(current);
            break;
        }
        case 'V': {
            const auto y = number();
            if (!y) {
                return std::nullopt;
            }
            current.setY(base.y() + *y);
            path.lineTo(current);
            break;
        }
        case 'Z':
            path.closeSubpath();
            current = start;
            // Z takes no numbers, so with the command cleared a number straight after it ends in
            // the default case, as does data that begins with a number.
            command = QChar();
            break;
        default:
            return std::nullopt;
        }
    }
    return path;
}

// An absent attribute reads as 0, which is also SVG's default for a rectangle's x and y.
qreal number(const QXmlStreamAttributes &attributes, const QString &name)
{
    return attributes.value(name).toDouble();
}

} // namespace

// All shapes are parsed before anything is drawn, so a file that is refused never yields a
// half-painted icon.
QImage renderIcon(const QString &svgPath, int size)
{
    QFile file(svgPath);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("Cannot read %s", qPrintable(svgPath));
        return {};
    }
    QXmlStreamReader xml(&file);
    QRectF viewBox;
    QList<Shape> shapes;
    // This enters the root element, so the loop below walks its children. The viewBox stays empty
    // unless it holds four numbers separated by spaces, and an empty one is refused after the
    // loop.
    if (xml.readNextStartElement() && xml.name() == u"svg") {
        const QStringList box = xml.attributes().value(u"viewBox"_qs).toString().split(u' ', Qt::SkipEmptyParts);
        if (box.size() == 4) {
            viewBox = QRectF(box[0].toDouble(), box[1].toDouble(), box[2].toDouble(), box[3].toDouble());
        }
    }
    while (xml.readNextStartElement()) {
        const QStringView name = xml.name();
        const QXmlStreamAttributes attributes = xml.attributes();
        if (name == u"rect") {
            QPainterPath path;
            const qreal rx = number(attributes, u"rx"_qs);
            path.addRoundedRect(number(attributes, u"x"_qs), number(attributes, u"y"_qs),
                                number(attributes, u"width"_qs), number(attributes, u"height"_qs), rx,
                                attributes.hasAttribute(u"ry"_qs) ? number(attributes, u"ry"_qs) : rx);
            shapes.append(Shape{path, QColor(attributes.value(u"fill"_qs).toString())});
        } else if (name == u"path") {
            std::optional<QPainterPath> path = parsePathData(attributes.value(u"d"_qs).toString());
            if (!path) {
                qWarning("%s: unsupported path data", qPrintable(svgPath));
                return {};
            }
            // SVG fills by the nonzero rule unless told otherwise, while QPainterPath starts with
            // odd-even, so the rule is set either way.
            path->setFillRule(attributes.value(u"fill-rule"_qs) == u"evenodd" ? Qt::OddEvenFill : Qt::WindingFill);
            shapes.append(Shape{*path, QColor(attributes.value(u"fill"_qs).toString())});
        } else if (name != u"title" && name != u"desc") {
            qWarning("%s: unsupported element <%s>", qPrintable(svgPath), qPrintable(name.toString()));
            return {};
        }
        // Moves past the element's end tag. Without this the next readNextStartElement() would
        // meet that tag, return false and end the loop after the first shape.
        xml.skipCurrentElement();
    }
    // The loop also stops on malformed XML, so only hasError() tells that from the proper end of
    // the root.
    if (xml.hasError() || viewBox.isEmpty()) {
        qWarning("%s: %s", qPrintable(svgPath), xml.hasError() ? qPrintable(xml.errorString()) : "no viewBox");
        return {};
    }

    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The painter applies the later call first: a point is shifted by the viewBox's corner, then
    // scaled. With viewBox "10 10 32 32" and size 16, the point 26,26 becomes 16,16 and then 8,8.
    painter.scale(size / viewBox.width(), size / viewBox.height());
    painter.translate(-viewBox.topLeft());
    // Document order is painting order: later shapes cover earlier ones.
    for (const Shape &shape : shapes) {
        painter.setBrush(shape.fill);
        painter.drawPath(shape.path);
    }
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}
