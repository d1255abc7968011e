// Which map is loaded, the area it belongs to and the files it uses.
#pragma once

#include "frame/text_buffer.h"

struct AreaState {
    TextBuffer mapName;    // set by the caller before enterMap
    int mapNumber = 0;     // toInt of the last two characters of mapName
    TextBuffer areaPrefix; // mapName without its number, as of the last area change
    TextBuffer areaName;   // Japanese name of the area
    int areaBase = 0;      // the area's first row in the per-map flag tables
    int spawnInterval = 0;
    int spawnLimit = 0;
    int spawnBlocked = 1; // 1 = the random spawner does nothing
    // Files now loaded, so that a map using the same ones loads nothing.
    TextBuffer chipFile;
    TextBuffer backgroundFile;
    TextBuffer itemBoxChipFile;
};
extern AreaState area;

// True for a map name that names a file in \map\ itself: no folder
// separator ('/', or a backslash of its own, not the second byte of a
// double-byte character such as ソ) and no "..". Scripts and debug.ini name
// maps; a name such as "..\map\Slime_02" must not lead out of the folder.
bool mapNameStaysInMapFolder(const TextBuffer& name);

// One row of the area table.
struct AreaInfo {
    const char* prefix;
    const char* name;
    int base;
    int spawnInterval;
    int spawnLimit;
};
// The row of a prefix, or nullptr for a prefix that is no area.
const AreaInfo* findArea(const char* prefix);

// Rows of the per-map flag tables (itemBoxOpened, mapSwitchUsed).
constexpr int firstMapFlagRow = 0;
constexpr int lastMapFlagRow = 1000;

// Row of the current map in itemBoxOpened and mapSwitchUsed.
inline int mapFlagRow() {
    return area.areaBase + area.mapNumber;
}
// A map whose row falls outside the tables keeps no flags: nothing is read
// or written for it.
inline bool mapFlagRowValid() {
    return mapFlagRow() >= firstMapFlagRow && mapFlagRow() <= lastMapFlagRow;
}
