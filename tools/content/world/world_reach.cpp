// Joins the maps' searches into one over the world.
#include "world_reach.h"

namespace world {

bool leadsAway(int iconAttr) {
    return iconAttr == kAttrMove || iconAttr == kAttrReturn || iconAttr == kAttrHome;
}

// Without followMoves the target of every open link counts as reached from the start, and passOn
// later leaves links alone. With it nothing is seeded here, and a link counts only once the hero
// can stand at its icon.
WorldReach::WorldReach(HeroSandbox& sandbox, const World& world, const Abilities& abilities, bool followMoves)
    : sandbox_(sandbox), world_(world), abilities_(abilities), followMoves_(followMoves) {
    if (followMoves_) return;
    for (const MoveLink& link : world_.moves)
        if (linkOpen(world_, link)) arrive(link.to, placedAt(canonicalX(link.toColumn), link.toRow * kTile));
}

// Creates a map's search on first use, telling it whether there are maps above and below. The name
// must exist in the world, since at() throws otherwise; arrive checks that first.
MapReach& WorldReach::reachOf(const std::string& map) {
    auto& slot = reaches_[map];
    if (!slot)
        slot = std::make_unique<MapReach>(sandbox_, world_.maps.at(map), !world_.neighbour(map, -1).empty(),
                                          !world_.neighbour(map, +1).empty(), abilities_);
    return *slot;
}

bool WorldReach::arrive(const std::string& map, const HeroStart& start) {
    if (!world_.find(map)) return false;
    return reachOf(map).arrive(start);
}

const MapReach* WorldReach::reach(const std::string& map) const {
    auto it = reaches_.find(map);
    return it == reaches_.end() ? nullptr : it->second.get();
}

// The floor lies two rows below the icon's cell: an icon in row 9 is used from floor row 11.
// passOn applies the same offset in reverse when it looks up the icon over a spot.
bool WorldReach::standsAtIcon(const std::string& map, int column, int row) const {
    const MapReach* r = reach(map);
    return r && r->stands({column, row + 2});
}

// Hands the map's ways out to the maps they lead to; true when any is new.
bool WorldReach::passOn(const std::string& name) {
    MapReach& r = *reaches_.at(name);
    bool gained = false;
    std::string above = world_.neighbour(name, -1), below = world_.neighbour(name, +1);
    // Here and below the call stands before "|| gained". Turned round, the first gain would
    // short-circuit the rest, and later exits would never be handed on.
    if (!above.empty())
        for (const EdgeExit& e : r.topExits()) gained = reachOf(above).arriveThroughEdge(e.x, true) || gained;
    if (!below.empty())
        for (const EdgeExit& e : r.bottomExits())
            gained = reachOf(below).arriveThroughEdge(e.x, false) || gained;
    if (!followMoves_) return gained;
    for (const MoveLink& link : world_.moves)
        if (link.from == name && linkOpen(world_, link) && r.stands({link.column, link.row + 2}))
            gained = arrive(link.to, placedAt(canonicalX(link.toColumn), link.toRow * kTile)) || gained;
    const MapData& m = world_.maps.at(name);
    // Return and home icons have no script; both lead to the fixed place labelled "return point".
    for (const Spot& s : r.spots()) {
        int icon = m.cellAttr(s.column, s.floorRow - 2);
        if (icon == kAttrReturn || icon == kAttrHome)
            for (const FixedPlace& p : fixedPlaces())
                if (std::string(p.what) == "return point")
                    gained = arrive(p.map, placedAt(p.x, p.y)) || gained;
    }
    return gained;
}

// Repeats rounds of searching and passing on until a whole round brings no map anything new.
// Something must have arrived beforehand, because with no map in reaches_ the first round ends the
// loop.
void WorldReach::run() {
    bool gained = true;
    while (gained) {
        gained = false;
        // The names are copied because passOn can add maps to reaches_ while the loop runs. A map
        // added this way gets its search in the next round.
        std::vector<std::string> names;
        for (const auto& [name, r] : reaches_) names.push_back(name);
        for (const std::string& name : names) {
            reaches_.at(name)->search();
            gained = passOn(name) || gained;
        }
    }
}

} // namespace world
