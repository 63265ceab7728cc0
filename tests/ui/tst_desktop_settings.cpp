// The user's timings that the desktop publishes through XSETTINGS, taken in place of the desktop's theme, and the
// desktop's changes of its settings while the program runs: the test itself is the settings manager of its X
// screen, as GNOME's settings daemon is, and each case runs in a program of its own started afresh, which takes
// the settings as the program does.
#include "ui/platform/desktop_settings.h"
#include "ui/platform/x11_atoms.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QProcess>
#include <QScreen>
#include <QSocketNotifier>
#include <QStyleHints>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <xcb/xcb.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace {

struct Colour {
    std::uint16_t red, green, blue, alpha;
};
using Value = std::variant<std::int32_t, std::string, Colour>;
struct Setting {
    std::string name;
    Value value;
};
using Settings = std::vector<Setting>;

// The XSETTINGS property as a manager writes it, in the byte order asked for, each setting changed last at the
// serial given.
QByteArray encoded(const Settings &settings, bool bigEndian, std::uint32_t serial = 3)
{
    QByteArray data;
    const auto card8 = [&](unsigned v) { data.append(static_cast<char>(v & 0xFF)); };
    const auto card16 = [&](unsigned v) { bigEndian ? (card8(v >> 8), card8(v)) : (card8(v), card8(v >> 8)); };
    const auto card32 = [&](std::uint32_t v) {
        bigEndian ? (card16(v >> 16), card16(v)) : (card16(v), card16(v >> 16));
    };
    const auto pad = [&] {
        while (data.size() % 4) {
            card8(0);
        }
    };
    card8(bigEndian ? 1 : 0);
    card8(0), card8(0), card8(0);
    card32(7); // the settings' serial
    card32(static_cast<std::uint32_t>(settings.size()));
    for (const Setting &s : settings) {
        card8(static_cast<unsigned>(s.value.index()));
        card8(0);
        card16(static_cast<unsigned>(s.name.size()));
        data.append(s.name.data(), static_cast<qsizetype>(s.name.size()));
        pad();
        card32(serial);
        if (const auto *number = std::get_if<std::int32_t>(&s.value)) {
            card32(static_cast<std::uint32_t>(*number));
        } else if (const auto *text = std::get_if<std::string>(&s.value)) {
            card32(static_cast<std::uint32_t>(text->size()));
            data.append(text->data(), static_cast<qsizetype>(text->size()));
            pad();
        } else {
            const Colour c = std::get<Colour>(s.value);
            card16(c.red), card16(c.blue), card16(c.green), card16(c.alpha);
        }
    }
    return data;
}

// The settings manager of screen 0 while it lives: a window of its own that holds the settings and owns the
// screen's settings selection.
class SettingsManager {
public:
    explicit SettingsManager(const QByteArray &settings) : m_connection(xcb_connect(nullptr, nullptr))
    {
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const auto [selection, property] = internAtoms<2>(m_connection, {"_XSETTINGS_S0", "_XSETTINGS_SETTINGS"});
        m_property = property;
        publish(settings);
        xcb_set_selection_owner(m_connection, m_window, selection, XCB_CURRENT_TIME);
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    // A change of a property of another client's window, which that client hears of after whatever came before.
    void touch(xcb_window_t window)
    {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 1, "x");
        xcb_flush(m_connection);
    }
    // New settings, as a desktop publishes a change.
    void publish(const QByteArray &settings)
    {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, m_property, m_property, 8,
                            static_cast<std::uint32_t>(settings.size()), settings.constData());
        xcb_flush(m_connection);
    }
    ~SettingsManager()
    {
        xcb_destroy_window(m_connection, m_window); // which gives up the selection
        xcb_disconnect(m_connection);
    }
    SettingsManager(const SettingsManager &) = delete;
    SettingsManager &operator=(const SettingsManager &) = delete;

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_window = 0;
    xcb_atom_t m_property = XCB_ATOM_NONE;
};

// What Qt has when nobody sets them.
constexpr int qtDoubleClick = 400, qtFlash = 1000, qtDrag = 10;

