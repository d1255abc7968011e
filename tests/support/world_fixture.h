// The world tests' maps (a floor with cubes, blocks and spawner marks to
// draw) and the fixture that writes a map and enters it.
#pragma once

#include "support/field_harness.h"
#include "support/map_fixture.h"

#include "enemies/enemies.h"
#include "world/area.h"

#include <gtest/gtest.h>

#include <string>

namespace world_fixture {

using fixture::floorTile;
using fixture::MapLayout;
using fixture::MapObject;
using fixture::solidAttribute;

constexpr int cubeTile = 3;   // attribute 3: recovery cube
constexpr int blockTile = 11; // breakable block, attribute 11
constexpr int markTile = 40;  // attribute 6: occupied for the spawner

// A map of the given width with a solid floor on row 14; 'c', 'b' and 'm'
// draw cubes, blocks and marks.
inline MapLayout floorMap(int width = 20) {
    MapLayout layout = fixture::floorMap(width);
    layout.legend.insert({{'c', cubeTile}, {'b', blockTile}, {'m', markTile}});
    layout.attributes.insert({{cubeTile, 3}, {blockTile, 11}, {markTile, 6}});
    return layout;
}

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness::start();
        for (EnemyRecord& enemy : enemies) enemy.life = 0;
    }
    // Writes and enters a map; the hero stands at (x, y).
    void enter(const std::string& name, const MapLayout& layout, int x = 64, int y = 384) {
        harness::writeMap(name, layout);
        ASSERT_TRUE(harness::enterMap(name, x, y)) << name;
    }
    std::string mapName() const { return area.mapName.text(); }
};

} // namespace world_fixture
