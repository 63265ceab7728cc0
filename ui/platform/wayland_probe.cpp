// The Wayland compositor asked for its seat, its outputs and their scales, within a deadline.
#include "ui/platform/wayland_probe.h"

#include <wayland-client.h>
#include <xdg-output-unstable-v1-client-protocol.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

// Held through unique_ptr in Asking because its address is given to the listeners as their data:
// growing the vector moves the pointers, while each Output stays where the events will write.
struct Output {
    wl_output *output = nullptr;
    zxdg_output_v1 *xdgOutput = nullptr;
    WaylandOutput told;
    bool turned = false; // laid out a quarter turn round: its mode's width is its height
};

// The listeners' working state for one question. It has to outlive the proxies, as the registry's
// listener keeps a pointer to it.
struct Asking {
    wl_registry *registry = nullptr;
    zxdg_output_manager_v1 *xdgOutputs = nullptr;
    std::vector<std::unique_ptr<Output>> outputs;
    WaylandCompositor compositor;
};

// Odd transforms are the quarter turns, flipped or not: 1 (90 degrees) and 3 (270) swap the sides,
// while 2 (180) keeps them.
const wl_output_listener outputListener{
    .geometry = [](void *data, wl_output *, int32_t, int32_t, int32_t, int32_t, int32_t, const char *, const char *,
                   int32_t transform) { static_cast<Output *>(data)->turned = transform % 2 == 1; },
    .mode =
        [](void *data, wl_output *, uint32_t flags, int32_t width, int32_t height, int32_t) {
            // A compositor may list modes that are not in use; only the current one counts.
            if (flags & WL_OUTPUT_MODE_CURRENT) {
                static_cast<Output *>(data)->told.width = width;
                static_cast<Output *>(data)->told.height = height;
            }
        },
    .done = [](void *, wl_output *) {},
    .scale = [](void *data, wl_output *, int32_t factor) { static_cast<Output *>(data)->told.scale = factor; },
    .name = [](void *, wl_output *, const char *) {},
    .description = [](void *, wl_output *, const char *) {},
};

// The logical size comes with the output's turn already applied, so unlike the mode it is never
// swapped later.
const zxdg_output_v1_listener xdgOutputListener{
    .logical_position = [](void *, zxdg_output_v1 *, int32_t, int32_t) {},
    .logical_size =
        [](void *data, zxdg_output_v1 *, int32_t width, int32_t height) {
            static_cast<Output *>(data)->told.logicalWidth = width;
            static_cast<Output *>(data)->told.logicalHeight = height;
        },
    .done = [](void *, zxdg_output_v1 *) {},
    .name = [](void *, zxdg_output_v1 *, const char *) {},
    .description = [](void *, zxdg_output_v1 *, const char *) {},
};

const wl_registry_listener registryListener{
    .global =
        [](void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t offered) {
            auto *asking = static_cast<Asking *>(data);
            if (std::strcmp(interface, wl_seat_interface.name) == 0) {
                // The seat is only noted as present, not bound.
                asking->compositor.seat = true;
            } else if (std::strcmp(interface, wl_output_interface.name) == 0 && offered >= 2) {
                // Version 2 is the first that tells the scale.
                auto output = std::make_unique<Output>();
                // Bound at version 2 whatever is offered, so no events of later versions arrive.
                // The output's own events come only in the second round trip.
                output->output = static_cast<wl_output *>(wl_registry_bind(registry, name, &wl_output_interface, 2));
                wl_output_add_listener(output->output, &outputListener, output.get());
                asking->outputs.push_back(std::move(output));
            } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
                // The manager may be announced after some outputs, so the xdg outputs are made
                // once the first round trip has listed everything.
                asking->xdgOutputs = static_cast<zxdg_output_manager_v1 *>(
                    wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, 1));
            }
        },
    .global_remove = [](void *, wl_registry *, uint32_t) {},
};

int millisecondsTo(Clock::time_point deadline)
{
    // Rounded up: with 0.4 ms left, poll gets 1 rather than a 0 that would give up early. Past the
    // deadline the clamp gives 0, a look without waiting, where a negative number would make poll
    // wait without end.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<decltype(left)>(left, 0, 60'000));
}

