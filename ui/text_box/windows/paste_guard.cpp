// A text box's paste on Windows: Qt's own, through Windows' clipboard and OLE drag and drop.
#include "ui/text_box/paste_guard.h"

// Windows renders another program's clipboard text on request (WM_RENDERFORMAT) and waits up to 30 s for an owner
// that does not answer; the box takes Qt's paste as it is (retest with a guard of the box's own).
void guardPastes(QLineEdit *) {}
