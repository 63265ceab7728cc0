// Qt Test of the real window's look on Qt's X11 platform: its pixels, pictures, borders, icon, captions and place on
// the screen, at 96 dpi and when scaled.
#include "ui/form1.h"
#include "ui/form1_layout.h"
#include "ui/images/embedded_images.h"
#include "ui/images/grading_scale.h"
#include "ui/picture_box.h"
#include "ui/platform/desktop_settings.h"
#include "ui/platform/x11_atoms.h"
#include "ui/qt_text.h"

#include "tests/support/table_pixels.h"
#include "tests/support/window_with_messages.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <array>
#include <vector>

#include <xcb/xcb.h>

namespace {

using Window = WindowWithMessages;

// The brightest channel of the darkest pixel: how close to black the darkest stroke comes.
int darkest(const QImage &image)
{
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c(image.pixel(x, y));
            darkest = std::min(darkest, std::max({c.red(), c.green(), c.blue()}));
        }
    }
    return darkest;
}

int lightness(QRgb rgb)
{
    return QColor(rgb).lightness();
}

// Whether the area holds red text, centred within three pixels.
bool redTextCentred(const QImage &shot, const QRect &area)
{
    int red = 0, left = area.right(), right = area.left();
    for (int y = area.top() + 3; y < area.bottom() - 3; ++y) {
        for (int x = area.left() + 3; x < area.right() - 3; ++x) {
            const QColor c(shot.pixel(x, y));
            if (c.red() > 200 && c.green() < 90 && c.blue() < 90) {
                ++red;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return red > 10 && std::abs((left + right) / 2 - area.center().x()) <= 3;
}

// The first pixel of the area's border that is not shaded as a sunken one is, dark above and left, light below and
// right of the window's grey, along the whole of each side; empty where there is none.
QString unshadedBorderPixel(const QImage &shot, const QRect &area)
{
    const int grey = lightness(0xD4D0C8);
    const auto unshaded = [&](int x, int y, bool dark) {
        const int shade = lightness(shot.pixel(x, y));
        return dark ? shade >= grey : shade <= grey;
    };
    const auto at = [&](int x, int y) {
        return QStringLiteral("#%1 at %2,%3 on its border")
            .arg(QColor(shot.pixel(x, y)).rgb() & 0xFFFFFF, 6, 16, QChar(u'0'))
            .arg(x)
            .arg(y);
    };
    for (int y = area.top() + 1; y < area.bottom(); ++y) {
        if (unshaded(area.left(), y, true)) {
            return at(area.left(), y);
        }
        if (unshaded(area.right(), y, false)) {
            return at(area.right(), y);
        }
    }
    for (int x = area.left() + 1; x < area.right(); ++x) {
        if (unshaded(x, area.top(), true)) {
            return at(x, area.top());
        }
        if (unshaded(x, area.bottom(), false)) {
            return at(x, area.bottom());
        }
    }
    return {};
}

// Pixels of the window's picture and their colours.
using Pixels = QList<std::pair<QPoint, QRgb>>;
// What a control's text is drawn in.
enum class Ink { Any, Black, RedCentred };
// How a control's border is shaded.
enum class Edge { Any, Sunken, Raised };

} // namespace

Q_DECLARE_METATYPE(Pixels)
Q_DECLARE_METATYPE(Ink)
Q_DECLARE_METATYPE(Edge)

class TstForm1Look : public QObject {
    Q_OBJECT

public:
    // Before QApplication, as the program does.
    static void initMain() { leaveOutDesktopTheme(); }

private slots:
    void pixelsOfTheWindow_data();
    void pixelsOfTheWindow();
    void messageBoxLooksLikeTheWindow();
    void windowIconComesInEverySize();
    void picturesStaySharpWhenScaled();
    void bordersScaleInDevicePixels_data();
    void bordersScaleInDevicePixels();
    void placedOnItsScreen_data();
    void placedOnItsScreen();
    void captionsKeepTheDesignSize_data();
    void captionsKeepTheDesignSize();
    void builtInImagesAreTheirFiles_data();
    void builtInImagesAreTheirFiles();
};

void TstForm1Look::pixelsOfTheWindow_data()
{
    QTest::addColumn<QString>("control"); // empty for the window itself
    QTest::addColumn<Pixels>("pixels");   // from the control's top-left corner, in RGB
    QTest::addColumn<Ink>("ink");
    QTest::addColumn<Edge>("edge");
    QTest::addColumn<QString>("image"); // drawn unscaled from the inner area's top-left corner, cut at the right
    const QString none;
    // A push button filled flat with its back colour, not a gradient, inside its edges.
    Pixels face;
    for (const QPoint at : {QPoint(8, 6), QPoint(8, 26), QPoint(70, 6), QPoint(70, 26), QPoint(20, 16)}) {
        face.append({at, 0xC0C0FF});
    }
    QTest::newRow("the window's grey between rows 1 and 2")
        << none << Pixels{{{100, 101}, 0xD4D0C8}} << Ink::Any << Edge::Any << none;
    QTest::newRow("tbx3: light blue right of its black text, sunken")
        << "tbx3" << Pixels{{{50, 10}, 0xC0C0FF}} << Ink::Black << Edge::Sunken << none;
    QTest::newRow("t1: light blue in the disabled frame, not greyed, sunken")
        << "t1" << Pixels{{{45, 10}, 0xC0C0FF}} << Ink::Any << Edge::Sunken << none;
    QTest::newRow("tbx_gpa: the GPA red and centred, sunken")
        << "tbx_gpa" << Pixels{} << Ink::RedCentred << Edge::Sunken << none;
    QTest::newRow("Label37: black text") << "Label37" << Pixels{} << Ink::Black << Edge::Any << none;
    QTest::newRow("Label13: black text") << "Label13" << Pixels{} << Ink::Black << Edge::Any << none;
    // The default button's mark lies in the one-pixel margin that the others leave.
    QTest::newRow("btn_ok: flat, raised, the default button's mark")
        << "btn_ok" << face + Pixels{{{0, 16}, 0x000000}} << Ink::Any << Edge::Raised << none;
    QTest::newRow("Command1: flat, raised") << "Command1" << face << Ink::Any << Edge::Raised << none;
    QTest::newRow("btn_exit: flat, raised, black text") << "btn_exit" << face << Ink::Black << Edge::Raised << none;
    QTest::newRow("Picture1: the grading scale, sunken")
        << "Picture1" << Pixels{} << Ink::Any << Edge::Sunken << QStringLiteral(IMAGES_DIR "/scale.png");
    // Picture1 covers Picture2's lowest row.
    QTest::newRow("Picture2: the logo") << "Picture2" << Pixels{} << Ink::Any << Edge::Any
                                        << QStringLiteral(IMAGES_DIR "/logo.png");
    // So that no label the tables place over a box lies on top of it.
    for (const ControlDescriptor &c : form1Controls) {
        const QString name = qString(c.name);
        if (c.kind == ControlKind::TextBox && name != u"tbx3" && name != u"t1" && name != u"tbx_gpa") {
            QTest::addRow("%s: sunken", c.name.data()) << name << Pixels{} << Ink::Any << Edge::Sunken << none;
        }
    }
}

// The window after the first course's OK, as the classic desktop draws it, control by control.
void TstForm1Look::pixelsOfTheWindow()
{
    QFETCH(QString, control);
    QFETCH(Pixels, pixels);
    QFETCH(Ink, ink);
    QFETCH(Edge, edge);
    QFETCH(QString, image);
    Window w;
    w.firstCourse();
    w.key(Qt::Key_Return);
    QCOMPARE(w.text("tbx_gpa"), QStringLiteral("3.7"));
    const QImage shot = w.form.grab().toImage();
    QCOMPARE(shot.size(), QSize(817, 465));
    const auto pixel = [&](QPoint at) { return QColor(shot.pixel(at)).rgb() & 0xFFFFFF; };
    QWidget *widget = control.isEmpty() ? &w.form : w.control(control);
    const QRect area(widget->mapTo(&w.form, QPoint(0, 0)), widget->size());

    for (const auto &[at, colour] : pixels) {
        QCOMPARE(pixel(area.topLeft() + at), colour);
    }
    switch (ink) {
    case Ink::Any:
        break;
    case Ink::Black:
        // The classic desktop's black, whatever the desktop's own text colour: a dark theme's white text would
        // leave no pixel below C0.
        QCOMPARE_LT(darkest(shot.copy(area.adjusted(3, 3, -3, -3))), 0x50);
        break;
    case Ink::RedCentred:
        QVERIFY2(redTextCentred(shot, area), "no red text centred in the box");
        break;
    }
    switch (edge) {
    case Edge::Any:
        break;
    case Edge::Sunken: {
        const QString unshaded = unshadedBorderPixel(shot, area);
        QVERIFY2(unshaded.isEmpty(), qPrintable(unshaded));
        QCOMPARE_LT(lightness(pixel({area.left() + 1, area.center().y()})),
                    lightness(pixel({area.left(), area.center().y()})));
        break;
    }
    case Edge::Raised:
        // Inside the one-pixel margin where the default button has its mark.
        QCOMPARE_GT(lightness(pixel(area.topLeft() + QPoint(1, 1))), lightness(0xC0C0FF));
        QCOMPARE_LT(lightness(pixel(area.bottomRight() - QPoint(1, 1))), lightness(0x808080));
        break;
    }
    if (!image.isEmpty()) {
        const QImage drawn(image);
        QVERIFY(!drawn.isNull());
        const QRect inner = area.adjusted(2, 2, -2, -2);
        QCOMPARE(drawn.height(), inner.height());
        QVERIFY(drawn.width() > inner.width());
        for (int y = 0; y < inner.height(); y += 3) {
            for (int x = 0; x < inner.width(); x += 3) {
                QCOMPARE(QColor(shot.pixel(inner.x() + x, inner.y() + y)).rgb(), QColor(drawn.pixel(x, y)).rgb());
            }
        }
    }
}

// The message box is drawn like the window, in the classic desktop's grey and black.
void TstForm1Look::messageBoxLooksLikeTheWindow()
{
    Window w;
    w.click("btn_ok");
    QTRY_COMPARE(w.messages.size(), 1);
    const QImage &box = w.messages[0].picture;
    QCOMPARE(QColor(box.pixel(2, 2)).rgb() & 0xFFFFFF, 0xD4D0C8u);
    QCOMPARE_LT(darkest(box), 0x50);
}

namespace {

// Where the pictures lie in the window's device pixels at one scale factor, and the grading scale's rules
// counted from the inner area's top-left: each `rule` pixels thick, the last on the area's last row.
struct ScaledPictures {
    qreal factor;
    QSize window;
    QRect table, logo;
    int rule;
    std::array<int, 4> columns;
    std::array<int, 13> rows;
};

// clang-format off: a scale a row
const ScaledPictures scaledPictures[] = {
    {1.25, {1021, 581}, {413, 183, 596, 296}, {873, 93, 136, 86}, 1, {0, 140, 286, 435},
     {40, 61, 83, 104, 125, 146, 168, 189, 210, 231, 253, 274, 295}},
    {1.5, {1226, 698}, {495, 219, 716, 356}, {1047, 111, 164, 104}, 2, {0, 168, 344, 522},
     {48, 74, 99, 125, 150, 176, 201, 227, 252, 278, 303, 329, 354}},
    {1.75, {1430, 814}, {578, 256, 834, 414}, {1222, 130, 190, 120}, 2, {0, 196, 401, 609},
     {56, 86, 116, 145, 175, 205, 235, 264, 294, 324, 354, 383, 412}},
    {2, {1634, 930}, {660, 292, 954, 474}, {1396, 148, 218, 138}, 2, {0, 224, 458, 696},
     {64, 98, 132, 166, 200, 234, 268, 302, 336, 370, 404, 438, 472}},
    {3, {2451, 1395}, {990, 438, 1431, 711}, {2094, 222, 327, 207}, 3, {0, 336, 687, 1044},
     {96, 147, 198, 249, 300, 351, 402, 453, 504, 555, 606, 657, 708}},
};
// clang-format on

// The characters in a cell, left to right: each a connected group of black pixels, cut to its bounds.
QList<QImage> characters(const QImage &image, const QRect &cell)
{
    std::vector<std::pair<int, QImage>> found;
    QImage seen(image.size(), QImage::Format_Grayscale8);
    seen.fill(0);
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        for (int x = cell.left(); x <= cell.right(); ++x) {
            if (!isBlack(image, x, y) || seen.pixel(x, y) != 0xff000000) {
                continue;
            }
            QList<QPoint> group{{x, y}}, todo{{x, y}};
            seen.setPixel(x, y, 0xffffffff);
            while (!todo.isEmpty()) {
                const QPoint p = todo.takeLast();
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const QPoint q = p + QPoint(dx, dy);
                        if (cell.contains(q) && isBlack(image, q.x(), q.y()) && seen.pixel(q) == 0xff000000) {
                            seen.setPixel(q, 0xffffffff);
                            group.append(q);
                            todo.append(q);
                        }
                    }
                }
            }
            QRect bounds;
            for (const QPoint &p : group) {
                bounds |= QRect(p, QSize(1, 1));
            }
            QImage glyph(bounds.size(), QImage::Format_RGB32);
            glyph.fill(Qt::white);
            for (const QPoint &p : group) {
                glyph.setPixel(p - bounds.topLeft(), 0xff000000);
            }
            found.emplace_back(bounds.left(), glyph);
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<QImage> glyphs;
    for (const auto &[left, glyph] : found) {
        glyphs.append(glyph);
    }
    return glyphs;
}

// A plus sign: about square, with a bar across its full width and one down its full height.
bool isPlus(const QImage &glyph)
{
    const QList<int> across = solidLines(glyph, Qt::Horizontal), down = solidLines(glyph, Qt::Vertical);
    return glyph.width() >= 5 && std::abs(glyph.width() - glyph.height()) <= 1 + glyph.width() / 4 && !across.isEmpty()
        && !down.isEmpty();
}

// Mean difference of all channels, 0 to 255, between two images of one size.
double meanDifference(const QImage &a, const QImage &b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    }
    return sum / (3.0 * a.width() * a.height());
}

} // namespace

