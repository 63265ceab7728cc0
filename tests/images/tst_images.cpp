// Checks the built-in image files: sizes, colours, the grading table's rules and text placement, the icon set.
#include "tests/support/table_pixels.h"

#include <QFile>
#include <QImage>
#include <QSet>
#include <QTest>
#include <QXmlStreamReader>

#include <array>
#include <cstdlib>
#include <set>
#include <utility>

namespace {

// Left edges of the vertical rules, in pixels of the single-scale image; the tests multiply them
// by the scale. There is no rule at the right edge, so the fourth column has to be closed by
// scaleWidth instead.
constexpr std::array columnRules{0, 112, 229, 348};
// Where the first black pixel of a body text stands in each column, not where the column begins:
// the second column's rule is at 112 and its texts begin at 165. The comparison is exact, so a
// redrawn font or a shifted text needs new numbers here.
constexpr std::array textStarts{9, 165, 279, 357};
constexpr int scaleWidth = 488;
// The header takes the pixel rows 0 to 31 above this rule. With 12 body rows of 17 pixels the last
// rule falls on 32 + 17 * 12 = 236, which makes the image 237 pixels high.
constexpr int firstRowRule = 32;
constexpr int rowHeight = 17;
constexpr int bodyRows = 12;
constexpr int logoVisibleWidth = 109;

// Gives a null image when the file can't be read, so each caller checks isNull before it looks at
// pixels. The one common format lets the tests compare whole pixel values, whatever format the
// file is stored in. IMAGES_DIR has to be a string literal, since it is joined to the "/" at
// compile time.
QImage load(const QString &name)
{
    QImage image(QStringLiteral(IMAGES_DIR "/") + name);
    return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32);
}

// The rules drawn `scale` pixels wide from each position.
QList<int> widened(const QList<int> &positions, int scale)
{
    QList<int> starts;
    for (const int position : positions) {
        // Only the start is scaled here, and ruleLines is given the width: the rule at 112 starts
        // at 224 in the double image.
        starts.append(position * scale);
    }
    return ruleLines(starts, scale);
}

QList<int> expectedColumnRules()
{
    return {columnRules.begin(), columnRules.end()};
}

QList<int> expectedRowRules()
{
    QList<int> rows;
    // The bound is inclusive because 12 rows have 13 rules, one above each row and one below the
    // last.
    for (int k = 0; k <= bodyRows; ++k) {
        rows.append(firstRowRule + rowHeight * k);
    }
    return rows;
}

// The smallest rectangle around the black pixels of the area, or a null rectangle if there are
// none. It starts null, and uniting a null rectangle with a pixel gives just that pixel. Both
// edges are inclusive, as QRect's right() and bottom() are.
QRect inkIn(const QImage &image, const QRect &area)
{
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (isBlack(image, x, y)) {
                ink |= QRect(x, y, 1, 1);
            }
        }
    }
    return ink;
}

// Lines of text in the area: runs of pixel rows with ink, separated by rows without.
int inkLines(const QImage &image, const QRect &area)
{
    int lines = 0;
    bool inLine = false;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const bool ink = !inkIn(image, QRect(area.left(), y, area.width(), 1)).isNull();
        // Counts a line at its first row with ink. A row counts as blank only if it is blank
        // across the whole area, so the gap under the dot of an "i" splits no line while taller
        // letters beside it fill that row.
        lines += ink && !inLine;
        inLine = ink;
    }
    return lines;
}

// The space between the rules of a column, at the given scale; the last column runs to the image's edge.
std::pair<int, int> columnInside(std::size_t column, int scale)
{
    const int right = column + 1 < columnRules.size() ? columnRules[column + 1] : scaleWidth;
    // Both ends are inclusive and leave out the rules themselves. At scale 2 the first column runs
    // from 2 to 223, between the rule on 0 and 1 and the one that starts at 224; at scale 1 the
    // last column runs from 349 to 487.
    return {(columnRules[column] + 1) * scale, right * scale - 1};
}

