// first_frame: starts a program and prints, as the X server sees it, the ms from exec to the first frame painted
// into the program's window, then its resident memory and processor time; bench/README.md says how it catches it.
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <optional>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "monotonic_clock.h"

namespace {

// Starts a child program and follows the X events that its windows cause until one counts as a
// painted frame. main subscribes to window and damage events on the root before it forks, then
// hands every event to a FrameWatcher with the time it was read. The watcher keeps a table of
// top-level windows, picks one as the target when it is mapped, and ends the wait when damage
// falls in it. The exec time and the event times come from one clock, so they can be subtracted.
// Memory is read while the child still lives, and processor time when it is reaped, so that order
// must stay.
struct Options {
    bool verbose = false;
    // The wait between the first frame and the memory reading, so work done in that time counts in
    // both the memory and the processor time.
    int settleMs = 500;
    // Counted from the child's exec time, not from the start of the event loop.
    int timeoutMs = 30'000;
    // NAME=VALUE strings that still point into argv, which outlives their use by putenv in the
    // child.
    std::vector<char *> environment;
    char **program = nullptr;
};

[[noreturn]] void usage()
{
    std::fprintf(
        stderr,
        "usage: first_frame [-v] [--settle-ms N] [--timeout-ms N] [--env NAME=VALUE]... -- PROGRAM [ARGS...]\n");
    std::exit(2);
}

// Reads options up to "--" or the first word without a leading dash; the rest is the program and
// its arguments. An option whose value is missing fails its `i + 1 < argc` test and ends in
// usage(). With "-v --settle-ms 200 -- app x", i stops at 5 and program points at "app".
Options parseOptions(int argc, char **argv)
{
    Options options;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") {
            ++i;
            break;
        }
        if (arg == "-v") {
            options.verbose = true;
        } else if (arg == "--settle-ms" && i + 1 < argc) {
            options.settleMs = std::atoi(argv[++i]);
        } else if (arg == "--env" && i + 1 < argc) {
            options.environment.push_back(argv[++i]);
        } else if (arg == "--timeout-ms" && i + 1 < argc) {
            options.timeoutMs = std::atoi(argv[++i]);
        } else if (arg.starts_with('-')) {
            usage();
        } else {
            break;
        }
    }
    if (i >= argc) {
        usage();
    }
    // argv ends with a null pointer, so its tail is already the vector that execvp needs.
    options.program = argv + i;
    return options;
}

// A window created on the root after the program started, as far as the events have told us.
struct Window {
    // The root until a reparent event says otherwise; root damage counts for the window only while
    // this is the root.
    xcb_window_t parent = XCB_NONE;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool overrideRedirect = false;
    bool mapped = false;
    // The low bits of our DamageCreate request's sequence number, which tag the report it makes at once.
    std::uint16_t damageCreated = 0;
};

// Both rectangles are half-open, so touching edges do not overlap: a window at x 40 and 200 wide
// ends before 240, and an area starting at 240 misses it. The 16-bit fields of the area are
// widened to int before they are added, so the sums can't wrap.
bool intersects(const Window &window, const xcb_rectangle_t &area)
{
    return area.x < window.x + window.width && window.x < area.x + area.width && area.y < window.y + window.height
        && window.y < area.y + area.height;
}

// Gives nothing when the process is gone, and also when it has ended but not been reaped, since
// the status of a zombie has no VmRSS line.
std::optional<long> residentKib(pid_t pid)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/status";
    std::FILE *file = std::fopen(path.c_str(), "r");
    if (file == nullptr) {
        return std::nullopt;
    }
    std::optional<long> kib;
    char line[256];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        if (std::strncmp(line, "VmRSS:", 6) == 0) {
            // strtol skips the blanks before the number and stops at the unit: "VmRSS:   51234 kB"
            // gives 51234.
            kib = std::strtol(line + 6, nullptr, 10);
            break;
        }
    }
    std::fclose(file);
    return kib;
}

