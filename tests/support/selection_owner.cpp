// Another program's text on the X display, as a careless or hostile one offers it: a small owner of the clipboard,
// the primary selection or a drag, for the paste tests and the paste benchmark.
//
//   selection_owner [--primary] [--latin1] MODE        holds the clipboard (or the primary selection)
//   selection_owner --drop WINDOW X Y [--types N] [--latin1] MODE
//                                                      drags its text onto WINDOW at the root point X, Y and drops it,
//                                                      announcing N types in its type list where N is given
//
// MODE is one of
//   text TEXT        answers every request for text with TEXT (UTF-8) at once
//   silent           never answers
//   refuse           answers every request, but with no text (as for an image)
//   stall [TEXT]     answers with INCR, then never sends a step, or TEXT as its first and then no other
//   large BYTES      sends BYTES bytes of digits in INCR steps of 256 KiB, made as they are sent
//   property BYTES   sends BYTES bytes of digits as one property on the requestor's window, without INCR
// --latin1 refuses UTF8_STRING, so that only STRING is had (the text in Latin-1). A drag's owner answers only the
// requests that name the drop's time, as Qt's own drags do. Each line on stdout says what happened: "ready" once it
// holds the selection (for a drop: once the drop is sent), "request TARGET" for each request, "sent BYTES" for each
// step, with the bytes sent so far to that requestor, "done BYTES" at a transfer's end, and for a drop
// "status accepted|refused" and "finished accepted|refused", after which it ends.
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t step = 256 * 1024;

struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

xcb_connection_t *connection = nullptr;
xcb_window_t window = 0;

xcb_atom_t atom(std::string_view name)
{
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::string atomName(xcb_atom_t a)
{
    const Reply<xcb_get_atom_name_reply_t> reply(
        xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, a), nullptr));
    return reply ? std::string(xcb_get_atom_name_name(reply.get()),
                               static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get())))
                 : std::string("?");
}

void say(const std::string &line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// A server time of now: the time of a change to a property of our own window.
xcb_timestamp_t serverTime()
{
    const xcb_atom_t stamp = atom("SELECTION_OWNER_TIME");
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, stamp, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(connection);
    while (xcb_generic_event_t *event = xcb_wait_for_event(connection)) {
        const Reply<xcb_generic_event_t> owned(event);
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto *notify = reinterpret_cast<xcb_property_notify_event_t *>(event);
            if (notify->window == window && notify->atom == stamp) {
                return notify->time;
            }
        }
    }
    return XCB_CURRENT_TIME;
}

enum class Mode { Text, Silent, Refuse, Stall, Large, Property };

struct Options {
    Mode mode = Mode::Text;
    std::string text;
    std::size_t bytes = 0;
    bool latin1 = false;
};

// The digits that a large transfer sends, from `offset` on.
std::string digits(std::size_t offset, std::size_t count)
{
    std::string part(count, '0');
    for (std::size_t i = 0; i < count; ++i) {
        part[i] = static_cast<char>('1' + (offset + i) % 9);
    }
    return part;
}

// The characters of UTF-8 `text` that Latin-1 has, in Latin-1.
std::string latin1(const std::string &text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            out += static_cast<char>(byte);
        } else if ((byte & 0xE0) == 0xC0 && i + 1 < text.size()) {
            const unsigned code = ((byte & 0x1Fu) << 6) | (static_cast<unsigned char>(text[++i]) & 0x3Fu);
            if (code < 0x100) {
                out += static_cast<char>(code);
            }
        }
    }
    return out;
}

// An INCR transfer under way to one requestor's property.
struct Transfer {
    xcb_atom_t type;
    std::size_t sent = 0;
    bool stalled = false;
};

class Owner {
public:
    Owner(const Options &options, xcb_atom_t selection, xcb_timestamp_t requiredTime)
        : m_options(options), m_selection(selection), m_requiredTime(requiredTime)
    {
        m_targets = atom("TARGETS");
        m_utf8 = atom("UTF8_STRING");
        m_incr = atom("INCR");
        m_textPlain = atom("text/plain");
        m_textUtf8 = atom("text/plain;charset=utf-8");
    }