// Mean difference of all channels, 0 to 255, after scaling `image` down to the size of `reference`.
double meanDifference(const QImage &image, const QImage &reference)
{
    // The aspect ratio is ignored so that the result has exactly the size of `reference` and every
    // x, y below exists in both images. The larger image has to come first, or the test would
    // compare an enlargement.
    const QImage scaled = image.scaled(reference.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    for (int y = 0; y < reference.height(); ++y) {
        for (int x = 0; x < reference.width(); ++x) {
            const QRgb a = scaled.pixel(x, y), b = reference.pixel(x, y);
            sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b))
                + std::abs(qAlpha(a) - qAlpha(b));
        }
    }
    // Four channels for each pixel: if one channel is off by 16 everywhere, the mean is 4. An
    // empty `reference` would divide zero by zero, so the callers rule out null images first.
    return sum / (4.0 * reference.width() * reference.height());
}

// Shared by the tests that run once for each scale of the grading table. The column names must
// match the names and types that those tests pass to QFETCH.
void addScaleRows()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("scale");
    QTest::newRow("scale.png") << QStringLiteral("scale.png") << 1;
    QTest::newRow("scale@2x.png") << QStringLiteral("scale@2x.png") << 2;
}

} // namespace

// Qt Test runs each private slot as a test and takes its rows from the slot of the same name with
// "_data" added, so the two must be renamed together. The tests share no state: each loads its own
// images.
class TstImages : public QObject {
    Q_OBJECT

private slots:
    void sizes_data();
    void sizes();
    void scaleIsBlackOnWhite_data() { addScaleRows(); }
    void scaleIsBlackOnWhite();
    void scaleRules_data() { addScaleRows(); }
    void scaleRules();
    void scaleEdgesHaveNoRule_data() { addScaleRows(); }
    void scaleEdgesHaveNoRule();
    void doubleScaleDoublesTheRules();
    void bodyTextPlacement_data() { addScaleRows(); }
    void bodyTextPlacement();
    void headerTextPlacement_data() { addScaleRows(); }
    void headerTextPlacement();
    void logoHasColour_data();
    void logoHasColour();
    void logoDesignFitsTheVisiblePart_data();
    void logoDesignFitsTheVisiblePart();
    void doubleLogoIsTheSameDesign();
    void smallIconIsPalette();
    void iconSizesShareOneDesign_data();
    void iconSizesShareOneDesign();
    void svgIsWellFormedWithViewBox();
};

void TstImages::sizes_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<qreal>("devicePixelRatio");
    QTest::newRow("scale") << QStringLiteral("scale.png") << QSize(488, 237) << 1.0;
    QTest::newRow("scale@2x") << QStringLiteral("scale@2x.png") << QSize(976, 474) << 2.0;
    QTest::newRow("logo") << QStringLiteral("logo.png") << QSize(115, 69) << 1.0;
    QTest::newRow("logo@2x") << QStringLiteral("logo@2x.png") << QSize(230, 138) << 2.0;
    QTest::newRow("icon-16") << QStringLiteral("icon-16.png") << QSize(16, 16) << 1.0;
    QTest::newRow("icon-32") << QStringLiteral("icon-32.png") << QSize(32, 32) << 1.0;
    QTest::newRow("icon-48") << QStringLiteral("icon-48.png") << QSize(48, 48) << 1.0;
}

void TstImages::sizes()
{
    QFETCH(QString, file);
    QFETCH(QSize, size);
    QFETCH(qreal, devicePixelRatio);
    const QImage image(QStringLiteral(IMAGES_DIR "/") + file);
    QVERIFY2(!image.isNull(), qPrintable(file));
    QCOMPARE(image.size(), size);
    // Qt reads the scale of an "@2x" file from its name; the window relies on that.
    QCOMPARE(image.devicePixelRatio(), devicePixelRatio);
}

