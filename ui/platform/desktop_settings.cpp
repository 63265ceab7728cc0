// What the program takes from the desktop's settings: the user's timings, not the desktop's look, and changes of
// them while it runs only where they are sane.
#include "ui/platform/desktop_settings.h"
#include "ui/platform/scale_bounds.h"
#include "ui/platform/x11_atoms.h"
#include "ui/platform/x11_display.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QStyleHints>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

namespace {

struct FreeDeleter {
    void operator()(void *reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// The integer settings of an XSETTINGS property by name, and whether the property was whole: of a known byte
// order, and holding as many settings as it says, each of a known type. The format: a byte order, a serial and
// a count, then each setting as its type, its name padded to four bytes, its serial and its value.
struct Settings {
    std::map<std::string, std::int32_t> integers;
    bool whole = false;
};

Settings readSettings(const std::uint8_t *data, std::size_t size)
{
    Settings settings;
    if (size < 12 || data[0] > 1) {
        return settings;
    }
    const bool bigEndian = data[0] == 1;
    const auto card16 = [&](std::size_t at) {
        return static_cast<std::uint16_t>(bigEndian ? data[at] << 8 | data[at + 1] : data[at + 1] << 8 | data[at]);
    };
    const auto card32 = [&](std::size_t at) {
        return bigEndian ? std::uint32_t(card16(at)) << 16 | card16(at + 2)
                         : std::uint32_t(card16(at + 2)) << 16 | card16(at);
    };
    const auto padded = [](std::size_t length) { return (length + 3) & ~std::size_t{3}; };
    const std::uint32_t count = card32(8);
    std::size_t at = 12;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (at + 4 > size) {
            return settings;
        }
        const std::uint8_t type = data[at];
        const std::size_t nameLength = card16(at + 2);
        const std::size_t valueAt = at + 4 + padded(nameLength) + 4;
        if (valueAt > size) {
            return settings;
        }
        const std::string name(reinterpret_cast<const char *>(data + at + 4), nameLength);
        std::size_t valueSize = 0;
        switch (type) {
        case 0: // integer
            valueSize = 4;
            if (valueAt + 4 <= size) {
                settings.integers[name] = static_cast<std::int32_t>(card32(valueAt));
            }
            break;
        case 1: // string
            valueSize = valueAt + 4 <= size ? 4 + padded(card32(valueAt)) : size;
            break;
        case 2: // colour
            valueSize = 8;
            break;
        default:
            return settings; // a type of a later version: its length is unknown
        }
        if (valueSize > size - valueAt) {
            return settings;
        }
        at = valueAt + valueSize;
    }
    settings.whole = true;
    return settings;
}

// The screen of the display that Qt opened.
int displayScreen()
{
    const std::optional<X11DisplayParts> parts = x11DisplayParts();
    return parts ? parts->screen : 0;
}

// The window of the desktop's settings manager for the screen and the atom of its settings property; none where
// no manager runs.
struct SettingsManager {
    xcb_window_t window = XCB_WINDOW_NONE;
    xcb_atom_t property = XCB_ATOM_NONE;
};

SettingsManager settingsManager(xcb_connection_t *connection, int screen)
{
    const std::string selection = "_XSETTINGS_S" + std::to_string(screen);
    const auto [manager, property] = internAtoms<2>(connection, {selection, "_XSETTINGS_SETTINGS"});
    if (manager == XCB_ATOM_NONE || property == XCB_ATOM_NONE) {
        return {};
    }
    const Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, manager), nullptr));
    if (!owner || owner->owner == XCB_WINDOW_NONE) {
        return {};
    }
    return {owner->owner, property};
}

// The manager's settings, read up to the length given in bytes; nothing where they cannot be read.
std::optional<Settings> managerSettings(xcb_connection_t *connection, SettingsManager manager, std::uint32_t length)
{
    const Reply<xcb_get_property_reply_t> value(xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, manager.window, manager.property, manager.property, 0, (length + 3) / 4),
        nullptr));
    if (!value || value->format != 8) {
        return std::nullopt;
    }
    return readSettings(static_cast<const std::uint8_t *>(xcb_get_property_value(value.get())),
                        static_cast<std::size_t>(xcb_get_property_value_length(value.get())));
}

// Settings are a few hundred bytes on GNOME, a few thousand with every desktop's keys; a megabyte is a flood.
constexpr std::uint32_t largestSettings = 64 * 1024;

// What desktops let their users choose, in milliseconds: GNOME's and KDE's settings go no further.
constexpr int shortestDoubleClick = 100, longestDoubleClick = 2000;
constexpr int shortestBlink = 100, longestBlink = 2500;

