// A settings manager that floods its X screen with changes of large XSETTINGS: what a program that follows the
// desktop's settings pays for a broken or hostile manager.
//
//   settings_flood BYTES CHANGES_PER_SECOND SECONDS
//
// Takes the screen's settings selection at once with a small, GNOME-like property, says "ready", and waits for a
// line on its input; then publishes settings of BYTES bytes (a font DPI of 96 and one long string) at that rate,
// says "flooding" as it starts and "done" as it ends, and gives the selection up as it exits.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>

namespace {

// One integer and one string setting, little-endian.
std::string settingsOf(std::size_t bytes, std::uint32_t serial)
{
    std::string data;
    const auto card8 = [&](unsigned v) { data.push_back(static_cast<char>(v & 0xFF)); };
    const auto card16 = [&](unsigned v) { card8(v), card8(v >> 8); };
    const auto card32 = [&](std::uint32_t v) { card16(v & 0xFFFF), card16(v >> 16); };
    const auto name = [&](std::string_view text) {
        card16(static_cast<unsigned>(text.size()));
        data.append(text);
        while (data.size() % 4) {
            card8(0);
        }
        card32(serial);
    };
    card8(0), card8(0), card8(0), card8(0);
    card32(serial);
    card32(2);
    card8(0), card8(0);
    name("Xft/DPI");
    card32(96 * 1024);
    card8(1), card8(0);
    name("Gtk/Padding");
    const std::size_t length = bytes > data.size() + 4 ? (bytes - data.size() - 4) & ~std::size_t{3} : 0;
    card32(static_cast<std::uint32_t>(length));
    data.append(length, 'x');
    return data;
}

xcb_atom_t atom(xcb_connection_t *connection, std::string_view name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: settings_flood BYTES CHANGES_PER_SECOND SECONDS\n");
        return 2;
    }
    const std::size_t bytes = std::strtoul(argv[1], nullptr, 10);
    const double rate = std::strtod(argv[2], nullptr);
    const double seconds = std::strtod(argv[3], nullptr);
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) || rate <= 0) {
        return 1;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t property = atom(connection, "_XSETTINGS_SETTINGS");
    std::uint32_t serial = 1;
    const auto publish = [&](std::size_t size) {
        const std::string data = settingsOf(size, serial++);
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, property, 8,
                            static_cast<std::uint32_t>(data.size()), data.data());
        xcb_flush(connection);
    };
    publish(0);
    xcb_set_selection_owner(connection, window, atom(connection, "_XSETTINGS_S0"), XCB_CURRENT_TIME);
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    std::cout << "ready" << std::endl;
    std::string line;
    std::getline(std::cin, line);

    std::cout << "flooding" << std::endl;
    const auto period = std::chrono::duration<double>(1 / rate);
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < static_cast<long>(rate * seconds); ++i) {
        std::this_thread::sleep_until(start + i * std::chrono::duration_cast<std::chrono::nanoseconds>(period));
        publish(bytes);
        // The server takes each before the next, as a manager that waits for its requests would.
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    std::this_thread::sleep_until(
        start + std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds)));
    std::cout << "done" << std::endl;
    xcb_disconnect(connection);
    return 0;
}
