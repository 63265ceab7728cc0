// The window's scale kept within bounds: a scale that is none dropped, one too large refused or lowered.
#include "ui/platform/scale_bounds.h"

#include "ui/platform/desktop_settings.h"
#include "ui/platform/program_restart.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int titleBar = 32; // in the window's pixels: about what desktops' title bars take at their scale

// What a desktop's frame takes above a window, in its own pixels at 96 dpi: KDE's and GNOME's take 37. The desktop
// draws it at its own scale, its font DPI's, whatever the window's.
constexpr int desktopTitleBar = 40;

// What a Wayland compositor or Qt's own decoration puts round a window, in the compositor's logical pixels: at
// most what they take (sway's and KDE's title bars and edges, Qt's own 30 and 3), as it is not told before the
// window is shown.
constexpr QSize waylandFrame{8, 40};

// Qt reads these as numbers and divides by them, whatever they are; unset, Qt's own scale stands.
void dropScaleThatIsNone(const char *program)
{
    const auto drop = [program](const char *name, const QByteArray &value) {
        std::fprintf(stderr, "%s: ignoring %s=%s, which is no scale the window can be shown at\n", program, name,
                     value.constData());
        qunsetenv(name);
    };
    bool ok = false;
    if (const QByteArray factor = qgetenv("QT_SCALE_FACTOR"); !factor.isEmpty()) {
        if (const double value = factor.toDouble(&ok); ok && !isScale(value)) {
            drop("QT_SCALE_FACTOR", factor);
        }
    }
    if (const QByteArray factors = qgetenv("QT_SCREEN_SCALE_FACTORS"); !factors.isEmpty()) {
        // "1.5;2" by the screens' order, or "NAME=1.5;..." by their names.
        for (const QByteArray &entry : factors.split(';')) {
            if (const double value = entry.mid(entry.lastIndexOf('=') + 1).toDouble(&ok); ok && !isScale(value)) {
                drop("QT_SCREEN_SCALE_FACTORS", factors);
                break;
            }
        }
    }
    if (const QByteArray dpi = qgetenv("QT_FONT_DPI"); !dpi.isEmpty()) {
        // Qt reads it as a whole number, and 0 as unset.
        if (const int value = dpi.toInt(&ok); ok && value != 0 && !isScale(value / 96.0)) {
            drop("QT_FONT_DPI", dpi);
        }
    }
}

// The largest of the desktop's steps, no smaller than 1, at which the client area and a title bar of the height
// given (in the screen's pixels) fit into the room; 1 where none does.
double largestFittingScale(QSize client, QSizeF room, double titleBarHeight)
{
    const double fit = std::min(room.width() / client.width(), (room.height() - titleBarHeight) / client.height());
    return std::max(1.0, std::floor(fit * 4) / 4);
}

} // namespace

double waylandFit(const WaylandCompositor &compositor, QSize clientSize, double asked)
{
    double factor = asked;
    for (const WaylandOutput &output : compositor.outputs) {
        const QSizeF room = QSizeF(output.logicalWidth, output.logicalHeight) - waylandFrame.toSizeF();
        const QSizeF window = clientSize.toSizeF() * asked;
        if (output.logicalWidth <= 0 || (window.width() <= room.width() && window.height() <= room.height())) {
            continue;
        }
        // In the output's own pixels to one of the window's.
        const double density = output.density();
        const double fit = std::min(room.width() / clientSize.width(), room.height() / clientSize.height()) * density;
        const double step = std::max(1.0, std::floor(fit * 4) / 4);
        factor = std::min(factor, step / density);
    }
    return factor;
}

bool isScale(double factor)
{
    return std::isfinite(factor) && factor >= 0.25 && factor <= 10;
}

bool fitsAt(double scale, QSize clientSize, QSizeF room)
{
    return clientSize.width() * scale <= room.width() && (clientSize.height() + titleBar) * scale <= room.height();
}

ScaleBounds::ScaleBounds(const char *program, char *argv[], QSize clientSize,
                         const std::optional<WaylandCompositor> &compositor)
    : m_program(program), m_clientSize(clientSize)
{
    for (char **argument = argv; *argument; ++argument) {
        m_arguments.push_back(*argument);
    }
    m_arguments.push_back(nullptr);
    dropScaleThatIsNone(program);
    // Where the user sets the scale of each screen, or no scale at all, it stands.
    if (!compositor || qEnvironmentVariableIsSet("QT_SCREEN_SCALE_FACTORS")
        || qEnvironmentVariable("QT_ENABLE_HIGHDPI_SCALING") == u"0") {
        return;
    }
    bool ok = false;
    double asked = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    if (!ok) {
        asked = 1;
    }
    if (const double factor = waylandFit(*compositor, clientSize, asked); factor < asked) {
        qputenv("QT_SCALE_FACTOR", QByteArray::number(factor, 'g', 6));
    }
}

void ScaleBounds::keepWithin()
{
    // Elsewhere the compositor scales the window, and Qt's factor from the environment is checked above.
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!QGuiApplication::platformName().startsWith(u"xcb") || !screen) {
        return;
    }
    const double factor = screen->devicePixelRatio();
    const QSizeF room = screen->availableGeometry().size().toSizeF() * factor; // in the screen's pixels
    const QSizeF window = m_clientSize.toSizeF() * factor;
    double scale = factor;
    const bool absurd = !isScale(factor) || window.width() > 3 * room.width() || window.height() > 3 * room.height();
    if (absurd) {
        std::fprintf(stderr,
                     "%s: ignoring the scale %g, at which the window would be several times the screen;"
                     " it keeps its designed size\n",
                     m_program, factor);
        scale = 1;
    } else if (factor > 1) {
        scale = std::min(factor, largestFittingScale(m_clientSize, room, desktopTitleBar * desktopScale()));
    }
    // Started afresh once at most: the scale asked for then is the one Qt takes.
    if (scale == factor || qEnvironmentVariable("QT_ENABLE_HIGHDPI_SCALING") == u"0") {
        return;
    }
    // Qt's factor alone: the desktop's font DPI left out of the scale, and out of what goes by it besides, the
    // style's sizes and the fonts in points (the message box's margins and buttons).
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qputenv("QT_FONT_DPI", "96");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    if (scale == 1) {
        qunsetenv("QT_SCALE_FACTOR");
    } else {
        qputenv("QT_SCALE_FACTOR", QByteArray::number(scale));
    }
    std::fflush(stdout);
    std::fflush(stderr);
    // Where that fails, the window opens at the scale Qt has.
    restartProgram(m_arguments.data());
}
