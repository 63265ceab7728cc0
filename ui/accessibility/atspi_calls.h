// What Qt's AT-SPI adaptor serves on the accessibility bus, and the arguments it reads of each call.
#pragma once

#include <QDBusError>

#include <optional>

class QDBusMessage;

// The error to answer a call with that Qt's adaptor must not be given; none when the adaptor serves the call and
// the call carries exactly the arguments the adaptor reads. The adaptor reads its arguments by position without
// looking at their number or types, so any other call would have it read past them or misread them (Qt 6.4 and
// 6.8's atspiadaptor.cpp; retest: tst_atspi_calls without the filter).
std::optional<QDBusError> refusedCall(const QDBusMessage &message);
