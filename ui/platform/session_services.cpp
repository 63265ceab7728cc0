// The session manager only where one is there, the input method only where it adds something, and the session's end.
#include "ui/platform/session_services.h"

#include "ui/platform/program_names.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QList>
#include <QScopeGuard>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QStringList>

#include <X11/ICE/ICEconn.h>
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/unix_diag.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The user's listening Unix sockets, from one dump of the kernel's table (sock_diag), which tells each socket's
// owner and state without connecting to it: the abstract names (without their leading zero byte) and the files of
// those bound to a path. Nothing where the kernel does not tell.
struct UsersListeners {
    std::set<std::string> abstractNames;
    std::set<std::pair<dev_t, ino_t>> files;
};

// An attribute's value, copied out, as netlink aligns attributes to 4 bytes only.
template <typename T>
T attributeValue(const char *data)
{
    T value{};
    std::memcpy(&value, data, sizeof value);
    return value;
}

void takeListener(const char *data, std::size_t size, uid_t user, UsersListeners &listeners)
{
    std::optional<std::string> name;
    std::optional<unix_diag_vfs> file;
    std::optional<uid_t> owner;
    for (std::size_t at = NLMSG_ALIGN(sizeof(unix_diag_msg)); at + sizeof(rtattr) <= size;) {
        const auto attribute = attributeValue<rtattr>(data + at);
        if (attribute.rta_len < sizeof(rtattr) || at + attribute.rta_len > size) {
            return;
        }
        const char *value = data + at + RTA_LENGTH(0);
        const std::size_t length = attribute.rta_len - RTA_LENGTH(0);
        if (attribute.rta_type == UNIX_DIAG_NAME) {
            name.emplace(value, length);
        } else if (attribute.rta_type == UNIX_DIAG_VFS && length >= sizeof(unix_diag_vfs)) {
            file = attributeValue<unix_diag_vfs>(value);
        } else if (attribute.rta_type == UNIX_DIAG_UID && length >= sizeof(uid_t)) {
            owner = attributeValue<uid_t>(value);
        }
        at += RTA_ALIGN(attribute.rta_len);
    }
    if (owner != user) {
        return;
    }
    if (name && name->starts_with('\0')) {
        listeners.abstractNames.insert(name->substr(1));
    } else if (file) {
        // The kernel's own device number, which stat() reports encoded otherwise.
        const dev_t device = makedev(file->udiag_vfs_dev >> 20, file->udiag_vfs_dev & 0xfffff);
        listeners.files.emplace(device, file->udiag_vfs_ino);
    }
}

std::optional<UsersListeners> usersListeners()
{
    const int netlink = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (netlink < 0) {
        return std::nullopt;
    }
    const auto closed = qScopeGuard([&] { close(netlink); });
    struct {
        nlmsghdr header;
        unix_diag_req request;
    } question{};
    question.header.nlmsg_len = sizeof question;
    question.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    question.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    question.request.sdiag_family = AF_UNIX;
    question.request.udiag_states = 1 << TCP_LISTEN;
    question.request.udiag_show = UDIAG_SHOW_NAME | UDIAG_SHOW_VFS | UDIAG_SHOW_UID;
    if (send(netlink, &question, sizeof question, 0) != sizeof question) {
        return std::nullopt;
    }
    UsersListeners listeners;
    const uid_t user = geteuid();
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const ssize_t got = recv(netlink, buffer.data(), buffer.size(), 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return std::nullopt;
        }
        const auto size = static_cast<std::size_t>(got);
        for (std::size_t at = 0; at + sizeof(nlmsghdr) <= size;) {
            const auto header = attributeValue<nlmsghdr>(buffer.data() + at);
            if (header.nlmsg_len < sizeof(nlmsghdr) || at + header.nlmsg_len > size) {
                return std::nullopt;
            }
            if (header.nlmsg_type == NLMSG_DONE) {
                return listeners;
            }
            if (header.nlmsg_type == NLMSG_ERROR) {
                return std::nullopt; // a kernel without the Unix sockets' table (unix_diag)
            }
            if (header.nlmsg_len >= NLMSG_LENGTH(sizeof(unix_diag_msg))) {
                takeListener(buffer.data() + at + NLMSG_HDRLEN, header.nlmsg_len - NLMSG_HDRLEN, user, listeners);
            }
            at += NLMSG_ALIGN(header.nlmsg_len);
        }
    }
}

