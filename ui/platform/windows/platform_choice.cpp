// The platform on Windows: Qt's Windows platform, which the program's folder brings; there is no display to find.
#include "ui/platform/platform_choice.h"

PlatformChoice choosePlatform(const QString &)
{
    return {};
}

QString platformFailure(const QString &requestedPlatform)
{
    const QString requested = requestedPlatform.isEmpty() ? qEnvironmentVariable("QT_QPA_PLATFORM") : requestedPlatform;
    const QString name = requested.section(u';', 0, 0).section(u':', 0, 0);
    return QStringLiteral("cannot open the platform '%1'").arg(name.isEmpty() ? QStringLiteral("windows") : name);
}
