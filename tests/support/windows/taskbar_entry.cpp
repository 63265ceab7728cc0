// Whether the shell lists a window in its taskbar and its Alt+Tab switcher, on Windows.
#include "tests/support/taskbar_entry.h"

#include <QWidget>

#include <windows.h>

bool hasTaskbarEntry(const QWidget &window)
{
    const auto handle = reinterpret_cast<HWND>(window.winId());
    const LONG_PTR styles = GetWindowLongPtrW(handle, GWL_EXSTYLE);
    return (styles & WS_EX_TOOLWINDOW) == 0 && (GetWindow(handle, GW_OWNER) == nullptr || (styles & WS_EX_APPWINDOW));
}
