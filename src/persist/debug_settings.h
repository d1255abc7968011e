// The tester's start-up overrides from \debug.ini.
#pragma once

// Reads \debug.ini. Returns 1 when a debug start is enabled: mapName, the
// hero's tile position and values are set, scene is Field, currentSlot -1.
// Returns 0 and changes nothing when the file's switch is 0 or missing.
int readDebugSettings();

// The start position is given in tiles and later turned into pixels; tiles
// beyond this distance are held at it so that nothing overflows.
constexpr int debugTileLimit = 100000;