// A Unix socket that an address of SESSION_MANAGER ("transport/host:port") leads libICE to, and the address that
// names that one socket alone.
struct LocalSocket {
    bool abstract;
    std::string name; // the abstract name without its zero byte, or the path
    std::string address;
};

// The sockets libICE would try for one address, in its order: for "local", the abstract name first, then the
// path; for "unix" the path only. A port that is no path is a name in libICE's own folder. Other transports (tcp),
// hosts other than this one (which libICE would look up by name) and names too long for a socket lead nowhere here.
std::vector<LocalSocket> localSockets(const QByteArray &entry, const QByteArray &thisHost)
{
    constexpr std::size_t longestName = sizeof(sockaddr_un::sun_path) - 1;
    const qsizetype slash = entry.indexOf('/');
    const qsizetype colon = entry.lastIndexOf(':');
    if (slash <= 0 || colon < slash) {
        return {};
    }
    const QByteArray transport = entry.left(slash).toLower();
    const QByteArray host = entry.mid(slash + 1, colon - slash - 1);
    std::string port = entry.mid(colon + 1).toStdString();
    const bool local = transport == "local";
    if ((!local && transport != "unix") || port.empty() || port.find('\0') != std::string::npos
        || !(host.isEmpty() || host == "unix" || host.startsWith('/') || host == thisHost)) {
        return {};
    }
    const std::string prefix = transport.toStdString() + '/' + host.toStdString() + ':';
    std::vector<LocalSocket> sockets;
    if (local && port.starts_with('@')) {
        if (port.size() <= longestName) {
            sockets.push_back({true, port.substr(1), prefix + port});
        }
        return sockets;
    }
    if (!port.starts_with('/') && !port.starts_with('@')) {
        port = "/tmp/.ICE-unix/" + port;
    }
    if (local && port.size() + 1 <= longestName) {
        sockets.push_back({true, port, "local/" + host.toStdString() + ":@" + port});
    }
    if (port.size() <= longestName) {
        sockets.push_back({false, port, "unix/" + host.toStdString() + ':' + port});
    }
    return sockets;
}

// The first socket of SESSION_MANAGER's list at which a session manager of the user's listens, as its address:
// another user's socket at a name a manager had (a manager's name is free again once it has gone), a socket file
// that nothing listens at (a manager killed), or a list with no address of this machine's sockets names none.
std::optional<std::string> trustedManager(const QByteArray &list)
{
    utsname names{};
    uname(&names);
    std::vector<LocalSocket> sockets;
    for (const QByteArray &entry : list.split(',')) {
        std::ranges::move(localSockets(entry, names.nodename), std::back_inserter(sockets));
    }
    if (sockets.empty()) {
        return std::nullopt;
    }
    const std::optional<UsersListeners> listeners = usersListeners();
    if (!listeners) {
        return std::nullopt;
    }
    for (const LocalSocket &socket : sockets) {
        struct stat status{};
        if (socket.abstract ? listeners->abstractNames.contains(socket.name)
                            : stat(socket.name.c_str(), &status) == 0 && S_ISSOCK(status.st_mode)
                    && listeners->files.contains({status.st_dev, status.st_ino})) {
            return socket.address;
        }
    }
    return std::nullopt;
}

// The connection to the session manager, opened here before Qt opens its own, which libICE then makes of this
// one; nothing once it is closed.
IceConn managerConnection = nullptr;
// The socket of a registration that has ended, which Qt's notifier of the connection must no longer watch.
int endedConnection = -1;

void followConnectionClosing(IceConn connection, IcePointer, Bool opening, IcePointer *)
{
    if (!opening && connection == managerConnection) {
        managerConnection = nullptr;
    }
}

