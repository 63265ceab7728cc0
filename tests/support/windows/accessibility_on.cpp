// Qt's accessibility bridge turned on, on Windows: by UI Automation's first request to a window of the program
// (WM_GETOBJECT for its root), as a tool's first look at the window makes it.
#include "tests/support/accessibility_on.h"

#include <QAccessible>
#include <QWidget>

#include <windows.h>

namespace {

// UiaRootObjectId, whose header in mingw-w64 10 does not compile as C++ (a parameter named `new`).
constexpr LPARAM uiaRootObjectId = -25;

} // namespace

QString turnOnAccessibility()
{
    QWidget window;
    SendMessageW(reinterpret_cast<HWND>(window.winId()), WM_GETOBJECT, 0, uiaRootObjectId);
    return QAccessible::isActive() ? QString() : QStringLiteral("Qt's UI Automation bridge stays off");
}