    // Answers one SelectionRequest as the mode has it.
    void request(const xcb_selection_request_event_t *request)
    {
        say("request " + atomName(request->target));
        if (m_options.mode == Mode::Silent) {
            return;
        }
        xcb_atom_t property = request->property == XCB_ATOM_NONE ? request->target : request->property;
        const bool text = m_options.mode != Mode::Refuse
            && (m_requiredTime == XCB_CURRENT_TIME || request->time == m_requiredTime)
            && ((request->target == m_utf8 && !m_options.latin1) || request->target == XCB_ATOM_STRING
                || (request->target == m_textUtf8 && !m_options.latin1) || request->target == m_textPlain);
        if (request->target == m_targets && m_options.mode != Mode::Refuse) {
            // A Latin-1 owner offers the first three.
            const std::array<xcb_atom_t, 5> targets{m_targets, XCB_ATOM_STRING, m_textPlain, m_utf8, m_textUtf8};
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor, property, XCB_ATOM_ATOM, 32,
                                m_options.latin1 ? 3 : 5, targets.data());
        } else if (!text) {
            property = XCB_ATOM_NONE;
        } else if (m_options.mode == Mode::Text) {
            const bool utf8 = request->target == m_utf8 || request->target == m_textUtf8;
            const std::string sent = utf8 ? m_options.text : latin1(m_options.text);
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor, property, request->target, 8,
                                static_cast<std::uint32_t>(sent.size()), sent.data());
        } else if (m_options.mode == Mode::Property) {
            // One property of them all, appended to in parts, as no one request may carry it.
            for (std::size_t offset = 0; offset < m_options.bytes; offset += step) {
                const std::string part = digits(offset, std::min(step, m_options.bytes - offset));
                xcb_change_property(connection, offset == 0 ? XCB_PROP_MODE_REPLACE : XCB_PROP_MODE_APPEND,
                                    request->requestor, property, request->target, 8,
                                    static_cast<std::uint32_t>(part.size()), part.data());
            }
        } else {
            const std::uint32_t size = static_cast<std::uint32_t>(std::min<std::size_t>(m_options.bytes, 0x7fffffff));
            const std::uint32_t values[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
            xcb_change_window_attributes(connection, request->requestor, XCB_CW_EVENT_MASK, values);
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor, property, m_incr, 32, 1, &size);
            m_transfers[{request->requestor, property}] = Transfer{request->target, 0, m_options.mode == Mode::Stall};
        }
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request->time;
        notify.requestor = request->requestor;
        notify.selection = request->selection;
        notify.target = request->target;
        notify.property = property;
        xcb_send_event(connection, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<char *>(&notify));
        xcb_flush(connection);
    }

    // The requestor took the last step (deleted the property): the next one, or the empty one that ends it.
    void propertyDeleted(const xcb_property_notify_event_t *notify)
    {
        const auto found = m_transfers.find({notify->window, notify->atom});
        if (found == m_transfers.end() || notify->state != XCB_PROPERTY_DELETE) {
            return;
        }
        Transfer &transfer = found->second;
        if (transfer.stalled) {
            if (transfer.sent == 0 && !m_options.text.empty()) {
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, notify->window, notify->atom, transfer.type, 8,
                                    static_cast<std::uint32_t>(m_options.text.size()), m_options.text.data());
                xcb_flush(connection);
                transfer.sent = m_options.text.size();
                say("sent " + std::to_string(transfer.sent));
            }
            return;
        }
        const std::size_t count = std::min(step, m_options.bytes - transfer.sent);
        const std::string part = digits(transfer.sent, count);
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, notify->window, notify->atom, transfer.type, 8,
                            static_cast<std::uint32_t>(count), part.data());
        xcb_flush(connection);
        if (count == 0) {
            say("done " + std::to_string(transfer.sent));
            m_transfers.erase(found);
            return;
        }
        transfer.sent += count;
        say("sent " + std::to_string(transfer.sent));
    }

    bool owns(xcb_atom_t selection) const { return selection == m_selection; }

private:
    Options m_options;
    xcb_atom_t m_selection;
    xcb_timestamp_t m_requiredTime;
    xcb_atom_t m_targets, m_utf8, m_incr, m_textPlain, m_textUtf8;
    std::map<std::pair<xcb_window_t, xcb_atom_t>, Transfer> m_transfers;
};

void sendClientMessage(xcb_window_t to, xcb_atom_t type, std::initializer_list<std::uint32_t> data)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = to;
    message.type = type;
    std::copy(data.begin(), data.end(), message.data.data32);
    xcb_send_event(connection, 0, to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<char *>(&message));
    xcb_flush(connection);
}