// The window icon comes in all its sizes at every scale; unscaled, the desktop is offered each as it is.
void TstForm1Look::windowIconComesInEverySize()
{
    Window w;
    QCOMPARE(w.form.windowIcon().availableSizes(), (QList<QSize>{{16, 16}, {32, 32}, {48, 48}}));
    if (w.form.devicePixelRatioF() == 1) {
        xcb_connection_t *x = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        const auto [icon] = internAtoms<1>(x, {"_NET_WM_ICON"});
        xcb_get_property_reply_t *property = xcb_get_property_reply(
            x, xcb_get_property(x, 0, static_cast<xcb_window_t>(w.form.winId()), icon, XCB_ATOM_CARDINAL, 0, 1 << 16),
            nullptr);
        QVERIFY(property);
        const auto *data = static_cast<const quint32 *>(xcb_get_property_value(property));
        const int words = xcb_get_property_value_length(property) / 4;
        QList<QSize> offered;
        for (int i = 0; i + 1 < words; i += 2 + int(data[i] * data[i + 1])) {
            offered.append(QSize(int(data[i]), int(data[i + 1])));
        }
        std::free(property);
        QCOMPARE(offered, (QList<QSize>{{16, 16}, {32, 32}, {48, 48}}));
    }
}

// Run at a scale factor of 1.25, 1.5, 1.75, 2 or 3: the window keeps its layout in device-independent pixels,
// and each picture is drawn for the device, one image pixel to one device pixel from the inner area's top-left.
void TstForm1Look::picturesStaySharpWhenScaled()
{
    Window w;
    const qreal factor = w.form.devicePixelRatioF();
    const auto *e = std::find_if(std::begin(scaledPictures), std::end(scaledPictures),
                                 [factor](const ScaledPictures &p) { return p.factor == factor; });
    if (e == std::end(scaledPictures)) {
        QSKIP("needs a scale factor of 1.25, 1.5, 1.75, 2 or 3");
    }
    QCOMPARE(w.form.devicePixelRatioF(), factor);
    QCOMPARE(w.form.size(), QSize(817, 465));
    QCOMPARE(w.box("tbx1")->geometry(), QRect(56, 72, 57, 20));
    QCOMPARE(w.control("Picture1")->geometry(), QRect(328, 144, 481, 241));
    QCOMPARE(w.control("Picture2")->geometry(), QRect(696, 72, 113, 73));
    QImage shot = w.form.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shot.size(), e->window);
    shot.setDevicePixelRatio(1); // counted in device pixels from here on

    // The grading scale fills the inner area: black on white only, and just what its drawing gives.
    const QImage table = shot.copy(e->table);
    for (int y = 0; y < table.height(); ++y) {
        for (int x = 0; x < table.width(); ++x) {
            const QRgb pixel = table.pixel(x, y);
            QVERIFY2(pixel == 0xff000000 || pixel == 0xffffffff,
                     qPrintable(QStringLiteral("%1,%2 is #%3").arg(x).arg(y).arg(pixel, 8, 16, QChar(u'0'))));
        }
    }
    // At ratio 2 that is the built-in image; at the others the table as this machine's serif and rasteriser draw
    // it, which may differ from the built-in images in a few pixels of each letter.
    QImage expected = factor == 2 ? QImage(QStringLiteral(IMAGES_DIR "/scale@2x.png"))
                                  : drawGradingScale(factor, QString::fromUtf16(gradingScaleFamily), table.height());
    expected.setDevicePixelRatio(1);
    QCOMPARE(table, expected.copy(QRect(QPoint(), table.size())).convertToFormat(QImage::Format_RGB32));

    // Every rule at its scaled place, all equally thick, and no other line solid from edge to edge.
    QCOMPARE(solidLines(table, Qt::Vertical), ruleLines(e->columns, e->rule));
    QCOMPARE(solidLines(table, Qt::Horizontal), ruleLines(e->rows, e->rule));

    // Whole characters: each plus has both its bars, and a character looks the same wherever it stands.
    const auto cell = [&](int row, int column) {
        return QRect(QPoint(e->columns[column] + e->rule, e->rows[row] + e->rule),
                     QPoint(e->columns[column + 1] - 1, e->rows[row + 1] - 1));
    };
    const QList<QImage> aPlus = characters(table, cell(0, 1)), bPlus = characters(table, cell(2, 1)),
                        b = characters(table, cell(3, 1)), bMinus = characters(table, cell(4, 1)),
                        cPlus = characters(table, cell(5, 1)), c = characters(table, cell(6, 1)),
                        marks75 = characters(table, cell(2, 0)), marks55 = characters(table, cell(6, 0)),
                        marks50 = characters(table, cell(7, 0));
    for (const QList<QImage> *grade : {&aPlus, &bPlus, &cPlus}) {
        QCOMPARE(grade->size(), 2);
        QVERIFY(isPlus(grade->at(1)));
        QCOMPARE(grade->at(1), bPlus[1]);
    }
    QCOMPARE(b.size(), 1);
    QCOMPARE(bMinus.size(), 2);
    QCOMPARE(c.size(), 1);
    QCOMPARE(bPlus[0], b[0]);
    QCOMPARE(bMinus[0], b[0]);
    QCOMPARE(cPlus[0], c[0]);
    // "75-79", "55-59", "50-54": five characters each, the fives all alike, the sevens too.
    for (const QList<QImage> *marks : {&marks75, &marks55, &marks50}) {
        QCOMPARE(marks->size(), 5);
    }
    for (const QImage &five : {marks55[1], marks55[3], marks50[0], marks50[3], marks75[1]}) {
        QCOMPARE(five, marks55[0]);
    }
    QCOMPARE(marks75[3], marks75[0]);
    QCOMPARE(marks50[2], marks55[2]);

    // The logo, smoothly scaled, is the same design: brought back to its own size it differs little.
    const QImage logo = shot.copy(e->logo).scaled(109, 69, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage original =
        QImage(QStringLiteral(IMAGES_DIR "/logo.png")).copy(0, 0, 109, 69).convertToFormat(QImage::Format_RGB32);
    const double difference = meanDifference(logo, original);
    QVERIFY2(difference < 6, QByteArray::number(difference));
}

