// What the compositor tests ask of a screenshot and of GNOME Shell.
//
//   compositor_probe sharp SCREENSHOT IMAGES_DIR SCALE
//       Whether the screenshot holds the window's two pictures as the program draws them at a whole scale: the
//       built-in images of that scale (ui/images, "@2x" at 2), cut to the picture boxes' inner areas, pixel for
//       pixel. A window drawn at 1x and upscaled by the compositor holds neither. Prints where they are.
//   compositor_probe gnome-windows
//       GNOME Shell's windows, one a line: "wayland" or "x11", the application GNOME matched the window to (its
//       menu entry's name, or "window:N" for none), and the title, tab-separated.
//   compositor_probe gnome-screenshot FILE
//       GNOME Shell's screenshot of its whole screen, at the screen's own pixels, into FILE.
//   compositor_probe x-settings
//       The font DPI that the X display's settings manager publishes to X clients, as Qt takes it; "none" while
//       no manager runs.
//
// GNOME Shell answers these only to the tools it trusts, among them the desktop portal's, whose name on the
// session bus this program takes.
#include "ui/platform/desktop_settings.h"
#include "ui/platform/x11_atoms.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QImage>
#include <QMap>
#include <QTextStream>
#include <QThread>
#include <QVariantMap>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

using Windows = QMap<quint64, QVariantMap>;

// The image of the file, cut to the inner area of a picture box at the scale.
QImage pictureAt(const QString &dir, const QString &name, QSize innerAtOne, int scale)
{
    const QString suffix = scale == 1 ? QString() : QStringLiteral("@%1x").arg(scale);
    QImage image(QStringLiteral("%1/%2%3.png").arg(dir, name, suffix));
    return image.isNull() ? image
                          : image.copy(QRect(QPoint(), innerAtOne * scale)).convertToFormat(QImage::Format_RGB32);
}

// Where the picture stands in the shot, pixel for pixel; nothing where it does not.
std::optional<QPoint> find(const QImage &shot, const QImage &picture)
{
    const int width = picture.width(), height = picture.height();
    // A row of the picture's middle, where its text is, to tell its places apart cheaply.
    const int row = height / 2;
    const auto *want = reinterpret_cast<const QRgb *>(picture.constScanLine(row));
    for (int y = 0; y + height <= shot.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(shot.constScanLine(y + row));
        for (int x = 0; x + width <= shot.width(); ++x) {
            if (std::equal(want, want + width, line + x)) {
                bool whole = true;
                for (int r = 0; r < height && whole; ++r) {
                    const auto *a = reinterpret_cast<const QRgb *>(picture.constScanLine(r));
                    whole = std::equal(a, a + width, reinterpret_cast<const QRgb *>(shot.constScanLine(y + r)) + x);
                }
                if (whole) {
                    return QPoint(x, y);
                }
            }
        }
    }
    return std::nullopt;
}

int sharp(const QString &file, const QString &dir, int scale)
{
    const QImage shot = QImage(file).convertToFormat(QImage::Format_RGB32);
    if (shot.isNull()) {
        std::fprintf(stderr, "no screenshot in %s\n", qPrintable(file));
        return 2;
    }
    // The inner areas of Picture1 and Picture2 at 96 dpi.
    const struct {
        const char *name;
        QSize inner;
    } pictures[] = {{"scale", {477, 237}}, {"logo", {109, 69}}};
    int missing = 0;
    for (const auto &p : pictures) {
        const QImage picture = pictureAt(dir, QString::fromLatin1(p.name), p.inner, scale);
        if (picture.isNull()) {
            std::fprintf(stderr, "no image %s in %s\n", p.name, qPrintable(dir));
            return 2;
        }
        if (const std::optional<QPoint> at = find(shot, picture)) {
            std::printf("%s at %dx: found at %d,%d of the %dx%d screenshot\n", p.name, scale, at->x(), at->y(),
                        shot.width(), shot.height());
        } else {
            std::printf("%s at %dx: not in the %dx%d screenshot\n", p.name, scale, shot.width(), shot.height());
            ++missing;
        }
    }
    return missing == 0 ? 0 : 1;
}

