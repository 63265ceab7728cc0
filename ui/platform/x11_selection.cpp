// An X11 selection's text fetched by a client of the program's own: one connection, one window, one transfer.
#include "ui/platform/x11_selection.h"

#include "ui/platform/x11_atoms.h"
#include "ui/platform/x11_display.h"

#include <QGuiApplication>

#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

struct ConnectionDeleter {
    void operator()(xcb_connection_t *connection) const { xcb_disconnect(connection); }
};

std::string_view selectionName(X11Selection selection)
{
    switch (selection) {
    case X11Selection::Clipboard:
        return "CLIPBOARD";
    case X11Selection::Primary:
        return "PRIMARY";
    case X11Selection::Drop:
        return "XdndSelection";
    }
    return {};
}

const QNativeInterface::QX11Application *x11()
{
    return qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
}

// The next event by `deadline`, or nothing once it has passed or the connection has failed.
Reply<xcb_generic_event_t> nextEvent(xcb_connection_t *connection, Clock::time_point deadline)
{
    for (;;) {
        if (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            return Reply<xcb_generic_event_t>(event);
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (xcb_connection_has_error(connection) || left <= 0) {
            return nullptr;
        }
        pollfd socket{xcb_get_file_descriptor(connection), POLLIN, 0};
        poll(&socket, 1, static_cast<int>(std::min<decltype(left)>(left, 1000)));
    }
}

// The length of `utf8` without the character that a cut may have left unfinished at its end.
qsizetype wholeCharacters(const QByteArray &utf8)
{
    const qsizetype end = utf8.size();
    for (qsizetype i = end - 1; i >= 0 && i >= end - 4; --i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if ((byte & 0xC0) != 0x80) { // the first byte of a character
            const qsizetype length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
            return end - i < length ? i : end;
        }
    }
    return end;
}

// What a transfer brought: its bytes, and whether they are all that the owner had.
struct Transfer {
    QByteArray bytes;
    bool whole = false;
};

class Requestor {
public:
    Requestor(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property, Clock::time_point deadline)
        : m_connection(connection), m_window(window), m_property(property), m_deadline(deadline)
    {
    }

    // The owner's answer to a request for `target`: nothing where it refused or did not answer in time.
    std::optional<Transfer> convert(xcb_atom_t selection, xcb_atom_t target, xcb_atom_t incr, std::uint32_t time,
                                    qsizetype wanted)
    {
        xcb_convert_selection(m_connection, m_window, selection, target, m_property, time);
        xcb_flush(m_connection);
        for (;;) {
            const Reply<xcb_generic_event_t> event = nextEvent(m_connection, m_deadline);
            if (!event) {
                return std::nullopt;
            }
            if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY) {
                continue;
            }
            const auto *notify = reinterpret_cast<const xcb_selection_notify_event_t *>(event.get());
            if (notify->requestor != m_window || notify->selection != selection) {
                continue;
            }
            if (notify->property == XCB_ATOM_NONE) {
                return std::nullopt;
            }
            return read(incr, wanted);
        }
    }

private:
    // At most `wanted` bytes of the property; deleting it tells an INCR owner to send the next part.
    Reply<xcb_get_property_reply_t> property(bool remove, qsizetype wanted)
    {
        const auto words = static_cast<std::uint32_t>((wanted + 3) / 4);
        return Reply<xcb_get_property_reply_t>(xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, remove, m_window, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0, words),
            nullptr));
    }

    std::optional<Transfer> read(xcb_atom_t incr, qsizetype wanted)
    {
        const Reply<xcb_get_property_reply_t> first = property(false, wanted);
        if (!first) {
            return std::nullopt;
        }
        if (first->type != incr) {
            xcb_delete_property(m_connection, m_window, m_property);
            xcb_flush(m_connection);
            if (first->format != 8) {
                return std::nullopt;
            }
            const int length = xcb_get_property_value_length(first.get());
            Transfer transfer;
            transfer.bytes = QByteArray(static_cast<const char *>(xcb_get_property_value(first.get())),
                                        std::min<qsizetype>(length, wanted));
            transfer.whole = first->bytes_after == 0 && length <= wanted;
            return transfer;
        }
        // In steps: the owner writes each after the last was taken, and an empty one ends them. Once enough is
        // there, the rest is left unasked for, and goes with the window.
        xcb_delete_property(m_connection, m_window, m_property);
        xcb_flush(m_connection);
        Transfer transfer;
        while (transfer.bytes.size() < wanted) {
            const Reply<xcb_generic_event_t> event = nextEvent(m_connection, m_deadline);
            if (!event) {
                return transfer;
            }
            const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event.get());
            if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY || notify->window != m_window
                || notify->atom != m_property || notify->state != XCB_PROPERTY_NEW_VALUE) {
                continue;
            }
            const Reply<xcb_get_property_reply_t> step = property(true, wanted - transfer.bytes.size());
            if (!step || step->format != 8) {
                return transfer;
            }
            const int length = xcb_get_property_value_length(step.get());
            if (length == 0) {
                transfer.whole = true;
                break;
            }
            transfer.bytes.append(static_cast<const char *>(xcb_get_property_value(step.get())),
                                  std::min<qsizetype>(length, wanted - transfer.bytes.size()));
            xcb_flush(m_connection);
        }
        return transfer;
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_window;
    xcb_atom_t m_property;
    Clock::time_point m_deadline;
};

} // namespace

