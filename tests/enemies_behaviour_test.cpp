// Enemies: the sixteen behaviours, one-way floors, leaving the map, the
// freeze of a hit enemy, the far-off band and touching the hero.
#include "support/enemy_fixture.h"

#include "enemies/effects.h"
#include "enemies/enemies.h"
#include "frame/game_state.h"
#include "hero/player_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using namespace enemy_fixture;

namespace {

// ---- behaviours ----------------------------------------------------------------

struct BehaviourCase {
    const char* name;
    int behaviour;
    // Also decides the starting state: the test sets ghost and airborne together with flying.
    bool flying;
    // Pixels per frame for the walkers: behaviour 1 starts at 100 with speed 2 and stands at 98
    // after one frame.
    double speed;
    double riseSpeed;
    // Starting position in pixels, with y growing downward.
    double x, y;
    // 1 is right, -1 is left. Several cases start facing away from the hero so that the turn
    // itself is tested.
    int facing;
    // Number of updates, and so the length of the history. The checks use fixed indices such as
    // h[198], so a case must keep more frames than the highest index it reads.
    int frames;
    // Checks the record after every frame (index 0 = after the first).
    std::function<void(const std::vector<EnemyRecord>&)> check;
};

// Both conditions must hold in the same record. A smaller y is higher on the screen, so this finds
// a real jump and not just an enemy that has left the ground.
bool anyAirborneAbove(const std::vector<EnemyRecord>& h, int y) {
    return std::any_of(h.begin(), h.end(), [&](const EnemyRecord& e) { return e.airborne == 1 && e.y < y; });
}

// Behaviour numbers must not repeat in this table, because the test names are made from them.
const BehaviourCase behaviourCases[] = {
    {"0 faces the hero and stands", 0, false, 0, 0, 200, standingY, -1, 30,
     [](const std::vector<EnemyRecord>& h) {
         // It starts facing left with the hero on its right, so it must have turned by the first
         // record.
         for (const EnemyRecord& e : h) {
             EXPECT_EQ(e.facing, 1);
             EXPECT_EQ(e.x, 200);
         }
     }},
    {"1 walks and turns at a wall", 1, false, 2, 0, 100, standingY, -1, 80,
     [](const std::vector<EnemyRecord>& h) {
         EXPECT_EQ(h[0].x, 98);
         // The left wall is column 0, whose right edge is at pixel 32; x + hitLeft is the left
         // edge of the enemy's hit box.
         for (const EnemyRecord& e : h) EXPECT_GE(e.x + e.hitLeft, 32) << "never inside the wall";
         EXPECT_EQ(h.back().facing, 1);
         EXPECT_GT(h.back().x, 40);
     }},
    {"2 hops on the spot", 2, false, 1, 0, 200, standingY, 1, 60,
     [](const std::vector<EnemyRecord>& h) {
         // Tracks the smallest y, which is the highest point of the hop.
         int top = h[0].y;
         for (const EnemyRecord& e : h) {
             EXPECT_EQ(e.x, 200);
             top = std::min(top, e.y);
         }
         EXPECT_LT(top, standingY - 40);
         EXPECT_TRUE(
             std::any_of(h.begin() + 1, h.end(), [](const EnemyRecord& e) { return e.y == standingY; }));
     }},
    {"3 walks and jumps now and then", 3, false, 1.5, 2, 200, standingY, 1, 200,
     [](const std::vector<EnemyRecord>& h) {
         EXPECT_TRUE(anyAirborneAbove(h, standingY - 20));
         // At 1.5 pixels a frame, 200 frames of walking make 300 pixels. Only 100 are asked for,
         // which leaves room for whatever the jumps cost.
         EXPECT_GT(h.back().x, 300);
     }},
    {"4 hovers a second, then dashes at the hero", 4, true, 3.2, 0, 200, 200, 1, 130,
     [](const std::vector<EnemyRecord>& h) {
         // Indices 0 to 58 are the first 59 updates, in which it must not move sideways at all.
         for (int f = 0; f < 59; ++f) EXPECT_EQ(h[size_t(f)].x, 200) << f;
         // Sixty frames at 3.2 could cover at most 192 pixels. Part of the speed goes into the
         // descent, so the check asks for more than 100.
         EXPECT_GT(h[119].x, 200 + 100) << "toward the hero on the right";
         EXPECT_GT(h[119].y, 200) << "and down to it";
         // Index 120 is the 121st update: the timer went back to 0 at 120 and has counted one
         // frame since.
         EXPECT_EQ(h[120].stateTimer, 1) << "the cycle starts again at 120";
     }},
    {"5 flies in a wave", 5, true, 2.4, 0, 200, 200, 1, 80,
     [](const std::vector<EnemyRecord>& h) {
         // Holds the largest y, the deepest point of the wave.
         int lowest = 0;
         for (const EnemyRecord& e : h) lowest = std::max(lowest, e.y);
         EXPECT_GT(lowest, 240) << "down through half a wave";
         EXPECT_NEAR(h.back().y, 200, 2) << "and back up";
         // The wave moves only y; x keeps its even pace, here 200 + 80 * 2.4 = 392.
         EXPECT_NEAR(h.back().posX, 200 + 80 * 2.4, 1e-6);
     }},
    {"6 rushes when near, pauses, then walks on faster", 6, false, 2, 0, 480, standingY, 1, 60,
     [](const std::vector<EnemyRecord>& h) {
         // A state timer of 1 marks the first frame of the rush, found by search because it
         // depends on when the walk comes within 128 pixels of the hero.
         auto rush = std::find_if(h.begin(), h.end(), [](const EnemyRecord& e) { return e.stateTimer == 1; });
         // Guards the dereferences below. The assertion returns from this lambda only, which works
         // because the lambda returns void.
         ASSERT_NE(rush, h.end());
         EXPECT_GT(rush->posX, heroX - 128);
         EXPECT_DOUBLE_EQ(rush->speed, 5);
         for (auto e = rush; e != rush + 20; ++e) EXPECT_EQ(e->x, rush->x) << "pauses";
         // After the pause the record is turned into behaviour 1, the plain walker, and keeps the
         // speed of 5 from the rush, so the last two records lie 5 pixels apart.
         EXPECT_EQ(h.back().behaviour, 1);
         EXPECT_EQ(h.back().x - h[h.size() - 2].x, 5);
     }},
    {"7 chases the hero, gathering speed", 7, true, 2.8, 0, 200, 200, -1, 100,
     [](const std::vector<EnemyRecord>& h) {
         // Index 9 is the tenth update, so 0.5 means a gain of 0.05 a frame. At that rate 2.8 is
         // reached after 56 frames, well before the end, and the last record shows the cap.
         EXPECT_NEAR(h[9].velX, 0.5, 1e-9);
         EXPECT_NEAR(h[9].riseSpeed, 0.5, 1e-9);
         EXPECT_NEAR(h.back().velX, 2.8, 1e-9) << "not above its speed";
         EXPECT_EQ(h.back().facing, 1);
     }},
    {"8 chases along the ground and jumps", 8, false, 2.4, 1.2, 200, standingY, -1, 200,
     [](const std::vector<EnemyRecord>& h) {
         EXPECT_NEAR(h[9].velX, 0.5, 1e-9);
         EXPECT_TRUE(anyAirborneAbove(h, standingY - 20));
     }},
    {"9 moves only in the air", 9, false, 1.8, 1, 200, standingY, 1, 200,
     [](const std::vector<EnemyRecord>& h) {
         // Taking off or landing can fall between two records, so a sideways step is allowed when
         // either of them is airborne.
         for (size_t f = 1; f < h.size(); ++f)
             if (h[f].x != h[f - 1].x) {
                 EXPECT_GT(h[f].airborne + h[f - 1].airborne, 0) << f;
             }
         EXPECT_GT(h.back().x, 200);
     }},
    {"10 leaps toward the hero", 10, false, 2.8, 2, 200, standingY, -1, 200,
     [](const std::vector<EnemyRecord>& h) {
         // Looks at the first airborne record: the enemy starts facing left and must have turned
         // to the hero by the time it takes off.
         auto jump = std::find_if(h.begin(), h.end(), [](const EnemyRecord& e) { return e.airborne == 1; });
         ASSERT_NE(jump, h.end());
         EXPECT_EQ(jump->facing, 1);
         EXPECT_GT(h.back().x, 200);
     }},
    {"11 warps to a free spot after two seconds", 11, true, 0, 0, 100, 100, 1, 125,
     [](const std::vector<EnemyRecord>& h) {
         // Index 118 is the 119th update, the last before the warp, when no spot has been drawn
         // yet. The 120th update warps and sets the timer back to 0.
         EXPECT_EQ(h[118].warpSpot, -1);
         const EnemyRecord& e = h[119];
         ASSERT_GE(e.warpSpot, 0);
         ASSERT_LE(e.warpSpot, 7);
         // Indexed by warpSpot, so the order of the pairs matters and not just the set of them.
         const int spots[8][2] = {{64, 64},   {64, 256}, {64, 384},  {288, 160},
                                  {288, 384}, {512, 64}, {512, 256}, {512, 384}};
         EXPECT_EQ(e.x, spots[e.warpSpot][0]);
         EXPECT_EQ(e.y, spots[e.warpSpot][1]);
         EXPECT_EQ(e.stateTimer, 0);
     }},
    {"12 flies to a target in a hundred frames", 12, true, 0, 0, 300, 200, 1, 200,
     [](const std::vector<EnemyRecord>& h) {
         // It waits through the first 99 updates; by index 198, a hundred frames later, it has
         // reached its target.
         EXPECT_EQ(h[98].x, 300);
         const EnemyRecord& e = h[198];
         const int targets[6][2] = {{32, 32}, {32, 320}, {256, 32}, {256, 320}, {480, 32}, {480, 320}};
         bool atListed = std::any_of(std::begin(targets), std::end(targets), [&](const int* t) {
             return std::abs(e.posX - t[0]) < 1e-6 && std::abs(e.posY - t[1]) < 1e-6;
         });
         // The thousandth of slack takes up the rounding error of a position held in a double.
         bool inRandomBox = e.posX >= 31.999 && e.posX <= 480.001 && e.posY >= 31.999 && e.posY <= 320.001;
         EXPECT_TRUE(atListed || inRandomBox) << e.posX << ", " << e.posY;
     }},
    {"13 rises and sinks, always facing left", 13, true, 0, 0, 300, 300, 1, 200,
     [](const std::vector<EnemyRecord>& h) {
         for (const EnemyRecord& e : h) EXPECT_EQ(e.facing, -1);
         EXPECT_EQ(h[98].y, 300);
         double y = h[198].posY;
         // The end height may be 32, 80 or something from 32 to 128, so the check accepts each of
         // these; x must not have changed at all.
         EXPECT_TRUE(std::abs(y - 32) < 1e-6 || std::abs(y - 80) < 1e-6 || (y >= 31.999 && y <= 128.001))
             << y;
         EXPECT_EQ(h[198].x, 300);
     }},
    {"14 keeps above the hero", 14, true, 0, 0, 100, 300, 1, 3,
     [](const std::vector<EnemyRecord>& h) {
         // Its speed is 0, so reaching heroX from 100 within three frames means the hero's x is
         // taken over directly and not walked to.
         EXPECT_EQ(h.back().x, heroX);
         EXPECT_EQ(h.back().y, 1);
     }},
    {"15 only falls at its rise speed", 15, true, 0, 3, 100, 100, 1, 10,
     [](const std::vector<EnemyRecord>& h) {
         EXPECT_EQ(h.back().x, 100);
         // Ten frames at a rise speed of 3 add 30 to the starting 100: a positive rise speed moves
         // down.
         EXPECT_EQ(h.back().y, 130);
     }},
};

class BehaviourTest : public EnemiesTest, public ::testing::WithParamInterface<BehaviourCase> {};

TEST_P(BehaviourTest, MovesAsItsKindSays) {
    const BehaviourCase& c = GetParam();
    enter("Slime_01", room());
    // A life of 0 marks a free slot. Whatever entering the map placed is cleared, and the count
    // with it, so that slot 0 holds the only enemy.
    for (EnemyRecord& e : enemies) e.life = 0;
    enemyCount = 0;
    EnemyRecord& e = make(0, 0, c.x, c.y);
    // These fields must be set after make, which fills the record for its kind.
    e.behaviour = c.behaviour;
    e.speed = c.speed;
    e.riseSpeed = c.riseSpeed;
    e.flying = c.flying ? 1 : 0;
    e.ghost = c.flying ? 1 : 0;
    e.facing = c.facing;
    e.airborne = c.flying ? 1 : 0;
    std::vector<EnemyRecord> history;
    for (int f = 0; f < c.frames; ++f) {
        updateEnemy(0);
        // Stores a copy, so each entry keeps the state of its own frame.
        history.push_back(e);
    }
    // An enemy removed on the way would leave a history that says nothing about its movement.
    ASSERT_GT(e.life, 0);
    c.check(history);
}

INSTANTIATE_TEST_SUITE_P(Behaviours, BehaviourTest, ::testing::ValuesIn(behaviourCases),
                         [](const ::testing::TestParamInfo<BehaviourCase>& info) {
                             // GoogleTest allows only letters, digits and underscores here, so the
                             // readable case name cannot serve.
                             return "behaviour" + std::to_string(info.param.behaviour);
                         });

TEST_F(EnemiesTest, OneWayFloorsCarryEnemiesButDoNotStopThemFromTheSide) {
    MapLayout layout = room();
    layout.legend['='] = 60;
    layout.attributes[60] = 10;
    // The one-way floor covers columns 10 to 19 of row 10; the next line adds a single such tile
    // at column 10 of row 9, as a step to run into from the side.
    layout.rows[10] = "#.........==========...................#";
    layout.rows[9] = "#.........=.............................#";
    enter("Slime_01", layout);
    EnemyRecord& e = make(0, 0, 11 * 32, 200);
    e.behaviour = 1;
    // With no speed the walker drops straight down from column 11 and stays beside the step.
    e.speed = 0;
    e.airborne = 0;
    for (int f = 0; f < 60; ++f) updateEnemy(0);
    EXPECT_EQ(e.y + e.hitBottom, 10 * 32 - 1) << "lands on the one-way floor";
    EXPECT_EQ(enemyBlocked(enemyLeft, 0), 0);
    // The record holds its position both as posX and posY and as x and y, so a move by hand has to
    // set both pairs.
    e.posX = e.x = 10 * 32 + 2;
    e.posY = e.y = 9 * 32 - 40;
    EXPECT_EQ(enemyBlocked(enemyLeft, 0), 0) << "a one-way floor is open from the side";
}

TEST_F(EnemiesTest, AnEnemyLeavingTheMapVerticallyIsRemoved) {
    MapLayout layout = room();
    // Opens the two lowest rows except for the left wall, so nothing stops the fall.
    layout.rows[13] = "#.......................................";
    layout.rows[14] = "#.......................................";
    enter("Slime_01", layout);
    EnemyRecord& e = make(0, 0, 300, 300);
    // Marked as spawned, so its removal has to lower both enemyCount and spawnedCount. The loop is
    // capped at 120 frames in case it never leaves.
    e.fromSpawner = 1;
    spawner.spawnedCount = 1;
    for (int f = 0; f < 120 && e.life > 0; ++f) updateEnemy(0);
    EXPECT_EQ(e.life, 0);
    EXPECT_EQ(enemyCount, 0);
    EXPECT_EQ(spawner.spawnedCount, 0);
}

TEST_F(EnemiesTest, AHitOrdinaryEnemyFreezesWhileABossKeepsMoving) {
    enter("Slime_01", room());
    EnemyRecord& slime = make(0, 1, 300, standingY);
    // The floor's top is at 13 * 32 = 416 and the boss is 256 pixels high, so y = 159 puts its
    // lowest pixel just above the floor.
    EnemyRecord& boss = make(1, 4, 800, 416 - 256 - 1);
    for (int f = 0; f < 3; ++f) updateEnemies();
    // The timer loses one each frame, so 4 covers exactly the four frames of the loop; the slime
    // moves again in the fifth.
    slime.hurtTimer = 4;
    boss.hurtTimer = 4;
    double slimeX = slime.posX, bossX = boss.posX;
    int slimeStep = slime.animStep, slimeTimer = slime.animTimer;
    for (int f = 0; f < 4; ++f) {
        updateEnemies();
        EXPECT_EQ(slime.posX, slimeX) << "frozen in frame " << f;
        EXPECT_EQ(slime.animStep, slimeStep);
        EXPECT_EQ(slime.animTimer, slimeTimer);
        EXPECT_NE(boss.posX, bossX) << "the boss moves in frame " << f;
        bossX = boss.posX;
    }
    EXPECT_EQ(slime.hurtTimer, 0);
    EXPECT_EQ(boss.hurtTimer, 0);
    updateEnemies();
    EXPECT_NE(slime.posX, slimeX);
}

TEST_F(EnemiesTest, ASpawnedEnemyFarOffScreenIsRemovedAndAPlacedOneWaits) {
    // A 40-column room ends at pixel 1280, so a wider one is needed for x = 2000 to lie inside the
    // map.
    enter("Slime_01", room(100), 200);
    EnemyRecord& far = make(0, 1, 2000, standingY);
    far.fromSpawner = 1;
    spawner.spawnedCount = 1;
    EnemyRecord& placed = make(1, 1, 2000, standingY);
    updateEnemies();
    EXPECT_EQ(far.life, 0);
    EXPECT_EQ(spawner.spawnedCount, 0);
    EXPECT_GT(placed.life, 0);
    EXPECT_EQ(placed.posX, 2000) << "outside the band nothing acts";
    // Only the spawned enemy left the count; the waiting one still takes up its slot.
    EXPECT_EQ(enemyCount, 1);
}

TEST_F(EnemiesTest, TouchingAnEnemyHurtsTheHeroOnceAndMakesTheHurtEffect) {
    enter("Slime_01", room());
    player.defenceLevel = 3;
    make(0, 1, heroX + 10, standingY);
    updateEnemies();
    // The touch is worth 11 less the defence level of 3, so 8 are lost and 120 remain.
    EXPECT_EQ(player.life, 128 - (11 - 3));
    EXPECT_EQ(player.invulnerableTimer, 24);
    EXPECT_EQ(activeEffects(effectHurt), 1);
    updateEnemies();
    EXPECT_EQ(player.life, 128 - 8) << "invulnerable after the first touch";
    // With the timer cleared, the pending transition is the only thing left that can keep the hero
    // from harm.
    player.invulnerableTimer = 0;
    game.pendingTransition = 2;
    updateEnemies();
    EXPECT_EQ(player.life, 128 - 8) << "no harm while a transition is pending";
}
} // namespace