// libICE's and libSM's own handlers end the program (exit(1)) when the connection fails or the manager reports a
// fatal error; here the registration ends instead, and the manager, told by the socket's end, lets the program go.
void endRegistration(IceConn connection)
{
    const int socket = IceConnectionNumber(connection);
    if (socket == endedConnection) {
        return;
    }
    endedConnection = socket;
    shutdown(socket, SHUT_RDWR);
    std::fprintf(stderr, "%s: the session manager's connection failed; the session's end is no longer followed\n",
                 GPA_PACKAGE);
}

void iceError(IceConn connection, Bool, int, unsigned long, int, int severity, IcePointer)
{
    if (severity != IceCanContinue) {
        endRegistration(connection);
    }
}

void sessionError(SmcConn connection, Bool, int, unsigned long, int, int severity, SmPointer)
{
    if (severity != IceCanContinue) {
        endRegistration(SmcGetIceConnection(connection));
    }
}

// From `bound` on, interrupts the calling thread's blocking system calls, every tenth of a second, until
// destroyed: libICE waits for a manager without a time-out of its own, and takes an interrupted call as failed.
class Deadline {
public:
    explicit Deadline(std::chrono::seconds bound)
    {
        struct sigaction action{};
        action.sa_handler = [](int) {};
        sigemptyset(&action.sa_mask);
        sigaction(SIGALRM, &action, &m_before); // without SA_RESTART
        sigevent event{};
        event.sigev_notify = SIGEV_THREAD_ID;
        event.sigev_signo = SIGALRM;
        event._sigev_un._tid = gettid(); // sigev_notify_thread_id, unnamed in glibc 2.36
        m_armed = timer_create(CLOCK_MONOTONIC, &event, &m_timer) == 0;
        const itimerspec when{.it_interval = {0, 100'000'000}, .it_value = {bound.count(), 0}};
        if (m_armed) {
            timer_settime(m_timer, 0, &when, nullptr);
        }
    }
    Deadline(const Deadline &) = delete;
    Deadline &operator=(const Deadline &) = delete;
    ~Deadline()
    {
        // A signal sent but not yet taken is taken here, not by the handler that was there before.
        sigset_t alarm;
        sigemptyset(&alarm);
        sigaddset(&alarm, SIGALRM);
        sigset_t before;
        pthread_sigmask(SIG_BLOCK, &alarm, &before);
        if (m_armed) {
            timer_delete(m_timer);
        }
        const timespec now{};
        while (sigtimedwait(&alarm, nullptr, &now) == SIGALRM) {
        }
        sigaction(SIGALRM, &m_before, nullptr);
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
    }

private:
    struct sigaction m_before{};
    timer_t m_timer{};
    bool m_armed = false;
};

// Opens the ICE connection to the manager at `address` within a second, for Qt's session manager to share, and
// bounds each later read and write on it to a second, so that a manager that stops answering, or sends less than
// it announced, or reads nothing of what the program answers, ends the registration rather than freezing the
// window. Nothing is left to Qt where the connection cannot be opened so.
// A manager that keeps sending a byte a second keeps a read going for as long: libICE reads each message to its
// end in blocking calls on the main thread, and has no way to read without them.
void openManagerConnection(const std::string &address)
{
    IceSetIOErrorHandler(endRegistration);
    IceSetErrorHandler(iceError);
    SmcSetErrorHandler(sessionError);
    IceAddConnectionWatch(followConnectionClosing, nullptr);
    char error[256] = "";
    {
        const Deadline deadline(std::chrono::seconds(1));
        managerConnection =
            IceOpenConnection(const_cast<char *>(address.c_str()), nullptr, False, 0, sizeof error, error);
    }
    if (!managerConnection) {
        qunsetenv("SESSION_MANAGER");
        return;
    }
    // libICE 1.0 leaves a new connection's range of the peer's protocols unset, and reads it when Qt's session
    // manager asks to share the connection; it is empty until the manager's protocol is set up.
    managerConnection->his_min_opcode = 1;
    managerConnection->his_max_opcode = 0;
    const timeval second{.tv_sec = 1, .tv_usec = 0};
    const int socket = IceConnectionNumber(managerConnection);
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &second, sizeof second);
    setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &second, sizeof second);
}

