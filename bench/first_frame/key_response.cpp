// key_response: presses keys in a program's window through XTEST and prints, for each press, the ms until the
// X server first sees the window painted, and how many separate paints followed; bench/README.md says more.
#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <poll.h>
#include <string_view>
#include <vector>

#include "monotonic_clock.h"

namespace {

struct Options {
    int presses = 40;
    int warmUp = 6;
    int quietMs = 80;
    int timeoutMs = 2000;
    bool verbose = false;
    xcb_window_t window = XCB_NONE;
};

[[noreturn]] void usage()
{
    std::fprintf(stderr,
                 "usage: key_response [-v] [--presses N] [--warm-up N] [--quiet-ms N] [--timeout-ms N] WINDOW\n");
    std::exit(2);
}

Options parseOptions(int argc, char **argv)
{
    Options options;
    int i = 1;
    if (i < argc && std::string_view(argv[i]) == "-v") {
        options.verbose = true;
        ++i;
    }
    for (; i + 1 < argc; i += 2) {
        const std::string_view arg = argv[i];
        const int value = std::atoi(argv[i + 1]);
        if (arg == "--presses") {
            options.presses = value;
        } else if (arg == "--warm-up") {
            options.warmUp = value;
        } else if (arg == "--quiet-ms") {
            options.quietMs = value;
        } else if (arg == "--timeout-ms") {
            options.timeoutMs = value;
        } else {
            usage();
        }
    }
    if (i + 1 != argc) {
        usage();
    }
    options.window = static_cast<xcb_window_t>(std::strtoul(argv[i], nullptr, 0));
    if (options.window == XCB_NONE) {
        usage();
    }
    return options;
}

// The first key code that gives the key symbol unshifted.
std::optional<xcb_keycode_t> keycodeOf(xcb_connection_t *connection, xcb_keysym_t keysym)
{
    const xcb_setup_t *setup = xcb_get_setup(connection);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    const xcb_get_keyboard_mapping_cookie_t cookie =
        xcb_get_keyboard_mapping(connection, setup->min_keycode, static_cast<std::uint8_t>(count));
    xcb_get_keyboard_mapping_reply_t *mapping = xcb_get_keyboard_mapping_reply(connection, cookie, nullptr);
    if (mapping == nullptr) {
        return std::nullopt;
    }
    const xcb_keysym_t *symbols = xcb_get_keyboard_mapping_keysyms(mapping);
    std::optional<xcb_keycode_t> found;
    for (int code = 0; code < count && !found; ++code) {
        if (symbols[code * mapping->keysyms_per_keycode] == keysym) {
            found = static_cast<xcb_keycode_t>(setup->min_keycode + code);
        }
    }
    free(mapping);
    return found;
}

class PaintWatcher {
public:
    PaintWatcher(xcb_connection_t *connection, xcb_window_t window, std::uint8_t damageEvent)
        : m_connection(connection), m_window(window), m_damageEvent(damageEvent)
    {
        const xcb_void_cookie_t created = xcb_damage_create(m_connection, xcb_generate_id(m_connection), m_window,
                                                            XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        m_created = static_cast<std::uint16_t>(created.sequence);
        xcb_flush(m_connection);
    }

    // The times of the damage reports on the window that arrive before the deadline, or until the first one when
    // `first` is set. Reports closer together than a millisecond are one paint: the put requests of one flush.
    std::vector<Nanoseconds> paints(Nanoseconds deadline, bool first)
    {
        std::vector<Nanoseconds> times;
        while (!(first && !times.empty())) {
            xcb_generic_event_t *event = xcb_poll_for_event(m_connection);
            if (event == nullptr) {
                const Nanoseconds left = deadline - now();
                if (left <= 0 || xcb_connection_has_error(m_connection) != 0) {
                    break;
                }
                pollfd fd{xcb_get_file_descriptor(m_connection), POLLIN, 0};
                if (poll(&fd, 1, static_cast<int>(left / 1'000'000) + 1) < 0 && errno != EINTR) {
                    break;
                }
                continue;
            }
            const Nanoseconds time = now();
            const auto *damage = reinterpret_cast<const xcb_damage_notify_event_t *>(event);
            // A new damage object reports the whole window once, painted or not; that report bears our request's
            // number.
            if ((event->response_type & 0x7f) == m_damageEvent && damage->drawable == m_window
                && damage->sequence != m_created) {
                if (times.empty() || time - m_lastReport > 1'000'000) {
                    times.push_back(time);
                }
                m_lastReport = time;
            }
            free(event);
        }
        return times;
    }

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_window;
    std::uint8_t m_damageEvent;
    std::uint16_t m_created = 0;
    Nanoseconds m_lastReport = 0;
};

void fakeKey(xcb_connection_t *connection, std::uint8_t type, xcb_keycode_t code)
{
    xcb_test_fake_input(connection, type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(connection);
}

} // namespace

int main(int argc, char **argv)
{
    const Options options = parseOptions(argc, argv);
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        std::fprintf(stderr, "key_response: cannot open the X display\n");
        return 1;
    }
    const xcb_query_extension_reply_t *damageExtension = xcb_get_extension_data(connection, &xcb_damage_id);
    const xcb_query_extension_reply_t *testExtension = xcb_get_extension_data(connection, &xcb_test_id);
    if (damageExtension == nullptr || damageExtension->present == 0 || testExtension == nullptr
        || testExtension->present == 0) {
        std::fprintf(stderr, "key_response: the X server lacks DAMAGE or XTEST\n");
        return 1;
    }
    free(xcb_damage_query_version_reply(connection, xcb_damage_query_version(connection, 1, 1), nullptr));
    const std::optional<xcb_keycode_t> letter = keycodeOf(connection, 'a');
    const std::optional<xcb_keycode_t> backSpace = keycodeOf(connection, 0xff08);
    if (!letter || !backSpace) {
        std::fprintf(stderr, "key_response: the keyboard map has no key for a or BackSpace\n");
        return 1;
    }

