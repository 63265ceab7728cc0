// The fonts on Windows: the system's own, which Qt's Windows font database reads; no configuration of the
// program's own.
#include "ui/platform/font_configuration.h"

// Windows has the window's typefaces installed, and Qt reads the list of installed families from Windows in one
// call, whatever the number of fonts: there is nothing to leave out.
void useFontConfiguration(const FontFamilies &) {}

// So text that the window's fonts lack is drawn through Windows' own font fallback from the start.
bool ownFontConfiguration()
{
    return false;
}

void useSystemFontConfiguration() {}
