// The validator's event pass: every switch event and boss event applied to
// its map, as the game's own event code writes it, and the map checked again.
#include "event_check.h"

#include "reach.h"

#include <filesystem>

namespace world {

namespace {

std::string cell(int column, int row) {
    return "(" + std::to_string(column) + ", " + std::to_string(row) + ")";
}

// An attribute equal to kAttrOneWay belongs to neither group: solid() takes only what lies above
// it, fallsThrough() only what lies below. An end wall that turns into a one-way tile therefore
// counts as opened, while a floor that does so does not count as a hole.
bool solid(int attr) {
    return attr > kAttrOneWay;
}
bool fallsThrough(int attr) {
    return attr < kAttrOneWay;
}

// nullptr means the attribute needs no script file, so the caller must test the result before
// using it.
const char* scriptKind(int attr) {
    switch (attr) {
    case kAttrMessage:
        return "MSG";
    case kAttrShop:
        return "SHOP";
    case kAttrMove:
        return "MOVE";
    default:
        return nullptr;
    }
}

struct Event {
    std::string name; // "switch 1", "boss 0", "the surface opening"
    EventChange change;
};

// Switches come first, then bosses, then the surface opening. Changes that turn out empty are
// dropped, and the name stored with each one later starts the problem message.
std::vector<Event> eventsOf(const std::string& name, const MapData& m) {
    std::vector<Event> out;
    for (int k = 0; k < kSwitches; ++k) {
        if (m.switches[k].present != 1) continue;
        EventChange change = switchEventChange(name, m, k);
        if (!change.empty()) out.push_back({"switch " + std::to_string(k), change});
    }
    for (int boss = 0; boss < kBossesWithEvents; ++boss) {
        EventChange change = bossEventChange(name, m, boss);
        if (!change.empty()) out.push_back({"boss " + std::to_string(boss), change});
    }
    EventChange opening = surfaceOpeningChange(name, m);
    if (!opening.empty()) out.push_back({"the way down after boss 0", opening});
    return out;
}

// The hero who falls through an opened hole must land somewhere in the map below.
bool landsBelow(HeroSandbox& sandbox, const World& world, const std::string& below, int column) {
    // at() throws for an unknown map, so the caller handles an empty name before coming here.
    const MapData& m = world.maps.at(below);
    MapReach reach(sandbox, m, true, !world.neighbour(below, +1).empty(), Abilities{});
    reach.arriveThroughEdge(canonicalX(column), false);
    reach.search();
    return !reach.spots().empty() || !reach.bottomExits().empty();
}

// The event is applied to a copy, so each one is judged alone against the untouched map and events
// never add up.
void checkEvent(HeroSandbox& sandbox, const World& world, const std::string& gameDir, const std::string& name,
                const MapData& before, const Event& event, const Reporter& problem) {
    MapData after = before;
    applyChange(after, event.change);
    std::string where = "map/" + name + ".map";
    std::string what = "after " + event.name + ": ";
    // The break ends only the row loop: each end column reports its topmost opening and no more.
    for (int column : {0, after.width - 1})
        for (int row = 0; row < kRows; ++row)
            if (solid(before.cellAttr(column, row)) && !solid(after.cellAttr(column, row))) {
                problem(where, what + "the end wall opens at " + cell(column, row));
                break;
            }
    std::string below = world.neighbour(name, +1);
    // The end columns are left out because the loop above covers them. A bottom cell counts only
    // if this event opened it; holes already in the map are passed over.
    for (int column = 1; column + 1 < after.width; ++column) {
        int row = kRows - 1;
        if (!fallsThrough(after.cellAttr(column, row)) || fallsThrough(before.cellAttr(column, row)))
            continue;
        if (below.empty())
            problem(where, what + "the floor opens at " + cell(column, row) + " onto nothing: no map below");
        else if (!landsBelow(sandbox, world, below, column))
            problem(where, what + "the hole at " + cell(column, row) + " leads into " + below +
                               " where the hero never lands");
    }
    for (const CellWrite& w : event.change.cells) {
        // The attribute comes from the changed map, and the mask keeps the index within 0 to 255.
        const char* kind = scriptKind(after.attr[w.tile & 0xff]);
        if (!kind) continue;
        // Script names pad the column to three digits and the row to two: column 7, row 4 gives
        // "007" and "04". Longer numbers stay whole.
        std::string c = std::to_string(w.column), r = std::to_string(w.row);
        while (c.size() < 3) c = "0" + c;
        while (r.size() < 2) r = "0" + r;
        std::string script = std::string("text/[") + kind + "] " + name + "-" + c + "-" + r + ".txt";
        if (!std::filesystem::is_regular_file(gameDir + "/" + script))
            problem(where, what + "the icon written at " + cell(w.column, w.row) + " has no " + script);
    }
}

} // namespace

void checkEvents(const World& world, const std::string& gameDir, const Reporter& problem) {
    HeroSandbox sandbox;
    for (const auto& [name, m] : world.maps)
        for (const Event& event : eventsOf(name, m))
            checkEvent(sandbox, world, gameDir, name, m, event, problem);
}

} // namespace world
