// The desktop's settings on Windows: Qt's Windows platform takes them from Windows itself.
#include "ui/platform/desktop_settings.h"

#include <QAbstractNativeEventFilter>

// Qt's Windows theme is Windows' own and brings no toolkit along: nothing to leave out.
void leaveOutDesktopTheme() {}

// Qt asks Windows for the double-click time, the caret's blink and the drag distance (GetDoubleClickTime,
// GetCaretBlinkTime, GetSystemMetrics), which the system's own settings keep within its bounds.
void followDesktopTimings() {}

// Windows scales the title bars with the window itself (per-monitor DPI awareness).
double desktopScale()
{
    return 1;
}

// Qt follows WM_SETTINGCHANGE and WM_DPICHANGED itself, with values that Windows has checked.
std::unique_ptr<QAbstractNativeEventFilter> watchDesktopSettings(QSize)
{
    return nullptr;
}