namespace {

// The classic desktop's edge colours, as the window draws them at every scale.
constexpr QRgb edgeDark = 0x6A6864, edgeBlack = 0x000000, edgeWhite = 0xFFFFFF, edgeGrey = 0xD4D0C8,
               edgeMidlight = 0xE9E7E3, boxBlue = 0xC0C0FF;
// No colour to check: what a picture shows inside its border is its image's.
constexpr QRgb anyColour = 0x1000000;

// One side of one control's border, scanned from its outermost device pixel inwards along a line across it.
struct BorderSide {
    const char *control;
    char side;               // 'L', 'T', 'R' or 'B'
    int outer;               // the device row or column of the border's outermost pixel
    std::vector<int> widths; // each ring's width in device pixels, outermost first
};

struct ScaledBorders {
    qreal factor;
    std::vector<BorderSide> sides;
};

// Each ring's sides lie where the device's pixels put one pixel at 96 dpi: s times as thick, in whole pixels.
// clang-format off: a scale a row
const ScaledBorders scaledBorders[] = {
    {1, {{"tbx1", 'L', 56, {1, 1}}, {"tbx1", 'T', 72, {1, 1}}, {"tbx1", 'R', 112, {1, 1}}, {"tbx1", 'B', 91, {1, 1}},
         {"t1", 'L', 264, {1, 1}}, {"t1", 'T', 72, {1, 1}}, {"f", 'L', 256, {1, 1}}, {"f", 'T', 64, {1, 1}},
         {"f", 'B', 384, {1, 1}}, {"Picture1", 'L', 328, {1, 1}}, {"Picture1", 'T', 144, {1, 1}},
         {"Picture1", 'R', 808, {1, 1}}, {"Picture1", 'B', 384, {1, 1}}, {"btn_ok", 'L', 0, {1, 1}},
         {"btn_ok", 'T', 432, {1, 1}}, {"btn_ok", 'B', 464, {1, 1, 1}}, {"Command1", 'T', 432, {1, 1}}}},
    {1.25, {{"tbx1", 'L', 70, {1, 2}}, {"tbx1", 'T', 90, {1, 2}}, {"tbx1", 'R', 140, {1, 1}}, {"tbx1", 'B', 114, {1, 1}},
            {"t1", 'L', 330, {1, 2}}, {"t1", 'T', 90, {1, 2}}, {"f", 'L', 320, {1, 2}}, {"f", 'T', 80, {1, 2}},
            {"f", 'B', 480, {1, 1}}, {"Picture1", 'L', 410, {1, 2}}, {"Picture1", 'T', 180, {1, 2}},
            {"Picture1", 'R', 1010, {1, 1}}, {"Picture1", 'B', 480, {1, 1}}, {"btn_ok", 'L', 0, {1, 2}},
            {"btn_ok", 'T', 540, {1, 2}}, {"btn_ok", 'B', 580, {1, 1, 1}}, {"Command1", 'T', 540, {1, 2}}}},
    {1.5, {{"tbx1", 'L', 84, {2, 1}}, {"tbx1", 'T', 108, {2, 1}}, {"tbx1", 'R', 169, {2, 1}}, {"tbx1", 'B', 137, {1, 2}},
           {"t1", 'L', 396, {2, 1}}, {"t1", 'T', 108, {2, 1}}, {"f", 'L', 384, {2, 1}}, {"f", 'T', 96, {2, 1}},
           {"f", 'B', 577, {2, 1}}, {"Picture1", 'L', 492, {2, 1}}, {"Picture1", 'T', 216, {2, 1}},
           {"Picture1", 'R', 1213, {2, 1}}, {"Picture1", 'B', 577, {2, 1}}, {"btn_ok", 'L', 0, {2, 1}},
           {"btn_ok", 'T', 648, {2, 1}}, {"btn_ok", 'B', 697, {2, 1, 2}}, {"Command1", 'T', 648, {2, 1}}}},
    {1.75, {{"tbx1", 'L', 98, {2, 2}}, {"tbx1", 'T', 126, {2, 2}}, {"tbx1", 'R', 197, {2, 2}}, {"tbx1", 'B', 160, {2, 1}},
            {"t1", 'L', 462, {2, 2}}, {"t1", 'T', 126, {2, 2}}, {"f", 'L', 448, {2, 2}}, {"f", 'T', 112, {2, 2}},
            {"f", 'B', 673, {2, 2}}, {"Picture1", 'L', 574, {2, 2}}, {"Picture1", 'T', 252, {2, 2}},
            {"Picture1", 'R', 1415, {2, 2}}, {"Picture1", 'B', 673, {2, 2}}, {"btn_ok", 'L', 0, {2, 2}},
            {"btn_ok", 'T', 756, {2, 2}}, {"btn_ok", 'B', 813, {2, 2, 1}}, {"Command1", 'T', 756, {2, 2}}}},
    {2, {{"tbx1", 'L', 112, {2, 2}}, {"tbx1", 'T', 144, {2, 2}}, {"tbx1", 'R', 225, {2, 2}}, {"tbx1", 'B', 183, {2, 2}},
         {"t1", 'L', 528, {2, 2}}, {"t1", 'T', 144, {2, 2}}, {"f", 'L', 512, {2, 2}}, {"f", 'T', 128, {2, 2}},
         {"f", 'B', 769, {2, 2}}, {"Picture1", 'L', 656, {2, 2}}, {"Picture1", 'T', 288, {2, 2}},
         {"Picture1", 'R', 1617, {2, 2}}, {"Picture1", 'B', 769, {2, 2}}, {"btn_ok", 'L', 0, {2, 2}},
         {"btn_ok", 'T', 864, {2, 2}}, {"btn_ok", 'B', 929, {2, 2, 2}}, {"Command1", 'T', 864, {2, 2}}}},
    {3, {{"tbx1", 'L', 168, {3, 3}}, {"tbx1", 'T', 216, {3, 3}}, {"tbx1", 'R', 338, {3, 3}}, {"tbx1", 'B', 275, {3, 3}},
         {"t1", 'L', 792, {3, 3}}, {"t1", 'T', 216, {3, 3}}, {"f", 'L', 768, {3, 3}}, {"f", 'T', 192, {3, 3}},
         {"f", 'B', 1154, {3, 3}}, {"Picture1", 'L', 984, {3, 3}}, {"Picture1", 'T', 432, {3, 3}},
         {"Picture1", 'R', 2426, {3, 3}}, {"Picture1", 'B', 1154, {3, 3}}, {"btn_ok", 'L', 0, {3, 3}},
         {"btn_ok", 'T', 1296, {3, 3}}, {"btn_ok", 'B', 1394, {3, 3, 3}}, {"Command1", 'T', 1296, {3, 3}}}},
};
// clang-format on

// The colours of a control's rings on one side, outermost first, and of what the border holds.
std::pair<QList<QRgb>, QRgb> edgeColours(const QString &control, char side)
{
    const bool topLeft = side == 'L' || side == 'T';
    if (control == u"f") {
        // Etched: a dark line beside a light one, the light one inside above and left.
        return {topLeft ? QList<QRgb>{edgeDark, edgeWhite} : QList<QRgb>{edgeWhite, edgeDark}, edgeGrey};
    }
    if (control == u"Picture1") {
        return {topLeft ? QList<QRgb>{edgeDark, edgeBlack} : QList<QRgb>{edgeWhite, edgeMidlight}, anyColour};
    }
    if (control == u"btn_ok") {
        // The default button's black mark, then the raised edge (its inner light is the button's own colour);
        // below, the row the mark leaves to the window, then the raised edge's black and dark.
        return {topLeft ? QList<QRgb>{edgeBlack, edgeWhite} : QList<QRgb>{edgeGrey, edgeBlack, edgeDark}, boxBlue};
    }
    if (control == u"Command1") {
        return {{edgeGrey, edgeWhite}, boxBlue}; // no mark: the window shows where the default button has it
    }
    return {topLeft ? QList<QRgb>{edgeDark, edgeBlack} : QList<QRgb>{edgeWhite, edgeGrey}, boxBlue};
}

} // namespace

