// The command line, read before any window exists: a request for help or the version, an error, or the
// platform and display to open the window on.
#pragma once

#include <QString>

#include <optional>

struct CommandLine {
    std::optional<int> exitStatus; // set when the program is done once the command line is answered
    QString platform;              // -platform NAME, as Qt reads it
    QString display;               // -display DISPLAY, as Qt's X11 platform reads it
};

// Answers --help, --version and mistakes on stdout or stderr.
CommandLine readCommandLine(int argc, char *argv[]);
