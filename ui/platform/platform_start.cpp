// The start through QApplication: what the libraries say held back, a platform that cannot be opened said in one
// line, and a fault on the way reported with what was held.
#include "ui/platform/platform_start.h"

#include "ui/platform/platform_choice.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstddef>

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

PlatformStart::PlatformStart(const char *program, const QString &requestedPlatform)
    : m_program(program), m_requestedPlatform(requestedPlatform)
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
        QStringLiteral("%1: %2\n").arg(m_program, platformFailure(m_requestedPlatform)).toLocal8Bit();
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
