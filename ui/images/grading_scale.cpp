// The grading-scale table: black on white, no other colour.
#include "grading_scale.h"

#include "ui/grading_scale_table.h"
#include "ui/qt_text.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <array>

namespace {

// Geometry in pixels at ratio 1.
constexpr int imageWidth = 488;
constexpr std::array columnRules{0, 112, 229, 348};
constexpr std::array textStarts{9, 165, 279, 357};
constexpr int headerRule = 32;
constexpr int rowHeight = 17;
constexpr int fontPixels = 13;
constexpr int headerLineStep = 14;

// One line of text rendered without anti-aliasing: its black pixels, relative to the pen origin on the baseline.
struct Ink {
    QImage pixels; // white with black ink
    QPoint origin; // pen origin within `pixels`
    QRect bounds;  // ink rectangle within `pixels`
};

Ink renderInk(const QString &text, const QFont &font)
{
    const QFontMetrics metrics(font);
    const int margin = metrics.height();
    Ink ink;
    ink.pixels = QImage(metrics.horizontalAdvance(text) + 2 * margin, 3 * margin, QImage::Format_RGB32);
    ink.pixels.fill(Qt::white);
    ink.origin = QPoint(margin, 2 * margin);
    {
        QPainter painter(&ink.pixels);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(ink.origin, text);
    }
    int left = ink.pixels.width(), right = -1, top = ink.pixels.height(), bottom = -1;
    for (int y = 0; y < ink.pixels.height(); ++y) {
        for (int x = 0; x < ink.pixels.width(); ++x) {
            if (qGray(ink.pixels.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    ink.bounds = QRect(QPoint(left, top), QPoint(right, bottom));
    return ink;
}

// Copies the ink so that its left edge lands on column `left` and its baseline on row `baseline`; what
// falls outside the image is cut.
void stamp(QImage &image, const Ink &ink, int left, int baseline)
{
    const QPoint shift(left - ink.bounds.left(), baseline - ink.origin.y());
    for (int y = ink.bounds.top(); y <= ink.bounds.bottom(); ++y) {
        for (int x = ink.bounds.left(); x <= ink.bounds.right(); ++x) {
            const QPoint to = QPoint(x, y) + shift;
            if (qGray(ink.pixels.pixel(x, y)) < 128 && image.rect().contains(to)) {
                image.setPixel(to, 1);
            }
        }
    }
}

QFont tableFont(const QString &family, int pixelSize, bool bold)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

} // namespace

QImage drawGradingScale(qreal ratio, const QString &serifFamily, std::optional<int> deviceHeight)
{
    // Every rule is equally thick, and begins where its pixel's left or top edge falls on the device; the last
    // one lies on the last row, which a fractional ratio may put a row higher or lower than the scaled place.
    const int rule = std::max(1, qRound(ratio));
    const int lastRow = headerRule + rowHeight * static_cast<int>(gradingScaleRows.size());
    const int height = deviceHeight.value_or(qRound(lastRow * ratio) + rule);
    const auto at = [ratio](int pixel) { return qRound(pixel * ratio); };
    const auto rowAt = [&at, lastRow, height, rule](int pixel) { return pixel == lastRow ? height - rule : at(pixel); };
    const int width = at(imageWidth);

    // A 1-bit image cannot hold any colour but the two of its table.
    QImage image(width, height, QImage::Format_Mono);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    image.fill(0);
    const auto fillRect = [&image](int x, int y, int w, int h) {
        for (int row = y; row < y + h; ++row) {
            for (int column = x; column < x + w; ++column) {
                image.setPixel(column, row, 1);
            }
        }
    };
    for (int x : columnRules) {
        fillRect(at(x), 0, rule, height);
    }
    for (int y = headerRule; y <= lastRow; y += rowHeight) {
        fillRect(0, rowAt(y), width, rule);
    }

    const int fontSize = qRound(fontPixels * ratio);
    const QFont bodyFont = tableFont(serifFamily, fontSize, false);
    const QFont headerFont = tableFont(serifFamily, fontSize, true);
    const int capHeight = QFontMetrics(bodyFont).capHeight();
    const int headerCapHeight = QFontMetrics(headerFont).capHeight();
    const int lineStep = qRound(headerLineStep * ratio);

    // Header lines are centred as a block of capitals from the first line's cap height to the last baseline.
    for (std::size_t column = 0; column < gradingScaleHeaders.size(); ++column) {
        const int inside = at(columnRules[column]) + rule;
        const int insideEnd = column + 1 < columnRules.size() ? at(columnRules[column + 1]) : width;
        const auto &lines = gradingScaleHeaders[column].lines;
        const int lineCount = lines[1].empty() ? 1 : 2;
        const int blockHeight = headerCapHeight + lineStep * (lineCount - 1);
        int baseline = (rowAt(headerRule) - blockHeight) / 2 + headerCapHeight;
        for (int line = 0; line < lineCount; ++line) {
            const Ink ink = renderInk(qString(lines[static_cast<std::size_t>(line)]), headerFont);
            stamp(image, ink, inside + (insideEnd - inside - ink.bounds.width()) / 2, baseline);
            baseline += lineStep;
        }
    }

    // Body lines: capitals centred in the space between the row's rules, rounded up so descenders keep clear.
    for (std::size_t row = 0; row < gradingScaleRows.size(); ++row) {
        const int top = rowAt(headerRule + rowHeight * static_cast<int>(row)) + rule;
        const int space = rowAt(headerRule + rowHeight * static_cast<int>(row + 1)) - top;
        const int baseline = top + (space + capHeight) / 2;
        for (std::size_t column = 0; column < textStarts.size(); ++column) {
            const QString text = qString(gradingScaleRows[row][column]);
            if (!text.isEmpty()) {
                stamp(image, renderInk(text, bodyFont), at(textStarts[column]), baseline);
            }
        }
    }
    return image;
}
