// How the program meets the desktop it runs on: the platform it opens, a start that fails in one line, and the
// window kept whole in a Wayland compositor.
#include "ui/platform/desktop_integration.h"
#include "ui/platform/desktop_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibrary>
#include <QPluginLoader>
#include <QStringList>
#include <QWidget>
#include <QWindow>

#include <wayland-client.h>
#include <xcb/xcb.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace {

bool socketAnswers(const QByteArray &path, bool abstract)
{
    sockaddr_un address{};
    const qsizetype offset = abstract ? 1 : 0;  // an abstract name starts with a zero byte
    if (path.isEmpty() || static_cast<std::size_t>(path.size() + offset) >= sizeof address.sun_path) {
        return false;
    }
    address.sun_family = AF_UNIX;
    std::copy(path.begin(), path.end(), address.sun_path + offset);
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool answers = fd >= 0 && connect(fd, reinterpret_cast<const sockaddr *>(&address), length) == 0;
    if (fd >= 0) {
        close(fd);
    }
    return answers;
}

// The display number of a display on this machine (":0", ":1.0", "unix:2"), or nothing for another host's.
std::optional<int> localDisplayNumber(const QString &display)
{
    QStringView rest(display);
    if (rest.startsWith(u"unix:")) {
        rest = rest.sliced(4);
    }
    if (!rest.startsWith(u':')) {
        return std::nullopt;
    }
    rest = rest.sliced(1);
    if (const qsizetype screen = rest.indexOf(u'.'); screen >= 0) {
        rest.truncate(screen);
    }
    bool ok = false;
    const int number = rest.toInt(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

// A local X server is asked only whether its socket takes a connection (where libxcb would connect, abstract
// first): a fraction of what opening an X connection costs at every start. Another host's display is opened.
bool xServerAnswers(const QString &display)
{
    if (const std::optional<int> number = localDisplayNumber(display)) {
        const QByteArray path = "/tmp/.X11-unix/X" + QByteArray::number(*number);
        return socketAnswers(path, true) || socketAnswers(path, false);
    }
    const QByteArray name = display.toLocal8Bit();
    xcb_connection_t *connection = xcb_connect(name.isEmpty() ? nullptr : name.constData(), nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

// The socket that libwayland would connect to: WAYLAND_DISPLAY (by default wayland-0) in XDG_RUNTIME_DIR.
QString waylandSocket()
{
    QString name = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (name.isEmpty()) {
        name = QStringLiteral("wayland-0");
    }
    if (name.startsWith(u'/')) {
        return name;
    }
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return runtime.isEmpty() ? QString() : runtime + u'/' + name;
}

bool waylandAnswers()
{
    if (!qEnvironmentVariable("WAYLAND_SOCKET").isEmpty()) {
        return true;  // a compositor that started us handed over a connected socket
    }
    return socketAnswers(waylandSocket().toLocal8Bit(), false);
}

// What the start-up needs to know of the Wayland compositor that Qt is to connect to: whether it has a seat, and
// the largest scale of its outputs.
struct WaylandCompositor {
    bool seat = false;
    int scale = 1;
};

// Asked in round trips of its own; nothing where it cannot be asked. libwayland-client is loaded here, where Qt
// would load it next, and not on the way to X11 alone.
std::optional<WaylandCompositor> askWaylandCompositor()
{
    QLibrary library(QStringLiteral("wayland-client"), 0);
    const auto connectDisplay = reinterpret_cast<decltype(&wl_display_connect)>(library.resolve("wl_display_connect"));
    const auto disconnect = reinterpret_cast<decltype(&wl_display_disconnect)>(library.resolve("wl_display_disconnect"));
    const auto roundtrip = reinterpret_cast<decltype(&wl_display_roundtrip)>(library.resolve("wl_display_roundtrip"));
    const auto marshal = reinterpret_cast<decltype(&wl_proxy_marshal_flags)>(library.resolve("wl_proxy_marshal_flags"));
    const auto version = reinterpret_cast<decltype(&wl_proxy_get_version)>(library.resolve("wl_proxy_get_version"));
    const auto addListener = reinterpret_cast<decltype(&wl_proxy_add_listener)>(library.resolve("wl_proxy_add_listener"));
    const auto destroy = reinterpret_cast<decltype(&wl_proxy_destroy)>(library.resolve("wl_proxy_destroy"));
    const auto *registryInterface = reinterpret_cast<const wl_interface *>(library.resolve("wl_registry_interface"));
    const auto *outputInterface = reinterpret_cast<const wl_interface *>(library.resolve("wl_output_interface"));
    if (!connectDisplay || !disconnect || !roundtrip || !marshal || !version || !addListener || !destroy
        || !registryInterface || !outputInterface) {
        return std::nullopt;
    }
    wl_display *display = connectDisplay(nullptr);
    if (!display) {
        return std::nullopt;
    }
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
        .scale = [](void *data, wl_output *, int32_t factor) {
            auto *compositor = static_cast<WaylandCompositor *>(data);
            compositor->scale = std::max(compositor->scale, factor);
        },
        .name = [](void *, wl_output *, const char *) {},
        .description = [](void *, wl_output *, const char *) {},
    };
    static const wl_registry_listener registryListener{
        .global = [](void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t offered) {
            auto *asking = static_cast<Asking *>(data);
            if (std::strcmp(interface, "wl_seat") == 0) {
                asking->compositor.seat = true;
            } else if (std::strcmp(interface, "wl_output") == 0 && offered >= 2) {
                // What wl_registry_bind() does, through the function loaded above.
                wl_proxy *output = asking->bind(reinterpret_cast<wl_proxy *>(registry), WL_REGISTRY_BIND,
                                                asking->output, 2, 0, name, asking->output->name, 2u, nullptr);
                if (output) {
                    asking->outputs.push_back(output);
                    asking->listen(output, reinterpret_cast<void (**)()>(const_cast<wl_output_listener *>(&outputListener)),
                                   &asking->compositor);
                }
            }
        },
        .global_remove = [](void *, wl_registry *, uint32_t) {},
    };
    // What wl_display_get_registry() and wl_registry_add_listener() do.
    auto *displayProxy = reinterpret_cast<wl_proxy *>(display);
    wl_proxy *registry = marshal(displayProxy, WL_DISPLAY_GET_REGISTRY, registryInterface, version(displayProxy), 0, nullptr);
    std::optional<WaylandCompositor> answer;
    // The first round trip lists the globals, the second brings the outputs' scales.
    if (registry && addListener(registry, reinterpret_cast<void (**)()>(const_cast<wl_registry_listener *>(&registryListener)),
                                &asking) == 0
        && roundtrip(display) >= 0 && (asking.outputs.empty() || roundtrip(display) >= 0)) {
        answer = asking.compositor;
    }
    for (wl_proxy *output : asking.outputs) {
        destroy(output);
    }
    if (registry) {
        destroy(registry);
    }
    disconnect(display);
    return answer;
}

#if QT_VERSION < QT_VERSION_CHECK(6, 7, 0)
// Qt 6.4's Wayland platform takes text input through the compositor's text-input protocol where it is offered,
// by way of the first seat, and crashes painting a text box where there is no seat (a headless compositor has
// none; QTBUG-114671, fixed in 6.7: retest there and drop this). Without a seat there is no keyboard to type with
// anyway; Qt's compose input context, the one it takes where the compositor has no text input, stands in. An
// input method the user chose is kept, but for Qt's Wayland one, which is the one that crashes.
void avoidTextInputWithoutSeat(std::optional<WaylandCompositor> compositor)
{
    const QString inputMethod = qEnvironmentVariable("QT_IM_MODULE");
    if (!inputMethod.isEmpty() && inputMethod != u"wayland") {
        return;
    }
    if (!qEnvironmentVariable("WAYLAND_SOCKET").isEmpty()) {
        return;  // the one connection there is belongs to Qt
    }
    if (!compositor) {
        compositor = askWaylandCompositor();
    }
    if (compositor && !compositor->seat) {
        qputenv("QT_IM_MODULE", "compose");
    }
}
#endif

// The font DPI that the X side's clients draw at, as Qt's X11 platform takes it.
double xSideDpi(const QString &display)
{
    const QByteArray name = display.toLocal8Bit();
    int screen = 0;
    xcb_connection_t *connection = xcb_connect(name.isEmpty() ? nullptr : name.constData(), &screen);
    const double dpi = xcb_connection_has_error(connection) == 0 ? desktopFontDpi(connection, screen) : 96;
    xcb_disconnect(connection);
    return dpi;
}

QStringList platformPlugins();

// On a Wayland desktop that also offers X11 (Xwayland): whether X11 clients would be drawn upscaled, blurred,
// so that the window is sharp only as a Wayland client. That is where an output's scale is above 1 and the X
// side's font DPI does not scale X clients to it (GNOME's integer scaling does: its Xwayland draws at the output's
// density, and the settings daemon publishes the DPI to match). Only then is the X server asked, and only where
// Qt has its Wayland platform.
bool sharperOnWayland(const QString &display, std::optional<WaylandCompositor> &compositor)
{
    if (!qEnvironmentVariable("WAYLAND_SOCKET").isEmpty() || !waylandAnswers()) {
        return false;
    }
    compositor = askWaylandCompositor();
    if (!compositor || compositor->scale <= 1) {
        return false;
    }
    if (std::abs(xSideDpi(display) / 96 - compositor->scale) < 0.05) {
        return false;
    }
    return platformPlugins().contains(QStringLiteral("wayland"));
}

QString xDisplayName(const QString &requestedDisplay)
{
    return requestedDisplay.isEmpty() ? qEnvironmentVariable("DISPLAY") : requestedDisplay;
}

QString noX(const QString &requestedDisplay)
{
    const QString display = xDisplayName(requestedDisplay);
    return display.isEmpty() ? QStringLiteral("no X display is set (DISPLAY is empty)")
                             : QStringLiteral("cannot open the X display '%1'").arg(display);
}

QString noWayland()
{
    const QString socket = waylandSocket();
    return socket.isEmpty() ? QStringLiteral("no Wayland display: XDG_RUNTIME_DIR is not set")
                            : QStringLiteral("cannot reach the Wayland display at %1").arg(socket);
}

// The platforms Qt could open, by the keys of the platform plugins where Qt looks for them; read from the
// plugins' metadata, which loads none of them.
QStringList platformPlugins()
{
    QStringList folders = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH").split(u':', Qt::SkipEmptyParts);
    for (const QString &path : QCoreApplication::libraryPaths()) {
        folders << path + QStringLiteral("/platforms");
    }
    QStringList keys;
    for (const QString &folder : folders) {
        const QDir dir(folder);
        for (const QString &file : dir.entryList(QDir::Files)) {
            const QJsonObject metaData = QPluginLoader(dir.filePath(file)).metaData().value(u"MetaData").toObject();
            for (const QJsonValue key : metaData.value(u"Keys").toArray()) {
                keys << key.toString().toLower();
            }
        }
    }
    keys.sort();
    keys.removeDuplicates();
    return keys;
}

// Qt's own Wayland title bar offers maximise (and full screen by a double click) whatever the window's flags, and
// Qt sends the request before anyone hears of it. A compositor that grants it ends the connection of a client
// that then commits another size than the state's (weston does). So the window asks for the normal state at
// once, and takes the state's size for as long as the compositor holds it. The compositor answers every such
// request with the state it gives (xdg-shell's configure): weston and GNOME Shell grant it and give it back, sway
// keeps a floating window as it is; the window is of its fixed size again as soon as the state is the normal one.
// Nothing is mapped afresh, so the focus, the boxes' texts and their cursors stay as they were. A minimised
// window is the compositor's to bring back, as it brings back any other.
class NormalStateKeeper final : public QObject {
public:
    explicit NormalStateKeeper(QWidget *window) : QObject(window), m_window(window), m_designed(window->size())
    {
        QWindow *handle = window->windowHandle();
        handle->installEventFilter(this);
        connect(handle, &QWindow::windowStateChanged, this, [this, handle](Qt::WindowState state) {
            if (state == Qt::WindowMaximized || state == Qt::WindowFullScreen) {
                m_window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
                handle->setWindowStates(Qt::WindowNoState);
            }
        });
    }

    // What the compositor gives comes as a spontaneous event; the window's own requests come as none.
    bool eventFilter(QObject *, QEvent *event) override
    {
        constexpr Qt::WindowStates sized = Qt::WindowMaximized | Qt::WindowFullScreen;
        if (event->type() == QEvent::WindowStateChange && event->spontaneous()
            && !(m_window->windowHandle()->windowStates() & sized)) {
            m_window->setFixedSize(m_designed);
        }
        return false;
    }

private:
    QWidget *m_window;
    QSize m_designed;
};

} // namespace

QString choosePlatform(const QString &requestedPlatform, const QString &requestedDisplay)
{
    const QString requested = requestedPlatform.isEmpty() ? qEnvironmentVariable("QT_QPA_PLATFORM") : requestedPlatform;
    // Unasked, X11 first: there the desktop's own frame is drawn, with the controls the window asks for.
    // But Wayland first where X11 clients would be drawn upscaled.
    QStringList platforms;
    std::optional<WaylandCompositor> compositor;
    if (requested.isEmpty()) {
        const bool x = !xDisplayName(requestedDisplay).isEmpty();
        if (x) {
            platforms << QStringLiteral("xcb");
        }
        if (!qEnvironmentVariable("WAYLAND_DISPLAY").isEmpty() || !qEnvironmentVariable("WAYLAND_SOCKET").isEmpty()) {
            if (x && sharperOnWayland(xDisplayName(requestedDisplay), compositor)) {
                platforms.prepend(QStringLiteral("wayland"));
            } else {
                platforms << QStringLiteral("wayland");
            }
        }
        if (platforms.isEmpty()) {
            return QStringLiteral("no display: neither DISPLAY nor WAYLAND_DISPLAY is set");
        }
    } else {
        // Qt tries a list of platforms in its order, "name:arguments" each; one that opens is enough.
        platforms = requested.split(u';', Qt::SkipEmptyParts);
    }
    QStringList reasons;
    for (const QString &entry : platforms) {
        const QString name = entry.section(u':', 0, 0);
        const bool isX = name == u"xcb";
        if (!isX && !name.startsWith(u"wayland")) {
            // Offscreen, vnc and the like: Qt knows best, where it has such a platform; without one it would
            // abort.
            const QStringList plugins = platformPlugins();
            if (plugins.contains(name.toLower())) {
                return {};
            }
            reasons << QStringLiteral("no platform '%1' (the platforms there are: %2)")
                           .arg(name, plugins.join(QStringLiteral(", ")));
            continue;
        }
        if (isX ? xServerAnswers(xDisplayName(requestedDisplay)) : waylandAnswers()) {
            if (requested.isEmpty()) {
                qputenv("QT_QPA_PLATFORM", name.toLatin1());
            }
#if QT_VERSION < QT_VERSION_CHECK(6, 7, 0)
            if (!isX) {
                avoidTextInputWithoutSeat(compositor);
            }
#endif
            return {};
        }
        reasons << (isX ? noX(requestedDisplay) : noWayland());
    }
    return reasons.join(QStringLiteral(", and "));
}

void prepareForDesktop(QWidget *window)
{
    if (QGuiApplication::platformName().startsWith(u"wayland")) {
        window->winId();  // the native window made, not yet shown
        new NormalStateKeeper(window);
    }
}

QString platformFailure(const QString &requestedPlatform, const QString &requestedDisplay)
{
    const QString requested = requestedPlatform.isEmpty() ? qEnvironmentVariable("QT_QPA_PLATFORM") : requestedPlatform;
    const QString name = requested.section(u';', 0, 0).section(u':', 0, 0);
    if (name == u"xcb") {
        return noX(requestedDisplay);
    }
    return name.startsWith(u"wayland") ? noWayland() : QStringLiteral("cannot open the platform '%1'").arg(name);
}

namespace {

PlatformStart *starting = nullptr;
QtMessageHandler passOn = nullptr;

// Qt ends a start-up whose platform cannot be opened with a fatal message, and so with a core dump.
void startMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg && starting) {
        starting->fail();
    }
    passOn(type, context, message);
}

// A library that crashes inside QApplication has often said why on stderr first; that is printed before the
// program dies as it would have, by the action the signal had before (a core dump, or a sanitizer's report).
constexpr std::array faultSignals{SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
std::array<struct sigaction, faultSignals.size()> actionsBefore{};

void releaseOnFault(int signal, siginfo_t *info, void *);

// Where a library in QApplication has set an action of its own meanwhile, that one stays.
void restoreFaultActions()
{
    for (std::size_t i = 0; i < faultSignals.size(); ++i) {
        struct sigaction now{};
        if (sigaction(faultSignals[i], nullptr, &now) == 0 && (now.sa_flags & SA_SIGINFO) != 0
            && now.sa_sigaction == releaseOnFault) {
            sigaction(faultSignals[i], &actionsBefore[i], nullptr);
        }
    }
}

void releaseOnFault(int signal, siginfo_t *info, void *)
{
    if (starting) {
        starting->release();
    }
    restoreFaultActions();
    // A fault happens again on return, now with the action before; a signal that was sent (abort() sends one)
    // is sent again.
    if (info->si_code <= 0) {
        raise(signal);
    }
}

void catchFaults()
{
    struct sigaction action{};
    action.sa_sigaction = releaseOnFault;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < faultSignals.size(); ++i) {
        sigaction(faultSignals[i], &action, &actionsBefore[i]);
    }
}

} // namespace

