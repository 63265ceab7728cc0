// Text that the window's fonts lack, drawn from whichever installed font has it.
#pragma once

class QLineEdit;

// Where the program's own font configuration is current, which holds the window's families only: from the first
// text in `box` with a character that its font cannot show, the system's whole configuration, with every
// installed font for fallback, and the box's text laid out again in it. Call on each text box as it is made.
void followFallbackFonts(QLineEdit *box);
