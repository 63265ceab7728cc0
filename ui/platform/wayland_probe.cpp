// The Wayland compositor asked for its seat and its outputs' scales, through libwayland-client loaded at run time.
#include "ui/platform/wayland_probe.h"

#include <QLibrary>

#include <wayland-client.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

// Connects to the compositor, reads its globals, and returns whether a seat was announced and the
// largest output scale. The library's functions are resolved first, then a registry listener notes
// the seat and binds the outputs, whose own listener raises the scale. Both listeners write into
// one local struct, which is copied into the answer only if the round trips succeed. Proxies and
// connection are released on the way out, whether or not there is an answer.
std::optional<WaylandCompositor> askWaylandCompositor()
{
    // The 0 is the library's major version, so the file looked for is libwayland-client.so.0 and
    // not the unversioned link that development packages bring.
    QLibrary library(QStringLiteral("wayland-client"), 0);
    const auto connectDisplay = reinterpret_cast<decltype(&wl_display_connect)>(library.resolve("wl_display_connect"));
    const auto disconnect =
        reinterpret_cast<decltype(&wl_display_disconnect)>(library.resolve("wl_display_disconnect"));
    const auto roundtrip = reinterpret_cast<decltype(&wl_display_roundtrip)>(library.resolve("wl_display_roundtrip"));
    const auto marshal = reinterpret_cast<decltype(&wl_proxy_marshal_flags)>(library.resolve("wl_proxy_marshal_flags"));
    const auto version = reinterpret_cast<decltype(&wl_proxy_get_version)>(library.resolve("wl_proxy_get_version"));
    const auto addListener =
        reinterpret_cast<decltype(&wl_proxy_add_listener)>(library.resolve("wl_proxy_add_listener"));
    const auto destroy = reinterpret_cast<decltype(&wl_proxy_destroy)>(library.resolve("wl_proxy_destroy"));
    // The interfaces are data, not functions: resolve() gives the address of the variable itself.
    const auto *registryInterface = reinterpret_cast<const wl_interface *>(library.resolve("wl_registry_interface"));
    const auto *outputInterface = reinterpret_cast<const wl_interface *>(library.resolve("wl_output_interface"));
    // One missing symbol is enough to give up; nothing is connected yet, so there is nothing to
    // release.
    if (!connectDisplay || !disconnect || !roundtrip || !marshal || !version || !addListener || !destroy
        || !registryInterface || !outputInterface) {
        return std::nullopt;
    }
    wl_display *display = connectDisplay(nullptr);
    if (!display) {
        return std::nullopt;
    }
    // The listeners hold pointers into this object, so it has to outlive every dispatch on the
    // display.
    struct Asking {
        decltype(marshal) bind;
        decltype(addListener) listen;
        const wl_interface *output;
        std::vector<wl_proxy *> outputs;
        WaylandCompositor compositor;
    } asking{marshal, addListener, outputInterface, {}, {}};
    // Version 2 is the first that tells the scale.
    static const wl_output_listener outputListener{
        .geometry = [](void *, wl_output *, int32_t, int32_t, int32_t, int32_t, int32_t, const char *, const char *,
                       int32_t) {},
        .mode = [](void *, wl_output *, uint32_t, int32_t, int32_t, int32_t) {},
        .done = [](void *, wl_output *) {},
        .scale =
            [](void *data, wl_output *, int32_t factor) {
                auto *compositor = static_cast<WaylandCompositor *>(data);
                // Outputs at scales 1, 3 and 2 leave 3 here; with no scale told, the initial 1
                // stands.
                compositor->scale = std::max(compositor->scale, factor);
            },
        .name = [](void *, wl_output *, const char *) {},
        .description = [](void *, wl_output *, const char *) {},
    };
    // Static because libwayland keeps the pointer to a listener and does not copy the table.
    static const wl_registry_listener registryListener{
        .global =
            [](void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t offered) {
                auto *asking = static_cast<Asking *>(data);
                if (std::strcmp(interface, "wl_seat") == 0) {
                    asking->compositor.seat = true;
                } else if (std::strcmp(interface, "wl_output") == 0 && offered >= 2) {
                    // What wl_registry_bind() does, through the function loaded above.
                    wl_proxy *output = asking->bind(reinterpret_cast<wl_proxy *>(registry), WL_REGISTRY_BIND,
                                                    asking->output, 2, 0, name, asking->output->name, 2u, nullptr);
                    if (output) {
                        asking->outputs.push_back(output);
                        // The output's listener gets the compositor part alone as its data, while
                        // the registry's gets the whole struct; each callback's cast must match.
                        asking->listen(output,
                                       reinterpret_cast<void (**)()>(const_cast<wl_output_listener *>(&outputListener)),
                                       &asking->compositor);
                    }
                }
            },
        .global_remove = [](void *, wl_registry *, uint32_t) {},
    };
    // What wl_display_get_registry() and wl_registry_add_listener() do.
    auto *displayProxy = reinterpret_cast<wl_proxy *>(display);
    wl_proxy *registry =
        marshal(displayProxy, WL_DISPLAY_GET_REGISTRY, registryInterface, version(displayProxy), 0, nullptr);
    // Stays empty if any step below fails, so a half-read compositor is never reported.
    std::optional<WaylandCompositor> answer;
    // The first round trip lists the globals, the second brings the outputs' scales.
    if (registry
        && addListener(registry, reinterpret_cast<void (**)()>(const_cast<wl_registry_listener *>(&registryListener)),
                       &asking)
            == 0
        && roundtrip(display) >= 0 && (asking.outputs.empty() || roundtrip(display) >= 0)) {
        answer = asking.compositor;
    }
    // Disconnecting does not free proxies the client made, so they go first, while the display
    // they belong to still exists.
    for (wl_proxy *output : asking.outputs) {
        destroy(output);
    }
    if (registry) {
        destroy(registry);
    }
    disconnect(display);
    return answer;
}