// Run at 96 dpi and at each scale factor: every three-dimensional edge is its 96-dpi edge scaled, in whole device
// pixels, and what it holds starts right inside it.
void TstForm1Look::bordersScaleInDevicePixels_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<char>("side");
    QTest::addColumn<int>("outer");
    QTest::addColumn<QList<int>>("widths");
    const qreal factor = qApp->devicePixelRatio();
    const auto *e = std::find_if(std::begin(scaledBorders), std::end(scaledBorders),
                                 [factor](const ScaledBorders &b) { return b.factor == factor; });
    if (e == std::end(scaledBorders)) {
        return;
    }
    for (const BorderSide &s : e->sides) {
        QTest::addRow("%s %c", s.control, s.side)
            << QString::fromLatin1(s.control) << s.side << s.outer << QList<int>(s.widths.begin(), s.widths.end());
    }
}

void TstForm1Look::bordersScaleInDevicePixels()
{
    QFETCH(QString, control);
    QFETCH(char, side);
    QFETCH(int, outer);
    QFETCH(QList<int>, widths);
    Window w;
    w.firstCourse();
    w.key(Qt::Key_Return); // the results shown, the frame with them
    const qreal factor = w.form.devicePixelRatioF();
    QImage shot = w.form.grab().toImage().convertToFormat(QImage::Format_RGB32);
    shot.setDevicePixelRatio(1);
    QWidget *widget = w.control(control);
    const QRect box(widget->mapTo(&w.form, QPoint(0, 0)), widget->size());
    // Across the side at a quarter of the control's length, clear of its text.
    const bool across = side == 'L' || side == 'R';
    const int line = qRound((across ? box.top() + box.height() / 2 : box.left() + box.width() / 4) * factor);
    const int step = side == 'L' || side == 'T' ? 1 : -1;
    const auto pixel = [&](int at) { return (across ? shot.pixel(at, line) : shot.pixel(line, at)) & 0xFFFFFF; };
    const auto [colours, inside] = edgeColours(control, side);
    QCOMPARE(widths.size(), colours.size());
    int at = outer;
    for (qsizetype ring = 0; ring < widths.size(); ++ring) {
        for (int i = 0; i < widths[ring]; ++i, at += step) {
            QVERIFY2(pixel(at) == colours[ring],
                     qPrintable(QStringLiteral("ring %1 at %2 is #%3, not #%4")
                                    .arg(ring)
                                    .arg(at)
                                    .arg(pixel(at), 6, 16, QChar(u'0'))
                                    .arg(colours[ring], 6, 16, QChar(u'0'))));
        }
    }
    if (inside != anyColour) {
        QVERIFY2(pixel(at) == inside,
                 qPrintable(QStringLiteral("inside at %1 is #%2").arg(at).arg(pixel(at), 6, 16, QChar(u'0'))));
    }
    // Nothing of the border beyond its outermost pixel on the window's side of it, where the window shows.
    const int before = outer - step;
    if (before >= 0 && before < (across ? shot.width() : shot.height()) && control != u"Picture1"
        && control != u"btn_ok") {
        QVERIFY2(pixel(before) != colours.first() || colours.first() == edgeGrey,
                 qPrintable(QStringLiteral("the outer ring starts before %1").arg(outer)));
    }
}

