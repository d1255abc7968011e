// The route bot's itinerary: a route written as steps (walk to a place, go
// through a door, open a box, fight a boss, press keys) that the bot plays
// one after another, so that a route can be made again after a map changes.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace routebot {

// One thing the bot does; a step of the itinerary becomes one or more acts.
struct Act {
    enum Kind {
        keys,       // press `pads` (with `escapes`), one entry a frame
        walk,       // walk the map's plan to `spots`, or out through an edge; then,
                    // with a map, hold up there (or just cross the edge) until it is entered
        seek,       // search greedily for `map`, going `toward`
        fight,      // fight boss `boss`, keeping `range` pixels from his body
        touch,      // walk into the switch at (column, row) until it is used
        openBox,    // hold up at the box at (column, row) until it opens, then close its window
        chooseShot, // press the shot change button with the direction of `shotKind`
        shop,       // hold up at the shop here, buy `item` from it, leave it
        clear,      // fight whatever is about for `frames` frames (no goal: their life against his)
    };
    Kind kind = keys;
    std::vector<int> pads;
    std::vector<bool> escapes;
    std::vector<std::pair<int, int>> spots; // column, floor row
    bool top = false, bottom = false;
    std::string map;
    int toward = 1;
    int boss = -1;
    int range = 0;
    int column = -1, row = -1; // the cell of a box, an icon or a switch (a walk: a switch on the way)
    int shotKind = -1;         // 0 normal, 1 wide, 2 laser, 3 break, 4 magical
    int item = -1;             // a catalogue number
    int frames = 0;            // how long a fight without a goal lasts
    std::string step;          // the itinerary line it came from, for the keys file's comments
};

// The whole itinerary: where it starts and what it does.
struct Itinerary {
    std::string startKeys; // a recorded route played first, or empty
    int startFrame = 0;    // the last frame of it that is played
    std::vector<Act> acts;
};

// Reads an itinerary; on a mistake returns false with the line number in `error`.
bool parseItinerary(const std::string& text, Itinerary& itinerary, std::string& error);

} // namespace routebot
