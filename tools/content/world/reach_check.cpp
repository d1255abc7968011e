// Per-map reachability: everything on a map the hero should get to, searched
// from every point where he arrives, first as a new-game hero and then, for
// what stays out of reach, with more jump and the break shot.
#include "reach_check.h"

#include "world_reach.h"

#include <vector>

namespace world {

namespace {

// Lists what each map must let the hero get to, then decides by whole-world searches whether a
// target is silent, a note or a problem. The first search runs on the world as given, the second
// on a copy with the switch, boss and surface changes applied; the trapped check uses only the
// second. Targets missed by both are retried on that copy with growing abilities and leave the
// list once reached. Each search is built, seeded with the fixed places, run, and only then
// queried.
constexpr int kHighestJumpLevel = 5;

// Something on a map the hero must be able to get to.
struct Target {
    std::string map;
    std::string what;
    enum Kind { kTouch, kStand, kBottomEdge } kind;
    int column = 0, row = 0; // touched cell, or the icon's cell
    // A map without a search result counts as not reached. The bottom-edge kind ignores column and
    // row, since a single exit anywhere along the bottom is enough.
    bool reached(const WorldReach& w) const {
        const MapReach* r = w.reach(map);
        if (!r) return false;
        if (kind == kTouch) return r->touched(column, row);
        // A spot is keyed by the row under the hero's feet and he is two tiles tall, so his head
        // is in the icon's cell when the floor is two rows lower: an icon in row 10 needs floor
        // row 12.
        if (kind == kStand) return r->stands({column, row + 2});
        return !r->bottomExits().empty();
    }
};

std::string cell(int column, int row) {
    return "(" + std::to_string(column) + ", " + std::to_string(row) + ")";
}

const char* iconName(int attr) {
    switch (attr) {
    case kAttrMessage:
        return "message icon";
    case kAttrShop:
        return "shop icon";
    case kAttrRecovery:
        return "recovery icon";
    case kAttrReturn:
        return "return point";
    case kAttrMove:
        return "map move";
    default:
        return "home icon";
    }
}

std::vector<Target> targetsOf(const World& world) {
    std::vector<Target> out;
    for (const auto& [name, m] : world.maps) {
        for (const Placement& b : m.boxes)
            out.push_back({name,
                           "item box " + cell(b.column, b.row) + " (item " + std::to_string(b.value) + ")",
                           Target::kTouch, b.column, b.row});
        for (int k = 0; k < kSwitches; ++k)
            if (m.switches[k].present == 1)
                out.push_back(
                    {name,
                     "switch " + std::to_string(k) + " " + cell(m.switches[k].column, m.switches[k].row),
                     Target::kTouch, m.switches[k].column, m.switches[k].row});
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < m.width; ++column) {
                int a = m.cellAttr(column, row);
                // Icons are recognised as one contiguous attribute range, so iconName's default
                // case relies on this test having filtered out everything else.
                if (a >= kAttrMessage && a <= kAttrHome)
                    out.push_back({name, std::string(iconName(a)) + " " + cell(column, row), Target::kStand,
                                   column, row});
            }
        std::string below = world.neighbour(name, +1);
        bool openBottom = false;
        // One cell in the last row with an attribute below kAttrOneWay makes the bottom open. With
        // none, or with no neighbour below, the way down is not demanded.
        for (int column = 0; column < m.width; ++column)
            openBottom = openBottom || m.cellAttr(column, kRows - 1) < kAttrOneWay;
        if (!below.empty() && openBottom)
            out.push_back({name, "the way down into " + below, Target::kBottomEdge});
    }
    return out;
}

void seedFixedPlaces(WorldReach& w) {
    // Has to come before run(). Seeding every search from the same places also keeps their results
    // comparable.
    for (const FixedPlace& p : fixedPlaces()) w.arrive(p.map, placedAt(p.x, p.y));
}

// Demo maps are only played by the demo hero, who never leaves them.
bool isDemoMap(const std::string& name) {
    // Searching backwards from position 0 can match only at the start, so this is a case-sensitive
    // prefix test.
    return name.rfind("Demo", 0) == 0;
}

// Reports at most one problem per map, with a note giving the number of spots. Spots come ordered
// by floor row and then column, so the one named is the topmost, and the leftmost in that row.
void checkTrapped(const World& world, const WorldReach& w, const Reporter& problem, const Reporter& note) {
    for (const auto& [name, m] : world.maps) {
        const MapReach* r = w.reach(name);
        if (!r || isDemoMap(name)) continue;
        const MapData& map = m;
        // Undoes the two-row offset of the stand targets: floor row 12 looks up the attribute at
        // row 10, where the hero's head is.
        std::vector<Spot> trapped =
            r->trapped([&](Spot s) { return leadsAway(map.cellAttr(s.column, s.floorRow - 2)); });
        if (trapped.empty()) continue;
        problem("map/" + name + ".map",
                "the hero can get stuck, first at head cell " +
                    cell(trapped.front().column, trapped.front().floorRow - 2) +
                    ": no way leads to a map move, return point, home or the next map");
        note("map/" + name + ".map",
             "the hero can get stuck at " + std::to_string(trapped.size()) + " place(s)");
    }
}

} // namespace

