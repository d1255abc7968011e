// The game's hero code and area events run on a map of the world tools: the
// game's global map and hero are borrowed, one move at a time.
#include "hero_sandbox.h"

#include "field/area_events.h"
#include "field/map_entry.h"
#include "field/platforms.h"
#include "frame/config.h"
#include "frame/input.h"
#include "frame/scene_links.h"
#include "hero/player_state.h"
#include "kit/system.h"
#include "player/demo_play.h"
#include "player/player.h"
#include "world/area.h"
#include "world/tile_map.h"
#include "world/world_flags.h"

#include <algorithm>
#include <set>

namespace world {

namespace {

// Enough life that spikes never end a move; hits are counted instead.
constexpr int kPlentyOfLife = 1000000;
// A move that has not settled by then is stuck (or falls forever).
constexpr int kMoveFrameLimit = 600;
constexpr int kWalkStepFrameLimit = 60;
constexpr int kJumpButton = 0;
static_assert(buttonBit(kJumpButton) == kJumpBit);
// The game leaves a map through the top above this y and through the bottom below it.
constexpr int kLeaveTopY = -64;
constexpr int kLeaveBottomY = 480;

bool stopsPlatform(int attr) {
    return attr > 9 || attr == kAttrStopper;
}

// The run of cells a moving platform sweeps, turning at walls and stoppers.
void markPlatformPath(const MapData& map, const Placement& p, std::vector<int>& attr) {
    auto carry = [&](int column, int row) {
        if (column < 0 || column >= map.width || row < 0 || row >= kRows) return;
        int& a = attr[row * map.width + column];
        if (a == kAttrEmpty) a = kAttrOneWay;
    };
    auto free = [&](int column, int row) {
        return column >= 0 && column < map.width && row >= 0 && row < kRows &&
               !stopsPlatform(attr[row * map.width + column]);
    };
    if (p.value >= 4) {
        carry(p.column, p.row);
        return;
    }
    if (p.value <= 1) {
        int first = p.column, last = p.column;
        while (free(first - 1, p.row)) --first;
        while (free(last + 1, p.row)) ++last;
        for (int column = first; column <= last; ++column) carry(column, p.row);
        return;
    }
    // Rising platforms also turn when the cell two rows above their top is solid.
    int top = p.row, bottom = p.row;
    while (free(p.column, top - 1) && !(top - 3 >= 0 && attr[(top - 3) * map.width + p.column] > 9)) --top;
    while (free(p.column, bottom + 1)) ++bottom;
    for (int row = top; row <= bottom; ++row) carry(p.column, row);
}

// While the sandbox plays, the hero leaving the map's top or bottom must not
// enter the map stacked there (the running game has that link connected):
// the move ends at the edge, where the sandbox sees him go.
class UnlinkedMapSteps {
public:
    UnlinkedMapSteps() : saved_(sceneLinks.stepMapVertically) { sceneLinks.stepMapVertically = nullptr; }
    ~UnlinkedMapSteps() { sceneLinks.stepMapVertically = saved_; }
    UnlinkedMapSteps(const UnlinkedMapSteps&) = delete;
    UnlinkedMapSteps& operator=(const UnlinkedMapSteps&) = delete;

private:
    void (*saved_)(int);
};

} // namespace

std::string Abilities::describe() const {
    std::string text = "jump level " + std::to_string(jumpLevel);
    if (speedLevel != 1) text += ", speed level " + std::to_string(speedLevel);
    if (breaksBlocks) text += ", break shot";
    return text;
}

// Moving platforms carry the hero anywhere along their path and blinking ones
// stand still half of the time, so both are taken as one-way floors on every
// cell they can be at: the hero may stand there, jump up through and drop
// through, as riding, waiting and stepping off allow.
Terrain Terrain::from(const MapData& map, const std::vector<Placement>& platforms, bool breaksBlocks) {
    Terrain t;
    t.width = map.width;
    t.attr.resize(static_cast<size_t>(map.width) * kRows);
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < map.width; ++column) {
            int a = map.cellAttr(column, row);
            if (breaksBlocks && a == kAttrBreakable) a = kAttrEmpty;
            t.attr[row * map.width + column] = a;
        }
    for (const Placement& p : platforms) markPlatformPath(map, p, t.attr);
    return t;
}

HeroSandbox::HeroSandbox() {
    config.buttonFor[actionJump] = kJumpButton;
}

