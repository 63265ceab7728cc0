// What the program takes from the desktop session it starts in: its session manager, only where one is there.
#pragma once

// Call before the QApplication is made. A SESSION_MANAGER whose local sockets are all gone (left in a terminal or
// tmux that outlived its desktop session) is removed for this process, or Qt would wait a second in libICE's retry
// and then warn; a list of tcp addresses only is left to Qt.
void leaveOutIdleSessionServices();

// Call once the QApplication exists. The program has nothing to save or restore, so the session manager is asked
// never to restart it with a saved session; and the session's end ends it at once, as the Exit command does, its
// message box open or not.
void followSessionEnd();
