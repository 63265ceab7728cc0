// The program's application object on Windows: Qt's UI Automation bridge holds no key, so keys need nothing.
#include "ui/accessibility/application.h"

// The bridge answers UI Automation's calls as they come and raises its events without waiting for any tool; a
// key reaches the window at once, with or without an assistive tool listening.
Application::Application(int &argc, char **argv) : QApplication(argc, argv), m_keystrokeListeners(nullptr) {}

bool Application::notify(QObject *receiver, QEvent *event)
{
    return QApplication::notify(receiver, event);
}
