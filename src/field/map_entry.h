// Entering a map by name, and stepping to the map above or below.
#pragma once

// Enters the map named by area.mapName: empties the per-map pools, reads the
// map file, loads the files it names, switches the area, places enemies and
// platforms and re-applies opened boxes, used switches and beaten bosses.
// Returns true when it entered. A missing or bad map file changes nothing:
// the old map stays and area.mapName is set back to its name. A picture or
// music the map names that cannot be read is named on stderr and left out;
// the map is entered all the same.
bool enterMap();

// reload 0: the hero has left the map through the top (y < -64) or the
// bottom; enters the map numbered one lower or higher when its file exists.
// reload 1: re-enters area.mapName as the caller has just set it. Either way
// the hero is placed at the top or bottom edge and all shots and effects are
// removed. Nothing happens when the file is missing.
void stepMapVertically(int reload);

// Removes every shot and effect (the hero's shots may start again at once).
void emptyShotsAndEffects();

// How many times a map has been entered: a new number means a new entry.
int mapEntryCount();

// Puts the hero at the edge of the map just entered: rising in at the bottom
// when he left the last map through the top, else falling in at the top.
void placeHeroAtEdge(bool leftThroughTop);

// On the surface, once the first boss is beaten, the way down opens in the
// bottom row. Map entry calls it; the world tools ask it which cells change.
void applySurfaceRule();

// The new-game state has no map: a failed entry then leaves mapName empty.
void forgetEnteredMap();

// Has the kit decode, on a thread of its own, the pictures that entering a
// map of another area loads: the map pictures (files under \data\ whose
// names begin with "map_") and every enemy sheet, so that no entry waits
// for a decode. Start-up calls it once.
void decodeMapPicturesAhead();