// What a program that takes the desktop's settings as the calculator does has of them, one line at its start and
// one whenever the screen's scale changes: "scale FACTOR timings DOUBLE_CLICK FLASH DRAG". Before those, a
// line "window ID" names a window of its own, and "seen timings ..." says that a change of a property of that
// window has come, after whatever came before it, and the timings then. It ends when its standard input does.
class SettingsReport final : public QAbstractNativeEventFilter {
public:
    SettingsReport()
    {
        xcb_connection_t *x = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
        m_window = xcb_generate_id(x);
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(x, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        xcb_flush(x);
        QCoreApplication::instance()->installNativeEventFilter(this);
        QTextStream(stdout) << "window " << m_window << Qt::endl;
    }
    bool nativeEventFilter(const QByteArray &, void *message, qintptr *) override
    {
        const auto *event = static_cast<const xcb_property_notify_event_t *>(message);
        if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY && event->window == m_window) {
            QTextStream(stdout) << "seen " << timings() << Qt::endl;
        }
        return false;
    }
    static void settings()
    {
        QTextStream(stdout) << "scale " << QGuiApplication::primaryScreen()->devicePixelRatio() << ' ' << timings()
                            << Qt::endl;
    }
    static QString timings()
    {
        const QStyleHints *hints = QGuiApplication::styleHints();
        return QStringLiteral("timings %1 %2 %3")
            .arg(hints->mouseDoubleClickInterval())
            .arg(hints->cursorFlashTime())
            .arg(hints->startDragDistance());
    }

private:
    xcb_window_t m_window = 0;
};

int reportSettings(int argc, char *argv[])
{
    leaveOutDesktopTheme();
    QApplication app(argc, argv);
    followDesktopTimings();
    const auto watch = watchDesktopSettings(QSize(817, 465));
    SettingsReport report;
    SettingsReport::settings();
    // A new scale gives the screen another size in device-independent pixels.
    QObject::connect(QGuiApplication::primaryScreen(), &QScreen::geometryChanged, &app, &SettingsReport::settings);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [] {
        char byte = 0;
        if (read(STDIN_FILENO, &byte, 1) <= 0) {
            QCoreApplication::quit();
        }
    });
    return QApplication::exec();
}

// This test program run again as such a program: its lines of settings, and what it said on stderr by its end.
class Reporter {
public:
    Reporter()
    {
        m_process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--report-settings")});
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process, [this] {
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                if (line.startsWith(u"window ")) {
                    m_window = line.section(u' ', 1).toUInt();
                } else if (line.startsWith(u"seen ")) {
                    m_seen << line.section(u' ', 1);
                } else {
                    m_lines << line;
                }
            }
        });
    }
    ~Reporter() { finish(); }
    Reporter(const Reporter &) = delete;
    Reporter &operator=(const Reporter &) = delete;

    const QStringList &lines() const { return m_lines; }
    // Its window once it has named it, and its timings at each change of that window it has seen.
    xcb_window_t window() const { return m_window; }
    const QStringList &seen() const { return m_seen; }

    QStringList finish()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(20000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
        return QString::fromUtf8(m_process.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QProcess m_process;
    QStringList m_lines;
    xcb_window_t m_window = 0;
    QStringList m_seen;
};

QString reportLine(double scale, int doubleClick, int flash, int drag)
{
    return QStringLiteral("scale %1 timings %2 %3 %4").arg(scale).arg(doubleClick).arg(flash).arg(drag);
}

// The desktop's settings in a desktop's order, at a font DPI and with a double-click time of their own.
Settings desktopSettings(int dpi, int doubleClick = 250)
{
    return {{"Gtk/FontName", std::string("Cantarell 11")},
            {"Xft/DPI", dpi * 1024},
            {"Net/DoubleClickTime", doubleClick},
            {"Net/CursorBlinkTime", 1200},
            {"Net/DndDragThreshold", 8},
            {"Net/ThemeName", std::string("Adwaita")}};
}

} // namespace

class TstDesktopSettings : public QObject {
    Q_OBJECT

private slots:
    void timingsFromTheDesktop_data();
    void timingsFromTheDesktop();
    void changesWhileRunning_data();
    void changesWhileRunning();
};

