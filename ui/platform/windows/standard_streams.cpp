// The standard streams on Windows: the console the program was started from, where it has none of its own.
#include "ui/platform/standard_streams.h"

#include <windows.h>

#include <cstdio>

namespace {

// A GUI program gets no console, so what it prints goes nowhere unless its streams were handed to it (a pipe, a
// file). A stream that was not is opened on the console of the program that started it, where there is one.
bool handedOver(DWORD stream)
{
    const HANDLE handle = GetStdHandle(stream);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

} // namespace

// Windows has no SIGPIPE: a write to a closed pipe fails with an error, and the program goes on.
void prepareStandardStreams()
{
    const bool out = handedOver(STD_OUTPUT_HANDLE);
    const bool err = handedOver(STD_ERROR_HANDLE);
    if ((out && err) || !AttachConsole(ATTACH_PARENT_PROCESS)) {
        return;
    }
    if (!out) {
        [[maybe_unused]] FILE *stream = std::freopen("CONOUT$", "w", stdout);
    }
    if (!err) {
        [[maybe_unused]] FILE *stream = std::freopen("CONOUT$", "w", stderr);
    }
}
