// The route bot's playtest: a route's itinerary played from every map entry
// with a person's hands. Copies of the game play the itinerary's steps on
// that map with input that reaches the game late: every press and release
// the bot chooses arrives `reaction` frames plus a random 0..`jitter` later.
// The bot's look-ahead copies know nothing of it: they try their moves with
// input that arrives at once, so the bot plans as it always does and is
// surprised as a person is. No try is played again; the copy's result is
// how the map went, and the table sums the results a map.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace routebot {

constexpr uint64_t escapeBit = uint64_t{1} << 40;
constexpr int handChannels = 41;

struct Hands {
    bool on = false;
    int reaction = 6;
    int jitter = 4;
    std::mt19937 random;
    uint64_t chosen = 0; // the buttons the bot holds, as it chose them
    uint64_t held = 0;   // the buttons the game is given
    struct Change {
        int frame;
        uint64_t bit;
        bool down;
    };
    std::vector<Change> coming;
    int lastArrival[handChannels] = {};
};

extern Hands hands;

// How one entry went.
struct EntryResult {
    enum Outcome : int { through, death, stuck };
    char map[32] = {};
    char reason[80] = {};
    int frame = 0; // the frame the map was entered
    int seed = 0;
    int outcome = through;
    int lifeAtEntry = 0, maxLife = 0;
    int lifeLost = 0; // all the damage taken
    int lowestLife = 0;
    int hits = 0;
    int frames = 0;
};

struct Playtest {
    bool on = false;
    int seeds = 3;
    int jobs = 6;
    int entryLimit = 36000; // frames an entry may last
    std::string maps;       // only maps whose names start so
    std::string rowsFile;
    std::string planName;
    // A route recorded beside the plan: it is replayed, and each entry plays
    // on from the step the route was at when it entered the map.
    bool fromRecording = false;
    int recordingEnd = 0;
    std::vector<std::pair<int, size_t>> stepFrames; // the frame a recorded step began, its act
    // The original: the copies playing entries, and what the finished ones found.
    struct Running {
        int pid;
        int fd;
        EntryResult entry; // where it began
    };
    std::vector<Running> running;
    std::vector<EntryResult> results;
    std::string lastMap;
    // A copy playing an entry.
    bool inEntry = false;
    int resultPipe = -1;
    int lastLife = 0;
    EntryResult entry;
};
extern Playtest playtest;

// The buttons the game gets this frame when the bot holds `bits` (Escape as escapeBit).
uint64_t handsFrame(int frame, uint64_t bits);
// The playtest's part of the frame hook, before the bot chooses: an entry's
// copy watches it, the original starts entries on new maps.
void playtestFrame(int frame);
// Where the bot would stop: an entry's copy ends its entry, the original
// waits for the last ones and prints the table. False when no playtest runs.
bool playtestStops(const char* how);
// The route recorded beside the plan, when there is one, for the playtest.
bool readRecordedRoute(const std::string& plan, std::string& error);
// Rows written by --rows, and their table.
bool readRows(const std::string& path, std::vector<EntryResult>& results);
void printTable(const std::vector<EntryResult>& results);

} // namespace routebot
