// The game's own hero code run on a map in a sandbox: the world tools ask it
// where a jump, a walk or a fall ends, so they cannot drift from the game.
// It also applies the game's own switch and boss events to a map.
#pragma once

#include "mapdata.h"

#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace world {

// What the hero can do that changes where he can go.
struct Abilities {
    int jumpLevel = 1;
    int speedLevel = 1;
    bool breaksBlocks = false; // break shot owned, or the destroy power

    bool operator<(const Abilities& o) const {
        return std::tie(jumpLevel, speedLevel, breaksBlocks) <
               std::tie(o.jumpLevel, o.speedLevel, o.breaksBlocks);
    }
    bool operator==(const Abilities& o) const { return !(*this < o) && !(o < *this); }
    std::string describe() const;
};

// A map as the sandbox plays it: the attribute of every cell. Breakable
// blocks are open when the hero can break them; the cells a moving platform
// sweeps and a blinking platform's cell are one-way floors (see Terrain::from).
struct Terrain {
    int width = 0;
    std::vector<int> attr;  // attr[row * width + column]
    bool openAbove = false; // a map lies above: leaving through the top enters it
    bool openBelow = false; // a map lies below; without one the hero falls forever

    int at(int column, int row) const {
        if (column < 0 || column >= width || row < 0 || row >= kRows) return kAttrEmpty;
        return attr[row * width + column];
    }
    static Terrain from(const MapData& map, const std::vector<Placement>& platforms, bool breaksBlocks);
};

// Where the hero is when a move begins.
struct HeroStart {
    double x = 0, y = 0, vx = 0, vy = 0;
    bool airborne = false;
    bool noJumpCut = false; // rising in from the map below
};

// Buttons held during a move, by frame number from its start.
struct Moves {
    int jumpFrom = 0;      // jump pressed at this frame (after a run-up) ...
    int jumpFrames = 0;    // ... and held for this many frames
    bool drop = false;     // down + jump: through a one-way floor
    int direction = 0;     // -1 left, +1 right, 0 none
    int from = 0;          // direction held from this frame ...
    int until = 0;         // ... to this one; kUntilLanding holds it until he lands
    bool walkStep = false; // hold the direction until his centre is in the next column
    static constexpr int kUntilLanding = 1 << 20;
};

// Plays a move's buttons frame by frame as the hero answers them (a walk step
// lasts until his centre changes column, a steer until he lands). Reads the
// game's hero, so the world tools' sandbox and a bot driving the real game
// press the same buttons for the same move.
class MoveDriver {
public:
    explicit MoveDriver(const Moves& moves);
    // The pad bits to hold in frame `frame` (from 0) of the move.
    int padBits(int frame);
    // Called after the hero has been updated for the frame.
    void afterFrame();
    // True when no button of the move is held from the frame after `frame` on.
    bool inputsOver(int frame) const;

private:
    Moves moves_;
    int startColumn_;
    bool wasAirborne_, directionDone_, stepDone_;
};

// The pad bit of the jump button as the sandbox sets it (the game's default).
constexpr int kJumpBit = 16;

struct MoveResult {
    enum End { kStands, kLeftTop, kLeftBottom, kNowhere } end = kNowhere;
    int x = 0, y = 0; // the hero's corner at the end
    double vy = 0;
    int hurt = 0;                             // spike hits on the way
    int frames = 0;                           // frames played
    std::vector<std::pair<int, int>> touched; // cells where a box or switch would be touched
};

// How a demo run ended: through to the end of the demo map, out through the
// bottom, or still on the map when the frames ran out; x, y where he was.
struct DemoRun {
    enum End { kThrough, kFellOut, kStuck } end = kStuck;
    int x = 0, y = 0;
};

// Runs the game's hero on the terrain. One sandbox at a time: it uses the
// game's global map and hero.
class HeroSandbox {
public:
    HeroSandbox();
    void load(const Terrain& terrain);
    MoveResult run(const HeroStart& start, const Moves& moves, const Abilities& abilities);
    // True when the hero stands with his centre in `column` and his feet on row `floorRow`.
    bool standsAt(int column, int floorRow);
    // Where the game puts the hero who enters through an edge at x: rising in
    // at the bottom (fromBelow) or falling in at the top with speed vy.
    HeroStart edgeArrival(int x, bool fromBelow, double vy, const Abilities& abilities);
    // Lets the game's demo play walk the terrain from the corner (x, y), its
    // random choices seeded with `seed`, for at most `frames` frames.
    DemoRun runDemo(const Terrain& terrain, int x, int y, unsigned seed, int frames);

private:
    const Terrain* terrain_ = nullptr;
};

// The cells a map's switch or boss event writes, taken from the game's own
// event code: {column, row, tile}. Also the platforms a switch adds.
struct CellWrite {
    int column, row, tile;
};
struct EventChange {
    std::vector<CellWrite> cells;
    std::vector<Placement> platforms; // column, row, kind
    bool empty() const { return cells.empty() && platforms.empty(); }
};
EventChange switchEventChange(const std::string& mapName, const MapData& map, int switchNumber);
EventChange bossEventChange(const std::string& mapName, const MapData& map, int boss);
// The surface's way down that opens once boss 0 is beaten (empty elsewhere).
EventChange surfaceOpeningChange(const std::string& mapName, const MapData& map);
constexpr int kBossesWithEvents = 5;

// Writes an event's cells into a map.
void applyChange(MapData& map, const EventChange& change);

// The hero's canonical standing corner in a column on a floor row: his centre
// in the middle of the column, as a move script puts him.
inline int canonicalX(int column) {
    return column * kTile - kTile / 2;
}
inline int canonicalY(int floorRow) {
    return floorRow * kTile - 2 * kTile;
}

} // namespace world
