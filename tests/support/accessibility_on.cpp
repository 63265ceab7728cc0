// Qt's accessibility bridge turned on, on Linux: through the desktop's accessibility bus.
#include "tests/support/accessibility_on.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>

QString turnOnAccessibility()
{
    const QDBusReply<void> started =
        QDBusConnection::sessionBus().interface()->startService(QStringLiteral("org.a11y.Bus"));
    return started.isValid() ? QString() : started.error().message();
}