    // The keyboard goes to the window, as a window manager gives it to the window that the user clicks.
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, options.window, XCB_CURRENT_TIME);
    PaintWatcher watcher(connection, options.window, damageExtension->first_event + XCB_DAMAGE_NOTIFY);
    const auto ms = [](Nanoseconds ns) { return static_cast<double>(ns) / 1e6; };

    // Everything painted until nothing has been for the quiet time after the last paint (or after `since`).
    const auto paintsUntilQuiet = [&](Nanoseconds since) {
        std::vector<Nanoseconds> all;
        for (Nanoseconds last = since;;) {
            const Nanoseconds quietUntil = last + Nanoseconds{options.quietMs} * 1'000'000;
            const std::vector<Nanoseconds> more = watcher.paints(quietUntil, false);
            if (more.empty()) {
                return all;
            }
            all.insert(all.end(), more.begin(), more.end());
            last = more.back();
        }
    };
    // The focus arriving repaints the caret; what it brings settles first.
    paintsUntilQuiet(now());

    // "a" and BackSpace in turn, so the text box that has the focus changes at every press, whatever its limit.
    // Each key is held until the window has been quiet for a while, as a typist holds it for tens of ms, and the
    // paints while it is down are the press's.
    int lost = 0;
    for (int press = 0; press < options.warmUp + options.presses; ++press) {
        const xcb_keycode_t code = press % 2 == 0 ? *letter : *backSpace;
        fakeKey(connection, XCB_KEY_PRESS, code);
        const Nanoseconds pressed = now();
        std::vector<Nanoseconds> down = watcher.paints(pressed + Nanoseconds{options.timeoutMs} * 1'000'000, true);
        if (!down.empty()) {
            const std::vector<Nanoseconds> more = paintsUntilQuiet(down.back());
            down.insert(down.end(), more.begin(), more.end());
        }
        fakeKey(connection, XCB_KEY_RELEASE, code);
        const Nanoseconds released = now();
        const std::vector<Nanoseconds> up = paintsUntilQuiet(released);
        if (options.verbose) {
            for (const Nanoseconds time : down) {
                std::fprintf(stderr, "  press %d: a paint %.3f ms after the press\n", press, ms(time - pressed));
            }
            for (const Nanoseconds time : up) {
                std::fprintf(stderr, "  press %d: a paint %.3f ms after the release\n", press, ms(time - released));
            }
        }
        if (press < options.warmUp) {
            continue;
        }
        if (down.empty()) {
            ++lost;
            std::printf("lost 0 %zu\n", up.size());
        } else {
            std::printf("%.3f %zu %zu\n", ms(down.front() - pressed), down.size(), up.size());
        }
    }
    xcb_disconnect(connection);
    if (lost > 0) {
        std::fprintf(stderr, "key_response: %d of %d presses painted nothing within %d ms\n", lost, options.presses,
                     options.timeoutMs);
    }
    return lost == options.presses ? 1 : 0;
}
