// The route bot's plan of the live map: a search over the places the hero can
// stand, each move played by the world tools' sandbox of the game's hero.
#include "map_plan.h"

#include "reach.h"

#include "field/platforms.h"
#include "hero/player_state.h"
#include "items/item_catalogue.h"
#include "world/tile_map.h"

#include <deque>
#include <queue>
#include <set>

namespace routebot {

namespace {

// Weight of one spike hit when routes are compared: a 40-frame move with one hit costs 2040, so a
// clean detour of up to 2039 frames is still preferred.
constexpr int kHurtCost = 2000; // frames a spike hit is worth avoiding

world::Abilities heroAbilities() {
    world::Abilities abilities;
    abilities.jumpLevel = player.jumpLevel;
    abilities.speedLevel = player.speedLevel;
    // The bot fires its shot of the moment; only the destroy power makes every
    // shot break blocks.
    abilities.breaksBlocks = player.ownedItem[ownedDestroyPower] != 0;
    return abilities;
}

// The spot a move that ended standing leaves the hero on, as the reach search
// settles it: his centre column, or the one beside it that holds him.
bool settle(world::HeroSandbox& sandbox, const world::MoveResult& result, int width, int& spot) {
    // x and y are the hero's corner; his centre lies one tile right of it and his floor two tiles
    // below. A corner at tile (10, 5) gives column 11, floor row 7.
    int floorRow = (result.y + 2 * world::kTile) / world::kTile;
    int centre = (result.x + world::kTile) / world::kTile;
    for (int column : {centre, centre - 1, centre + 1})
        if (column >= 0 && column < width && sandbox.standsAt(column, floorRow)) {
            spot = floorRow * width + column;
            return true;
        }
    return false;
}

} // namespace

world::MapData liveMap() {
    world::MapData m;
    m.width = map.width;
    m.tiles.resize(static_cast<size_t>(m.width) * world::kRows);
    // The game indexes its tiles by column and then row, while MapData is stored row after row, so
    // the copy swaps the order.
    for (int row = 0; row < world::kRows; ++row)
        for (int column = 0; column < m.width; ++column)
            m.tiles[row * m.width + column] = map.tiles[column][row];
    for (int t = 0; t < world::kTileNumbers; ++t) m.attr[t] = map.tileAttr[t];
    for (int i = 0; i < platformCount; ++i)
        m.platforms.push_back(
            {platforms[i].platX / world::kTile, platforms[i].platY / world::kTile, platforms[i].platKind});
    return m;
}

// Leaves both outputs untouched when it returns false.
bool heroSpot(int& column, int& floorRow) {
    if (player.airborne != 0) return false;
    column = (player.x + world::kTile) / world::kTile;
    floorRow = (player.y + 2 * world::kTile) / world::kTile;
    return true;
}

// Breadth-first search from the given spot: every standing move is played from each spot found,
// and each new landing place joins the queue. Only spots reachable from the start enter the plan.
MapPlan planLiveMap(int column, int floorRow, bool mapAbove, bool mapBelow) {
    world::MapData live = liveMap();
    world::Abilities abilities = heroAbilities();
    world::Terrain terrain = world::Terrain::from(live, live.platforms, abilities.breaksBlocks);
    // The same map without platforms. Both terrains get the same block-breaking ability, so a cell
    // that differs between them differs because of a platform.
    world::Terrain bare = world::Terrain::from(live, {}, abilities.breaksBlocks);
    terrain.openAbove = mapAbove;
    terrain.openBelow = mapBelow;
    world::HeroSandbox sandbox;
    sandbox.load(terrain);

    MapPlan plan;
    // The width must be set before the first key() call, since keys are built from it.
    plan.width = live.width;
    std::deque<int> work{plan.key(column, floorRow)};
    // Spots are marked when queued, not when played, so one reached by several moves is still
    // expanded once.
    std::set<int> seen{work.front()};
    while (!work.empty()) {
        int from = work.front();
        work.pop_front();
        int c = from % plan.width, r = from / plan.width;
        bool oneWay = terrain.at(c, r) == world::kAttrOneWay;
        plan.oneWay[from] = oneWay;
        if (oneWay && bare.at(c, r) == world::kAttrEmpty) plan.carried.insert(from);
        // This creates the entry even if no move leads away, and knows() relies on that to
        // recognise a dead-end spot.
        std::vector<PlanEdge>& out = plan.edges[from];
        // Edges store an index into this list, so the one-way flag saved above is needed later to
        // pick the same list again.
        const std::vector<world::Moves>& moves = world::standingMoves(oneWay);
        world::HeroStart start;
        start.x = world::canonicalX(c);
        start.y = world::canonicalY(r);
        for (int m = 0; m < static_cast<int>(moves.size()); ++m) {
            world::MoveResult result = sandbox.run(start, moves[m], abilities);
            PlanEdge edge{m, 0, result.frames, result.hurt};
            if (result.end == world::MoveResult::kLeftTop) {
                edge.to = kLeavesTop;
            } else if (result.end == world::MoveResult::kLeftBottom) {
                edge.to = kLeavesBottom;
            } else if (result.end != world::MoveResult::kStands ||
                       !settle(sandbox, result, plan.width, edge.to) || edge.to == from) {
                continue;
            }
            out.push_back(edge);
            // Exit codes are negative and spot keys are not, so exits are recorded as edges but
            // never queued.
            if (edge.to >= 0 && seen.insert(edge.to).second) work.push_back(edge.to);
        }
    }
    return plan;
}

int MapPlan::spotAt(int x, int y) const {
    int floorRow = (y + 2 * world::kTile) / world::kTile;
    int centre = (x + world::kTile) / world::kTile;
    for (int column : {centre, centre - 1, centre + 1})
        if (column >= 0 && column < width && knows(key(column, floorRow))) return key(column, floorRow);
    return -1;
}

// Dijkstra's search run backwards from the goal over reversed edges, so one pass gives the cost
// from every spot that can reach it. It needs step costs that are not negative.
std::map<int, int> MapPlan::distances(const PlanGoal& goal) const {
    std::map<int, std::vector<std::pair<int, int>>> into; // to -> (from, cost)
    std::map<int, int> best;
    using Entry = std::pair<int, int>; // cost, spot
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    for (const auto& [from, out] : edges)
        for (const PlanEdge& e : out) {
            int cost = e.frames + kHurtCost * e.hurt;
            if ((e.to == kLeavesTop && goal.top) || (e.to == kLeavesBottom && goal.bottom)) {
                // A spot may have several moves out through a wanted edge; the cheapest one seeds
                // the search.
                if (!best.count(from) || cost < best[from]) {
                    best[from] = cost;
                    open.push({cost, from});
                }
            } else if (e.to >= 0) {
                into[e.to].push_back({from, cost});
            }
        }
    // Goal spots cost 0 even if an exit move has already seeded them with more.
    for (auto [c, r] : goal.spots) {
        int k = key(c, r);
        best[k] = 0;
        open.push({0, k});
    }
    while (!open.empty()) {
        auto [cost, spot] = open.top();
        open.pop();
        // Improved spots are pushed again rather than updated in place. If a spot was queued at 30
        // and then at 20, the 20 is handled first and the 30 is skipped here.
        if (cost > best[spot]) continue;
        for (auto [from, step] : into[spot]) {
            auto found = best.find(from);
            if (found == best.end() || cost + step < found->second) {
                best[from] = cost + step;
                open.push({cost + step, from});
            }
        }
    }
    return best;
}

// Layout: width, spot count, then for each spot its key, flags, move count and four numbers per
// move. A spot with two moves takes 3 + 8 = 11 numbers. deserialise() must read the same order.
std::vector<int> MapPlan::serialise() const {
    std::vector<int> data{width, static_cast<int>(edges.size())};
    for (const auto& [from, out] : edges) {
        data.push_back(from);
        // Bit 1 marks a one-way floor and bit 2 a spot held only by a platform, so 3 means both.
        int flags = (oneWay.count(from) && oneWay.at(from) ? 1 : 0) | (carries(from) ? 2 : 0);
        data.push_back(flags);
        data.push_back(static_cast<int>(out.size()));
        for (const PlanEdge& e : out) data.insert(data.end(), {e.move, e.to, e.frames, e.hurt});
    }
    return data;
}

MapPlan MapPlan::deserialise(const std::vector<int>& data) {
    MapPlan plan;
    size_t at = 0;
    // Reading past the end yields 0, and the loops below also stop there, so a count larger than
    // the data cannot run on.
    auto next = [&] { return at < data.size() ? data[at++] : 0; };
    plan.width = next();
    int spots = next();
    for (int i = 0; i < spots && at < data.size(); ++i) {
        int from = next();
        int flags = next();
        plan.oneWay[from] = (flags & 1) != 0;
        if (flags & 2) plan.carried.insert(from);
        int count = next();
        std::vector<PlanEdge>& out = plan.edges[from];
        for (int j = 0; j < count && at < data.size(); ++j) {
            PlanEdge e;
            e.move = next();
            e.to = next();
            e.frames = next();
            e.hurt = next();
            out.push_back(e);
        }
    }
    return plan;
}

} // namespace routebot