void HeroSandbox::load(const Terrain& terrain) {
    terrain_ = &terrain;
    // Each cell holds its attribute as its tile number.
    for (int t = 0; t < tileNumberCount; ++t) ::map.tileAttr[t] = t;
    ::map.width = terrain.width;
    for (int column = 0; column < mapColumnCapacity; ++column)
        for (int row = 0; row < mapRows; ++row)
            ::map.tiles[column][row] = std::clamp(terrain.at(column, row), 0, tileNumberCount - 1);
    platformCount = 0;
    ridingPlatform = noPlatform;
}

namespace {

void placeHero(const HeroStart& start, const Abilities& abilities) {
    player = PlayerState{};
    playerLatches = PlayerLatches{};
    player.facing = 1;
    player.passRow = noPassRow;
    player.life = player.maxLife = player.shownLife = kPlentyOfLife;
    player.jumpLevel = abilities.jumpLevel;
    player.speedLevel = abilities.speedLevel;
    player.fineX = start.x;
    player.fineY = start.y;
    player.x = truncateToInt(start.x);
    player.y = truncateToInt(start.y);
    player.vx = start.vx;
    player.vy = start.vy;
    player.airborne = start.airborne ? 1 : 0;
    player.noJumpCut = start.noJumpCut ? 1 : 0;
}

// The cells the box opening and the switch touch look at this frame.
void noteTouchedCells(std::set<std::pair<int, int>>& touched) {
    int d = player.vx > 0 ? 48 : player.vx < 0 ? 16 : 32;
    int column = (player.x + d) / kTile;
    for (int offset : {8, 32, 56}) touched.insert({column, (player.y + offset) / kTile});
}

} // namespace

MoveDriver::MoveDriver(const Moves& moves)
    : moves_(moves), startColumn_((player.x + kTile) / kTile), wasAirborne_(player.airborne != 0),
      directionDone_(moves.direction == 0), stepDone_(!moves.walkStep) {}

int MoveDriver::padBits(int frame) {
    int bits = 0;
    if (frame >= moves_.jumpFrom && frame < moves_.jumpFrom + moves_.jumpFrames) bits |= kJumpBit;
    if (moves_.drop && frame == 0) bits |= padDown | kJumpBit;
    int sideways = moves_.direction > 0 ? padRight : padLeft;
    if (moves_.walkStep && !stepDone_) {
        if ((player.x + kTile) / kTile != startColumn_ || frame >= kWalkStepFrameLimit)
            stepDone_ = true;
        else
            bits |= sideways;
    } else if (!directionDone_ && frame >= moves_.from) {
        bool landed = wasAirborne_ && player.airborne == 0;
        if ((moves_.until == Moves::kUntilLanding && landed) || frame >= moves_.until)
            directionDone_ = true;
        else
            bits |= sideways;
    }
    return bits;
}

void MoveDriver::afterFrame() {
    wasAirborne_ = wasAirborne_ || player.airborne != 0;
}

bool MoveDriver::inputsOver(int frame) const {
    return frame + 1 >= moves_.jumpFrom + moves_.jumpFrames && stepDone_ &&
           (directionDone_ || (moves_.until != Moves::kUntilLanding && frame + 1 >= moves_.until));
}

MoveResult HeroSandbox::run(const HeroStart& start, const Moves& moves, const Abilities& abilities) {
    UnlinkedMapSteps unlinked;
    placeHero(start, abilities);
    std::set<std::pair<int, int>> touched;
    noteTouchedCells(touched);
    MoveResult result;
    MoveDriver driver(moves);
    for (int frame = 0; frame < kMoveFrameLimit; ++frame) {
        applyPadBits(driver.padBits(frame));
        updatePlayer();
        driver.afterFrame();
        result.frames = frame + 1;
        if (player.life < kPlentyOfLife) {
            ++result.hurt;
            player.life = kPlentyOfLife;
        }
        noteTouchedCells(touched);
        result.x = player.x;
        result.y = player.y;
        result.vy = player.vy;
        if (player.y < kLeaveTopY && terrain_->openAbove) {
            result.end = MoveResult::kLeftTop;
            break;
        }
        if (player.y > kLeaveBottomY) {
            result.end = terrain_->openBelow ? MoveResult::kLeftBottom : MoveResult::kNowhere;
            break;
        }
        if (driver.inputsOver(frame) && player.airborne == 0 && player.vx == 0) {
            result.end = MoveResult::kStands;
            break;
        }
    }
    result.touched.assign(touched.begin(), touched.end());
    return result;
}

