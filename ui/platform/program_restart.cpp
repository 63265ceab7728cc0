// The program started afresh on Linux: the same process, through execv.
#include "ui/platform/program_restart.h"

#include <unistd.h>

void restartProgram(char *const arguments[])
{
    // The program itself, as valgrind and the like tell it (they give /proc/self/exe their own).
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) {
        self[length] = '\0';
        execv(self, arguments);
    }
}