namespace {

// Where the window stands on screens of several sizes: its client area's top-left corner in device-independent
// and in device pixels.
struct Placement {
    QSize screen; // in device pixels
    qreal factor;
    QPoint place, device;
    QRect workArea = {}; // the desktop's usable area (_NET_WORKAREA) where its panels take part of the screen
};

const Placement placements[] = {
    {{1600, 1200}, 1, {237, 272}, {237, 272}}, // the design's place: the window fits there
    {{1024, 600}, 1, {207, 135}, {207, 135}},  // moved left and up to the screen's right and bottom edges
    {{800, 600}, 1, {0, 135}, {0, 135}},       // narrower than the window: its left part, entry fields and buttons
    {{1280, 800}, 1.5, {35, 67}, {53, 101}},   // 853 x 533 device-independent pixels, which might be 1279 x 799
                                               // device pixels: a pixel short of the edges, never past them
    {{1366, 768}, 1.5, {93, 46}, {140, 69}},   // 911 x 512: Qt's rounding would put the right and bottom edges
                                               // one device pixel past the screen's
    {{1701, 1001}, 2, {33, 35}, {66, 70}},     // 851 x 501, rounded up: twice that is one past the screen's edges
    // Panels beside and above the usable area: the window is kept out from under them.
    {{1600, 1200}, 1, {300, 400}, {300, 400}, {300, 400, 1300, 800}}, // moved right and down to the area's edges
    {{1600, 1200}, 1, {183, 185}, {183, 185}, {100, 50, 900, 600}},   // moved left and up to its far edges
};

// Sets the root window's _NET_WORKAREA, as a desktop with panels does, or takes it away: whether Qt's screen
// followed within 5 s.
bool setWorkArea(QRect area)
{
    xcb_connection_t *x = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const auto [workArea] = internAtoms<1>(x, {"_NET_WORKAREA"});
    if (area.isEmpty()) {
        xcb_delete_property(x, root, workArea);
    } else {
        const quint32 value[] = {quint32(area.x()), quint32(area.y()), quint32(area.width()), quint32(area.height())};
        xcb_change_property(x, XCB_PROP_MODE_REPLACE, root, workArea, XCB_ATOM_CARDINAL, 32, 4, value);
    }
    xcb_flush(x);
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect expected = area.isEmpty() ? screen->geometry() : area;
    return QTest::qWaitFor([&] { return screen->availableGeometry() == expected; });
}

} // namespace