// Qt's values kept within those bounds, wherever they came from; a cursor that does not blink (0) stays so.
void keepTimingsInBounds()
{
    QStyleHints *hints = QGuiApplication::styleHints();
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // Qt 6.8's X11 platform takes a negative time from XSETTINGS as it stands; it is no time at all, and Qt's own
    // value stands instead, as where nobody sets one (QPlatformTheme's defaults).
    if (hints->mouseDoubleClickInterval() < 0) {
        hints->setMouseDoubleClickInterval(400);
    }
    if (hints->cursorFlashTime() < 0) {
        hints->setCursorFlashTime(1000);
    }
    if (hints->startDragDistance() < 0) {
        hints->setStartDragDistance(10);
    }
#endif
    if (const int interval = hints->mouseDoubleClickInterval();
        interval < shortestDoubleClick || interval > longestDoubleClick) {
        hints->setMouseDoubleClickInterval(std::clamp(interval, shortestDoubleClick, longestDoubleClick));
    }
    if (const int flash = hints->cursorFlashTime(); flash != 0 && (flash < shortestBlink || flash > longestBlink)) {
        hints->setCursorFlashTime(std::clamp(flash, shortestBlink, longestBlink));
    }
}

// The font DPI that Qt's X11 platform starts with from a desktop's Xft/DPI (in 1024ths), 96 where there is none.
int qtDpi(std::int32_t xftDpi)
{
    const int dpi = xftDpi / 1024;
    return dpi > 0 ? dpi : 96;
}

// Changes of the desktop's settings while the program runs, looked at before Qt's X11 platform reads them. Qt
// follows a new Xft/DPI with a new scale for the window, however large, and reads and parses the whole property
// at every change, in small requests, with a warning for a malformed one each time. Here a change goes on to Qt
// only where the property is of a sane size, whole, and its DPI and times are such as a desktop sets: the window
// stays within the screen, a flood costs one short request per change, and one line a minute says what was
// ignored.
class SettingsChangeFilter final : public QAbstractNativeEventFilter {
public:
    SettingsChangeFilter(xcb_connection_t *connection, SettingsManager manager, QSize clientSize, int dpi)
        : m_connection(connection), m_manager(manager), m_clientSize(clientSize)
    {
        // Where the desktop's font DPI sets the scale, the window's scale goes with it.
        bool set = false;
        if (qEnvironmentVariableIntValue("QT_ENABLE_HIGHDPI_SCALING", &set) != 0 || !set) {
            m_scalePerDpi = QGuiApplication::primaryScreen()->devicePixelRatio() / dpi;
        }
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t") {
            return false;
        }
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) {
            return false;
        }
        // Qt reads the settings afresh at a change of any property of the manager's window.
        if (reinterpret_cast<const xcb_property_notify_event_t *>(event)->window != m_manager.window) {
            return false;
        }
        const QString objection = objectionToSettings();
        if (objection.isEmpty()) {
            return false;
        }
        if (!m_warned.isValid() || m_warned.hasExpired(60 * 1000)) {
            qWarning("%s: ignoring the desktop's new settings, %s; the window keeps its scale and timings",
                     qPrintable(QCoreApplication::applicationName()), qPrintable(objection));
            m_warned.start();
        }
        return true;
    }

private:
    // Why the manager's new settings are not for Qt to follow, or nothing.
    QString objectionToSettings() const
    {
        // Its length first, in a request for none of it.
        const Reply<xcb_get_property_reply_t> length(xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, m_manager.window, m_manager.property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0),
            nullptr));
        if (!length) {
            return {}; // the manager has gone; Qt finds nothing to read either
        }
        if (length->bytes_after > largestSettings) {
            return QStringLiteral("%1 bytes long, far more than any desktop publishes").arg(length->bytes_after);
        }
        const std::optional<Settings> settings = managerSettings(m_connection, m_manager, length->bytes_after);
        if (!settings) {
            return {};
        }
        if (!settings->whole) {
            return QStringLiteral("which are malformed");
        }
        const auto setting = [&](const char *name) -> std::optional<std::int32_t> {
            const auto found = settings->integers.find(name);
            return found != settings->integers.end() ? std::optional(found->second) : std::nullopt;
        };
        if (const std::optional<std::int32_t> xftDpi = setting("Xft/DPI")) {
            // Qt gives the screen this DPI as it is, none (0) or negative too.
            const int dpi = *xftDpi / 1024;
            const double scale = dpi * m_scalePerDpi;
            const QScreen *screen = QGuiApplication::primaryScreen();
            const QSizeF room = screen->availableGeometry().size().toSizeF() * screen->devicePixelRatio();
            if (!isScale(dpi / 96.0) || (m_scalePerDpi > 0 && scale > 1 && !fitsAt(scale, m_clientSize, room))) {
                return QStringLiteral("whose font DPI of %1 is none or would make the window larger than the screen")
                    .arg(dpi);
            }
        }
        for (const auto &[name, shortest, longest] :
             {std::tuple("Net/DoubleClickTime", shortestDoubleClick, longestDoubleClick),
              std::tuple("Net/CursorBlinkTime", shortestBlink, longestBlink)}) {
            if (const std::optional<std::int32_t> time = setting(name); time && (*time < shortest || *time > longest)) {
                return QStringLiteral("whose %1 of %2 ms is more than desktops offer")
                    .arg(QLatin1String(name))
                    .arg(*time);
            }
        }
        return {};
    }

    xcb_connection_t *m_connection;
    SettingsManager m_manager;
    QSize m_clientSize;
    double m_scalePerDpi = 0; // none where the font DPI does not scale the window
    QElapsedTimer m_warned;
};

} // namespace

