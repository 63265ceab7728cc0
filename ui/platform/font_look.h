// The look at the system's whole font configuration: where the program's families are, and what decided it.
#pragma once

#include "ui/platform/font_record.h"

#include <optional>
#include <string>
#include <vector>

// The system's whole configuration, as any other program would load it: the folders of every face of `families`,
// wherever a rule file put them, and every file and folder that decided it. Nothing where fontconfig loads none.
std::optional<FontFolders> lookAtSystemFonts(const std::vector<std::string> &families);

// While no file or folder that a look checked has changed and the environment names the same places, another
// look would find the same folders; that look costs as much as the rest of the start-up, and more with every font
// installed.
bool upToDate(const FontFolders &folders);
