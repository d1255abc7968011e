// Where the hero can go in the whole world with given abilities: every map's
// search, joined through the maps' edges, move icons and the return spots.
#pragma once

#include "reach.h"
#include "world_links.h"

#include <map>
#include <memory>
#include <string>

namespace world {

class WorldReach {
public:
    // followMoves: a move icon leads on only once the hero stands at it (the
    // solver); otherwise every move destination is an arrival of its own.
    WorldReach(HeroSandbox& sandbox, const World& world, const Abilities& abilities, bool followMoves);

    bool arrive(const std::string& map, const HeroStart& start);
    // Searches until no map gains an arrival.
    void run();

    const MapReach* reach(const std::string& map) const;
    const World& world() const { return world_; }
    // True when the hero can stand at a field icon of attribute `attr` somewhere reached.
    bool standsAtIcon(const std::string& map, int column, int row) const;

private:
    MapReach& reachOf(const std::string& map);
    bool passOn(const std::string& map);

    HeroSandbox& sandbox_;
    const World& world_;
    Abilities abilities_;
    bool followMoves_;
    std::map<std::string, std::unique_ptr<MapReach>> reaches_;
};

// True when a field icon of this attribute takes the hero off the map
// (a map move, the return point or home).
bool leadsAway(int iconAttr);

} // namespace world
