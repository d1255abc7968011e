// The search over the places the hero can stand on one map.
#include "reach.h"

namespace world {

namespace {

// Jumps are tried with the button held for a tap, two middle lengths and the
// full rise; sideways input from the start, briefly, or late (a jump straight
// up that steers onto a ledge at its top).
constexpr int kJumpHolds[] = {1, 4, 8, 40};
constexpr int kRunUpFrames[] = {3, 6, 9, 12, 15, 18};
constexpr int kRunningJumpHolds[] = {6, 40};
struct Steering {
    int from, until;
};
constexpr Steering kSteering[] = {
    {0, Moves::kUntilLanding}, {0, 5}, {0, 10}, {6, Moves::kUntilLanding}, {12, Moves::kUntilLanding},
};

void addSteered(std::vector<Moves>& out, Moves base) {
    out.push_back(base);
    for (int direction : {-1, 1})
        for (const Steering& s : kSteering) {
            Moves m = base;
            m.direction = direction;
            m.from = s.from;
            m.until = s.until;
            out.push_back(m);
        }
}

} // namespace

const std::vector<Moves>& standingMoves(bool onOneWayFloor) {
    static const std::vector<Moves> solid = [] {
        std::vector<Moves> out;
        for (int direction : {-1, 1}) {
            Moves walk;
            walk.direction = direction;
            walk.walkStep = true;
            out.push_back(walk);
        }
        for (int hold : kJumpHolds) {
            Moves jump;
            jump.jumpFrames = hold;
            addSteered(out, jump);
        }
        // Running jumps, taken off at every few pixels of a run-up towards an edge.
        for (int direction : {-1, 1})
            for (int takeOff : kRunUpFrames)
                for (int hold : kRunningJumpHolds) {
                    Moves run;
                    run.direction = direction;
                    run.until = Moves::kUntilLanding;
                    run.jumpFrom = takeOff;
                    run.jumpFrames = hold;
                    out.push_back(run);
                }
        return out;
    }();
    static const std::vector<Moves> oneWay = [] {
        std::vector<Moves> out = solid;
        Moves drop;
        drop.drop = true;
        addSteered(out, drop);
        return out;
    }();
    return onOneWayFloor ? oneWay : solid;
}

namespace {

const std::vector<Moves>& arrivingMoves() {
    static const std::vector<Moves> moves = [] {
        std::vector<Moves> out;
        addSteered(out, Moves{});
        return out;
    }();
    return moves;
}

} // namespace

MapReach::MapReach(HeroSandbox& sandbox, const MapData& map, bool mapAbove, bool mapBelow,
                   const Abilities& abilities)
    : sandbox_(sandbox), map_(map), abilities_(abilities) {
    terrain_ = Terrain::from(map, map.platforms, abilities.breaksBlocks);
    terrain_.openAbove = mapAbove;
    terrain_.openBelow = mapBelow;
}

int MapReach::hurtTo(Spot spot) const {
    auto found = hurt_.find(key(spot));
    return found == hurt_.end() ? -1 : found->second;
}

std::vector<Spot> MapReach::spots() const {
    std::vector<Spot> out;
    for (const auto& [k, hits] : hurt_) out.push_back(spotOf(k));
    return out;
}

// The spot where a move that ended standing leaves the hero: the column of his
// centre, or the one beside it when only that one holds him.
bool MapReach::settle(const MoveResult& result, Spot& spot) {
    int floorRow = (result.y + 2 * kTile) / kTile;
    int centre = (result.x + kTile) / kTile;
    for (int column : {centre, centre - 1, centre + 1})
        if (column >= 0 && column < map_.width && sandbox_.standsAt(column, floorRow)) {
            spot = {column, floorRow};
            return true;
        }
    return false;
}

void MapReach::follow(int from, const HeroStart& start, const Moves& moves) {
    MoveResult result = sandbox_.run(start, moves, abilities_);
    touched_.insert(result.touched.begin(), result.touched.end());
    int hitsBefore = from >= 0 ? hurt_[from] : 0;
    if (result.end == MoveResult::kStands) {
        Spot spot;
        if (!settle(result, spot)) return;
        int k = key(spot);
        if (from >= 0 && from != k) next_[from].insert(k);
        int hits = hitsBefore + result.hurt;
        auto found = hurt_.find(k);
        if (found == hurt_.end() || hits < found->second) {
            hurt_[k] = hits;
            queue_.push_back({k, hits});
        }
    } else if (result.end == MoveResult::kLeftTop || result.end == MoveResult::kLeftBottom) {
        // Exits are kept per column, entering the next map in the column's middle.
        EdgeExit exit{canonicalX((result.x + kTile) / kTile), 0};
        (result.end == MoveResult::kLeftTop ? topExits_ : bottomExits_).insert(exit);
        if (from >= 0) leavesMap_.insert(from);
    }
}

bool MapReach::arrive(const HeroStart& start) {
    if (!arrivals_.insert({static_cast<int>(start.x), static_cast<int>(start.y)}).second) return false;
    sandbox_.load(terrain_);
    for (const Moves& moves : arrivingMoves()) follow(-1, start, moves);
    return true;
}

bool MapReach::arriveThroughEdge(int x, bool fromBelow, double vy) {
    return arrive(sandbox_.edgeArrival(x, fromBelow, vy, abilities_));
}

void MapReach::search() {
    sandbox_.load(terrain_);
    while (!queue_.empty()) {
        // Least spike hits first, so each spot keeps its least painful way.
        auto best = queue_.begin();
        for (auto it = queue_.begin(); it != queue_.end(); ++it)
            if (it->second < best->second) best = it;
        auto [k, hits] = *best;
        queue_.erase(best);
        if (hits > hurt_[k] || !expanded_.insert(k).second) continue;
        Spot spot = spotOf(k);
        HeroStart start;
        start.x = canonicalX(spot.column);
        start.y = canonicalY(spot.floorRow);
        bool onOneWay = terrain_.at(spot.column, spot.floorRow) == kAttrOneWay;
        for (const Moves& moves : standingMoves(onOneWay)) follow(k, start, moves);
    }
}

} // namespace world