// Run on screens of the sizes above (tools/desktop-session --screen): the rows for this screen, none on others.
void TstForm1Look::placedOnItsScreen_data()
{
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<QPoint>("device");
    QTest::addColumn<QRect>("workArea");
    // The X screen's own size: Qt's, in device-independent pixels, is rounded.
    xcb_connection_t *x = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    const xcb_screen_t *root = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    const QSize size(root->width_in_pixels, root->height_in_pixels);
    for (const Placement &p : placements) {
        if (p.screen == size && p.factor == QGuiApplication::primaryScreen()->devicePixelRatio()) {
            const QRect &a = p.workArea;
            QTest::addRow(
                "%dx%d at %g, %s", size.width(), size.height(), p.factor,
                a.isEmpty()
                    ? "the whole screen"
                    : qPrintable(
                          QStringLiteral("work area %1,%2 %3x%4").arg(a.x()).arg(a.y()).arg(a.width()).arg(a.height())))
                << p.place << p.device << p.workArea;
        }
    }
}

// The window is shown whole where it can be, within the part of the screen that the desktop's panels leave.
void TstForm1Look::placedOnItsScreen()
{
    QFETCH(QPoint, place);
    QFETCH(QPoint, device);
    QFETCH(QRect, workArea);
    QVERIFY(setWorkArea(workArea));
    const auto wholeScreen = qScopeGuard([] { setWorkArea({}); });
    Window w;
    QCOMPARE(w.form.geometry(), QRect(place, QSize(817, 465)));
    // Where the X server shows it: with no window manager, the window is a child of the root window.
    xcb_connection_t *x = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    xcb_get_geometry_reply_t *geometry =
        xcb_get_geometry_reply(x, xcb_get_geometry(x, static_cast<xcb_window_t>(w.form.winId())), nullptr);
    QVERIFY(geometry);
    const QPoint shown(geometry->x, geometry->y);
    std::free(geometry);
    QCOMPARE(shown, device);
}

