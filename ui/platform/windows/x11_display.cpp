// The X display on Windows: there is none; a -display argument is taken and left unused.
#include "ui/platform/x11_display.h"

void nameX11Display(const QString &) {}

QString x11DisplayName()
{
    return {};
}

std::optional<X11DisplayParts> x11DisplayParts()
{
    return std::nullopt;
}
