// The program's application object: key presses reach the window without waiting for the accessibility registry
// where no assistive tool listens to keys.
#pragma once

#include <QApplication>

class KeystrokeListenerWatch;

// Qt's accessibility bridge (Qt 6.4 to 6.8, QSpiApplicationAdaptor::eventFilter) holds every key press and release
// until the registry has answered whether a tool that listens to keys takes it, as soon as any tool listens to
// anything; a magnifier or a braille tracker then costs each key a round trip. Where the registry has answered that
// it has no keystroke listener, and has told of none since, a key goes on at once, as the bridge passes it on after
// the answer; once the registry tells of a listener registered or gone, or starts anew, keys wait until it has
// answered again and the bridge has passed on every key it held.
// Retest with each newer Qt: tst_atspi_keys and the session benchmark with a plain QApplication.
class Application final : public QApplication {
public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

private:
    KeystrokeListenerWatch *m_keystrokeListeners; // a child of the application
};