void TstDesktopSettings::timingsFromTheDesktop_data()
{
    QTest::addColumn<bool>("managed");
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<int>("doubleClick");
    QTest::addColumn<int>("flash");
    QTest::addColumn<int>("drag");

    // GNOME's settings daemon publishes about fifty, strings and integers mixed.
    const Settings gnome = {{"Gtk/FontName", std::string("Cantarell 11")},
                            {"Net/DoubleClickTime", 250},
                            {"Gtk/ColorPalette", Colour{0xFFFF, 0, 0, 0xFFFF}},
                            {"Net/ThemeName", std::string("Adwaita")},
                            {"Net/CursorBlink", 1},
                            {"Net/CursorBlinkTime", 1200},
                            {"Net/DndDragThreshold", 8},
                            {"Xft/DPI", 98304}};
    QTest::newRow("no settings manager") << false << QByteArray() << qtDoubleClick << qtFlash << qtDrag;
    QTest::newRow("GNOME's, little-endian") << true << encoded(gnome, false) << 250 << 1200 << 8;
    QTest::newRow("GNOME's, big-endian") << true << encoded(gnome, true) << 250 << 1200 << 8;
    QTest::newRow("a cursor that does not blink")
        << true << encoded({{"Net/CursorBlinkTime", 1200}, {"Net/CursorBlink", 0}}, false) << qtDoubleClick << 0
        << qtDrag;
    QTest::newRow("only a slow double click")
        << true << encoded({{"Net/DoubleClickTime", 900}}, false) << 900 << qtFlash << qtDrag;
    QTest::newRow("names that merely begin alike")
        << true << encoded({{"Net/DoubleClickTimeout", 900}, {"Net/DoubleClick", 800}}, false) << qtDoubleClick
        << qtFlash << qtDrag;
    QByteArray cut = encoded(gnome, false);
    cut.truncate(cut.indexOf("Net/ThemeName") + 8);
    QTest::newRow("cut short after the double click") << true << cut << 250 << qtFlash << qtDrag;
    // What no desktop offers, kept to what desktops do: a double click of seconds made two clicks far apart one.
    QTest::newRow("the longest double click and blink")
        << true << encoded({{"Net/DoubleClickTime", 2147483647}, {"Net/CursorBlinkTime", 2147483647}}, false) << 2000
        << 2500 << qtDrag;
    QTest::newRow("a double click and a blink of a millisecond")
        << true << encoded({{"Net/DoubleClickTime", 1}, {"Net/CursorBlinkTime", 1}}, false) << 100 << 100 << qtDrag;
    QTest::newRow("negative times") << true
                                    << encoded({{"Net/DoubleClickTime", -1},
                                                {"Net/CursorBlinkTime", -2147483647 - 1},
                                                {"Net/DndDragThreshold", -5}},
                                               false)
                                    << qtDoubleClick << qtFlash << qtDrag;
}

void TstDesktopSettings::timingsFromTheDesktop()
{
    QFETCH(bool, managed);
    QFETCH(QByteArray, settings);
    QFETCH(int, doubleClick);
    QFETCH(int, flash);
    QFETCH(int, drag);
    std::optional<SettingsManager> manager;
    if (managed) {
        manager.emplace(settings);
    }
    Reporter program;
    QTRY_VERIFY_WITH_TIMEOUT(!program.lines().isEmpty(), 20000);
    QCOMPARE(program.lines().first().section(u' ', 2), reportLine(1, doubleClick, flash, drag).section(u' ', 2));
}

