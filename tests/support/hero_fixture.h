// The hero tests' flat room and the fixture that stands the new-game hero on
// its floor, with counts of the shots and effects he made.
#pragma once

#include "support/hero_field.h"

#include "enemies/enemy_shots.h"
#include "frame/game_state.h"
#include "player/player_shots.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hero_fixture {

using namespace hero_field;

// A room: solid floor on rows 13 and 14 (feet at y 416, sprite top 352).
inline const std::vector<std::string> flatRoom = [] {
    std::vector<std::string> rows(13, "");
    rows.insert(rows.end(), 2, std::string(30, '#'));
    return rows;
}();
constexpr int floorTop = 352; // sprite y standing on row 13

inline int countActiveShots() {
    int n = 0;
    for (const PlayerShot& s : playerShots) n += s.active;
    return n;
}

inline int activeEffectsOfKind(int kind) {
    int n = 0;
    for (const Effect& e : effects) n += e.fxActive == 1 && e.fxKind == kind;
    return n;
}

class HeroTest : public ::testing::Test {
protected:
    void SetUp() override {
        loadMap(flatRoom);
        standHeroOn(128, 13);
        game.pendingTransition = 0;
    }
};

} // namespace hero_fixture
