// The world solver: plays the world from a new game to the ending as far as
// the maps allow, with what the hero holds (keys, coins, shots, levels) and
// what he has done (switches, bosses, boxes, purchases), and says what is
// missing when the fourth treasure cannot be reached.
#pragma once

#include "hero_sandbox.h"
#include "world_links.h"

#include <string>
#include <vector>

namespace world {

struct ShopOffer {
    int item = 0, price = 0, stockFlag = -1;
};
struct Shop {
    std::string map;
    int column = 0, row = 0;
    std::vector<ShopOffer> offers;
};
// The shops of the world's shop icons (scripts that cannot be read are left out).
std::vector<Shop> readShops(const std::string& gameDir, const World& world);

struct SolverVerdict {
    bool endingReached = false;
    std::vector<std::string> route;   // one line per step taken, in order
    std::vector<std::string> missing; // why the ending is out of reach
    std::vector<int> treasureOrder;   // item numbers 23..26 in the order found
    int keysToSpare = 0;
};

SolverVerdict solveWorld(HeroSandbox& sandbox, const World& world, const std::vector<Shop>& shops);

} // namespace world
