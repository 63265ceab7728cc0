// The X display that the program opens: the one its command line names, else DISPLAY's.
#include "ui/platform/x11_display.h"

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

QString requestedDisplay;

} // namespace

void nameX11Display(const QString &requested)
{
    requestedDisplay = requested;
}

QString x11DisplayName()
{
    return requestedDisplay.isEmpty() ? qEnvironmentVariable("DISPLAY") : requestedDisplay;
}

std::optional<X11DisplayParts> x11DisplayParts()
{
    const QByteArray name = x11DisplayName().toLocal8Bit();
    char *host = nullptr;
    X11DisplayParts parts;
    if (name.isEmpty() || !xcb_parse_display(name.constData(), &host, &parts.number, &parts.screen)) {
        return std::nullopt;
    }
    parts.host = host;
    std::free(host);
    return parts;
}