// Changes the desktop publishes while the program runs, each as many times as asked, then one change that any
// desktop may make, to a font DPI of 120 (a scale of 1.25): the program's scales on the way there (the last one
// that one) and the lines it said. It starts at 96 dpi, with a double click of 250 ms, on a 1600 x 1200 screen.
void TstDesktopSettings::changesWhileRunning_data()
{
    QTest::addColumn<QByteArray>("change");
    QTest::addColumn<int>("times");
    QTest::addColumn<QList<double>>("scales");
    QTest::addColumn<int>("lines");

    QTest::newRow("a font DPI at which the window fits")
        << encoded(desktopSettings(144), false, 2) << 1 << QList<double>{1.5, 1.25} << 0;
    // The window of 32767 x 32767 pixels, or 17021 x 9688 at 2000 dpi; 3x is 2451 x 1395.
    QTest::newRow("the largest font DPI")
        << encoded({{"Xft/DPI", 2147483647}}, false, 2) << 1 << QList<double>{1.25} << 1;
    QTest::newRow("2000 dpi") << encoded(desktopSettings(2000), false, 2) << 1 << QList<double>{1.25} << 1;
    QTest::newRow("a font DPI at which the window outgrows the screen")
        << encoded(desktopSettings(288), false, 2) << 1 << QList<double>{1.25} << 1;
    // 1634 x 930 pixels: within the screen's height with a title bar, but wider than its 1600.
    QTest::newRow("a font DPI at which the window is wider than the screen")
        << encoded(desktopSettings(192), false, 2) << 1 << QList<double>{1.25} << 1;
    // Which Qt gives the screen as it is.
    QTest::newRow("a negative font DPI") << encoded(desktopSettings(-144), false, 2) << 1 << QList<double>{1.25} << 1;
    // Each read whole by Qt in small requests: 64 % of a processor at 80 changes a second.
    Settings flood = desktopSettings(144);
    flood.push_back({"Gtk/Padding", std::string(1024 * 1024, 'x')});
    QTest::newRow("a flood of settings of a megabyte") << encoded(flood, false, 2) << 80 << QList<double>{1.25} << 1;
    // Qt takes the settings up to the break, and warns at each change.
    QByteArray cut = encoded(desktopSettings(144), false, 2);
    cut.truncate(cut.indexOf("Net/ThemeName") + 4);
    QTest::newRow("malformed settings, again and again") << cut << 20 << QList<double>{1.25} << 1;
    QByteArray unknown = encoded(desktopSettings(144), false, 2);
    unknown[unknown.indexOf("Net/ThemeName") - 4] = 7;
    QTest::newRow("a setting of a type to come") << unknown << 1 << QList<double>{1.25} << 1;
    // Qt 6.8 follows these at once.
    QTest::newRow("a double click of 2147483647 ms")
        << encoded(desktopSettings(96, 2147483647), false, 2) << 1 << QList<double>{1.25} << 1;
    QTest::newRow("a double click of -1 ms")
        << encoded(desktopSettings(96, -1), false, 2) << 1 << QList<double>{1.25} << 1;
}

void TstDesktopSettings::changesWhileRunning()
{
    QFETCH(QByteArray, change);
    QFETCH(int, times);
    QFETCH(QList<double>, scales);
    QFETCH(int, lines);
    SettingsManager manager(encoded(desktopSettings(96), false, 1));
    Reporter program;
    QTRY_COMPARE_WITH_TIMEOUT(program.lines(), QStringList{reportLine(1, 250, 1200, 8)}, 20000);
    for (int i = 0; i < times; ++i) {
        manager.publish(change);
    }
    // Each change read as it stood, before the last one replaces it; Qt 6.8 takes the timings from it at once.
    manager.touch(program.window());
    QTRY_COMPARE_WITH_TIMEOUT(program.seen().size(), 1, 20000);
    QCOMPARE(program.seen().first(), QStringLiteral("timings 250 1200 8"));
    manager.publish(encoded(desktopSettings(120), false, 3));
    QStringList want{reportLine(1, 250, 1200, 8)};
    for (const double scale : scales) {
        want << reportLine(scale, 250, 1200, 8);
    }
    // A change that went on to Qt shows before the last; the timings stay as they were.
    QTRY_VERIFY_WITH_TIMEOUT(program.lines().size() >= want.size() || program.lines().last() == want.last(), 20000);
    QCOMPARE(program.lines(), want);
    const QStringList said = program.finish();
    QCOMPARE(said.size(), lines);
    for (const QString &line : said) {
        QVERIFY2(line.contains(u"ignoring the desktop's new settings"), qPrintable(line));
    }
}

int main(int argc, char *argv[])
{
    if (argc == 2 && std::strcmp(argv[1], "--report-settings") == 0) {
        return reportSettings(argc, argv);
    }
    QCoreApplication app(argc, argv);
    TstDesktopSettings test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desktop_settings.moc"
