// The platform that the window opens on, settled before QApplication, and the one line that says why it cannot.
#include "ui/platform/platform_choice.h"

#include "ui/platform/desktop_settings.h"
#include "ui/platform/wayland_probe.h"
#include "ui/platform/x11_display.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>
#include <QStringList>

#include <xcb/xcb.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <optional>

namespace {

bool socketAnswers(const QByteArray &path, bool abstract)
{
    sockaddr_un address{};
    const qsizetype offset = abstract ? 1 : 0; // an abstract name starts with a zero byte
    if (path.isEmpty() || static_cast<std::size_t>(path.size() + offset) >= sizeof address.sun_path) {
        return false;
    }
    address.sun_family = AF_UNIX;
    std::copy(path.begin(), path.end(), address.sun_path + offset);
    const auto length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool answers = fd >= 0 && connect(fd, reinterpret_cast<const sockaddr *>(&address), length) == 0;
    if (fd >= 0) {
        close(fd);
    }
    return answers;
}

// A local X server is asked only whether its socket takes a connection (where libxcb would connect, abstract
// first): a fraction of what opening an X connection costs at every start. Another host's display is opened.
bool xServerAnswers()
{
    const std::optional<X11DisplayParts> parts = x11DisplayParts();
    if (parts && (parts->host.empty() || parts->host == "unix")) {
        const QByteArray path = "/tmp/.X11-unix/X" + QByteArray::number(parts->number);
        return socketAnswers(path, true) || socketAnswers(path, false);
    }
    const QByteArray name = x11DisplayName().toLocal8Bit();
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

// How long the start-up waits for a Wayland compositor's answer: a running one answers in milliseconds.
constexpr std::chrono::milliseconds waylandPatience{1000};

#if QT_VERSION < QT_VERSION_CHECK(6, 7, 0)
// Qt 6.4's Wayland platform takes text input through the compositor's text-input protocol where it is offered,
// by way of the first seat, and crashes painting a text box where there is no seat (a headless compositor has
// none; QTBUG-114671, fixed in 6.7: retest there and drop this). Without a seat there is no keyboard to type with
// anyway; Qt's compose input context, the one it takes where the compositor has no text input, stands in. An
// input method the user chose is kept, but for Qt's Wayland one, which is the one that crashes.
void avoidTextInputWithoutSeat(const std::optional<WaylandCompositor> &compositor)
{
    const QString inputMethod = qEnvironmentVariable("QT_IM_MODULE");
    if (!inputMethod.isEmpty() && inputMethod != u"wayland") {
        return;
    }
    if (compositor && !compositor->seat) {
        qputenv("QT_IM_MODULE", "compose");
    }
}
#endif

// The font DPI that the X side's clients draw at, as Qt's X11 platform takes it.
double xSideDpi()
{
    const QByteArray name = x11DisplayName().toLocal8Bit();
    int screen = 0;
    xcb_connection_t *connection = xcb_connect(name.isEmpty() ? nullptr : name.constData(), &screen);
    const double dpi = xcb_connection_has_error(connection) == 0 ? desktopFontDpi(connection, screen) : 96;
    xcb_disconnect(connection);
    return dpi;
}

QStringList platformPlugins();

// On a Wayland desktop that also offers X11 (Xwayland), by its densest output. Only then is the X server asked,
// and only where Qt has its Wayland platform.
bool sharperOnWaylandHere(const WaylandCompositor &compositor)
{
    const std::optional<WaylandOutput> output = compositor.densest();
    if (!output || output->density() < 1.01) {
        return false;
    }
    return sharperOnWayland(output->density(), xSideDpi()) && platformPlugins().contains(QStringLiteral("wayland"));
}

QString noX()
{
    const QString display = x11DisplayName();
    return display.isEmpty() ? QStringLiteral("no X display is set (DISPLAY is empty)")
                             : QStringLiteral("cannot open the X display '%1'").arg(display);
}

QString noWayland()
{
    const QString socket = waylandSocket();
    return socket.isEmpty() ? QStringLiteral("no Wayland display: XDG_RUNTIME_DIR is not set")
                            : QStringLiteral("cannot reach the Wayland display at %1").arg(socket);
}

QString silentWayland()
{
    return QStringLiteral("the Wayland display at %1 does not answer").arg(waylandSocket());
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

} // namespace

bool sharperOnWayland(double density, double xDpi)
{
    return density >= 1.01 && std::abs(xDpi / 96 - density) >= 0.05;
}

PlatformChoice choosePlatform(const QString &requestedPlatform)
{
    const QString requested = requestedPlatform.isEmpty() ? qEnvironmentVariable("QT_QPA_PLATFORM") : requestedPlatform;
    // A compositor that started us handed over a connected socket: that one connection is Qt's, not to be asked.
    const bool handedOver = !qEnvironmentVariable("WAYLAND_SOCKET").isEmpty();
    PlatformChoice choice;
    bool waylandAsked = false;
    bool waylandSilent = false;
    const auto askWayland = [&] {
        if (!waylandAsked && !handedOver) {
            const WaylandAnswer answer = askWaylandCompositor(waylandSocket().toStdString(), waylandPatience);
            choice.compositor = answer.compositor;
            waylandSilent = answer.reached && !answer.compositor;
        }
        waylandAsked = true;
        return handedOver || choice.compositor;
    };
    // Unasked, X11 first: there the desktop's own frame is drawn, with the controls the window asks for.
    // But Wayland first where the window is sharper there.
    QStringList platforms;
    if (requested.isEmpty()) {
        const bool x = !x11DisplayName().isEmpty();
        if (x) {
            platforms << QStringLiteral("xcb");
        }
        if (!qEnvironmentVariable("WAYLAND_DISPLAY").isEmpty() || handedOver) {
            askWayland();
            if (x && choice.compositor && sharperOnWaylandHere(*choice.compositor)) {
                platforms.prepend(QStringLiteral("wayland"));
            } else {
                platforms << QStringLiteral("wayland");
            }
        }
        if (platforms.isEmpty()) {
            choice.problem = QStringLiteral("no display: neither DISPLAY nor WAYLAND_DISPLAY is set");
            return choice;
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
                return choice;
            }
            reasons << QStringLiteral("no platform '%1' (the platforms there are: %2)")
                           .arg(name, plugins.join(QStringLiteral(", ")));
            continue;
        }
        if (isX ? xServerAnswers() : askWayland()) {
            if (requested.isEmpty()) {
                qputenv("QT_QPA_PLATFORM", name.toLatin1());
            }
            if (isX) {
                choice.compositor.reset(); // the window is none of the compositor's to fit
                if (waylandSilent) {
                    choice.notice = silentWayland() + QStringLiteral(" within a second; the window opens on X11");
                }
            }
#if QT_VERSION < QT_VERSION_CHECK(6, 7, 0)
            if (!isX) {
                avoidTextInputWithoutSeat(choice.compositor);
            }
#endif
            return choice;
        }
        if (!isX && waylandSilent && !requested.isEmpty()) {
            // Qt, which tries the platforms asked for in their order, would wait for this one's answer for good.
            choice.problem = silentWayland();
            return choice;
        }
        reasons << (isX ? noX() : waylandSilent ? silentWayland() : noWayland());
    }
    choice.problem = reasons.join(QStringLiteral(", and "));
    return choice;
}

QString platformFailure(const QString &requestedPlatform)
{
    const QString requested = requestedPlatform.isEmpty() ? qEnvironmentVariable("QT_QPA_PLATFORM") : requestedPlatform;
    const QString name = requested.section(u';', 0, 0).section(u':', 0, 0);
    if (name == u"xcb") {
        return noX();
    }
    return name.startsWith(u"wayland") ? noWayland() : QStringLiteral("cannot open the platform '%1'").arg(name);
}
