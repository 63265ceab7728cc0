// What the program takes from the desktop session it starts in: its session manager, only where one is there,
// and its input method, only where it adds something to letter grades and digits.
#pragma once

// Call before the QApplication is made. A SESSION_MANAGER whose local sockets are all gone (left in a terminal or
// tmux that outlived its desktop session) is removed for this process, or Qt would wait a second in libICE's retry
// and then warn; a list of tcp addresses only is left to Qt. Where the desktop names ibus or fcitx as the input
// method, Qt's compose input takes their place, as on a desktop without one: letter grades and digits are on every
// keyboard, and a daemon would add a round trip at every key (and a candidate list in a CJK mode). Dead keys and
// compose sequences keep working, paste takes any text, and other input methods (on-screen keyboards) stay.
void leaveOutIdleSessionServices();

// Call once the QApplication exists. The program has nothing to save or restore, so the session manager is asked
// never to restart it with a saved session; and the session's end ends it at once, as the Exit command does, its
// message box open or not.
void followSessionEnd();
