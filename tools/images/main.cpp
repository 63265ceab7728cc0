// Writes the calculator's built-in images: make_images SOURCE_DIR IMAGES_DIR.
// IMAGES_DIR holds the master icon.svg; SOURCE_DIR the hand-tuned icon-16.svg.
#include "icon.h"
#include "logo.h"
#include "png_output.h"
#include "ui/images/grading_scale.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>

namespace {

// Liberation Serif from Debian's fonts-liberation, loaded by file so no other serif can stand in.
QString loadSerif()
{
    const QString folder = u"/usr/share/fonts/truetype/liberation/"_qs;
    QString family;
    for (const char *file : {"LiberationSerif-Regular.ttf", "LiberationSerif-Bold.ttf"}) {
        const int id = QFontDatabase::addApplicationFont(folder + QLatin1StringView(file));
        if (id < 0) {
            qWarning("Cannot load %s%s (install fonts-liberation)", qPrintable(folder), file);
            return {};
        }
        family = QFontDatabase::applicationFontFamilies(id).value(0);
    }
    // The program draws the grading scale for other scale factors in this family, found by name.
    if (family != QStringView(gradingScaleFamily)) {
        qWarning("%s is %s, not the grading scale's family", qPrintable(folder), qPrintable(family));
        return {};
    }
    return family;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3) {
        qWarning("usage: make_images SOURCE_DIR IMAGES_DIR");
        return 2;
    }
    const QDir sources(arguments[1]);
    const QDir images(arguments[2]);
    const QString serif = loadSerif();
    if (serif.isEmpty()) {
        return 1;
    }

    bool ok = true;
    for (int scale : {1, 2}) {
        const QString suffix = scale == 1 ? u".png"_qs : u"@2x.png"_qs;
        ok = savePng(drawGradingScale(scale, serif), images.filePath(u"scale"_qs + suffix)) && ok;
        ok = savePng(drawLogo(scale, serif), images.filePath(u"logo"_qs + suffix)) && ok;
    }
    const QImage small = renderIcon(sources.filePath(u"icon-16.svg"_qs), 16);
    ok = !small.isNull() && savePng(small, images.filePath(u"icon-16.png"_qs)) && ok;
    for (int size : {32, 48}) {
        const QImage icon = renderIcon(images.filePath(u"icon.svg"_qs), size);
        ok = !icon.isNull() && savePng(icon, images.filePath(u"icon-%1.png"_qs.arg(size))) && ok;
    }
    return ok ? 0 : 1;
}
