// What the program takes from the desktop's settings: the user's timings, not the desktop's look.
#include "ui/desktop_settings.h"
#include "ui/x11_atoms.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace {

struct FreeDeleter {
    void operator()(void *reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// The integer settings of an XSETTINGS property, by name. The format: a byte order, a serial and a count, then
// each setting as its type, its name padded to four bytes, its serial and its value.
std::map<std::string, std::int32_t> integerSettings(const std::uint8_t *data, std::size_t size)
{
    std::map<std::string, std::int32_t> settings;
    if (size < 12) {
        return settings;
    }
    const bool bigEndian = data[0] != 0;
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
    for (std::uint32_t i = 0; i < count && at + 4 <= size; ++i) {
        const std::uint8_t type = data[at];
        const std::size_t nameLength = card16(at + 2);
        const std::size_t valueAt = at + 4 + padded(nameLength) + 4;
        if (valueAt > size) {
            break;
        }
        const std::string name(reinterpret_cast<const char *>(data + at + 4), nameLength);
        std::size_t valueSize = 0;
        switch (type) {
        case 0:  // integer
            valueSize = 4;
            if (valueAt + 4 <= size) {
                settings[name] = static_cast<std::int32_t>(card32(valueAt));
            }
            break;
        case 1:  // string
            valueSize = valueAt + 4 <= size ? 4 + padded(card32(valueAt)) : size;
            break;
        case 2:  // colour
            valueSize = 8;
            break;
        default:
            return settings;  // a type of a later version: its length is unknown
        }
        at = valueAt + valueSize;
    }
    return settings;
}

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
// The screen of the display that Qt opened, by DISPLAY.
int displayScreen()
{
    int screen = 0;
    if (const char *display = std::getenv("DISPLAY"); display) {
        char *host = nullptr;
        int number = 0;
        if (xcb_parse_display(display, &host, &number, &screen)) {
            std::free(host);
        }
    }
    return screen;
}
#endif

// What desktops let their users choose, in milliseconds: GNOME's and KDE's settings go no further.
constexpr int shortestDoubleClick = 100, longestDoubleClick = 2000;
constexpr int shortestBlink = 100, longestBlink = 2500;

// Qt's values kept within those bounds, wherever they came from; a cursor that does not blink (0) stays so.
void keepTimingsInBounds()
{
    QStyleHints *hints = QGuiApplication::styleHints();
    if (const int interval = hints->mouseDoubleClickInterval();
        interval < shortestDoubleClick || interval > longestDoubleClick) {
        hints->setMouseDoubleClickInterval(std::clamp(interval, shortestDoubleClick, longestDoubleClick));
    }
    if (const int flash = hints->cursorFlashTime(); flash != 0 && (flash < shortestBlink || flash > longestBlink)) {
        hints->setCursorFlashTime(std::clamp(flash, shortestBlink, longestBlink));
    }
}

} // namespace

std::map<std::string, std::int32_t> desktopIntegerSettings(xcb_connection_t *connection, int screen)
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
    // A few hundred bytes on GNOME; the length is in four-byte units.
    const Reply<xcb_get_property_reply_t> value(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, owner->owner, property, property, 0, 16384), nullptr));
    if (!value || value->format != 8) {
        return {};
    }
    return integerSettings(static_cast<const std::uint8_t *>(xcb_get_property_value(value.get())),
                           static_cast<std::size_t>(xcb_get_property_value_length(value.get())));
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
        const std::map<std::string, std::int32_t> settings = desktopIntegerSettings(x11->connection(), displayScreen());
        const auto setting = [&](const char *name) -> const std::int32_t * {
            const auto found = settings.find(name);
            return found != settings.end() && found->second >= 0 ? &found->second : nullptr;
        };
        QStyleHints *hints = QGuiApplication::styleHints();
        if (const std::int32_t *interval = setting("Net/DoubleClickTime")) {
            hints->setMouseDoubleClickInterval(*interval);
        }
        if (const std::int32_t *blink = setting("Net/CursorBlink"); blink && *blink == 0) {
            hints->setCursorFlashTime(0);  // a cursor that does not blink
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