void TstImages::scaleIsBlackOnWhite()
{
    QFETCH(QString, file);
    const QImage image = load(file);
    QVERIFY(!image.isNull());
    qsizetype black = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // The alpha byte is part of the comparison, so a half-transparent black fails as well
            // as the grey of a smoothed edge. The other table tests build on this: a pixel there
            // is either ink or paper. The first wrong pixel ends the test and is printed with
            // alpha first.
            if (pixel != 0xff000000 && pixel != 0xffffffff) {
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is #%3").arg(x).arg(y).arg(pixel, 8, 16, QChar(u'0'))));
            }
            black += pixel == 0xff000000;
        }
    }
    // White paper with black ink, not the other way round.
    QVERIFY(black < image.width() * image.height() / 4);
}

void TstImages::scaleRules()
{
    QFETCH(QString, file);
    QFETCH(int, scale);
    const QImage image = load(file);
    QVERIFY(!image.isNull());
    // Exactly these columns and rows are black from edge to edge: the rules, `scale` pixels wide, and no others.
    QCOMPARE(solidLines(image, Qt::Vertical), widened(expectedColumnRules(), scale));
    QCOMPARE(solidLines(image, Qt::Horizontal), widened(expectedRowRules(), scale));
    // The last rule closes the image with nothing below it: 236 + 1 = 237 at scale 1 and 472 + 2 =
    // 474 at scale 2.
    QCOMPARE(expectedRowRules().last() * scale + scale, image.height());
}

void TstImages::scaleEdgesHaveNoRule()
{
    QFETCH(QString, file);
    QFETCH(int, scale);
    const QImage image = load(file);
    QVERIFY(!image.isNull());
    const QList<int> ruleColumns = widened(expectedColumnRules(), scale);
    const QList<int> ruleRows = widened(expectedRowRules(), scale);
    // Along the top edge only the vertical rules cross; along the right edge only the horizontal ones.
    for (int y = 0; y < scale; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // An equality in both directions: a gap in a vertical rule fails, and so does any
            // other black pixel in the top rows, such as a horizontal rule along the edge.
            QCOMPARE(isBlack(image, x, y), ruleColumns.contains(x));
        }
    }
    // Looks at the last `scale` pixel columns, 974 and 975 in the double image, where a closing
    // vertical rule would stand if there were one.
    for (int x = image.width() - scale; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            QCOMPARE(isBlack(image, x, y), ruleRows.contains(y));
        }
    }
}

void TstImages::doubleScaleDoublesTheRules()
{
    const QImage single = load(QStringLiteral("scale.png"));
    const QImage twice = load(QStringLiteral("scale@2x.png"));
    QVERIFY(!single.isNull() && !twice.isNull());
    QCOMPARE(twice.size(), single.size() * 2);
    // Compares the two files with each other rather than with the constants above, so it also
    // fails if only one of them is redrawn. A rule found at 112 in the single image has to fill
    // 224 and 225 in the double one.
    QCOMPARE(solidLines(twice, Qt::Vertical), widened(solidLines(single, Qt::Vertical), 2));
    QCOMPARE(solidLines(twice, Qt::Horizontal), widened(solidLines(single, Qt::Horizontal), 2));
}

void TstImages::bodyTextPlacement()
{
    QFETCH(QString, file);
    QFETCH(int, scale);
    const QImage image = load(file);
    QVERIFY(!image.isNull());
    // Row and column, both counted from 0: the last three rows have text only in the second and
    // fourth columns.
    const std::set<std::pair<int, std::size_t>> emptyCells{{9, 0}, {9, 2}, {10, 0}, {10, 2}, {11, 0}, {11, 2}};
    for (int row = 0; row < bodyRows; ++row) {
        // The space between the row's two rules.
        const int top = (firstRowRule + rowHeight * row + 1) * scale;
        // Inclusive like `top`: row 0 spans 33 to 48 at scale 1, and row 11 spans 440 to 471 at
        // scale 2.
        const int bottom = (firstRowRule + rowHeight * (row + 1)) * scale - 1;
        for (std::size_t column = 0; column < textStarts.size(); ++column) {
            const auto [left, right] = columnInside(column, scale);
            const QRect ink = inkIn(image, QRect(QPoint(left, top), QPoint(right, bottom)));
            const QByteArray cell = QByteArray::number(row) + ',' + QByteArray::number(column);
            if (emptyCells.contains({row, column})) {
                QVERIFY2(ink.isNull(), cell);
                // An empty cell has no text to place, and the checks below would fail on its null
                // rectangle.
                continue;
            }
            QVERIFY2(!ink.isNull(), cell);
            QVERIFY2(ink.left() == textStarts[column] * scale, cell + " begins at " + QByteArray::number(ink.left()));
            // One line that keeps clear of both rules.
            QVERIFY2(inkLines(image, ink) == 1, cell);
            // The strict comparisons keep at least one blank pixel row between the text and each
            // rule.
            QVERIFY2(ink.top() > top && ink.bottom() < bottom, cell);
        }
    }
}

