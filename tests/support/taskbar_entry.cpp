// Whether the desktop lists a window in its taskbar and its window switcher, on X11.
#include "tests/support/taskbar_entry.h"

#include "ui/platform/x11_atoms.h"

#include <QGuiApplication>
#include <QList>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>

// Reads the window's _NET_WM_STATE property from the X server and reports an entry only if neither
// skip atom is in it; a failed lookup gives false.
bool hasTaskbarEntry(const QWidget &window)
{
    xcb_connection_t *x = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    const auto [netWmState, skipTaskbar, skipPager] =
        internAtoms<3>(x, {"_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"});
    if (netWmState == XCB_ATOM_NONE || skipTaskbar == XCB_ATOM_NONE || skipPager == XCB_ATOM_NONE) {
        return false;
    }
    // The 32 counts four-byte units, so at most 32 atoms are read.
    xcb_get_property_reply_t *state = xcb_get_property_reply(
        x, xcb_get_property(x, 0, static_cast<xcb_window_t>(window.winId()), netWmState, XCB_ATOM_ATOM, 0, 32),
        nullptr);
    if (!state) {
        return false;
    }
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(state));
    // The length is in bytes: two atoms give 8 / 4 = 2. An unset property gives an empty list,
    // hence true. The list copies the atoms, which live inside the reply freed next.
    const QList<xcb_atom_t> states(atoms, atoms + xcb_get_property_value_length(state) / 4);
    std::free(state);
    return !states.contains(skipTaskbar) && !states.contains(skipPager);
}