// True also where the socket has only an error or a hang-up to report; the caller's next read or
// flush then fails. A signal restarts the wait with the time that is left.
bool waitFor(int fd, short events, Clock::time_point deadline)
{
    pollfd entry{.fd = fd, .events = events, .revents = 0};
    int ready = 0;
    do {
        ready = poll(&entry, 1, millisecondsTo(deadline));
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

// What wl_display_roundtrip() does, but given up at the deadline, where libwayland's own waits for good.
bool roundTrip(wl_display *display, Clock::time_point deadline)
{
    bool done = false;
    static const wl_callback_listener doneListener{
        .done = [](void *data, wl_callback *, uint32_t) { *static_cast<bool *>(data) = true; },
    };
    // The compositor handles requests in order, so this callback's answer comes after the events
    // that the earlier requests caused.
    wl_callback *sync = wl_display_sync(display);
    wl_callback_add_listener(sync, &doneListener, &done);
    const int fd = wl_display_get_fd(display);
    bool failed = false;
    while (!done && !failed) {
        // A read can be prepared only while the queue is empty, so events already queued are
        // dispatched first; one of them may be the awaited answer.
        while (wl_display_prepare_read(display) != 0) {
            if (wl_display_dispatch_pending(display) < 0) {
                failed = true;
                break;
            }
        }
        if (failed || done) {
            // After a failed dispatch no read was prepared, so there is none to cancel; otherwise
            // a prepared read must be either cancelled or carried out.
            if (!failed) {
                wl_display_cancel_read(display);
            }
            break;
        }
        // The socket does not block, so a full send buffer gives EAGAIN and the rest goes out once
        // there is room. Any other error ends this loop and is left to the read below.
        while (wl_display_flush(display) < 0 && errno == EAGAIN && waitFor(fd, POLLOUT, deadline)) {
        }
        if (!waitFor(fd, POLLIN, deadline)) {
            wl_display_cancel_read(display);
            // Only the timeout cancels: wl_display_read_events() uses up the prepared read even
            // when it fails.
            failed = true;
        } else if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0) {
            failed = true;
        }
    }
    // Destroyed on every way out, since its listener data is the local `done`, gone after the
    // return.
    wl_callback_destroy(sync);
    return done;
}

// A connection to the socket that does not wait: a compositor that does not take it at once (its queue full) is
// as one that does not answer.
int connectTo(const std::string &path)
{
    sockaddr_un address{};
    // The path needs room for its closing NUL, which the zeroed address supplies and the length
    // passed to connect() counts.
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        return -1;
    }
    address.sun_family = AF_UNIX;
    std::copy(path.begin(), path.end(), address.sun_path);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd >= 0
        && connect(fd, reinterpret_cast<const sockaddr *>(&address),
                   static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1))
            != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

// Nothing where there are no outputs; among equals, the first announced.
std::optional<WaylandOutput> WaylandCompositor::densest() const
{
    const auto found = std::max_element(outputs.begin(), outputs.end(),
                                        [](const auto &a, const auto &b) { return a.density() < b.density(); });
    return found == outputs.end() ? std::nullopt : std::optional(*found);
}

WaylandAnswer askWaylandCompositor(const std::string &socketPath, std::chrono::milliseconds patience)
{
    // One deadline for both round trips: what the first uses up, the second lacks.
    const Clock::time_point deadline = Clock::now() + patience;
    WaylandAnswer answer;
    const int fd = connectTo(socketPath);
    if (fd < 0) {
        return answer;
    }
    answer.reached = true;
    wl_display *display = wl_display_connect_to_fd(fd); // it owns the socket from here, and closes it on failure
    if (!display) {
        return answer;
    }
    Asking asking;
    asking.registry = wl_display_get_registry(display);
    wl_registry_add_listener(asking.registry, &registryListener, &asking);
    // The first round trip lists the globals; the second brings what the outputs tell.
    bool answered = roundTrip(display, deadline);
    // Without outputs there is nothing more to ask, and the first round trip alone makes the
    // answer.
    if (answered && !asking.outputs.empty()) {
        for (const auto &output : asking.outputs) {
            if (asking.xdgOutputs) {
                output->xdgOutput = zxdg_output_manager_v1_get_xdg_output(asking.xdgOutputs, output->output);
                zxdg_output_v1_add_listener(output->xdgOutput, &xdgOutputListener, output.get());
            }
        }
        answered = roundTrip(display, deadline);
    }
    if (answered) {
        for (const auto &output : asking.outputs) {
            WaylandOutput told = output->told;
            // The swap comes before the fallback below, so that a size worked out from the mode is
            // turned too. A 2560x1440 mode laid out upright as 960 wide then has a density of 1440
            // / 960 = 1.5.
            if (output->turned) {
                std::swap(told.width, told.height);
            }
            if (told.logicalWidth <= 0 || told.logicalHeight <= 0) {
                // A 3840x2160 mode at scale 2 becomes 1920x1080. The lower bound of 1 keeps a
                // scale of 0 from dividing.
                told.logicalWidth = told.width / std::max(1, told.scale);
                told.logicalHeight = told.height / std::max(1, told.scale);
            }
            asking.compositor.outputs.push_back(told);
        }
        // Set only when every round trip was answered: after a timeout `reached` stays true and
        // what was gathered so far is dropped.
        answer.compositor = asking.compositor;
    }
    // Reached after a failure too: the proxies go before the display they belong to, and
    // disconnecting closes the socket.
    for (const auto &output : asking.outputs) {
        if (output->xdgOutput) {
            zxdg_output_v1_destroy(output->xdgOutput);
        }
        wl_output_destroy(output->output);
    }
    if (asking.xdgOutputs) {
        zxdg_output_manager_v1_destroy(asking.xdgOutputs);
    }
    wl_registry_destroy(asking.registry);
    wl_display_disconnect(display);
    return answer;
}
