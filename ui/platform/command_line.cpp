// The command line: the options the program takes, and what it says of any other.
#include "ui/platform/command_line.h"

#include "ui/platform/program_names.h"

#include <QCommandLineParser>
#include <QStringList>

#include <cstdio>

namespace {

constexpr const char *usage = "Usage: " GPA_PACKAGE " [OPTION...]\n"
                              "Opens the Ostrevin GPA calculator's window.\n"
                              "\n"
                              "  -h, --help          show this help and exit\n"
                              "  -v, --version       show the version and exit\n"
                              "  -platform NAME      open the window through this Qt platform (xcb, wayland)\n"
                              "  -display DISPLAY    open the window on this X display\n";

} // namespace

CommandLine readCommandLine(int argc, char *argv[])
{
    if (argc <= 1) {
        return {}; // as the menu starts it: nothing to parse, and no parser to pay for at every start
    }
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    QCommandLineParser parser;
    // Qt's own options are single-dash words; -h and -v are read the same way.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    const QCommandLineOption platform(QStringLiteral("platform"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption display(QStringLiteral("display"), QString(), QStringLiteral("DISPLAY"));
    parser.addOptions({help, version, platform, display});

    CommandLine line;
    QString error;
    if (!parser.parse(arguments)) {
        // Qt words its parser's errors as sentences; the program's messages are a lower-case phrase after its
        // name, with no full stop.
        error = parser.errorText();
        if (error.endsWith(u'.')) {
            error.chop(1);
        }
        if (!error.isEmpty()) {
            error[0] = error[0].toLower();
        }
    } else if (!parser.positionalArguments().isEmpty()) {
        error = QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().constFirst());
    }
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s: %s\n%s", GPA_PACKAGE, qPrintable(error), usage);
        line.exitStatus = 2;
    } else if (parser.isSet(help)) {
        std::fputs(usage, stdout);
        line.exitStatus = 0;
    } else if (parser.isSet(version)) {
        std::puts(GPA_PACKAGE " " GPA_VERSION);
        line.exitStatus = 0;
    } else {
        line.platform = parser.value(platform);
        line.display = parser.value(display);
    }
    return line;
}
