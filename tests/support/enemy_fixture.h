// The enemy tests' room (walls, a floor, a platform stopper) and the fixture
// that enters it and makes enemies from the area's roster.
#pragma once

#include "support/field_harness.h"
#include "support/map_fixture.h"

#include "enemies/effects.h"
#include "enemies/enemies.h"
#include "frame/game_state.h"
#include "kit/system.h"
#include "world/tile_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

namespace enemy_fixture {

using fixture::MapLayout;
using fixture::MapObject;

constexpr int floorTile = 36;   // solid
constexpr int stopperTile = 50; // platform stopper
constexpr int decorTile = 5;    // a picture with attribute 0
constexpr int solidAttribute = 13;
constexpr int stopperAttribute = 7;
constexpr int heroX = 640, heroY = 352; // standing on the floor of row 13
constexpr int standingY = 351;          // where a 64-high walker rests on that floor

// A room of the given width: floor on rows 13 and 14, walls in the first and
// last columns.
inline MapLayout room(int width = 40) {
    MapLayout layout;
    layout.width = width;
    layout.rows.assign(15, "");
    std::string wall = "#" + std::string(size_t(width - 2), '.') + "#";
    for (int r = 0; r < 13; ++r) layout.rows[r] = wall;
    layout.rows[13] = std::string(size_t(width), '#');
    layout.rows[14] = std::string(size_t(width), '#');
    layout.legend = {{'#', floorTile}, {'s', stopperTile}, {'d', decorTile}};
    layout.attributes = {{floorTile, solidAttribute}, {stopperTile, stopperAttribute}};
    return layout;
}

// A map whose every cell holds decorTile, so that written zeros show.
inline MapLayout filledMap(int width) {
    MapLayout layout;
    layout.width = width;
    layout.tiles.assign(size_t(width) * mapRows, decorTile);
    return layout;
}

class EnemiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness::start();
        kit::seedRandom(7);
        game.pendingTransition = 0;
    }
    void TearDown() override { game.pendingTransition = 0; }

    void enter(const std::string& name, const MapLayout& layout, int x = heroX, int y = heroY) {
        harness::writeMap(name, layout);
        ASSERT_TRUE(harness::enterMap(name, x, y)) << name;
    }
    // A live enemy in pool slot from roster slot, at map pixel (x, y).
    EnemyRecord& make(int slot, int rosterSlot, double x, double y) {
        EnemyRecord& e = enemies[slot];
        e.x = static_cast<int>(x);
        e.y = static_cast<int>(y);
        e.posX = x;
        e.posY = y;
        e.fromSpawner = 0;
        initEnemy(slot, rosterSlot);
        ++enemyCount;
        return e;
    }
    static int liveEnemies() {
        return static_cast<int>(std::count_if(std::begin(enemies), std::end(enemies),
                                              [](const EnemyRecord& e) { return e.life > 0; }));
    }
    static int activeEffects(int kind) {
        return static_cast<int>(std::count_if(std::begin(effects), std::end(effects), [&](const Effect& fx) {
            return fx.fxActive == 1 && fx.fxKind == kind;
        }));
    }
};

} // namespace enemy_fixture