bool heldByAnotherProgram(X11Selection selection)
{
    const QNativeInterface::QX11Application *application = x11();
    if (!application) {
        return false;
    }
    xcb_connection_t *connection = application->connection();
    // Atoms last as long as the X server; this program has one.
    static const xcb_atom_t atoms[] = {internAtoms<1>(connection, {selectionName(X11Selection::Clipboard)})[0],
                                       XCB_ATOM_PRIMARY,
                                       internAtoms<1>(connection, {selectionName(X11Selection::Drop)})[0]};
    const Reply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, atoms[static_cast<int>(selection)]), nullptr));
    if (!owner || owner->owner == XCB_WINDOW_NONE) {
        return false;
    }
    // Every window that this program's connection makes, Qt's selection owner's too, has an id of its range.
    const xcb_setup_t *setup = xcb_get_setup(connection);
    return (owner->owner & ~setup->resource_id_mask) != setup->resource_id_base;
}

std::optional<QString> x11SelectionText(X11Selection selection, qsizetype units, Clock::time_point deadline,
                                        std::uint32_t time)
{
    const QNativeInterface::QX11Application *application = x11();
    if (!application || units <= 0) {
        return std::nullopt;
    }
    // The display that Qt opened.
    const QByteArray name = x11DisplayName().toLocal8Bit();
    int screenNumber = 0;
    const std::unique_ptr<xcb_connection_t, ConnectionDeleter> connection(
        xcb_connect(name.isEmpty() ? nullptr : name.constData(), &screenNumber));
    if (xcb_connection_has_error(connection.get())) {
        return std::nullopt;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    for (int i = 0; i < screenNumber && screens.rem > 1; ++i) {
        xcb_screen_next(&screens);
    }
    const auto [selectionAtom, utf8, incr, property] =
        internAtoms<4>(connection.get(), {selectionName(selection), "UTF8_STRING", "INCR", "GPA_CALCULATOR_SELECTION"});
    const xcb_window_t window = xcb_generate_id(connection.get());
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection.get(), 0, window, screens.data->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);

    // Enough bytes for one more character than is wanted, each of up to four bytes in UTF-8: the last ones read
    // may be part of a character, and are then cut off below.
    const qsizetype wanted = 4 * (units + 1);
    Requestor requestor(connection.get(), window, property, deadline);
    for (const xcb_atom_t target : {utf8, xcb_atom_t{XCB_ATOM_STRING}}) {
        std::optional<Transfer> transfer = requestor.convert(selectionAtom, target, incr, time, wanted);
        if (!transfer) {
            if (Clock::now() >= deadline) {
                return std::nullopt;
            }
            continue; // refused: perhaps the other kind of text
        }
        // Qt's own clipboard drops the one NUL that some owners end their text with.
        if (transfer->whole && transfer->bytes.endsWith('\0')) {
            transfer->bytes.chop(1);
        }
        if (!transfer->whole && target == utf8) {
            transfer->bytes.truncate(wholeCharacters(transfer->bytes));
        }
        QString text = target == utf8 ? QString::fromUtf8(transfer->bytes) : QString::fromLatin1(transfer->bytes);
        if (!transfer->whole && text.size() < units) {
            return std::nullopt; // cut short by the deadline: less than the owner's text
        }
        text.truncate(units);
        return text;
    }
    // Every kind refused: the owner holds no text.
    return xcb_connection_has_error(connection.get()) ? std::nullopt : std::optional<QString>(QString());
}
