// The program's own fontconfig configuration: its families only, with the system's rendering rules.
#pragma once

#include <string>
#include <vector>

// The families a program draws in, as fontconfig names them: typefaces that may be installed, the metric twin
// that stands in for each of them and for sans-serif, and the serif.
struct FontFamilies {
    std::vector<std::string> typefaces;
    std::string twin;
    std::string serif;

    // Every family of these, the twin and the serif last.
    std::vector<std::string> kept() const
    {
        std::vector<std::string> all = typefaces;
        all.push_back(twin);
        all.push_back(serif);
        return all;
    }
};

// Call before the QApplication is made. Unless FONTCONFIG_FILE or FONTCONFIG_PATH names a configuration, or the
// twin or the serif is missing, makes fontconfig's current configuration, for this process alone, one that holds
// only `families` under the system's and the user's rendering rules. Reading every installed font and every rule
// file costs more than the rest of the start-up, and more with every font installed, so only the font folders
// that hold these families are read. Which folders those are, a look at the system's whole configuration finds at
// the first start, and again whenever one of its files or folders or a font folder has changed; the user's cache
// folder keeps the answer in between.
void useFontConfiguration(const FontFamilies &families);

// Whether the program's own configuration is current.
bool ownFontConfiguration();

// Makes the system's whole configuration current in place of the program's own, once, with every installed font
// for fallback, and has Qt read its font lists again from it.
void useSystemFontConfiguration();
