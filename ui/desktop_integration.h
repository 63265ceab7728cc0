// What the program does for the desktops it runs on: it picks the platform the window opens on, before
// QApplication exists (which aborts when it finds no display), and keeps the window reachable and whole
// when a Wayland compositor's title bar offers minimise or maximise, which the window does not have.
#pragma once

#include <QString>

class QWidget;

// Settles the platform for QApplication: the requested one (a -platform argument or QT_QPA_PLATFORM), or
// else X11 where an X server answers, through Xwayland on a Wayland desktop too, and Wayland where only a
// Wayland compositor does. Returns a one-line reason when the window can be opened nowhere.
QString choosePlatform(const QString &requestedPlatform, const QString &requestedDisplay);

// Steps taken for the whole process before QApplication.
void prepareProcess();

// Installed on the shown window.
void keepWindowReachable(QWidget *window);