// Starts the program with its exec time taken in the child just before execvp and sent back over a pipe that
// closes on a successful exec.
std::optional<std::pair<pid_t, Nanoseconds>> startProgram(char **program, const std::vector<char *> &environment)
{
    int fds[2];
    // Close-on-exec is what reports success: a working exec closes the child's write end, and the
    // parent then reads end of file instead of an error number.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        return std::nullopt;
    }
    if (pid == 0) {
        close(fds[0]);
        for (char *setting : environment) {
            putenv(setting);
        }
        // Taken after the environment is set, so that work is not charged to the program.
        const Nanoseconds execTime = now();
        (void)!write(fds[1], &execTime, sizeof execTime);
        execvp(program[0], program);
        // Saved at once, because the write below may change errno.
        const int error = errno;
        (void)!write(fds[1], &error, sizeof error);
        // _exit, unlike exit, neither runs the parent's exit handlers in the child nor flushes its
        // copy of the stdio buffers.
        _exit(127);
    }
    // With this end still open in the parent, the second read would never see the end of the pipe
    // after a successful exec.
    close(fds[1]);
    Nanoseconds execTime = 0;
    int error = 0;
    const bool gotTime = read(fds[0], &execTime, sizeof execTime) == sizeof execTime;
    // Blocks until the exec has either happened (0 bytes) or failed (a whole int), so the caller
    // gets a pid only for a program that is really running.
    const bool execFailed = read(fds[0], &error, sizeof error) == sizeof error;
    close(fds[0]);
    if (!gotTime || execFailed) {
        std::fprintf(stderr, "first_frame: cannot start %s: %s\n", program[0], std::strerror(error));
        waitpid(pid, nullptr, 0);
        return std::nullopt;
    }
    return std::pair{pid, execTime};
}