bool HeroSandbox::standsAt(int column, int floorRow) {
    HeroStart start;
    start.x = canonicalX(column);
    start.y = canonicalY(floorRow);
    placeHero(start, Abilities{});
    player.invulnerableTimer = kPlentyOfLife; // a probe on spikes must not hurt
    bool ground = probePlayer(probeFeet) == 1;
    bool inWall = probePlayer(probeLeft) == 1 || probePlayer(probeHead) == 1;
    return ground && !inWall;
}

HeroStart HeroSandbox::edgeArrival(int x, bool fromBelow, double vy, const Abilities& abilities) {
    HeroStart start;
    start.x = x;
    start.airborne = true;
    start.vy = vy;
    placeHero(start, abilities);
    placeHeroAtEdge(fromBelow);
    start.y = player.fineY;
    start.vy = player.vy;
    start.airborne = player.airborne != 0;
    start.noJumpCut = player.noJumpCut != 0;
    return start;
}

DemoRun HeroSandbox::runDemo(const Terrain& terrain, int x, int y, unsigned seed, int frames) {
    load(terrain);
    HeroStart start;
    start.x = x;
    start.y = y;
    placeHero(start, Abilities{});
    // No demo area: the game's demo would move on to its next map at the end.
    area.areaName.assign("");
    kit::seedRandom(seed);
    UnlinkedMapSteps unlinked;
    demoPlay = 1;
    DemoRun result;
    for (int frame = 0; frame < frames && result.end == DemoRun::kStuck; ++frame) {
        // His shots change nothing about where he goes; without magic he fires none.
        player.magic = 0;
        applyPadBits(0);
        updatePlayer();
        result.x = player.x;
        result.y = player.y;
        if (player.x > demoMapEndX) result.end = DemoRun::kThrough;
        if (player.y > kLeaveBottomY) result.end = DemoRun::kFellOut;
    }
    demoPlay = 0;
    return result;
}

namespace {

// Loads a map's real tiles into the game's map and names its area and number.
void loadRealMap(const std::string& mapName, const MapData& m) {
    ::map.width = m.width;
    for (int t = 0; t < tileNumberCount; ++t) ::map.tileAttr[t] = m.attr[t];
    for (int column = 0; column < mapColumnCapacity; ++column)
        for (int row = 0; row < mapRows; ++row) ::map.tiles[column][row] = m.tile(column, row);
    std::string prefix = mapName.size() >= 2 ? mapName.substr(0, mapName.size() - 2) : mapName;
    const ::AreaInfo* info = ::findArea(prefix.c_str());
    area.areaName.assign(info ? info->name : "");
    area.mapNumber = mapNumberOf(mapName);
    platformCount = 0;
    worldFlags = WorldFlags{};
}

EventChange changesSince(const MapData& m) {
    EventChange change;
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < m.width; ++column)
            if (::map.tiles[column][row] != m.tile(column, row))
                change.cells.push_back({column, row, ::map.tiles[column][row]});
    for (int i = 0; i < platformCount; ++i)
        change.platforms.push_back(
            {platforms[i].platX / kTile, platforms[i].platY / kTile, platforms[i].platKind});
    return change;
}

} // namespace

EventChange switchEventChange(const std::string& mapName, const MapData& m, int switchNumber) {
    loadRealMap(mapName, m);
    switchEvent(switchNumber);
    return changesSince(m);
}

EventChange bossEventChange(const std::string& mapName, const MapData& m, int boss) {
    loadRealMap(mapName, m);
    worldFlags.bossDefeated[boss] = 1;
    bossEvent(boss);
    worldFlags.bossDefeated[boss] = 0;
    return changesSince(m);
}

EventChange surfaceOpeningChange(const std::string& mapName, const MapData& m) {
    loadRealMap(mapName, m);
    worldFlags.bossDefeated[0] = 1;
    applySurfaceRule();
    worldFlags.bossDefeated[0] = 0;
    return changesSince(m);
}

void applyChange(MapData& m, const EventChange& change) {
    for (const CellWrite& w : change.cells)
        if (w.column >= 0 && w.column < m.width && w.row >= 0 && w.row < kRows)
            m.tiles[w.row * m.width + w.column] = w.tile;
    for (const Placement& p : change.platforms) m.platforms.push_back(p);
}

} // namespace world
