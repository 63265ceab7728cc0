// The start through QApplication on Windows: a platform that cannot be opened said in one line. Nothing is held
// back: Windows' libraries say nothing on stderr at start.
#include "ui/platform/platform_start.h"

#include "ui/platform/platform_choice.h"

#include <cstdio>
#include <cstdlib>

namespace {

PlatformStart *starting = nullptr;
QtMessageHandler passOn = nullptr;

// Qt ends a start-up whose platform cannot be opened (a -platform that the folder has no plugin for) with a fatal
// message, and so with Windows' report of a crash.
void startMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg && starting) {
        starting->fail();
    }
    passOn(type, context, message);
}

} // namespace

PlatformStart::PlatformStart(const char *program, const QString &requestedPlatform)
    : m_program(program), m_requestedPlatform(requestedPlatform)
{
    starting = this;
    passOn = qInstallMessageHandler(startMessage);
}

void PlatformStart::fail()
{
    std::fprintf(stderr, "%s: %s\n", m_program, qPrintable(platformFailure(m_requestedPlatform)));
    std::fflush(stderr);
    std::_Exit(1);
}

void PlatformStart::finish()
{
    qInstallMessageHandler(passOn);
    starting = nullptr;
}

void PlatformStart::release() noexcept {}