namespace {

// The design's font sizes in pixels (its points at 96 dpi) and the lines each caption takes at that size.
struct CaptionSize {
    const char *control;
    int pixels;
    int lines;
};

const CaptionSize captionSizes[] = {
    {"Label35", 16, 1},  {"Label37", 11, 1},  {"Label38", 11, 1}, {"Label39", 11, 1}, {"Label34", 32, 2},
    {"Label13", 16, 1},  {"Label4", 16, 1},   {"Label23", 19, 1}, {"Label33", 16, 1}, {"Label26", 16, 1},
    {"tc", 12, 1},       {"gp", 12, 1},       {"gpa", 19, 1},     {"Label36", 15, 1}, {"btn_ok", 11, 1},
    {"Command1", 11, 1}, {"btn_exit", 11, 1}, {"tbx1", 11, 1},    {"tbx_gpa", 13, 1}, {"message box", 11, 1},
};

} // namespace

// Run under font DPIs other than 96 (the desktop's Xft.dpi apart from its scale, QT_FONT_DPI): text keeps the
// design's size in the window's pixels, so every caption takes the lines it takes at 96 dpi in the room its
// control has, and the message box's text the window's size.
void TstForm1Look::captionsKeepTheDesignSize_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("lines");
    for (const CaptionSize &c : captionSizes) {
        QTest::newRow(c.control) << QString::fromLatin1(c.control) << c.pixels << c.lines;
    }
}

