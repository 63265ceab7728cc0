// A text box's paste, context menu and drop of text that another program holds: fetched within a second, and no
// more of it than the box can take.
#pragma once

class QLineEdit;

// Installs on `box`, before any other event filter of it. Where this program holds the clipboard, the primary
// selection or the drag, or nobody does, Qt's own paste, menu and drop run. Where another program holds it, Qt
// would wait up to 5 s for each of its requests and take in all the owner sends (qxcbclipboard.cpp's fixed
// timeout, Qt 6.4 to 6.8: retest with a new Qt); instead Ctrl+V, Shift+Insert, the middle button, the menu's Paste
// and a drop take what the box can hold through x11SelectionText, by a second at most, and insert it as Qt's paste
// and drop do (the box's limit and validator, an undo step of its own). The box's menu is then Qt's, item for
// item, with Paste enabled while another program holds the clipboard, without asking that program for its text.
void guardPastes(QLineEdit *box);
