// Where the game finds its data and where it keeps saves and settings.
#pragma once

#include "frame/text_buffer.h"

#include <string>

// The file an installed copy carries beside its data folders: such a copy
// keeps the player's saves in the player's home even when its own folder
// could be written (by root, for one).
constexpr const char* installedCopyMarker = "\\installed-copy.txt";
// An installed copy's data, seen from the folder of its program (bin/).
constexpr const char* installedDataFromProgram = "\\..\\share\\porukane";
// The game's folder inside the player's data folder.
constexpr const char* userGameFolder = "\\porukane";

// The data folders a base folder must hold, missing ones named with a
// trailing slash and separated by blanks ("data/ map/"); empty when none is
// missing.
std::string missingDataFolders(const TextBuffer& folder);
inline bool hasGameData(const TextBuffer& folder) {
    return missingDataFolders(folder).empty();
}

// The base folder without --data: the program's folder when it holds the
// game's data, else the data of an installed copy (share/porukane beside the
// program's bin/) when that exists, else the program's folder.
TextBuffer defaultBaseFolder();
// The folder named by --data (UTF-8, relative to the working folder or
// absolute) as a base folder.
TextBuffer baseFolderFromOption(const std::string& utf8Folder);

// The rule for the save root: the base folder while the player can write
// it and it is no installed copy, else the player's data folder +
// "\porukane" (the base folder when no home is known).
TextBuffer saveRootFor(const TextBuffer& base, bool baseWritable, bool installedCopy,
                       const TextBuffer& userData);
// That rule applied to the base folder as it is on disk.
TextBuffer chooseSaveRoot(const TextBuffer& base);

// The settings file of a save folder, by its name alone.
constexpr const char* settingsFileName = "config.ini";

// A save folder the game makes for the player in another place than the
// base folder (the player's data folder) starts with the settings the base
// folder carries (\save\config.ini, else \default-config.ini), so a new
// player hears the game, and with the save slots of the base folder's own
// save folder, which the new one replaces (said on stderr). Nothing happens
// when that save folder exists already, or when the base folder carries
// neither settings nor slots.
void seedNewSaveFolder(const TextBuffer& base, const TextBuffer& saveRoot);

// The save root the game uses: saveRoot, its save folder made when
// missing; the base folder when that folder cannot be made elsewhere (the
// saves beside the data are read then, though nothing can be saved).
TextBuffer saveRootInUse(const TextBuffer& base, const TextBuffer& saveRoot);

// What the player is told on stderr about where saves go when it is not the
// save folder beside the data for a reason the player may not expect (that
// folder cannot be written); empty otherwise.
std::string saveRootNote(const TextBuffer& base, const TextBuffer& saveRoot);

// A path of the game's (Shift-JIS, backslashes) as the player reads it.
std::string shownPath(const TextBuffer& path);
