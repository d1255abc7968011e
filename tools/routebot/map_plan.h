// The route bot's plan of the map the hero is on: the places he can stand,
// the moves that lead from one to another (played by the world tools' hero
// sandbox, so they are the game's own jumps and falls), and how far each
// place is from where the bot is going.
#pragma once

#include "hero_sandbox.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace routebot {

// Where a move leads when it leaves the map through an edge.
constexpr int kLeavesTop = -1;
constexpr int kLeavesBottom = -2;

struct PlanEdge {
    int move = 0;   // index into world::standingMoves(onOneWayFloor of the start)
    int to = 0;     // spot key, or kLeavesTop / kLeavesBottom
    int frames = 0; // how long the move takes
    int hurt = 0;   // spike hits on the way
};

// What the bot is heading for: places to stand, or a way out through an edge.
struct PlanGoal {
    std::vector<std::pair<int, int>> spots; // column, floor row
    bool top = false;
    bool bottom = false;
};

class MapPlan {
public:
    int width = 0;
    std::map<int, std::vector<PlanEdge>> edges; // spot key -> moves from it
    std::map<int, bool> oneWay;                 // spot key -> stands on a one-way floor
    // Spots where only a moving or blinking platform holds the hero: the
    // plan takes its cells for a floor, the walk must wait for it and ride.
    std::set<int> carried;

    int key(int column, int floorRow) const { return floorRow * width + column; }
    // The spot of a hero standing with his corner at (x, y): his centre's
    // column, or the one beside it, as the plan knows them; -1 when none.
    int spotAt(int x, int y) const;
    bool knows(int spot) const { return edges.count(spot) != 0; }

    // The cost in frames from every spot to the goal (spike hits weigh heavily);
    // spots without a way there are left out.
    std::map<int, int> distances(const PlanGoal& goal) const;

    bool carries(int spot) const { return carried.count(spot) != 0; }

    // As bytes to pass from the process that made it, and back.
    std::vector<int> serialise() const;
    static MapPlan deserialise(const std::vector<int>& data);
};

// The map as the game holds it now (tiles, attributes, platforms), with its
// neighbours above and below. Uses the game's global state.
world::MapData liveMap();

// Plans the live map from the spot (column, floor row), with what the hero
// can do now. Borrows the game's map and hero: run it in a copy of the game.
MapPlan planLiveMap(int column, int floorRow, bool mapAbove, bool mapBelow);

// The spot where the hero stands now (centre column, floor row), as the plan
// names places; false while he is in the air.
bool heroSpot(int& column, int& floorRow);

} // namespace routebot