void TstImages::headerTextPlacement()
{
    QFETCH(QString, file);
    QFETCH(int, scale);
    const QImage image = load(file);
    QVERIFY(!image.isNull());
    // "Marks in / Percentage", "Letter Grade", "Numeric Value of / Grade", "Category of / Performance".
    constexpr std::array lines{2, 1, 2, 2};
    // No rule runs above the header, so its cells start at pixel row 0 and end just above the
    // first rule: at 31, or at 63 in the double image.
    const int bottom = firstRowRule * scale - 1;
    for (std::size_t column = 0; column < lines.size(); ++column) {
        const auto [left, right] = columnInside(column, scale);
        const QRect ink = inkIn(image, QRect(QPoint(left, 0), QPoint(right, bottom)));
        const QByteArray cell = "header " + QByteArray::number(column);
        QVERIFY2(!ink.isNull(), cell);
        QVERIFY2(inkLines(image, ink) == lines[column], cell);
        const int leftGap = ink.left() - left, rightGap = right - ink.right();
        // An odd number of spare pixels can't be split evenly, hence the tolerance of one. It
        // stays one pixel at both scales, while the vertical tolerance below grows from 3 to 6.
        QVERIFY2(std::abs(leftGap - rightGap) <= 1,
                 cell + " gaps " + QByteArray::number(leftGap) + ", " + QByteArray::number(rightGap));
        // Centred from top to bottom as well, within a few pixels (descenders hang below the block).
        const int topGap = ink.top(), bottomGap = bottom - ink.bottom();
        QVERIFY2(topGap > 0 && bottomGap > 0 && std::abs(topGap - bottomGap) <= 3 * scale, cell);
    }
}

void TstImages::logoHasColour_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("logo.png") << QStringLiteral("logo.png");
    QTest::newRow("logo@2x.png") << QStringLiteral("logo@2x.png");
}

void TstImages::logoHasColour()
{
    QFETCH(QString, file);
    const QImage image = load(file);
    QVERIFY(!image.isNull());
    qsizetype coloured = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // The distance between the strongest and the weakest channel is 0 for any grey, black
            // or white. A pixel of 200, 150, 140 has a spread of 60 and doesn't count; one of 200,
            // 130, 140 has 70 and does.
            const int spread = std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)})
                - std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)});
            coloured += spread >= 64;
        }
    }
    // More than a stray pixel: a tenth of the picture is clearly coloured.
    QVERIFY2(coloured * 10 >= image.width() * image.height(), QByteArray::number(coloured));
}

void TstImages::logoDesignFitsTheVisiblePart_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("scale");
    QTest::newRow("logo.png") << QStringLiteral("logo.png") << 1;
    QTest::newRow("logo@2x.png") << QStringLiteral("logo@2x.png") << 2;
}

