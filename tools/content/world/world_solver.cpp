// The world solver. Every gain but keys and coins only widens the world
// (levels, shots, switches, beaten bosses), so the solver plays greedily: it
// searches where the hero can go, takes every free gain, opens boxes in an
// order that never wastes a key (keys first, then what opens the world, the
// treasures last), and searches again, until the fourth treasure is found or
// nothing more can be gained. Item effects are the game's own (grantItem on
// the game's hero record, starting from the game's new-game reset).
#include "world_solver.h"

#include "field/reset_world.h"
#include "hero/player_state.h"
#include "items/item_catalogue.h"
#include "world_reach.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>

namespace world {

namespace {

constexpr int kKeysItem = 22;
constexpr int kFirstTreasure = 23, kLastTreasure = 26;
constexpr int kTreasureCount = kLastTreasure - kFirstTreasure + 1;
constexpr int kBreakShot = 3;     // shot kind
constexpr int kDestroyPower = 10; // owned item
constexpr int kMaxKeys = 99, kMaxCoins = 9999;
constexpr int kOffersPerShop = 4;

// Bosses, their maps and roster slots, as the game's area events know them.
struct BossRoom {
    int number;
    const char* map;
};
constexpr BossRoom kBossRooms[] = {
    {0, "Slime_04"}, {1, "Stone_16"}, {2, "Fantasy_10"}, {3, "Temple_10"}, {4, "Earth_07"},
};

std::string cell(int column, int row) {
    return "(" + std::to_string(column) + ", " + std::to_string(row) + ")";
}

bool isTreasure(int item) {
    return item >= kFirstTreasure && item <= kLastTreasure;
}
// Items that can open more of the world: jump, speed, the break shot, the destroy power.
bool opensWorld(int item) {
    return item == 12 || item == 13 || item == 18 || item == 31;
}

struct Progress {
    PlayerState hero;
    std::set<std::pair<std::string, int>> switchesUsed;
    std::set<int> bossesBeaten;
    std::set<std::pair<std::string, int>> boxesOpened;
    std::set<int> stockBought;
    std::vector<int> treasures;

