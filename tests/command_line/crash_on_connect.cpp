// Preloaded into the program by the command line test: a library that says what went wrong on stderr, then
// crashes, inside QApplication, where Qt's X11 platform connects to the X server. CRASH_ON_CONNECT says how:
// "abort", or "fault" (a write through a null pointer).
#include <cstdio>
#include <cstdlib>
#include <cstring>

struct xcb_connection_t;

extern "C" xcb_connection_t *xcb_connect(const char *, int *)
{
    std::fputs("crash_on_connect: the X connection went wrong\n", stderr);
    const char *how = std::getenv("CRASH_ON_CONNECT");
    if (how && std::strcmp(how, "abort") == 0) {
        std::abort();
    }
    int *volatile nowhere = nullptr;
    *nowhere = 1;
    return nullptr;
}