double desktopScale()
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) {
        return 1;
    }
    const int screenNumber = x11DisplayParts().value_or(X11DisplayParts{}).screen;
    return std::max(1.0, desktopFontDpi(x11->connection(), screenNumber) / 96.0);
}

int desktopFontDpi(xcb_connection_t *connection, int screen)
{
    if (const SettingsManager manager = settingsManager(connection, screen); manager.window != XCB_WINDOW_NONE) {
        if (const std::optional<Settings> settings = managerSettings(connection, manager, largestSettings)) {
            if (const auto found = settings->integers.find("Xft/DPI"); found != settings->integers.end()) {
                return qtDpi(found->second);
            }
        }
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screen && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    if (screens.rem == 0) {
        return 96;
    }
    const Reply<xcb_get_property_reply_t> resources(xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, screens.data->root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 1 << 16),
        nullptr));
    int dpi = 96;
    if (resources) {
        const QByteArray text(static_cast<const char *>(xcb_get_property_value(resources.get())),
                              xcb_get_property_value_length(resources.get()));
        for (const QByteArray &line : text.split('\n')) {
            if (line.startsWith("Xft.dpi:")) {
                // As Qt reads it: a whole number, or a fraction rounded.
                bool ok = false;
                if (const int value = qRound(line.mid(8).trimmed().toDouble(&ok)); ok && value > 0) {
                    dpi = value;
                }
            }
        }
    }
    return dpi;
}

void leaveOutDesktopTheme()
{
    QGuiApplication::setDesktopSettingsAware(false);
    // A GTK theme that the user names loads GTK, whose accessibility bridge would register a second, empty
    // application of our name on the accessibility bus beside Qt's. Qt's bridge is the one that knows the window.
    qputenv("NO_AT_BRIDGE", "1");
}

void followDesktopTimings()
{
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    // Qt 6.4's X11 platform reads none of these from XSETTINGS; 6.8's reads them itself. Retest there: drop this.
    if (const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        xcb_connection_t *connection = x11->connection();
        const SettingsManager manager = settingsManager(connection, displayScreen());
        const std::optional<Settings> settings =
            manager.window != XCB_WINDOW_NONE ? managerSettings(connection, manager, largestSettings) : std::nullopt;
        const auto setting = [&](const char *name) -> const std::int32_t * {
            if (!settings) {
                return nullptr;
            }
            const auto found = settings->integers.find(name);
            return found != settings->integers.end() && found->second >= 0 ? &found->second : nullptr;
        };
        QStyleHints *hints = QGuiApplication::styleHints();
        if (const std::int32_t *interval = setting("Net/DoubleClickTime")) {
            hints->setMouseDoubleClickInterval(*interval);
        }
        if (const std::int32_t *blink = setting("Net/CursorBlink"); blink && *blink == 0) {
            hints->setCursorFlashTime(0); // a cursor that does not blink
        } else if (const std::int32_t *cycle = setting("Net/CursorBlinkTime")) {
            hints->setCursorFlashTime(*cycle);
        }
        if (const std::int32_t *distance = setting("Net/DndDragThreshold")) {
            hints->setStartDragDistance(*distance);
        }
    }
#endif
    keepTimingsInBounds();
}

std::unique_ptr<QAbstractNativeEventFilter> watchDesktopSettings(QSize clientSize)
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) {
        return nullptr;
    }
    xcb_connection_t *connection = x11->connection();
    const int screen = displayScreen();
    const SettingsManager manager = settingsManager(connection, screen);
    if (manager.window == XCB_WINDOW_NONE) {
        return nullptr; // Qt, too, watches only the manager it found when it started
    }
    auto filter =
        std::make_unique<SettingsChangeFilter>(connection, manager, clientSize, desktopFontDpi(connection, screen));
    QCoreApplication::instance()->installNativeEventFilter(filter.get());
    return filter;
}