// Ends the program: asks first, and forces it if it has not ended within two seconds. Returns the processor time
// it used, in ms of user and system time.
double stopProgram(pid_t pid, int pidFd)
{
    kill(pid, SIGTERM);
    pollfd ended{pidFd, POLLIN, 0};
    // A pidfd becomes readable when its process ends. Without one there is nothing to wait on, so
    // the kill follows the SIGTERM at once.
    if (pidFd < 0 || poll(&ended, 1, 2000) <= 0) {
        kill(pid, SIGKILL);
    }
    rusage usage{};
    // The child stays a zombie until this call, so its pid can't have been reused by the time of
    // the signals above. The usage is complete only now that it has ended.
    wait4(pid, nullptr, 0, &usage);
    const auto ms = [](const timeval &t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Turns the event stream into two times: when the target was mapped and when it was first painted.
// Events must come in the order the server sent them, since a window has to be created, then
// mapped, before its damage counts. The connection is borrowed and must outlive the watcher.
class FrameWatcher {
public:
    FrameWatcher(xcb_connection_t *connection, xcb_window_t root, std::uint8_t damageEvent, bool verbose)
        : m_connection(connection), m_root(root), m_damageEvent(damageEvent), m_verbose(verbose)
    {
    }

    // Handles one event; returns true once the first frame has been seen.
    bool handle(const xcb_generic_event_t *event, Nanoseconds time)
    {
        // The top bit only marks events that a client sent with SendEvent; the rest is the event's
        // type.
        const std::uint8_t type = event->response_type & 0x7f;
        switch (type) {
        case 0:
            // A window that is gone before we attached to it: nothing to measure there.
            log(time, "X error %u", unsigned(reinterpret_cast<const xcb_generic_error_t *>(event)->error_code));
            return false;
        case XCB_CREATE_NOTIFY:
            onCreate(*reinterpret_cast<const xcb_create_notify_event_t *>(event), time);
            return false;
        case XCB_CONFIGURE_NOTIFY:
            onConfigure(*reinterpret_cast<const xcb_configure_notify_event_t *>(event));
            return false;
        case XCB_REPARENT_NOTIFY:
            onReparent(*reinterpret_cast<const xcb_reparent_notify_event_t *>(event), time);
            return false;
        case XCB_MAP_NOTIFY:
            onMap(*reinterpret_cast<const xcb_map_notify_event_t *>(event), time);
            return false;
        case XCB_UNMAP_NOTIFY:
            if (auto found = m_windows.find(reinterpret_cast<const xcb_unmap_notify_event_t *>(event)->window);
                found != m_windows.end()) {
                // The window keeps its entry and, if it is the target, that role; damage is
                // ignored until it is mapped again.
                found->second.mapped = false;
            }
            return false;
        default:
            // The server assigns extension event numbers at run time, so this one can't be a case
            // label.
            if (type == m_damageEvent) {
                return onDamage(*reinterpret_cast<const xcb_damage_notify_event_t *>(event), time);
            }
            return false;
        }
    }

    Nanoseconds mapTime() const { return m_mapTime; }
    Nanoseconds frameTime() const { return m_frameTime; }

private:
    void onCreate(const xcb_create_notify_event_t &event, Nanoseconds time)
    {
        if (event.parent != m_root) {
            return;
        }
        // Attach first, before anything else, so the window can't paint unseen.
        const xcb_damage_damage_t damage = xcb_generate_id(m_connection);
        // Raw rectangles report each piece of damage as it happens, with no need to subtract the
        // region before the next report.
        const xcb_void_cookie_t created =
            xcb_damage_create(m_connection, damage, event.window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        // Once a window is reparented, the root's own subscription no longer covers it; this one
        // follows the window wherever it goes.
        xcb_change_window_attributes(m_connection, event.window, XCB_CW_EVENT_MASK, &mask);
        // xcb only queues requests, so without the flush the attachment would wait in this process
        // while the window paints.
        xcb_flush(m_connection);
        // Sizes include the border on both sides: 200 wide with a border of 1 is stored as 202.
        // The sequence is cut to 16 bits because events carry no more: request 65541 is kept as 5.
        m_windows[event.window] = Window{.parent = m_root,
                                         .x = event.x,
                                         .y = event.y,
                                         .width = event.width + 2 * event.border_width,
                                         .height = event.height + 2 * event.border_width,
                                         .overrideRedirect = event.override_redirect != 0,
                                         .damageCreated = static_cast<std::uint16_t>(created.sequence)};
        log(time, "create 0x%x %dx%d+%d+%d%s", unsigned(event.window), event.width, event.height, event.x, event.y,
            event.override_redirect ? " override-redirect" : "");
    }

    void onConfigure(const xcb_configure_notify_event_t &event)
    {
        if (auto found = m_windows.find(event.window); found != m_windows.end()) {
            Window &window = found->second;
            // The position is relative to the parent, so it can be compared with root damage only
            // while the parent is the root.
            window.x = event.x;
            window.y = event.y;
            window.width = event.width + 2 * event.border_width;
            window.height = event.height + 2 * event.border_width;
        }
    }

    void onReparent(const xcb_reparent_notify_event_t &event, Nanoseconds time)
    {
        if (auto found = m_windows.find(event.window); found != m_windows.end()) {
            found->second.parent = event.parent;
            found->second.x = event.x;
            found->second.y = event.y;
            log(time, "reparent 0x%x into 0x%x", unsigned(event.window), unsigned(event.parent));
        }
    }

    void onMap(const xcb_map_notify_event_t &event, Nanoseconds time)
    {
        auto found = m_windows.find(event.window);
        // A map of a root child is reported twice, through the root's subscription and through the
        // window's own; the flag drops the second.
        if (found == m_windows.end() || found->second.mapped) {
            return;
        }
        found->second.mapped = true;
        log(time, "map 0x%x", unsigned(event.window));
        // The program's window is its first mapped window that is not a popup.
        if (m_target == XCB_NONE && !found->second.overrideRedirect) {
            // Set once and never changed, so later windows can't take over the measurement, and
            // the map time stays that of the first map.
            m_target = event.window;
            m_mapTime = time;
        }
    }

    bool onDamage(const xcb_damage_notify_event_t &event, Nanoseconds time)
    {
        log(time, "damage on 0x%x %ux%u+%d+%d", unsigned(event.drawable), unsigned(event.area.width),
            unsigned(event.area.height), event.area.x, event.area.y);
        if (m_target == XCB_NONE) {
            return false;
        }
        if (auto found = m_windows.find(event.drawable);
            found != m_windows.end() && event.sequence == found->second.damageCreated) {
            // A new damage object reports the window's whole visible area once, painted or not. The report comes
            // while the server handles our DamageCreate, so it bears that request's number: later damage bears
            // the number of the request we sent after it. Whatever was painted before is seen on the root.
            log(time, "  (the damage object's first report, not a paint)");
            return false;
        }
        // The lookup can't fail: the target was found in the table when it was chosen, and entries
        // are never erased.
        const Window &target = m_windows.at(m_target);
        // Damage counts if it is reported on the target itself, or on the root over the target's
        // area. The second way catches a paint that came before the window had its own damage
        // object.
        const bool inTarget = event.drawable == m_target
            || (event.drawable == m_root && target.parent == m_root && intersects(target, event.area));
        if (!inTarget || !target.mapped) {
            return false;
        }
        m_frameTime = time;
        return true;
    }

    template <typename... Args>
    void log(Nanoseconds time, const char *format, Args... args) const
    {
        if (!m_verbose) {
            return;
        }
        std::fprintf(stderr, "%12lld ns  ", static_cast<long long>(time));
        // With no arguments the text is printed as it stands, so a percent sign in it would not be
        // taken as a conversion.
        if constexpr (sizeof...(Args) == 0) {
            std::fputs(format, stderr);
        } else {
            std::fprintf(stderr, format, args...);
        }
        std::fputc('\n', stderr);
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root;
    std::uint8_t m_damageEvent;
    bool m_verbose;
    std::map<xcb_window_t, Window> m_windows;
    xcb_window_t m_target = XCB_NONE;
    Nanoseconds m_mapTime = 0;
    Nanoseconds m_frameTime = 0;
};

} // namespace

int main(int argc, char **argv)
{
    const Options options = parseOptions(argc, argv);

    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection) != 0) {
        std::fprintf(stderr, "first_frame: cannot open the X display\n");
        return 1;
    }
    // Keeps the started program from inheriting this X connection.
    fcntl(xcb_get_file_descriptor(connection), F_SETFD, FD_CLOEXEC);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // xcb_connect gave the display's default screen as an index, and the iterator can only step
    // forward to it.
    for (int i = 0; i < screenNumber; ++i) {
        xcb_screen_next(&screens);
    }
    const xcb_window_t root = screens.data->root;

    // The reply is cached by the connection and belongs to it, so it is not freed, unlike the
    // replies below.
    const xcb_query_extension_reply_t *damageExtension = xcb_get_extension_data(connection, &xcb_damage_id);
    if (damageExtension == nullptr || damageExtension->present == 0) {
        std::fprintf(stderr, "first_frame: the X server has no DAMAGE extension\n");
        return 1;
    }
    // The server ignores damage requests until the client has said which version it speaks.
    free(xcb_damage_query_version_reply(connection, xcb_damage_query_version(connection, 1, 1), nullptr));

    const std::uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &rootMask);
    xcb_damage_create(connection, xcb_generate_id(connection), root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    // A round trip: the server has taken both before the program starts.
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));

    const auto started = startProgram(options.program, options.environment);
    if (!started) {
        return 1;
    }
    const auto [pid, execTime] = *started;
    // Negative where the kernel offers no pidfd; the loop then watches the X connection alone and
    // finds an early exit only through the time-out.
    const int pidFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));

    FrameWatcher watcher(connection, root, damageExtension->first_event + XCB_DAMAGE_NOTIFY, options.verbose);
    // Widened to 64 bits before the multiplication: 30000 ms becomes 30,000,000,000 ns, too large
    // for an int.
    const Nanoseconds deadline = execTime + Nanoseconds{options.timeoutMs} * 1'000'000;
    bool framed = false;
    const char *failure = nullptr;
    while (!framed && failure == nullptr) {
        // Empties the queue before sleeping, since poll sees only the socket and not events that
        // xcb has already read from it.
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            framed = watcher.handle(event, now());
            free(event);
            if (framed) {
                break;
            }
        }
        if (framed) {
            break;
        }
        // xcb_poll_for_event returns null both for an empty queue and for a broken connection, so
        // the two are told apart here.
        if (xcb_connection_has_error(connection) != 0) {
            failure = "lost the X connection";
            break;
        }
        pollfd fds[2] = {{xcb_get_file_descriptor(connection), POLLIN, 0}, {pidFd, POLLIN, 0}};
        const Nanoseconds left = deadline - now();
        if (left <= 0) {
            failure = "no frame before the time-out";
            break;
        }
        // Adding one rounds the wait up: with 400,000 ns left the division gives 0, and poll would
        // return at once, over and over, instead of sleeping 1 ms.
        const int ready = poll(fds, pidFd >= 0 ? 2 : 1, static_cast<int>(left / 1'000'000) + 1);
        if (ready < 0 && errno != EINTR) {
            failure = "poll failed";
        } else if (ready > 0 && pidFd >= 0 && (fds[1].revents & POLLIN) != 0) {
            failure = "the program ended before its first frame";
        }
    }
    if (failure != nullptr) {
        std::fprintf(stderr, "first_frame: %s\n", failure);
        stopProgram(pid, pidFd);
        return 1;
    }

    // Split because tv_nsec must stay below one second: 1500 ms becomes 1 s and 500,000,000 ns.
    const timespec settle{options.settleMs / 1000, (options.settleMs % 1000) * 1'000'000L};
    nanosleep(&settle, nullptr);
    const std::optional<long> rss = residentKib(pid);
    const double processorMs = stopProgram(pid, pidFd);
    xcb_disconnect(connection);
    // Tested only after the child has been reaped and the connection closed, so both outcomes
    // clean up alike.
    if (!rss) {
        std::fprintf(stderr, "first_frame: the program ended before its memory was read\n");
        return 1;
    }
    if (options.verbose) {
        std::fprintf(stderr, "trace: exec_ns=%lld map_ns=%lld frame_ns=%lld\n", static_cast<long long>(execTime),
                     static_cast<long long>(watcher.mapTime()), static_cast<long long>(watcher.frameTime()));
    }
    // The one line on stdout, with messages and traces kept to stderr. A frame 250,000,000 ns
    // after exec prints as 250.000.
    std::printf("%.3f %ld %.3f\n", static_cast<double>(watcher.frameTime() - execTime) / 1e6, *rss, processorMs);
    return 0;
}
