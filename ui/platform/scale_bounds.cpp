// The window's scale kept within bounds: a scale that is none dropped, one too large refused or lowered.
#include "ui/platform/scale_bounds.h"

#include "ui/platform/program_restart.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int titleBar = 32; // in the window's pixels: about what desktops' title bars take at their scale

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

// The largest of the desktop's steps, no smaller than 1, at which the client area and a title bar fit into the
// room; 1 where none does.
double largestFittingScale(QSize client, QSizeF room)
{
    const double fit = std::min(room.width() / client.width(), room.height() / (client.height() + titleBar));
    return std::max(1.0, std::floor(fit * 4) / 4);
}

} // namespace

bool isScale(double factor)
{
    return std::isfinite(factor) && factor >= 0.25 && factor <= 10;
}

bool fitsAt(double scale, QSize clientSize, QSizeF room)
{
    return clientSize.width() * scale <= room.width() && (clientSize.height() + titleBar) * scale <= room.height();
}

ScaleBounds::ScaleBounds(const char *program, char *argv[], QSize clientSize)
    : m_program(program), m_clientSize(clientSize)
{
    for (char **argument = argv; *argument; ++argument) {
        m_arguments.push_back(*argument);
    }
    m_arguments.push_back(nullptr);
    dropScaleThatIsNone(program);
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
        scale = std::min(factor, largestFittingScale(m_clientSize, room));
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
