// Route checkpoints: what the game must show at named frames of a recorded
// route, read from a small text file and compared with the running game.
#pragma once

#include <map>
#include <string>
#include <vector>

// What a checkpoint can look at, taken from the game at the end of a frame.
struct RouteSnapshot {
    int scene = 0;
    std::string map; // UTF-8, empty before any map
    int x = 0, y = 0;
    int life = 0;
    int coins = 0;
    int keys = 0;
    std::vector<int> items;      // numbers of the owned items
    std::vector<int> shotLevels; // one per shot kind
    std::vector<int> bosses;     // numbers of the beaten bosses
    std::string music;           // file playing, empty when none
    bool quit = false;           // the game ended itself in this frame
    // The owned-item flags each save slot's file holds, by slot (1..3); a slot
    // without a sound save is left out.
    std::map<int, std::vector<int>> savedItems;
};

// One "key=value" of a checkpoint. Numbers take a value, A..B, A.. or ..B;
// lists are comma-separated numbers or "-" for none.
struct Expectation {
    std::string key;
    std::string text; // as written, for messages
    long long low = 0, high = 0;
};

struct Checkpoint {
    int frame = 0;
    std::string name;
    int line = 0; // in the checkpoint file
    std::vector<Expectation> expected;
};

// Parses checkpoint text; on a mistake returns false with the line in error.
bool parseCheckpoints(const std::string& text, std::vector<Checkpoint>& checkpoints, std::string& error);

// The mismatches of a checkpoint, one message each; empty when it holds.
std::vector<std::string> checkCheckpoint(const Checkpoint& checkpoint, const RouteSnapshot& snapshot);