// GNOME Shell's interface, once it trusts this program: it hears of the name's new owner a moment after.
QDBusMessage askShell(const QString &path, const QString &interface, const QString &method,
                      const QVariantList &arguments)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusMessage answer;
    if (!bus.registerService(QStringLiteral("org.freedesktop.impl.portal.desktop.gnome"))) {
        return QDBusMessage::createError(QDBusError::AccessDenied, QStringLiteral("the portal's name is taken"));
    }
    const QDeadlineTimer deadline(10000);
    do {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Shell"), path, interface, method);
        call.setArguments(arguments);
        answer = bus.call(call, QDBus::Block, 20000);
        if (answer.type() != QDBusMessage::ErrorMessage
            || answer.errorName() != u"org.freedesktop.DBus.Error.AccessDenied") {
            break;
        }
        QThread::msleep(100);
    } while (!deadline.hasExpired());
    return answer;
}

int gnomeWindows()
{
    const QDBusMessage answer =
        askShell(QStringLiteral("/org/gnome/Shell/Introspect"), QStringLiteral("org.gnome.Shell.Introspect"),
                 QStringLiteral("GetWindows"), {});
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()) {
        std::fprintf(stderr, "GetWindows: %s\n", qPrintable(answer.errorMessage()));
        return 1;
    }
    Windows windows;
    answer.arguments().first().value<QDBusArgument>() >> windows;
    QTextStream out(stdout);
    for (const QVariantMap &window : std::as_const(windows)) {
        // MetaWindowClientType: 0 for a Wayland client, 1 for an X11 one.
        out << (window.value(QStringLiteral("client-type")).toUInt() == 0 ? "wayland" : "x11") << '\t'
            << window.value(QStringLiteral("app-id")).toString() << '\t'
            << window.value(QStringLiteral("title")).toString() << Qt::endl;
    }
    return 0;
}

int gnomeScreenshot(const QString &file)
{
    const QDBusMessage answer =
        askShell(QStringLiteral("/org/gnome/Shell/Screenshot"), QStringLiteral("org.gnome.Shell.Screenshot"),
                 QStringLiteral("Screenshot"), {false, false, file});
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()
        || !answer.arguments().first().toBool()) {
        std::fprintf(stderr, "Screenshot: %s\n", qPrintable(answer.errorMessage()));
        return 1;
    }
    return 0;
}

int xSettings()
{
    int screen = 0;
    xcb_connection_t *x = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(x)) {
        return 1;
    }
    const auto [selection] = internAtoms<1>(x, {"_XSETTINGS_S" + std::to_string(screen)});
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(x, xcb_get_selection_owner(x, selection), nullptr);
    if (owner && owner->owner != XCB_WINDOW_NONE) {
        std::printf("%d\n", desktopFontDpi(x, screen));
    } else {
        std::printf("none\n");
    }
    std::free(owner);
    xcb_disconnect(x);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    qDBusRegisterMetaType<Windows>();
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.size() == 4 && arguments[0] == u"sharp") {
        return sharp(arguments[1], arguments[2], arguments[3].toInt());
    }
    if (arguments.size() == 1 && arguments[0] == u"gnome-windows") {
        return gnomeWindows();
    }
    if (arguments.size() == 2 && arguments[0] == u"gnome-screenshot") {
        return gnomeScreenshot(arguments[1]);
    }
    if (arguments.size() == 1 && arguments[0] == u"x-settings") {
        return xSettings();
    }
    std::fprintf(stderr,
                 "usage: compositor_probe sharp SCREENSHOT IMAGES_DIR SCALE | gnome-windows | "
                 "gnome-screenshot FILE | x-settings\n");
    return 2;
}
