// The program's end of the accessibility bus, made safe against what an assistive tool may send.
#pragma once

#include <QObject>

#include <memory>

// Once Qt's bridge has put the window on the accessibility bus, stands in front of it there: every call is
// answered, those Qt cannot take safely refused or made here, whatever their arguments, and one message of any
// size does not stop the connection. Stands there as long as the object returned lives.
std::unique_ptr<QObject> guardAccessibilityBus();
