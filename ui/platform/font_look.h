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
// installed. A record is taken only where its files and folders are those of the system's configuration as
// fontconfig parses it now, and every font folder it names (the window's among them) is one of that configuration's
// or within one: a record cannot have a start read more than the system's configuration would.
bool upToDate(const FontFolders &folders);
