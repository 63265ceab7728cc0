// Qt's accessibility bridge turned on, as an assistive tool turns it on.
#pragma once

#include <QString>

// On Linux, the desktop's accessibility bus started as a screen reader starts it; Qt's bridge connects once it is
// there. On Windows, Qt's UI Automation bridge made active, as a tool's first request makes it. Returns why not.
QString turnOnAccessibility();
