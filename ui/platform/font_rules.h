// The rules of the program's own fontconfig configuration, written as fontconfig's XML.
#pragma once

#include "ui/platform/font_configuration.h"

#include <fontconfig/fontconfig.h>

#include <string>
#include <vector>

// Parses `elements`, the inside of a <fontconfig> element, into `config`.
bool parseRules(FcConfig *config, const std::string &elements);

// The system's main configuration file, as fontconfig itself would find it; empty where there is none.
std::string systemConfigurationFile(FcConfig *config);

// The system's main file without its includes, which would bring in every rule file, and without its font
// folders, of which only those that hold the program's families are read: its cache folders, so that the fonts
// are read from the caches that fc-cache wrote, and its few rules of its own.
bool parseSystemRules(FcConfig *config, const std::string &systemFile);

// The font folders given, the system's rendering rules and those of the administrator and the user, and of the
// folders' fonts only the families given, each typeface standing for itself where installed, else its twin.
std::string windowRules(const std::string &systemFile, const std::vector<std::string> &folders,
                        const FontFamilies &families);
