// What the whole application sets before it makes the window, shared by main and the tests that make a window.
#pragma once

#include <memory>

class QObject;

// Made once QApplication is, before the first window, and kept while windows live: the one look, the accessible
// interfaces of the window's own controls, the text boxes' font as the application's, and the guard in front of
// Qt's AT-SPI adaptor. Qt lays a text box's text out the moment the box is made, in the font the box inherits; so
// with the text boxes' font the application's, no box is laid out twice. The window's surface and the message
// box use it too.
class ApplicationSetUp {
public:
    ApplicationSetUp();
    ApplicationSetUp(const ApplicationSetUp &) = delete;
    ApplicationSetUp &operator=(const ApplicationSetUp &) = delete;
    ~ApplicationSetUp();

private:
    std::unique_ptr<QObject> m_busGuard;
};
