// The standard streams on Linux: a closed pipe does not end the program.
#include "ui/platform/standard_streams.h"

#include <csignal>

// A write to a pipe that nobody reads any more (the terminal the program was started from closed, a pipeline whose
// reader ended) fails instead of ending the program, and what Qt and the libraries say on stderr is dropped. A
// handler rather than SIG_IGN, which a program started from here would inherit.
void prepareStandardStreams()
{
    struct sigaction action{};
    action.sa_handler = [](int) {};
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, nullptr);
}