void TstForm1Look::captionsKeepTheDesignSize()
{
    QFETCH(QString, control);
    QFETCH(int, pixels);
    QFETCH(int, lines);
    Window w;
    if (control == u"message box") {
        w.click("btn_ok"); // a fresh sheet: no hours
        QTRY_COMPARE(w.messages.size(), 1);
        QCOMPARE(QFontInfo(w.messages[0].font).pixelSize(), pixels);
        return;
    }
    w.firstCourse();
    w.key(Qt::Key_Return); // the results shown, with their captions
    QWidget *widget = w.control(control);
    QCOMPARE(QFontInfo(widget->font()).pixelSize(), pixels);
    QString caption;
    int flags = Qt::TextSingleLine;
    if (const auto *label = qobject_cast<QLabel *>(widget)) {
        caption = label->text();
        flags = label->wordWrap() ? Qt::TextWordWrap : Qt::TextSingleLine;
    } else if (const auto *button = qobject_cast<QPushButton *>(widget)) {
        caption = button->text().remove(u'&');
    } else {
        caption = QStringLiteral("3.471"); // the widest text a box of five characters shows in the design
    }
    // Laid out as the control lays it out, in the room the window gives it.
    const QRect room = QRect(widget->mapTo(&w.form, QPoint(0, 0)), widget->size()) & w.form.rect();
    const QFontMetrics metrics(widget->font());
    const QRect laidOut = metrics.boundingRect(QRect(0, 0, room.width(), 1 << 20), flags, caption);
    QCOMPARE(qRound(double(laidOut.height()) / metrics.lineSpacing()), lines);
}

// The pixels compiled into the program are those of the PNG files they are made from, at the same ratio.
void TstForm1Look::builtInImagesAreTheirFiles_data()
{
    // Sizes and ratios of the files themselves are tst_images' to check.
    QTest::addColumn<QString>("file");
    QVERIFY(!embeddedImages.empty());
    for (const EmbeddedImage &image : embeddedImages) {
        const QString file = qString(image.file);
        QTest::newRow(qPrintable(file)) << file;
    }
}

void TstForm1Look::builtInImagesAreTheirFiles()
{
    QFETCH(QString, file);
    const QPixmap builtIn = builtInImage(file);
    const QImage png(QStringLiteral(IMAGES_DIR "/") + file);
    QVERIFY(!png.isNull());
    QCOMPARE(builtIn.size(), png.size());
    QCOMPARE(builtIn.devicePixelRatio(), png.devicePixelRatio());
    QCOMPARE(builtIn.toImage().convertToFormat(QImage::Format_ARGB32), png.convertToFormat(QImage::Format_ARGB32));
    QVERIFY(builtInImage(QStringLiteral("none.png")).isNull());
}

QTEST_MAIN(TstForm1Look)
#include "tst_form1_look.moc"
