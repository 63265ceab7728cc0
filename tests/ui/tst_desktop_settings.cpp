// The user's timings that the desktop publishes through XSETTINGS, taken in place of the desktop's theme: the
// test itself is the settings manager of its X screen, as GNOME's settings daemon is.
#include "ui/desktop_settings.h"
#include "ui/x11_atoms.h"

#include <QApplication>
#include <QStyleHints>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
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

// The XSETTINGS property as a manager writes it, in the byte order asked for.
QByteArray encoded(const Settings &settings, bool bigEndian)
{
    QByteArray data;
    const auto card8 = [&](unsigned v) { data.append(static_cast<char>(v & 0xFF)); };
    const auto card16 = [&](unsigned v) {
        bigEndian ? (card8(v >> 8), card8(v)) : (card8(v), card8(v >> 8));
    };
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
    card32(7);  // the settings' serial
    card32(static_cast<std::uint32_t>(settings.size()));
    for (const Setting &s : settings) {
        card8(static_cast<unsigned>(s.value.index()));
        card8(0);
        card16(static_cast<unsigned>(s.name.size()));
        data.append(s.name.data(), static_cast<qsizetype>(s.name.size()));
        pad();
        card32(3);  // when it last changed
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
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, property, property, 8,
                            static_cast<std::uint32_t>(settings.size()), settings.constData());
        xcb_set_selection_owner(m_connection, m_window, selection, XCB_CURRENT_TIME);
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    ~SettingsManager()
    {
        xcb_destroy_window(m_connection, m_window);  // which gives up the selection
        xcb_disconnect(m_connection);
    }
    SettingsManager(const SettingsManager &) = delete;
    SettingsManager &operator=(const SettingsManager &) = delete;

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_window = 0;
};

// What Qt has when nobody sets them.
constexpr int qtDoubleClick = 400, qtFlash = 1000, qtDrag = 10;

} // namespace

class TstDesktopSettings : public QObject {
    Q_OBJECT

private slots:
    void timingsFromTheDesktop_data();
    void timingsFromTheDesktop();
    void cleanup();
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
    QTest::newRow("cut short after the double click")
        << true << cut << 250 << qtFlash << qtDrag;
    // What no desktop offers, kept to what desktops do: a double click of seconds made two clicks far apart one.
    QTest::newRow("the longest double click and blink")
        << true << encoded({{"Net/DoubleClickTime", 2147483647}, {"Net/CursorBlinkTime", 2147483647}}, false) << 2000
        << 2500 << qtDrag;
    QTest::newRow("a double click and a blink of a millisecond")
        << true << encoded({{"Net/DoubleClickTime", 1}, {"Net/CursorBlinkTime", 1}}, false) << 100 << 100 << qtDrag;
    QTest::newRow("negative times")
        << true << encoded({{"Net/DoubleClickTime", -1}, {"Net/CursorBlinkTime", -2147483647 - 1},
                            {"Net/DndDragThreshold", -5}}, false)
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
    followDesktopTimings();
    const QStyleHints *hints = QGuiApplication::styleHints();
    QCOMPARE(hints->mouseDoubleClickInterval(), doubleClick);
    QCOMPARE(hints->cursorFlashTime(), flash);
    QCOMPARE(hints->startDragDistance(), drag);
}

// Qt's own values again for the next row.
void TstDesktopSettings::cleanup()
{
    QStyleHints *hints = QGuiApplication::styleHints();
    hints->setMouseDoubleClickInterval(-1);
    hints->setCursorFlashTime(-1);
    hints->setStartDragDistance(-1);
}

QTEST_MAIN(TstDesktopSettings)
#include "tst_desktop_settings.moc"