// Qt registers with the manager that SESSION_MANAGER names, where it is the user's own listening manager on this
// machine, through the connection opened here on X11 (Qt's session manager on Wayland is none). Other kinds of
// address (tcp), of which the kernel cannot say whose they are, are not taken.
void leaveOutUntrustedSessionManager(const QString &requestedPlatform)
{
    if (!qEnvironmentVariableIsSet("SESSION_MANAGER")) {
        return;
    }
    const std::optional<std::string> manager = trustedManager(qgetenv("SESSION_MANAGER"));
    if (!manager) {
        qunsetenv("SESSION_MANAGER");
        return;
    }
    qputenv("SESSION_MANAGER", QByteArray::fromStdString(*manager));
    const QString platform = requestedPlatform.isEmpty() ? qEnvironmentVariable("QT_QPA_PLATFORM") : requestedPlatform;
    if (platform.section(u';', 0, 0).section(u':', 0, 0) == u"xcb") {
        openManagerConnection(*manager);
    }
}

// The input methods Qt would take from the desktop's request: the one QT_IM_MODULE names, or the first of
// QT_IM_MODULES that loads, which Qt reads first since 6.7.
QStringList requestedInputMethods()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
    if (const QString list = qEnvironmentVariable("QT_IM_MODULES"); !list.isEmpty()) {
        return list.split(u';', Qt::SkipEmptyParts);
    }
#endif
    return {qEnvironmentVariable("QT_IM_MODULE")};
}

// Qt's own choices besides the daemons stay in a request: the compositor's text input (Wayland's), and compose.
void leaveOutInputMethodDaemons()
{
    const QStringList requested = requestedInputMethods();
    const auto isDaemon = [](const QString &name) { return name == u"ibus" || name == u"fcitx" || name == u"fcitx5"; };
    const auto isQtOwn = [](const QString &name) { return name == u"wayland" || name == u"compose"; };
    const bool daemonsOnly = std::all_of(requested.begin(), requested.end(),
                                         [&](const QString &name) { return isDaemon(name) || isQtOwn(name); });
    if (daemonsOnly && std::any_of(requested.begin(), requested.end(), isDaemon)) {
        qunsetenv("QT_IM_MODULES");
        qputenv("QT_IM_MODULE", "compose");
    }
}

#ifndef QT_NO_SESSIONMANAGER
// A saved session would start the program again with "-session ID", which it does not take, to restore nothing.
void neverRestart(QSessionManager &manager)
{
    manager.setRestartHint(QSessionManager::RestartNever);
}
#endif

// The session manager ends the session with Qt's Quit event. Qt carries it out by closing the windows, which the
// window refuses while its message box waits for the user; the session's end does not wait.
// Once the registration has ended, Qt's notifier of the connection would have it read the closed socket again and
// again: it is turned off at its first signal (Qt 6.4 to 6.8 keep it on after libICE's failure).
class SessionEnd final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit) {
            QCoreApplication::exit(0);
        }
        if (event->type() == QEvent::SockAct && endedConnection >= 0) {
            auto *notifier = qobject_cast<QSocketNotifier *>(watched);
            if (notifier && notifier->socket() == endedConnection) {
                notifier->setEnabled(false);
                return true;
            }
        }
        return false;
    }
};

} // namespace

void leaveOutIdleSessionServices(const QString &requestedPlatform)
{
    leaveOutUntrustedSessionManager(requestedPlatform);
    leaveOutInputMethodDaemons();
}

void followSessionEnd()
{
#ifndef QT_NO_SESSIONMANAGER
    // Whichever kind of save the manager asks for, the restart hint it reads is set by then.
    QObject::connect(qGuiApp, &QGuiApplication::commitDataRequest, qGuiApp, neverRestart);
    QObject::connect(qGuiApp, &QGuiApplication::saveStateRequest, qGuiApp, neverRestart);
#endif
    // Qt's session manager shares the connection by now, or has failed to register.
    if (managerConnection) {
        IceCloseConnection(std::exchange(managerConnection, nullptr));
    }
    // Only a session manager ends a session; without one, nothing is watched.
    if (qEnvironmentVariableIsSet("SESSION_MANAGER")) {
        qGuiApp->installEventFilter(new SessionEnd(qGuiApp));
    }
}
