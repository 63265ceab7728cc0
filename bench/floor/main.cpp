// gpa_floor: shows the floor window, the yardstick for the calculator's start-up.
#include "floor_window.h"

#include <QApplication>
#include <QDialog>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QDialog window;
    buildFloorWindow(window);
    window.show();
    return app.exec();
}
