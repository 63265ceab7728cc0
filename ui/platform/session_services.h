// What the program takes from the desktop session it starts in: its session manager, only where one is there,
// and its input method, only where it adds something to letter grades and digits.
#pragma once

#include <QString>

// Call before the QApplication is made, with the platform asked for (empty: QT_QPA_PLATFORM's). SESSION_MANAGER is
// kept, for this process, only where it names a listening socket of the user's own on this machine, and then names
// that one alone; else it is removed (a manager gone, as from a terminal or tmux that outlived its desktop session,
// whose name another user may have taken since, or a list of nothing): Qt would wait in libICE's retry, on a socket
// that never answers, and then warn. On X11 the connection to the manager is opened here, within a second, and every
// later read and write on it takes at most a second; a manager that breaks the connection, reports a fatal error or
// stops answering ends the registration, said in one line, and the program goes on. Where the desktop names ibus or
// fcitx as the input method, Qt's compose input takes their place, as on a desktop without one: letter grades and
// digits are on every keyboard, and a daemon would add a round trip at every key (and a candidate list in a CJK mode).
// Dead keys and compose sequences keep working, paste takes any text, and other input methods (on-screen keyboards)
// stay.
void leaveOutIdleSessionServices(const QString &requestedPlatform);

// Call once the QApplication exists. The program has nothing to save or restore, so the session manager is asked
// never to restart it with a saved session; and the session's end ends it at once, as the Exit command does, its
// message box open or not.
void followSessionEnd();
