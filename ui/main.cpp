// The calculator's entry point: the command line, a display to open on, the fonts, then one window and its
// event loop.
#include "ui/accessibility/application.h"
#include "ui/application_set_up.h"
#include "ui/form1.h"
#include "ui/platform/command_line.h"
#include "ui/platform/desktop_integration.h"
#include "ui/platform/desktop_settings.h"
#include "ui/platform/platform_choice.h"
#include "ui/platform/platform_start.h"
#include "ui/platform/program_names.h"
#include "ui/platform/scale_bounds.h"
#include "ui/platform/session_services.h"
#include "ui/platform/standard_streams.h"
#include "ui/platform/x11_display.h"
#include "ui/window_font.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    prepareStandardStreams();
    // All of this before QApplication, which aborts when it finds no display.
    const CommandLine commandLine = readCommandLine(argc, argv);
    if (commandLine.exitStatus) {
        return *commandLine.exitStatus;
    }
    nameX11Display(commandLine.display);
    const PlatformChoice platform = choosePlatform(commandLine.platform);
    for (const QString &line : {platform.notice, platform.problem}) {
        if (!line.isEmpty()) {
            std::fprintf(stderr, "%s: %s\n", GPA_PACKAGE, qPrintable(line));
        }
    }
    if (!platform.problem.isEmpty()) {
        return 1;
    }
    leaveOutDesktopTheme();
    useWindowFontConfiguration();
    leaveOutIdleSessionServices(commandLine.platform);
    // The program uses none of the desktop portal's services. Qt 6.8 asks the portal for its version at start
    // anyway, and where no session bus answers it leaves the call's watcher behind (retest: no_session_bus under
    // the sanitizers).
    if (!qEnvironmentVariableIsSet("QT_NO_XDG_DESKTOP_PORTAL")) {
        qputenv("QT_NO_XDG_DESKTOP_PORTAL", "1");
    }

    const QSize client(pixels(form1Window.width), pixels(form1Window.height));
    ScaleBounds scale(GPA_PACKAGE, argv, client, platform.compositor);
    PlatformStart start(GPA_PACKAGE, commandLine.platform);
    Application app(argc, argv);
    start.finish();
    scale.keepWithin();
    QApplication::setApplicationName(QStringLiteral(GPA_PACKAGE));
    QApplication::setApplicationVersion(QStringLiteral(GPA_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral(GPA_APP_ID));
    followDesktopTimings();
    followSessionEnd();
    const auto settingsWatch = watchDesktopSettings(client);
    const ApplicationSetUp setUp;
    Form1 window;
    QObject::connect(&window, &Form1::programEnded, &app, [] { QCoreApplication::exit(0); });
    prepareForDesktop(&window);
    window.show();
    return QApplication::exec();
}
