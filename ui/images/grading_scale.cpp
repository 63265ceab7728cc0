// The grading-scale table: black on white, no other colour.
#include "grading_scale.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <array>

namespace {

// Geometry in pixels at ratio 1.
constexpr int imageWidth = 488;
constexpr std::array columnRules{0, 112, 229, 348};
constexpr std::array textStarts{9, 165, 279, 357};
constexpr int headerRule = 32;
constexpr int rowHeight = 17;
constexpr int rowCount = 12;
constexpr int fontPixels = 13;
constexpr int headerLineStep = 14;

const std::array<QStringList, 4> headers{
    QStringList{u"Marks in"_qs, u"Percentage"_qs},
    QStringList{u"Letter Grade"_qs},
    QStringList{u"Numeric Value of"_qs, u"Grade"_qs},
    QStringList{u"Category of"_qs, u"Performance"_qs},
};

constexpr std::array<std::array<const char16_t *, 4>, rowCount> rows{{
    {u"85 and above", u"A+", u"4.00", u"Exceptional"},
    {u"80-84", u"A", u"3.70", u"Outstanding"},
    {u"75-79", u"B+", u"3.40", u"Excellent"},
    {u"70-74", u"B", u"3.00", u"Very Good"},
    {u"65-69", u"B-", u"2.50", u"Good"},
    {u"60-64", u"C+", u"2.00", u"Average"},
    {u"55-59", u"C", u"1.50", u"Satisfactory"},
    {u"50-54", u"D", u"1.00", u"Pass"},
    {u"49 and below", u"F", u"0.00", u"Fail"},
    {u"", u"W", u"", u"Withdrawal"},
    {u"", u"I", u"", u"Incomplete"},
    {u"", u"SA", u"", u"Short Attendance"},
}};

// One line of text rendered without anti-aliasing: its black pixels, relative to the pen origin on the baseline.
struct Ink {
    QImage pixels;   // white with black ink
    QPoint origin;   // pen origin within `pixels`
    QRect bounds;    // ink rectangle within `pixels`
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
    const int lastRow = headerRule + rowHeight * rowCount;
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
    for (std::size_t column = 0; column < headers.size(); ++column) {
        const int inside = at(columnRules[column]) + rule;
        const int insideEnd = column + 1 < columnRules.size() ? at(columnRules[column + 1]) : width;
        const QStringList &lines = headers[column];
        const int blockHeight = headerCapHeight + lineStep * (int(lines.size()) - 1);
        int baseline = (rowAt(headerRule) - blockHeight) / 2 + headerCapHeight;
        for (const QString &line : lines) {
            const Ink ink = renderInk(line, headerFont);
            stamp(image, ink, inside + (insideEnd - inside - ink.bounds.width()) / 2, baseline);
            baseline += lineStep;
        }
    }

    // Body lines: capitals centred in the space between the row's rules, rounded up so descenders keep clear.
    for (int row = 0; row < rowCount; ++row) {
        const int top = rowAt(headerRule + rowHeight * row) + rule;
        const int space = rowAt(headerRule + rowHeight * (row + 1)) - top;
        const int baseline = top + (space + capHeight) / 2;
        for (std::size_t column = 0; column < textStarts.size(); ++column) {
            const QString text = QString::fromUtf16(rows[row][column]);
            if (!text.isEmpty()) {
                stamp(image, renderInk(text, bodyFont), at(textStarts[column]), baseline);
            }
        }
    }
    return image;
}
