// The session manager only where one is there, the input method only where it adds something, and the session's end.
#include "ui/platform/session_services.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QList>
#include <QSessionManager>
#include <QStringList>

#include <sys/stat.h>

#include <algorithm>
#include <optional>

namespace {

// Whether a Unix socket is at the path. A manager's socket file goes when it ends; it is never connected to, as
// a connection that closes unused makes some managers (xsm) crash.
bool socketFileThere(const QByteArray &path)
{
    struct stat status{};
    return stat(path.constData(), &status) == 0 && S_ISSOCK(status.st_mode);
}

// Whether a socket listens at one of the abstract names (written with the '@' that stands for their leading zero
// byte, as the kernel lists them); nothing where the kernel's list cannot be read. The list holds every Unix
// socket of the machine, so only the lines that end in a name are taken apart.
std::optional<bool> abstractSocketListens(const QList<QByteArray> &names)
{
    QFile sockets(QStringLiteral("/proc/net/unix"));
    if (!sockets.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray table = sockets.readAll();
    for (const QByteArray &name : names) {
        const QByteArray ending = ' ' + name + '\n';
        for (qsizetype at = table.indexOf(ending); at >= 0; at = table.indexOf(ending, at + 1)) {
            // "Num RefCount Protocol Flags Type St Inode Path": flag 00010000 marks a listening socket.
            const qsizetype start = table.lastIndexOf('\n', at) + 1;
            const QList<QByteArray> fields = table.mid(start, at - start).simplified().split(' ');
            if (fields.size() >= 4 && fields[3] == "00010000") {
                return true;
            }
        }
    }
    return false;
}

// A manager on this machine listens on a socket path and an abstract name, and they end together; other kinds of
// address (tcp) it may name besides are not looked at. Where it names local sockets and none is there, it has gone.
void leaveOutGoneSessionManager()
{
    if (!qEnvironmentVariableIsSet("SESSION_MANAGER")) {
        return;
    }
    const QByteArray list = qgetenv("SESSION_MANAGER");
    QList<QByteArray> paths;
    QList<QByteArray> abstractNames;
    for (const QByteArray &entry : list.split(',')) {
        // "transport/host:address"; libICE tries "local" at the abstract name first, then at the path.
        const qsizetype slash = entry.indexOf('/');
        const qsizetype colon = entry.indexOf(':', slash + 1);
        const QByteArray transport = entry.left(slash);
        const QByteArray address = entry.mid(colon + 1);
        if (slash < 0 || colon < 0 || address.isEmpty() || (transport != "local" && transport != "unix")) {
            continue;
        }
        if (address.startsWith('@')) {
            abstractNames << address;
        } else {
            paths << address;
            if (transport == "local") {
                abstractNames << '@' + address;
            }
        }
    }
    if (std::any_of(paths.begin(), paths.end(), socketFileThere)) {
        return;
    }
    if (!abstractNames.isEmpty() && abstractSocketListens(abstractNames).value_or(true)) {
        return;
    }
    // An empty list is no manager either; Qt would say so.
    if (!paths.isEmpty() || !abstractNames.isEmpty() || list.trimmed().isEmpty()) {
        qunsetenv("SESSION_MANAGER");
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
class SessionEnd final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit) {
            QCoreApplication::exit(0);
        }
        return false;
    }
};

} // namespace

void leaveOutIdleSessionServices()
{
    leaveOutGoneSessionManager();
    leaveOutInputMethodDaemons();
}

void followSessionEnd()
{
#ifndef QT_NO_SESSIONMANAGER
    // Whichever kind of save the manager asks for, the restart hint it reads is set by then.
    QObject::connect(qGuiApp, &QGuiApplication::commitDataRequest, qGuiApp, neverRestart);
    QObject::connect(qGuiApp, &QGuiApplication::saveStateRequest, qGuiApp, neverRestart);
#endif
    // Only a session manager ends a session; without one, nothing is watched.
    if (qEnvironmentVariableIsSet("SESSION_MANAGER")) {
        qGuiApp->installEventFilter(new SessionEnd(qGuiApp));
    }
}