void TstImages::logoDesignFitsTheVisiblePart()
{
    QFETCH(QString, file);
    QFETCH(int, scale);
    const QImage image = load(file);
    QVERIFY(!image.isNull());
    // The window cuts the columns past the visible width: they hold nothing but the background.
    const QRgb background = image.pixel(image.width() - 1, 0);
    for (int y = 0; y < image.height(); ++y) {
        // These are the columns 109 to 114 of the single logo and 218 to 229 of the double one.
        for (int x = logoVisibleWidth * scale; x < image.width(); ++x) {
            QVERIFY2(image.pixel(x, y) == background, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
    }
    // The design itself reaches over most of the visible part.
    const QRect visible(0, 0, logoVisibleWidth * scale, image.height());
    QRect drawn;
    for (int y = 0; y < visible.height(); ++y) {
        for (int x = 0; x < visible.width(); ++x) {
            if (image.pixel(x, y) != background) {
                drawn |= QRect(x, y, 1, 1);
            }
        }
    }
    // Compares the box around the design with the visible part: more than half its width and three
    // quarters of its height. For the single logo that means at least 55 of 109 columns and 52 of
    // 69 rows.
    QVERIFY(drawn.width() * 2 > visible.width() && drawn.height() * 4 > visible.height() * 3);
}

void TstImages::doubleLogoIsTheSameDesign()
{
    const QImage single = load(QStringLiteral("logo.png"));
    const QImage twice = load(QStringLiteral("logo@2x.png"));
    QVERIFY(!single.isNull() && !twice.isNull());
    // The double logo is reduced to the single one's size, and the limit of 4 out of 255 leaves
    // room for the differences that smoothing makes.
    const double difference = meanDifference(twice, single);
    QVERIFY2(difference < 4, QByteArray::number(difference));
}

void TstImages::smallIconIsPalette()
{
    // Read directly, because load() would convert the image to 32 bits and the palette format
    // checked here would be lost.
    const QImage image(QStringLiteral(IMAGES_DIR "/icon-16.png"));
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), QSize(16, 16));
    QCOMPARE(image.format(), QImage::Format_Indexed8);
    QVERIFY(image.colorCount() <= 256);
    // Collects the colours that pixels really use, which may be fewer than the colour table holds;
    // an icon of only two colours fails below.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            colours.insert(image.pixel(x, y));
        }
    }
    QVERIFY(colours.size() > 2 && colours.size() <= 256);
}

void TstImages::iconSizesShareOneDesign_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<double>("limit");
    // The 16-pixel icon is redrawn on its own grid, so it differs more from a mere reduction.
    QTest::newRow("icon-16") << QStringLiteral("icon-16.png") << 20.0;
    QTest::newRow("icon-32") << QStringLiteral("icon-32.png") << 4.0;
}

void TstImages::iconSizesShareOneDesign()
{
    QFETCH(QString, file);
    QFETCH(double, limit);
    const QImage large = load(QStringLiteral("icon-48.png"));
    const QImage small = load(file);
    QVERIFY(!large.isNull() && !small.isNull());
    // The 48-pixel icon is the one scaled down, to the size of the smaller file, and each row
    // brings its own limit.
    const double difference = meanDifference(large, small);
    QVERIFY2(difference < limit, QByteArray::number(difference));
}

void TstImages::svgIsWellFormedWithViewBox()
{
    QFile file(QStringLiteral(IMAGES_DIR "/icon.svg"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QVERIFY(xml.readNextStartElement());
    QCOMPARE(xml.name(), QStringLiteral("svg"));
    QCOMPARE(xml.namespaceUri(), QStringLiteral("http://www.w3.org/2000/svg"));
    const QStringList viewBox =
        xml.attributes().value(QStringLiteral("viewBox")).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Makes the four indexed reads below valid. A missing attribute gives no parts at all, and
    // numbers separated by commas alone would arrive as a single part.
    QCOMPARE(viewBox.size(), 4);
    std::array<double, 4> box{};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        box[i] = viewBox[i].toDouble(&ok);
        QVERIFY2(ok, qPrintable(viewBox[i]));
    }
    // The third and fourth numbers are width and height; they must be equal, as the icon is
    // square.
    QVERIFY(box[2] > 0 && box[2] == box[3]);
    int shapes = 0;
    // Reads to the end even after a shape is found, since an error may come later in the file. The
    // reader also reports atEnd after an error, so the loop stops on broken XML and hasError tells
    // the two endings apart.
    while (!xml.atEnd()) {
        xml.readNext();
        shapes += xml.isStartElement() && (xml.name() == u"path" || xml.name() == u"rect");
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QVERIFY(shapes > 0);
}

// Starts the tests without a GUI application, which is enough for QImage and needs no display. The
// moc file is included after it because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TstImages)
#include "tst_images.moc"
