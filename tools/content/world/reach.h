// Where the hero can go on one map: a search over the places he can stand,
// each move played by the game's own hero code (hero_sandbox), from the
// points where he arrives on the map.
#pragma once

#include "hero_sandbox.h"
#include "mapdata.h"

#include <compare>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace world {

// A place the hero stands: his centre's column and the row his feet are on.
struct Spot {
    int column = 0;
    int floorRow = 0;
    auto operator<=>(const Spot&) const = default;
};

// The hero left the map through its top or bottom edge at this corner.
struct EdgeExit {
    int x = 0;
    double vy = 0;
    auto operator<=>(const EdgeExit&) const = default;
};

// The moves the search tries from a place where the hero stands (on a one-way
// floor also the drops through it).
const std::vector<Moves>& standingMoves(bool onOneWayFloor);

class MapReach {
public:
    MapReach(HeroSandbox& sandbox, const MapData& map, bool mapAbove, bool mapBelow,
             const Abilities& abilities);

    // Adds a point where the hero arrives (false when it was known); search() goes on from it.
    bool arrive(const HeroStart& start);
    // The hero enters through an edge: from the map above (falling) or below (rising).
    bool arriveThroughEdge(int x, bool fromBelow, double vy = kWalkOffSpeed);
    void search();

    bool stands(Spot spot) const { return hurt_.count(key(spot)) != 0; }
    // Spike hits on the least painful way there; -1 when not reached.
    int hurtTo(Spot spot) const;
    bool touched(int column, int row) const { return touched_.count({column, row}) != 0; }
    std::vector<Spot> spots() const;
    const std::set<EdgeExit>& topExits() const { return topExits_; }
    const std::set<EdgeExit>& bottomExits() const { return bottomExits_; }
    // Spots from which no way leads to a spot that `wayOut` accepts, nor out
    // through an edge into a neighbouring map.
    template <typename WayOut> std::vector<Spot> trapped(WayOut wayOut) const;
    const Abilities& abilities() const { return abilities_; }

    static constexpr double kWalkOffSpeed = 0.8;

private:
    int key(Spot s) const { return s.floorRow * map_.width + s.column; }
    Spot spotOf(int k) const { return {k % map_.width, k / map_.width}; }
    bool settle(const MoveResult& result, Spot& spot);
    void follow(int from, const HeroStart& start, const Moves& moves);

    HeroSandbox& sandbox_;
    const MapData& map_;
    Terrain terrain_;
    Abilities abilities_;
    std::map<int, int> hurt_;                // reached spot -> least spike hits
    std::vector<std::pair<int, int>> queue_; // spot, hits
    std::set<int> expanded_;
    std::map<int, std::set<int>> next_; // spot -> spots one move away
    std::set<int> leavesMap_;           // spots with a move out through an edge
    std::set<std::pair<int, int>> touched_;
    std::set<EdgeExit> topExits_, bottomExits_;
    std::set<std::pair<int, int>> arrivals_;
};

template <typename WayOut> std::vector<Spot> MapReach::trapped(WayOut wayOut) const {
    std::map<int, std::set<int>> previous;
    for (const auto& [from, tos] : next_)
        for (int to : tos) previous[to].insert(from);
    std::set<int> free;
    std::vector<int> work;
    for (const auto& [k, hits] : hurt_)
        if (leavesMap_.count(k) || wayOut(spotOf(k))) {
            free.insert(k);
            work.push_back(k);
        }
    while (!work.empty()) {
        int k = work.back();
        work.pop_back();
        for (int p : previous[k])
            if (free.insert(p).second) work.push_back(p);
    }
    std::vector<Spot> out;
    for (const auto& [k, hits] : hurt_)
        if (!free.count(k)) out.push_back(spotOf(k));
    return out;
}

} // namespace world