// The world after every switch has been used and every boss beaten: how
// the hero finds it late in the game.
World afterEveryEvent(const World& world) {
    World out = world;
    for (auto& [name, m] : out.maps) {
        // Changes are worked out from the untouched map and applied to the copy, so one event's
        // edits cannot alter how the next event's change is computed.
        const MapData& original = world.maps.at(name);
        for (int k = 0; k < kSwitches; ++k)
            if (original.switches[k].present == 1) applyChange(m, switchEventChange(name, original, k));
        for (int boss = 0; boss < kBossesWithEvents; ++boss)
            applyChange(m, bossEventChange(name, original, boss));
        applyChange(m, surfaceOpeningChange(name, original));
    }
    return out;
}

void checkReachability(const World& world, const Reporter& problem, const Reporter& note) {
    HeroSandbox sandbox;
    const Abilities start;
    WorldReach asBuilt(sandbox, world, start, false);
    seedFixedPlaces(asBuilt);
    asBuilt.run();
    World late = afterEveryEvent(world);
    WorldReach afterEvents(sandbox, late, start, false);
    seedFixedPlaces(afterEvents);
    afterEvents.run();
    checkTrapped(late, afterEvents, problem, note);

    std::vector<Target> missing;
    // Targets come from the world as given, so an icon that only an event puts down is not
    // demanded.
    for (const Target& t : targetsOf(world)) {
        if (t.reached(asBuilt)) continue;
        if (t.reached(afterEvents))
            note("map/" + t.map + ".map",
                 t.what + " is reached only after a switch or boss has opened the way");
        else
            missing.push_back(t);
    }
    // Jump level grows in the outer loop and block breaking is tried second at each level, so the
    // note names the lowest jump level that works. A target needing level 3 without breaking stays
    // in the list through 2 with breaking, then is noted and dropped.
    for (int jump = 1; jump <= kHighestJumpLevel && !missing.empty(); ++jump)
        for (bool breaks : {false, true}) {
            Abilities more{jump, 1, breaks};
            // The starting abilities were already searched on this same world. The list is tested
            // again here because the pass without breaking may have emptied it.
            if (more == start || missing.empty()) continue;
            WorldReach w(sandbox, late, more, false);
            seedFixedPlaces(w);
            w.run();
            std::vector<Target> still;
            for (const Target& t : missing) {
                if (t.reached(w))
                    note("map/" + t.map + ".map",
                         t.what + " is out of reach of a new-game hero; reachable with " + more.describe());
                else
                    still.push_back(t);
            }
            missing = still;
        }
    for (const Target& t : missing)
        problem("map/" + t.map + ".map",
                t.what + " cannot be reached from any arrival, not even with jump level " +
                    std::to_string(kHighestJumpLevel) + " and the break shot");
}

std::string drawReach(const World& world, const std::string& name) {
    const MapData* m = world.find(name);
    if (!m) return "no map " + name + "\n";
    HeroSandbox sandbox;
    WorldReach base(sandbox, world, Abilities{}, false);
    seedFixedPlaces(base);
    base.run();
    const MapReach* r = base.reach(name);
    std::string out;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < m->width; ++column) {
            int a = m->cellAttr(column, row);
            // The tests for single attributes come before the ranges, so these keep their own
            // character even where a range would also include them.
            char c = a == kAttrEmpty            ? '.'
                     : a == kAttrOneWay         ? '-'
                     : a == kAttrBreakable      ? 'X'
                     : a == kAttrSpikes         ? 'x'
                     : a > kAttrOneWay          ? '#'
                     : a >= 1 && a <= kAttrHome ? 'i'
                                                : ',';
            // The mark replaces the tile's own character. Floor row 12 is marked in row 11;
            // without a search result for the map only the tiles are drawn.
            if (r && r->stands({column, row + 1})) c = '*';
            out += c;
        }
        out += '\n';
    }
    return out;
}

} // namespace world
