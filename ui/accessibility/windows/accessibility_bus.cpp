// Assistive tools on Windows reach the window through UI Automation, which has no bus to guard.
#include "ui/accessibility/accessibility_bus.h"

// A tool's calls reach Qt's UI Automation providers through COM, one at a time on the window's thread, each
// with its own arguments checked by UI Automation's marshalling; the window never waits on a tool, and a tool
// that stops answering holds up only itself. Nothing of the program's stands in front of them.
std::unique_ptr<QObject> guardAccessibilityBus()
{
    return nullptr;
}
