// first_frame_probe fast|slow: a window that paints exactly once, before any other client can hear of it or a
// second after it is created, for self-check to test that first_frame never misses a frame.
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

long long nowNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

constexpr std::uint16_t width = 200;
constexpr std::uint16_t height = 100;

void paint(xcb_connection_t *connection, xcb_window_t window, const xcb_screen_t &screen)
{
    const xcb_gcontext_t gc = xcb_generate_id(connection);
    xcb_create_gc(connection, gc, window, 0, nullptr);
    // One row of pixels at a time would show a partial frame; the whole image goes in one put.
    std::vector<std::uint32_t> pixels(std::size_t{width} * height, 0x00C0C0FF);
    std::fprintf(stderr, "painted_ns=%lld\n", nowNs());
    xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, width, height, 0, 0, 0, screen.root_depth,
                  static_cast<std::uint32_t>(pixels.size() * sizeof(std::uint32_t)),
                  reinterpret_cast<const std::uint8_t *>(pixels.data()));
    xcb_flush(connection);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2 || (std::string_view(argv[1]) != "fast" && std::string_view(argv[1]) != "slow")) {
        std::fprintf(stderr, "usage: first_frame_probe fast|slow\n");
        return 2;
    }
    const bool fast = std::string_view(argv[1]) == "fast";
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        return 1;
    }
    const xcb_screen_t &screen = *xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    const std::uint32_t values[] = {XCB_BACK_PIXMAP_NONE, XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen.root, 40, 30, width, height, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen.root_visual, XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK,
                      values);
    if (fast) {
        xcb_map_window(connection, window);
        paint(connection, window, screen);
    } else {
        xcb_flush(connection);
        sleep(1);
        xcb_map_window(connection, window);
        xcb_flush(connection);
        while (xcb_generic_event_t *event = xcb_wait_for_event(connection)) {
            const bool exposed = (event->response_type & 0x7f) == XCB_EXPOSE;
            std::free(event);
            if (exposed) {
                paint(connection, window, screen);
                break;
            }
        }
    }
    pause();
    return 0;
}
