// The window kept whole in a Wayland compositor, and named as its menu entry expects.
#pragma once

class QWidget;

// Call on the window before it is shown. On Wayland it stays whole, and of its fixed size again, when Qt's own
// title bar asks for maximise or full screen, which it does not have, or the compositor gives either unasked. The
// desktop finds its menu entry by the names Qt gives it: on Wayland the app_id (setDesktopFileName's), on X11 WM_CLASS,
// whose class the entry's StartupWMClass names.
void prepareForDesktop(QWidget *window);