int usage()
{
    std::fprintf(stderr,
                 "usage: selection_owner [--primary | --drop WINDOW X Y [--types N]] [--latin1] "
                 "text TEXT | silent | refuse | stall [TEXT] | large BYTES | property BYTES\n");
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    Options options;
    bool primary = false;
    bool drop = false;
    std::size_t typeCount = 0;
    xcb_window_t target = 0;
    int x = 0;
    int y = 0;
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        const std::string_view option = argv[i];
        if (option == "--primary") {
            primary = true;
        } else if (option == "--types" && i + 1 < argc) {
            typeCount = std::strtoul(argv[++i], nullptr, 10);
        } else if (option == "--latin1") {
            options.latin1 = true;
        } else if (option == "--drop" && i + 3 < argc) {
            drop = true;
            target = static_cast<xcb_window_t>(std::strtoul(argv[++i], nullptr, 0));
            x = std::atoi(argv[++i]);
            y = std::atoi(argv[++i]);
        } else {
            return usage();
        }
    }
    if (i >= argc) {
        return usage();
    }
    const std::string_view mode = argv[i];
    const char *argument = i + 1 < argc ? argv[i + 1] : nullptr;
    if (mode == "text" && argument) {
        options.text = argument;
    } else if (mode == "silent") {
        options.mode = Mode::Silent;
    } else if (mode == "refuse") {
        options.mode = Mode::Refuse;
    } else if (mode == "stall") {
        options.mode = Mode::Stall;
        options.bytes = step;
        options.text = argument ? argument : "";
    } else if ((mode == "large" || mode == "property") && argument) {
        options.mode = mode == "large" ? Mode::Large : Mode::Property;
        options.bytes = std::strtoull(argument, nullptr, 10);
    } else {
        return usage();
    }

    int screenNumber = 0;
    connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "selection_owner: cannot open the display\n");
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int s = 0; s < screenNumber && screens.rem > 1; ++s) {
        xcb_screen_next(&screens);
    }
    const xcb_window_t root = screens.data->root;
    window = xcb_generate_id(connection);
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection, 0, window, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                      XCB_CW_EVENT_MASK, &events);
    const xcb_atom_t selection = drop ? atom("XdndSelection")
        : primary                     ? xcb_atom_t{XCB_ATOM_PRIMARY}
                                      : atom("CLIPBOARD");
    const xcb_timestamp_t time = serverTime();
    xcb_set_selection_owner(connection, window, selection, time);
    const Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr));
    if (!owner || owner->owner != window) {
        std::fprintf(stderr, "selection_owner: the selection was not given to it\n");
        return 1;
    }
    Owner serving(options, selection, drop ? time : XCB_CURRENT_TIME);

    const xcb_atom_t status = atom("XdndStatus");
    bool dropped = false;
    const xcb_atom_t finished = atom("XdndFinished");
    if (drop) {
        // The version, no type list beyond the three types given here, and the copy it proposes.
        const xcb_atom_t types[] = {atom("text/plain;charset=utf-8"), atom("UTF8_STRING"), atom("text/plain")};
        const std::uint32_t version = 5;
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom("XdndAware"), XCB_ATOM_ATOM, 32, 1,
                            &version);
        // A type list, where asked for: the three types over and over, which the target reads as the drag enters.
        std::vector<xcb_atom_t> list(typeCount);
        for (std::size_t t = 0; t < typeCount; ++t) {
            list[t] = types[t % 3];
        }
        if (typeCount > 0) {
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom("XdndTypeList"), XCB_ATOM_ATOM, 32,
                                static_cast<std::uint32_t>(typeCount), list.data());
        }
        sendClientMessage(target, atom("XdndEnter"),
                          {window, (version << 24) | (typeCount > 0 ? 1u : 0u), types[0], types[1], types[2]});
        sendClientMessage(target, atom("XdndPosition"),
                          {window, 0, (static_cast<std::uint32_t>(x) << 16) | static_cast<std::uint32_t>(y & 0xffff),
                           time, atom("XdndActionCopy")});
    } else {
        say("ready");
    }

    while (xcb_generic_event_t *event = xcb_wait_for_event(connection)) {
        const Reply<xcb_generic_event_t> owned(event);
        switch (event->response_type & 0x7f) {
        case XCB_SELECTION_REQUEST: {
            const auto *request = reinterpret_cast<xcb_selection_request_event_t *>(event);
            if (serving.owns(request->selection)) {
                serving.request(request);
            }
            break;
        }
        case XCB_PROPERTY_NOTIFY:
            serving.propertyDeleted(reinterpret_cast<xcb_property_notify_event_t *>(event));
            break;
        case XCB_SELECTION_CLEAR:
            say("lost");
            return 0;
        case XCB_CLIENT_MESSAGE: {
            const auto *message = reinterpret_cast<xcb_client_message_event_t *>(event);
            if (drop && message->type == status && !dropped) {
                dropped = true;
                const bool accepted = (message->data.data32[1] & 1) != 0;
                say(accepted ? "status accepted" : "status refused");
                sendClientMessage(target, atom("XdndDrop"), {window, 0, time});
                say("ready");
            } else if (drop && message->type == finished) {
                say((message->data.data32[1] & 1) != 0 ? "finished accepted" : "finished refused");
                return 0;
            }
            break;
        }
        default:
            break;
        }
    }
    return 0;
}
