// The record, kept between starts in the user's cache folder, of what a look at the system's font configuration
// found.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

// What a look found: the environment that names the user's places, every configuration file and folder and every
// font folder with the time each had then, and the font folders that hold the window's families.
struct FontFolders {
    std::vector<std::pair<std::string, std::string>> environment;
    std::vector<std::pair<std::string, long long>> checked;     // the configuration's files and folders
    std::vector<std::pair<std::string, long long>> fontFolders; // every font folder of the configuration
    std::vector<std::string> window;                            // those of them that hold the window's families
    // Whether every time checked was older than the look; not recorded. A folder changed while it was being read
    // keeps its new time with what was read before the change, and what was read must not be kept.
    bool settled = true;
};

// The record's folder: $XDG_CACHE_HOME/ostrevin-gpa-calculator where XDG_CACHE_HOME is an absolute path (the XDG
// rule ignores any other), else $HOME/.cache/ostrevin-gpa-calculator where HOME is one; nothing without either.
// Made of the environment's bytes as they are, whatever their encoding.
std::optional<std::string> fontRecordFolder();

// The record in `folder`, if it holds one whole and sound: a regular file of at most 1 MiB, reached without
// following a link and without waiting for anything, of this kind, complete to its last line, every window folder
// among its font folders. A symlink, a FIFO, a device, a folder or a cut or forged record gives nothing.
std::optional<FontFolders> readFontRecord(const std::string &folder);

// Replaces the record in `folder` by a new file beside it, renamed over it once every byte is written: a start
// reads the old record or the new, never part of one, and a link there is replaced, never written through. The
// folder, and any above it, is made for the user alone where it is missing. False where a step failed, the old
// record, or none, then left as it was.
bool writeFontRecord(const std::string &folder, const FontFolders &folders);