    Abilities abilities() const {
        Abilities a;
        a.jumpLevel = hero.jumpLevel;
        a.speedLevel = hero.speedLevel;
        a.breaksBlocks = hero.shotLevel[kBreakShot] > 0 || hero.ownedItem[kDestroyPower] != 0;
        return a;
    }
};

// Gives an item to the solver's hero through the game's own item code.
void grant(Progress& p, int item) {
    PlayerState saved = player;
    player = p.hero;
    grantItem(item);
    player.keys = std::min(player.keys, kMaxKeys);
    player.coins = std::min(player.coins, kMaxCoins);
    p.hero = player;
    player = saved;
}

bool endingReached(const Progress& p) {
    PlayerState saved = player;
    player = p.hero;
    bool all = allTreasuresOwned() != 0;
    player = saved;
    return all;
}

// The world's maps as the hero's deeds have changed them.
World changedWorld(const World& world, const Progress& p) {
    World out = world;
    for (auto& [name, m] : out.maps) {
        const MapData& original = world.maps.at(name);
        for (int k = 0; k < kSwitches; ++k)
            if (p.switchesUsed.count({name, k})) {
                applyChange(m, switchEventChange(name, original, k));
                m.switches[k].present = 0;
            }
        for (int boss : p.bossesBeaten) applyChange(m, bossEventChange(name, original, boss));
        if (p.bossesBeaten.count(0)) applyChange(m, surfaceOpeningChange(name, original));
    }
    return out;
}

struct Box {
    std::string map;
    int index;
    Placement place;
};

} // namespace

std::vector<Shop> readShops(const std::string& gameDir, const World& world) {
    std::vector<Shop> shops;
    for (const auto& [name, m] : world.maps)
        for (auto [column, row] : iconCells(name, m, kAttrShop)) {
            std::string path = moveScriptPath(name, column, row);
            path.replace(path.find("[MOVE]"), 6, "[SHOP]");
            std::ifstream in(gameDir + "/" + path, std::ios::binary);
            std::vector<std::string> lines;
            for (std::string line; std::getline(in, line);) {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                lines.push_back(line);
            }
            if (lines.size() < 3 + 4 * kOffersPerShop) continue;
            Shop shop{name, column, row, {}};
            for (int k = 0; k < kOffersPerShop; ++k)
                shop.offers.push_back({std::atoi(lines[4 + 4 * k].c_str()),
                                       std::atoi(lines[5 + 4 * k].c_str()),
                                       std::atoi(lines[6 + 4 * k].c_str())});
            shops.push_back(shop);
        }
    return shops;
}

SolverVerdict solveWorld(HeroSandbox& sandbox, const World& world, const std::vector<Shop>& shops) {
    SolverVerdict verdict;
    Progress p;
    {
        PlayerState saved = player;
        resetWorld();
        p.hero = player;
        player = saved;
    }
    const FixedPlace& newGame = fixedPlaces().front();
    verdict.route.push_back(std::string("new game on ") + newGame.map + " with " +
                            std::to_string(p.hero.keys) + " keys");

    for (;;) {
        World now = changedWorld(world, p);
        WorldReach reach(sandbox, now, p.abilities(), true);
        reach.arrive(newGame.map, placedAt(newGame.x, newGame.y));
        reach.run();
        bool changed = false;

        // Switches and bosses cost nothing: take them all.
        for (const auto& [name, m] : world.maps) {
            const MapReach* r = reach.reach(name);
            if (!r) continue;
            for (int k = 0; k < kSwitches; ++k)
                if (m.switches[k].present == 1 && !p.switchesUsed.count({name, k}) &&
                    r->touched(m.switches[k].column, m.switches[k].row)) {
                    p.switchesUsed.insert({name, k});
                    verdict.route.push_back("switch " + std::to_string(k) + " on " + name);
                    changed = true;
                }
        }
        for (const BossRoom& b : kBossRooms)
            if (!p.bossesBeaten.count(b.number) && reach.reach(b.map) &&
                !reach.reach(b.map)->spots().empty()) {
                p.bossesBeaten.insert(b.number);
                verdict.route.push_back("boss " + std::to_string(b.number) + " beaten on " + b.map);
                changed = true;
            }

        // Boxes within reach, in the order that spends keys best.
        std::vector<Box> boxes;
        for (const auto& [name, m] : world.maps) {
            const MapReach* r = reach.reach(name);
            for (size_t i = 0; r && i < m.boxes.size(); ++i)
                if (!p.boxesOpened.count({name, static_cast<int>(i)}) &&
                    r->touched(m.boxes[i].column, m.boxes[i].row))
                    boxes.push_back({name, static_cast<int>(i), m.boxes[i]});
        }
        auto rank = [](int item) {
            return item == kKeysItem ? 0 : opensWorld(item) ? 1 : isTreasure(item) ? 3 : 2;
        };
        std::stable_sort(boxes.begin(), boxes.end(), [&](const Box& a, const Box& b) {
            return rank(a.place.value) < rank(b.place.value);
        });
        for (const Box& box : boxes) {
            if (p.hero.keys <= 0) break;
            // Treasures wait until nothing else opens the world.
            if (isTreasure(box.place.value) && changed) break;
            p.hero.keys -= 1;
            grant(p, box.place.value);
            p.boxesOpened.insert({box.map, box.index});
            verdict.route.push_back("box " + cell(box.place.column, box.place.row) + " on " + box.map +
                                    ": item " + std::to_string(box.place.value));
            if (isTreasure(box.place.value)) verdict.treasureOrder.push_back(box.place.value);
            changed = true;
            if (endingReached(p)) break;
            if (opensWorld(box.place.value)) break; // search again with the new reach first
        }
        if (endingReached(p)) {
            verdict.endingReached = true;
            verdict.keysToSpare = p.hero.keys;
            break;
        }

        // Shops within reach: keys and what opens the world, while coins last.
        for (const Shop& shop : shops) {
            // A shop that an event opens trades once its icon is there.
            if (now.maps.at(shop.map).cellAttr(shop.column, shop.row) != kAttrShop ||
                !reach.standsAtIcon(shop.map, shop.column, shop.row))
                continue;
            for (const ShopOffer& offer : shop.offers) {
                bool wanted = offer.item == kKeysItem || opensWorld(offer.item);
                bool inStock = offer.stockFlag < 0 || !p.stockBought.count(offer.stockFlag);
                if (!wanted || !inStock || offer.price <= 0 || p.hero.coins < offer.price) continue;
                if (offer.item == kKeysItem && p.hero.keys >= kTreasureCount) continue;
                p.hero.coins -= offer.price;
                grant(p, offer.item);
                if (offer.stockFlag >= 0) p.stockBought.insert(offer.stockFlag);
                verdict.route.push_back("bought item " + std::to_string(offer.item) + " on " + shop.map);
                changed = true;
                break;
            }
        }
        if (changed) continue;

        // Stuck: say what is missing.
        std::set<int> placed;
        std::vector<Box> treasureBoxes;
        for (const auto& [name, m] : world.maps)
            for (size_t i = 0; i < m.boxes.size(); ++i)
                if (isTreasure(m.boxes[i].value)) {
                    placed.insert(m.boxes[i].value);
                    if (!p.boxesOpened.count({name, static_cast<int>(i)}))
                        treasureBoxes.push_back({name, static_cast<int>(i), m.boxes[i]});
                }
        for (int t = kFirstTreasure; t <= kLastTreasure; ++t)
            if (!placed.count(t))
                verdict.missing.push_back("treasure " + std::to_string(t) + " is in no item box");
        for (const Box& box : treasureBoxes) {
            const MapReach* r = reach.reach(box.map);
            bool within = r && r->touched(box.place.column, box.place.row);
            verdict.missing.push_back("treasure " + std::to_string(box.place.value) + " in box " +
                                      cell(box.place.column, box.place.row) + " on " + box.map +
                                      (within
                                           ? ": no key left to open it"
                                           : ": the hero never gets there with " + p.abilities().describe()));
        }
        break;
    }
    verdict.keysToSpare = p.hero.keys;
    return verdict;
}

} // namespace world
