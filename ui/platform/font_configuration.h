// The program's own fontconfig configuration: the window's families only, with the system's rendering rules.
#pragma once

// Call before the QApplication is made. Unless FONTCONFIG_FILE or FONTCONFIG_PATH names a configuration, or the
// window's fonts are missing, makes fontconfig's current configuration, for this process alone, one that holds
// only the window's families ("Arial" and "MS Sans Serif" where installed, else Liberation Sans, and the
// grading scale's Liberation Serif) under the system's and the user's rendering rules. Reading every installed
// font and every rule file costs more than the rest of the start-up, and more with every font installed, so
// only the font folders that hold these families are read. Which folders those are, a look at the system's
// whole configuration finds at the first start, and again whenever one of its files or folders or a font
// folder has changed; the user's cache folder keeps the answer in between. The system's whole configuration
// is loaded only when a text box first holds a character that the window's fonts lack.
void useWindowFontConfiguration();
