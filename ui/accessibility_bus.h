// The program's end of the accessibility bus, made safe against what an assistive tool may send.
#pragma once

class QObject;

// Once Qt's bridge has put the window on the accessibility bus, stands in front of it there: edits that Qt
// would carry out unsafely are checked and made through the accessible interfaces, and one message of any size
// no longer stops the connection. Lives as long as `owner`.
void guardAccessibilityBus(QObject *owner);
