// Whether the desktop lists a window in its taskbar and its window switcher.
#pragma once

class QWidget;

// On X11, as the desktop reads the window's state before it maps it: no _NET_WM_STATE_SKIP_TASKBAR or
// _SKIP_PAGER. On Windows, as the shell reads its styles: an unowned window that is no tool window.
bool hasTaskbarEntry(const QWidget &window);