PlatformStart::PlatformStart(const char *program, const QString &requestedPlatform, const QString &requestedDisplay)
    : m_program(program), m_requestedPlatform(requestedPlatform), m_requestedDisplay(requestedDisplay)
{
    starting = this;
    passOn = qInstallMessageHandler(startMessage);
    m_stderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    m_held = memfd_create("start-up messages", MFD_CLOEXEC);
    if (m_stderr < 0 || m_held < 0 || dup2(m_held, STDERR_FILENO) < 0) {
        // Nothing is held back, then: the messages go straight out.
        for (const int fd : {m_stderr, m_held}) {
            if (fd >= 0) {
                close(fd);
            }
        }
        m_stderr = m_held = -1;
        return;
    }
    catchFaults();
#if defined(__SANITIZE_ADDRESS__)
    // A sanitizer's report ends the program with no signal.
    __sanitizer_set_death_callback([] {
        if (starting) {
            starting->release();
        }
    });
#endif
}

void PlatformStart::fail()
{
    // Worded only now: an ordinary start never needs it.
    const QByteArray line =
        QStringLiteral("%1: %2\n").arg(m_program, platformFailure(m_requestedPlatform, m_requestedDisplay)).toLocal8Bit();
    const int out = m_stderr >= 0 ? m_stderr : STDERR_FILENO;
    [[maybe_unused]] const ssize_t written = write(out, line.constData(), static_cast<size_t>(line.size()));
    _exit(1);
}

void PlatformStart::finish()
{
    qInstallMessageHandler(passOn);
    if (m_held >= 0) {
        restoreFaultActions();
    }
    starting = nullptr;
    release();
}

void PlatformStart::release() noexcept
{
    if (m_stderr < 0 || m_held < 0) {
        return;
    }
    dup2(m_stderr, STDERR_FILENO);
    close(m_stderr);
    m_stderr = -1;
    // What was said meanwhile, said now.
    char buffer[4096];
    ssize_t size = 0;
    lseek(m_held, 0, SEEK_SET);
    while ((size = read(m_held, buffer, sizeof buffer)) > 0) {
        [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, buffer, static_cast<size_t>(size));
    }
    close(m_held);
    m_held = -1;
}
