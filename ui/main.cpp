// The calculator's entry point: one window and its event loop.
#include "ui/font_configuration.h"
#include "ui/form1.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    useWindowFontConfiguration();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ostrevin-gpa-calculator"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.ostrevin.gpacalculator"));
    Form1 window;
    QObject::connect(&window, &Form1::programEnded, &app, [] { QCoreApplication::exit(0); });
    window.show();
    return QApplication::exec();
}
