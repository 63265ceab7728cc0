// The session on Windows: nothing to leave out, and the session's end is Windows' own.
#include "ui/platform/session_services.h"

// Windows has neither SESSION_MANAGER nor an input method daemon: its input methods (IMEs) run in the program's
// own process, and only for the keyboards that ask for one.
void leaveOutIdleSessionServices(const QString &) {}

// Windows restarts a program after a log-off only where it registered for it (RegisterApplicationRestart), which
// neither Qt nor the program does; and once the session's end is answered (WM_ENDSESSION), Windows ends the
// process, its message box open or not.
void followSessionEnd() {}
