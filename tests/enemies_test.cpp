// Enemies: the catalogue and rosters, the spawner, the sixteen behaviours,
// damage and drops, enemy shots and effects, platforms and area events.
#include "support/field_harness.h"
#include "support/golden_picture.h"
#include "support/map_fixture.h"

#include "enemies/effects.h"
#include "enemies/enemies.h"
#include "enemies/enemy_catalogue.h"
#include "enemies/enemy_shots.h"
#include "field/area_events.h"
#include "field/boss_finale.h"
#include "field/field.h"
#include "field/map_entry.h"
#include "field/platforms.h"
#include "frame/assets.h"
#include "frame/game_state.h"
#include "frame/input.h"
#include "hero/camera.h"
#include "hero/player_state.h"
#include "items/pickups.h"
#include "kit/headless.h"
#include "kit/kit.h"
#include "world/area.h"
#include "world/tile_map.h"
#include "world/world_flags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

using fixture::MapLayout;
using fixture::MapObject;

namespace {

constexpr int floorTile = 36;   // solid
constexpr int stopperTile = 50; // platform stopper
constexpr int decorTile = 5;    // a picture with attribute 0
constexpr int solidAttribute = 13;
constexpr int stopperAttribute = 7;
// The floor's top edge is 13 * 32 = 416, and a hero 64 pixels high stands at 416 - 64 = 352.
// Enemies rest one pixel higher, with the bottom of the hit box on 415, which is why standingY is
// 351.
constexpr int heroX = 640, heroY = 352; // standing on the floor of row 13
constexpr int standingY = 351;          // where a 64-high walker rests on that floor

// A room of the given width: floor on rows 13 and 14, walls in the first and
// last columns.
MapLayout room(int width = 40) {
    // The width must be at least 2, because width - 2 is turned into an unsigned length for the
    // wall string. The '.' has no legend entry and stands for an empty cell. Tests may replace
    // single rows or cells afterwards, but each row has to keep the full width.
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
MapLayout filledMap(int width) {
    MapLayout layout;
    layout.width = width;
    // The cells are given directly as tile numbers, without rows or a legend. No attributes are
    // set, so such a map has neither floor nor walls and suits tests that look only at cells,
    // platforms or who is alive.
    layout.tiles.assign(size_t(width) * mapRows, decorTile);
    return layout;
}

// Shared ground for the tests below. The game keeps its state in globals such as enemies, player,
// spawner and map, so a test first enters a map, whose name picks the enemy roster, then adds
// enemies with make and calls the update functions by hand, one call for one frame.
class EnemiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness::start();
        // A fixed seed gives each test the same random draws in every run, so checks on spawn
        // sides, warps and jumps do not change from run to run. Tests that end in a boss finale
        // leave a pending transition behind, hence the reset both here and in TearDown.
        kit::seedRandom(7);
        game.pendingTransition = 0;
    }
    void TearDown() override { game.pendingTransition = 0; }

    // Writes the layout to a map file and then enters it the way the game does, so rosters,
    // placements, switches and beaten bosses are all applied. Entering the same name twice writes
    // the file anew, which undoes changes made to the cells in play. A failed ASSERT leaves only
    // this helper, and the test goes on.
    void enter(const std::string& name, const MapLayout& layout, int x = heroX, int y = heroY) {
        harness::writeMap(name, layout);
        ASSERT_TRUE(harness::enterMap(name, x, y)) << name;
    }
    // A live enemy in pool slot from roster slot, at map pixel (x, y).
    EnemyRecord& make(int slot, int rosterSlot, double x, double y) {
        // The whole-number and the exact position are set together, and before initEnemy, so both
        // start in step. The live count rises even if the roster slot turns out empty, and making
        // an enemy twice in one slot counts twice, so tests that reuse a slot reset enemyCount
        // themselves.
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
    // Counts the pool itself and does not read enemyCount, so a test can compare the two and
    // notice when the counter drifts from the records.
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

// ---- catalogue and rosters -----------------------------------------------------

TEST_F(EnemiesTest, MainDungeonFillsAllNineSlotsWithTheBigBeeLast) {
    enter("Main_01", room());
    const char* names[] = {"スライム", "スライム", "スライム", "ビー", "ビー",
                           "ビー",     "スライム", "スライム", "ビー"};
    const int behaviours[] = {1, 1, 3, 1, 1, 1, 2, 2, 2};
    for (int slot = 0; slot < 9; ++slot) {
        EXPECT_EQ(areaRoster[slot].behaviour, behaviours[slot]) << names[slot] << " in slot " << slot;
        EXPECT_EQ(areaRoster[slot].rosterSlot, slot);
        EXPECT_GT(enemyFrames[slot][0], 0) << "sheet of slot " << slot;
    }
    // Slot 8 is the same kind of enemy as slots 3 to 5 but drawn at double size. The scale goes
    // into width, height and all four hit edges of the record, while the picture handles still
    // point to 32-pixel frames.
    const EnemyRecord& bee = areaRoster[8];
    EXPECT_EQ(bee.scale, 2);
    EXPECT_EQ(bee.width, 64);
    EXPECT_EQ(bee.height, 64);
    EXPECT_EQ(bee.hitLeft, 2);
    EXPECT_EQ(bee.hitTop, 2);
    EXPECT_EQ(bee.hitRight, 62);
    EXPECT_EQ(bee.hitBottom, 62);
    int w = 0, h = 0;
    ASSERT_EQ(kit::imageSize(enemyFrames[8][0], &w, &h), 0);
    EXPECT_EQ(w, 32) << "the sheet keeps its unscaled frames";
    EXPECT_EQ(h, 32);
    EXPECT_EQ(bee.fireDelay, bee.fireInterval);
    EXPECT_EQ(bee.maxLife, 120);
}

TEST_F(EnemiesTest, AKindWithOneDamageUsesItForBoth) {
    ASSERT_NE(findEnemyKind("スライム", 0), nullptr);
    EXPECT_EQ(findEnemyKind("スライム", 0)->contactDamage, 10);
    // The zero must survive in the catalogue, because the roster takes it as the sign that one
    // damage serves for both. A lookup fails with a null pointer on an unknown number as well as
    // on an unknown name, as the next checks show.
    EXPECT_EQ(findEnemyKind("スライム", 0)->shotDamage, 0) << "the catalogue keeps the designed value";
    EXPECT_EQ(findEnemyKind("ウィスプ", 2)->shotDamage, 0);
    EXPECT_EQ(findEnemyKind("スライム", 7), nullptr);
    EXPECT_EQ(findEnemyKind("ゴースト", 0), nullptr);

    enter("Slime_01", room());
    EXPECT_EQ(areaRoster[0].contactDamage, 10);
    EXPECT_EQ(areaRoster[0].shotDamage, 10);
    EXPECT_EQ(areaRoster[4].contactDamage, 20) << "a kind with both keeps both";
    EXPECT_EQ(areaRoster[4].shotDamage, 9);
    EXPECT_EQ(areaRoster[4].width, 256);
    enter("Main_01", room());
    EXPECT_EQ(areaRoster[3].contactDamage, 12);
    EXPECT_EQ(areaRoster[3].shotDamage, 12);
}

TEST_F(EnemiesTest, AnAreaWithoutARosterLeavesEmptySlotsThatMakeNothing) {
    // The first entry exists only to leave nine filled slots behind. Without it the checks would
    // pass even if entering an area with no roster kept the old one.
    enter("Main_01", room());
    enter("Home_01", room());
    for (int slot = 0; slot < 9; ++slot) {
        const EnemyRecord& e = areaRoster[slot];
        EXPECT_EQ(e.life, 0) << slot;
        EXPECT_EQ(e.scale, 1);
        EXPECT_EQ(e.fireInterval, 100);
        EXPECT_EQ(e.dropChance, 60);
        EXPECT_EQ(e.bossNumber, -1);
        EXPECT_EQ(e.weakness, -1);
        EXPECT_EQ(e.burstCount, 0);
        EXPECT_EQ(enemyFrames[slot][0], 0) << "no sheet in slot " << slot;
    }
    make(0, 3, 200, 200);
    EXPECT_EQ(enemies[0].life, 0) << "an empty roster slot makes no enemy";
}

TEST_F(EnemiesTest, ABeatenBossIsNotMadeAgain) {
    enter("Slime_02", room());
    make(0, 4, 200, 100);
    EXPECT_EQ(enemies[0].life, 1600);
    worldFlags.bossDefeated[0] = 1;
    MapLayout layout = room();
    // Placements are column, row and roster slot. Their index in this list is also their pool
    // slot, so the beaten boss leaves enemies[0] empty and the slime with its 36 life sits in
    // enemies[1].
    layout.enemies = {{5, 5, 4}, {10, 11, 0}};
    enter("Slime_02", layout);
    EXPECT_EQ(enemies[0].life, 0);
    EXPECT_EQ(enemies[1].life, 36);
}

TEST_F(EnemiesTest, NeedleTrapsPatrolAsTheirSlotSays) {
    enter("Slime_01", room());
    struct Case {
        int rosterSlot;
        int dx, dy; // direction of travel in the first frames
    } cases[] = {{9, 0, 0}, {10, 1, 0}, {11, 0, 1}, {12, 1, 0}, {13, 0, 1}};
    for (const Case& c : cases) {
        // Every case starts with an empty pool and count because all five share slot 0. The facing
        // is then set by hand after make, so that sideways travel comes out positive whatever the
        // trap chose for itself.
        for (EnemyRecord& e : enemies) e.life = 0;
        enemyCount = 0;
        player.x = 0; // traps face the hero; put it on the left so they walk right
        EnemyRecord& e = make(0, c.rosterSlot, 320, 160);
        e.facing = 1;
        EXPECT_EQ(e.rosterSlot, 9);
        EXPECT_EQ(e.life, 999);
        EXPECT_EQ(e.contactDamage, 20);
        EXPECT_EQ(e.weakness, 99);
        // One update gives exactly one step: a trap from slot 11 goes from y 160 to 162, one from
        // slot 13 to 164, and the other axis stays put.
        double speed = c.rosterSlot >= 12 ? 4 : 2;
        updateEnemy(0);
        EXPECT_DOUBLE_EQ(e.posX - 320, c.dx * speed) << "slot " << c.rosterSlot;
        EXPECT_DOUBLE_EQ(e.posY - 160, c.dy * speed) << "slot " << c.rosterSlot;
    }
}

// ---- the spawner ---------------------------------------------------------------

class SpawnerTest : public EnemiesTest {
protected:
    void SetUp() override {
        EnemiesTest::SetUp();
        MapLayout layout = room(100);
        // A pit without a floor in columns 55..70.
        for (int r = 13; r < 15; ++r)
            for (int c = 55; c <= 70; ++c) layout.rows[r][size_t(c)] = '.';
        // The six flags say which of the first roster slots the spawner may draw from. With only
        // slot 0 allowed each spawn is the same walker, so position and side are the only things
        // that vary.
        layout.spawnSlots = {1, 0, 0, 0, 0, 0};
        enter("Slime_02", layout);
        area.spawnInterval = 0; // every frame is due
        area.spawnLimit = 1000;
    }
    // Runs one due spawner step with the hero at x moving at vx; returns the
    // new enemy or nullptr.
    const EnemyRecord* spawnOnce(int x, double vx) {
        // Pool, counters and timer are cleared so that no earlier spawn counts against the limit
        // or is mistaken for the new one. The speed is set after placing the hero, because it must
        // be in force when the spawner picks a side.
        for (EnemyRecord& e : enemies) e.life = 0;
        enemyCount = 0;
        spawner.spawnedCount = 0;
        spawner.spawnTimer = 0;
        harness::placeHero(x, heroY);
        player.vx = vx;
        updateSpawner(fieldViewFor(player.x).left());
        for (const EnemyRecord& e : enemies)
            if (e.life > 0) return &e;
        return nullptr;
    }
    bool cameFromLeft(const EnemyRecord& e) const { return e.x < fieldViewFor(player.x).left(); }
};

TEST_F(SpawnerTest, StandingStillPicksEitherSideAboutEvenly) {
    const int trials = 2000;
    int left = 0;
    for (int i = 0; i < trials; ++i) {
        const EnemyRecord* e = spawnOnce(1600, 0);
        ASSERT_NE(e, nullptr);
        left += cameFromLeft(*e) ? 1 : 0;
    }
    // Two thousand draws from the fixed seed give the same share in each run. The bounds leave
    // about 0.04 on both sides of 51/101, so a different seed would very rarely push the result
    // out.
    double share = double(left) / trials;
    EXPECT_GT(share, 0.465) << "51 of 101 draws give the left side";
    EXPECT_LT(share, 0.545);
}

TEST_F(SpawnerTest, SideFollowsTheHeroExceptNearTheMapsEnds) {
    struct Case {
        int x;
        double vx;
        bool left;
        const char* why;
    } cases[] = {
        {1600, 3, false, "walking right: ahead of the hero"},
        {1600, -3, true, "walking left: ahead of the hero"},
        {300, -3, false, "near the start: always from the right"},
        {2900, 3, true, "near the end: always from the left"},
    };
    // In the last two cases the hero is 300 pixels from an end of the 3200-pixel map and walks
    // toward it. Half a view is 320 pixels, so there is no room beyond the view on that side and
    // the enemy comes from behind.
    for (const Case& c : cases) {
        const EnemyRecord* e = spawnOnce(c.x, c.vx);
        ASSERT_NE(e, nullptr) << c.why;
        EXPECT_EQ(cameFromLeft(*e), c.left) << c.why;
        int viewLeft = fieldViewFor(c.x).left();
        EXPECT_EQ(e->x, c.left ? viewLeft - 63 : viewLeft + 639) << c.why;
        EXPECT_EQ(e->fromSpawner, 1);
        EXPECT_EQ(spawner.spawnedCount, 1);
        EXPECT_EQ(enemyCount, 1);
        EXPECT_EQ(spawner.spawnTimer, 0);
    }
}

TEST_F(SpawnerTest, AWalkerFallsToTheFloorOrToTheLowestRowOverAPit) {
    // Walking right from x 1600 the new enemy enters at column 60, over the pit.
    const EnemyRecord* overPit = spawnOnce(1600, 3);
    ASSERT_NE(overPit, nullptr);
    // Column 60 means that the view starts somewhere from 1281 to 1312, since the enemy enters 639
    // pixels to the right of that. The entry on the left is then at column 38 or 39, clear of the
    // pit in columns 55 to 70. Read this result before the next spawnOnce, which reuses the slot.
    EXPECT_EQ(overPit->x / 32, 60);
    EXPECT_EQ(overPit->y, (15 - 2) * 32) << "never below row 15 - ht";
    // Walking left it enters over the floor of row 13.
    const EnemyRecord* overFloor = spawnOnce(1600, -3);
    ASSERT_NE(overFloor, nullptr);
    EXPECT_EQ(overFloor->y, 11 * 32);
}

TEST_F(SpawnerTest, AnEmptyRosterSlotSpawnsNothingAndCountsNothing) {
    spawnSlotAllowed[0] = 0;
    spawnSlotAllowed[5] = 1; // the slime dungeon has five kinds: slot 5 is empty
    // The only allowed slot holds no enemy, so the due step ends without a spawn. Both counters
    // must stay at 0, or empty draws would slowly use up the spawn limit.
    EXPECT_EQ(spawnOnce(1600, 3), nullptr);
    EXPECT_EQ(enemyCount, 0);
    EXPECT_EQ(spawner.spawnedCount, 0);
}

TEST_F(SpawnerTest, NothingSpawnsOnAOneScreenMapOrAtTheLimit) {
    area.spawnLimit = 0;
    EXPECT_EQ(spawnOnce(1600, 3), nullptr);
    area.spawnLimit = 1000;
    area.spawnBlocked = 1;
    EXPECT_EQ(spawnOnce(1600, 3), nullptr);
    MapLayout small = room(20);
    small.spawnSlots = {1, 0, 0, 0, 0, 0};
    // The default hero x of 640 would lie just past this map, which is 20 * 32 = 640 pixels wide,
    // so the hero goes to 64. Interval and limit are set again because a new map has been entered.
    enter("Slime_03", small, 64);
    area.spawnInterval = 0;
    area.spawnLimit = 1000;
    EXPECT_EQ(spawnOnce(64, 3), nullptr);
}

// ---- behaviours ----------------------------------------------------------------

struct BehaviourCase {
    // A case describes one enemy that starts as the slime of roster slot 0 and has these values
    // written over it. The flying flag also sets ghost and airborne. The behaviour number must
    // differ between cases, since the generated test names are built from it.
    const char* name;
    int behaviour;
    bool flying;
    double speed;
    double riseSpeed;
    double x, y;
    int facing;
    int frames;
    // Checks the record after every frame (index 0 = after the first).
    std::function<void(const std::vector<EnemyRecord>&)> check;
};

// Both conditions are needed: an enemy may be marked airborne while only a pixel off the floor,
// and y grows downward, so a smaller y means higher up.
bool anyAirborneAbove(const std::vector<EnemyRecord>& h, int y) {
    return std::any_of(h.begin(), h.end(), [&](const EnemyRecord& e) { return e.airborne == 1 && e.y < y; });
}

const BehaviourCase behaviourCases[] = {
    {"0 faces the hero and stands", 0, false, 0, 0, 200, standingY, -1, 30,
     [](const std::vector<EnemyRecord>& h) {
         // The case starts facing left with the hero on the right, at 640 against 200, so the
         // enemy has to turn in its very first update.
         for (const EnemyRecord& e : h) {
             EXPECT_EQ(e.facing, 1);
             EXPECT_EQ(e.x, 200);
         }
     }},
    {"1 walks and turns at a wall", 1, false, 2, 0, 100, standingY, -1, 80,
     [](const std::vector<EnemyRecord>& h) {
         // The walk covers 80 * 2 = 160 pixels. The wall ends at x 31, so the enemy needs roughly
         // 70 to reach it and has the rest left for the way back, which takes it past 40 again.
         EXPECT_EQ(h[0].x, 98);
         for (const EnemyRecord& e : h) EXPECT_GE(e.x + e.hitLeft, 32) << "never inside the wall";
         EXPECT_EQ(h.back().facing, 1);
         EXPECT_GT(h.back().x, 40);
     }},
    {"2 hops on the spot", 2, false, 1, 0, 200, standingY, 1, 60,
     [](const std::vector<EnemyRecord>& h) {
         // The case has a speed of 1, so an x that stays at 200 shows that hopping does not use
         // it. The hop must reach above y 311, and the enemy must be seen back at its resting
         // height.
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
         EXPECT_GT(h.back().x, 300);
     }},
    {"4 hovers a second, then dashes at the hero", 4, true, 3.2, 0, 200, 200, 1, 130,
     [](const std::vector<EnemyRecord>& h) {
         // The dash starts after 59 still frames, and h[119] is the state after frame 120. About
         // 60 frames at 3.2 pixels give some 190 along the slanted line to the hero, most of it
         // sideways. The timer then starts over, so frame 121 shows 1.
         for (int f = 0; f < 59; ++f) EXPECT_EQ(h[size_t(f)].x, 200) << f;
         EXPECT_GT(h[119].x, 200 + 100) << "toward the hero on the right";
         EXPECT_GT(h[119].y, 200) << "and down to it";
         EXPECT_EQ(h[120].stateTimer, 1) << "the cycle starts again at 120";
     }},
    {"5 flies in a wave", 5, true, 2.4, 0, 200, 200, 1, 80,
     [](const std::vector<EnemyRecord>& h) {
         int lowest = 0;
         for (const EnemyRecord& e : h) lowest = std::max(lowest, e.y);
         // One wave takes 80 frames, so the height is back near 200 at the end, while x has grown
         // evenly by 80 * 2.4 = 192. The name lowest means lowest on the screen, which is the
         // largest y.
         EXPECT_GT(lowest, 240) << "down through half a wave";
         EXPECT_NEAR(h.back().y, 200, 2) << "and back up";
         EXPECT_NEAR(h.back().posX, 200 + 80 * 2.4, 1e-6);
     }},
    {"6 rushes when near, pauses, then walks on faster", 6, false, 2, 0, 480, standingY, 1, 60,
     [](const std::vector<EnemyRecord>& h) {
         // From 480 the enemy walks 2 pixels a frame and reaches 512, which is 128 short of the
         // hero, after 16 frames. Just past that point the state begins. The speed is already 5
         // then, but it shows only after the pause, when the behaviour has become 1 and the enemy
         // walks as an ordinary walker.
         auto rush = std::find_if(h.begin(), h.end(), [](const EnemyRecord& e) { return e.stateTimer == 1; });
         ASSERT_NE(rush, h.end());
         EXPECT_GT(rush->posX, heroX - 128);
         EXPECT_DOUBLE_EQ(rush->speed, 5);
         for (auto e = rush; e != rush + 20; ++e) EXPECT_EQ(e->x, rush->x) << "pauses";
         EXPECT_EQ(h.back().behaviour, 1);
         EXPECT_EQ(h.back().x - h[h.size() - 2].x, 5);
     }},
    {"7 chases the hero, gathering speed", 7, true, 2.8, 0, 200, 200, -1, 100,
     [](const std::vector<EnemyRecord>& h) {
         // Speed grows by 0.05 a frame on each axis, so the tenth frame shows 0.5. The limit of
         // 2.8 is reached after 56 frames, well before the hundredth, while the hero is still
         // ahead.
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
         // A step sideways is allowed if either of two neighbouring frames is airborne, because
         // the frame of the take-off or of the landing can move the enemy and change the flag at
         // once.
         for (size_t f = 1; f < h.size(); ++f)
             if (h[f].x != h[f - 1].x) {
                 EXPECT_GT(h[f].airborne + h[f - 1].airborne, 0) << f;
             }
         EXPECT_GT(h.back().x, 200);
     }},
    {"10 leaps toward the hero", 10, false, 2.8, 2, 200, standingY, -1, 200,
     [](const std::vector<EnemyRecord>& h) {
         auto jump = std::find_if(h.begin(), h.end(), [](const EnemyRecord& e) { return e.airborne == 1; });
         ASSERT_NE(jump, h.end());
         EXPECT_EQ(jump->facing, 1);
         EXPECT_GT(h.back().x, 200);
     }},
    {"11 warps to a free spot after two seconds", 11, true, 0, 0, 100, 100, 1, 125,
     [](const std::vector<EnemyRecord>& h) {
         // A warpSpot of -1 means that no spot has been taken yet. The warp comes in the 120th
         // update, which is h[119], and x and y must then equal the listed spot exactly, with the
         // timer back at 0 for the next wait.
         EXPECT_EQ(h[118].warpSpot, -1);
         const EnemyRecord& e = h[119];
         ASSERT_GE(e.warpSpot, 0);
         ASSERT_LE(e.warpSpot, 7);
         const int spots[8][2] = {{64, 64},   {64, 256}, {64, 384},  {288, 160},
                                  {288, 384}, {512, 64}, {512, 256}, {512, 384}};
         EXPECT_EQ(e.x, spots[e.warpSpot][0]);
         EXPECT_EQ(e.y, spots[e.warpSpot][1]);
         EXPECT_EQ(e.stateTimer, 0);
     }},
    {"12 flies to a target in a hundred frames", 12, true, 0, 0, 300, 200, 1, 200,
     [](const std::vector<EnemyRecord>& h) {
         // The first 99 updates only wait. The flight starts in the 100th and ends in the 199th,
         // which is h[198], so exactly one hundred steps are added up. That sum of fractions is
         // the reason for the small tolerances.
         EXPECT_EQ(h[98].x, 300);
         const EnemyRecord& e = h[198];
         const int targets[6][2] = {{32, 32}, {32, 320}, {256, 32}, {256, 320}, {480, 32}, {480, 320}};
         bool atListed = std::any_of(std::begin(targets), std::end(targets), [&](const int* t) {
             return std::abs(e.posX - t[0]) < 1e-6 && std::abs(e.posY - t[1]) < 1e-6;
         });
         bool inRandomBox = e.posX >= 31.999 && e.posX <= 480.001 && e.posY >= 31.999 && e.posY <= 320.001;
         EXPECT_TRUE(atListed || inRandomBox) << e.posX << ", " << e.posY;
     }},
    {"13 rises and sinks, always facing left", 13, true, 0, 0, 300, 300, 1, 200,
     [](const std::vector<EnemyRecord>& h) {
         for (const EnemyRecord& e : h) EXPECT_EQ(e.facing, -1);
         EXPECT_EQ(h[98].y, 300);
         // The timing is that of behaviour 12, with h[198] as the frame of arrival, but only the
         // height changes. The goal is one of two fixed heights or a random one from 32 to 128.
         double y = h[198].posY;
         EXPECT_TRUE(std::abs(y - 32) < 1e-6 || std::abs(y - 80) < 1e-6 || (y >= 31.999 && y <= 128.001))
             << y;
         EXPECT_EQ(h[198].x, 300);
     }},
    {"14 keeps above the hero", 14, true, 0, 0, 100, 300, 1, 3,
     [](const std::vector<EnemyRecord>& h) {
         EXPECT_EQ(h.back().x, heroX);
         EXPECT_EQ(h.back().y, 1);
     }},
    {"15 only falls at its rise speed", 15, true, 0, 3, 100, 100, 1, 10,
     [](const std::vector<EnemyRecord>& h) {
         // Ten updates at a rise speed of 3 add 30 to y. The speed does not grow on the way, so no
         // gravity acts on this kind.
         EXPECT_EQ(h.back().x, 100);
         EXPECT_EQ(h.back().y, 130);
     }},
};

class BehaviourTest : public EnemiesTest, public ::testing::WithParamInterface<BehaviourCase> {};

TEST_P(BehaviourTest, MovesAsItsKindSays) {
    const BehaviourCase& c = GetParam();
    enter("Slime_01", room());
    // Entering the map may leave other records in the pool, so it is emptied first. The case
    // values must be written after make, because initEnemy fills the same fields from the roster.
    // The history keeps copies of the record, so each frame stays as it was.
    for (EnemyRecord& e : enemies) e.life = 0;
    enemyCount = 0;
    EnemyRecord& e = make(0, 0, c.x, c.y);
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
        history.push_back(e);
    }
    ASSERT_GT(e.life, 0);
    c.check(history);
}

INSTANTIATE_TEST_SUITE_P(Behaviours, BehaviourTest, ::testing::ValuesIn(behaviourCases),
                         [](const ::testing::TestParamInfo<BehaviourCase>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // readable text of a case, with its spaces and commas, cannot serve
                             // here.
                             return "behaviour" + std::to_string(info.param.behaviour);
                         });

TEST_F(EnemiesTest, OneWayFloorsCarryEnemiesButDoNotStopThemFromTheSide) {
    MapLayout layout = room();
    layout.legend['='] = 60;
    layout.attributes[60] = 10;
    layout.rows[10] = "#.........==========...................#";
    layout.rows[9] = "#.........=.............................#";
    enter("Slime_01", layout);
    // The enemy drops onto the ledge in row 10 with its body reaching down into row 9. The lone
    // one-way cell at column 10 of row 9 is then directly to its left, so the first check below
    // looks sideways into a one-way cell. The later position puts the enemy inside that cell.
    EnemyRecord& e = make(0, 0, 11 * 32, 200);
    e.behaviour = 1;
    e.speed = 0;
    e.airborne = 0;
    for (int f = 0; f < 60; ++f) updateEnemy(0);
    EXPECT_EQ(e.y + e.hitBottom, 10 * 32 - 1) << "lands on the one-way floor";
    EXPECT_EQ(enemyBlocked(enemyLeft, 0), 0);
    e.posX = e.x = 10 * 32 + 2;
    e.posY = e.y = 9 * 32 - 40;
    EXPECT_EQ(enemyBlocked(enemyLeft, 0), 0) << "a one-way floor is open from the side";
}

TEST_F(EnemiesTest, AnEnemyLeavingTheMapVerticallyIsRemoved) {
    MapLayout layout = room();
    layout.rows[13] = "#.......................................";
    layout.rows[14] = "#.......................................";
    enter("Slime_01", layout);
    // Only column 0 still has a floor, so the enemy falls past y 480, the lower edge of the map.
    // It is marked as spawned after make, which clears that mark, and spawnedCount is raised by
    // hand so that the removal has something to take back.
    EnemyRecord& e = make(0, 0, 300, 300);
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
    // The boss is 256 pixels high, and 416 - 256 - 1 puts its feet on the floor in the way a small
    // walker's are. A few updates go by first, so that both enemies are settled and moving before
    // the hurt timers are set.
    EnemyRecord& boss = make(1, 4, 800, 416 - 256 - 1);
    for (int f = 0; f < 3; ++f) updateEnemies();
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
    // A timer of 4 covers four updates and is 0 after the last of them. It runs down for the boss
    // too, although the boss is not held back, and the slime moves again only in the fifth update.
    EXPECT_EQ(slime.hurtTimer, 0);
    EXPECT_EQ(boss.hurtTimer, 0);
    updateEnemies();
    EXPECT_NE(slime.posX, slimeX);
}

TEST_F(EnemiesTest, ASpawnedEnemyFarOffScreenIsRemovedAndAPlacedOneWaits) {
    enter("Slime_01", room(100), 200);
    EnemyRecord& far = make(0, 1, 2000, standingY);
    far.fromSpawner = 1;
    spawner.spawnedCount = 1;
    EnemyRecord& placed = make(1, 1, 2000, standingY);
    // The hero is at 200, so an enemy at 2000 is far outside the view. Both records look alike
    // except for fromSpawner: the spawner can replace its own enemy later, while one placed by the
    // map would be gone for good.
    updateEnemies();
    EXPECT_EQ(far.life, 0);
    EXPECT_EQ(spawner.spawnedCount, 0);
    EXPECT_GT(placed.life, 0);
    EXPECT_EQ(placed.posX, 2000) << "outside the band nothing acts";
    EXPECT_EQ(enemyCount, 1);
}

TEST_F(EnemiesTest, TouchingAnEnemyHurtsTheHeroOnceAndMakesTheHurtEffect) {
    enter("Slime_01", room());
    player.defenceLevel = 3;
    make(0, 1, heroX + 10, standingY);
    updateEnemies();
    // The slime's contact damage of 11 less the defence of 3 costs 8, which leaves 120. The later
    // reset of invulnerableTimer matters, as otherwise the third update would spare the hero for
    // that reason and prove nothing about the transition.
    EXPECT_EQ(player.life, 128 - (11 - 3));
    EXPECT_EQ(player.invulnerableTimer, 24);
    EXPECT_EQ(activeEffects(effectHurt), 1);
    updateEnemies();
    EXPECT_EQ(player.life, 128 - 8) << "invulnerable after the first touch";
    player.invulnerableTimer = 0;
    game.pendingTransition = 2;
    updateEnemies();
    EXPECT_EQ(player.life, 128 - 8) << "no harm while a transition is pending";
}

// ---- damage, death, drops -------------------------------------------------------

TEST_F(EnemiesTest, WeaknessDecidesWhatAShotDoes) {
    enter("Slime_01", room());
    // A weakness of -2 lets shots pass, -1 takes damage from each kind, a number such as 2 takes
    // damage only from the shot kind with that number, and 99 matches no kind that is used.
    // Ordinary enemies end up in the second group when nothing is set, since -1 is the roster
    // default.
    struct Case {
        int weakness, kind, outcome, lifeLost;
    } cases[] = {
        {-2, 0, enemyHitPassed, 0},  {-1, 3, enemyHitDamaged, 5},  {2, 2, enemyHitDamaged, 5},
        {2, 1, enemyHitNoDamage, 0}, {99, 4, enemyHitNoDamage, 0},
    };
    for (const Case& c : cases) {
        EnemyRecord& e = make(0, 0, 300, standingY);
        e.weakness = c.weakness;
        // Sounds gather until they are taken, so the list is emptied before the hit. What is read
        // afterwards then belongs to this hit alone.
        kit::headless::takeStartedSounds();
        EXPECT_EQ(damageEnemy(0, 5, c.kind, 0), c.outcome) << c.weakness << " vs " << c.kind;
        EXPECT_EQ(e.life, 36 - c.lifeLost);
        std::vector<std::string> sounds = kit::headless::takeStartedSounds();
        if (c.outcome == enemyHitDamaged) {
            EXPECT_EQ(e.hurtTimer, 4);
            EXPECT_EQ(enemyGauge.gaugeTimer, 300);
            EXPECT_EQ(enemyGauge.gaugeLife, 31);
            EXPECT_EQ(enemyGauge.gaugeMaxLife, 36);
            EXPECT_EQ(sounds, std::vector<std::string>{"se_hit02.wav"});
        } else if (c.outcome == enemyHitNoDamage) {
            EXPECT_EQ(sounds, std::vector<std::string>{"se_nodamage.wav"});
        }
        e.life = 0;
        enemyCount = 0;
    }
}

TEST_F(EnemiesTest, DeathAtExactlyZeroAndBeyondFreesTheSlot) {
    enter("Slime_01", room());
    // One hit takes the 36 life exactly and the other far exceeds it. Both must leave life at 0
    // and not below, because 0 marks a free pool slot and freeEnemySlot has to find it at once.
    for (int damage : {36, 500}) {
        EnemyRecord& e = make(0, 0, 300, standingY);
        e.fromSpawner = 1;
        spawner.spawnedCount = 1;
        e.dropChance = -1; // no pickup
        EXPECT_EQ(damageEnemy(0, damage, 0, 0), enemyHitDamaged);
        EXPECT_EQ(e.life, 0) << "free after a hit of " << damage;
        EXPECT_EQ(enemyCount, 0);
        EXPECT_EQ(spawner.spawnedCount, 0);
        EXPECT_EQ(enemyGauge.gaugeTimer, 0);
        EXPECT_EQ(activeEffects(effectExplosion), 1);
        EXPECT_EQ(freeEnemySlot(), 0);
        // The explosion of the first pass would still be active in the second, and the check for
        // exactly one would then count two.
        for (Effect& fx : effects) fx.fxActive = 0;
        effectCount = 0;
    }
}

TEST_F(EnemiesTest, TheMagicalShotLeavesABlockOnlyInAnEmptyCellOfTheMap) {
    MapLayout layout = room();
    layout.rows[12][20] = 'd';
    enter("Slime_01", layout);
    // The cell is found from the middle of the enemy and its feet. For x 300 that is (300 + 32) /
    // 32 = 10 and (351 + 64) / 32 = 12. The fourth case gives column 41 of a map 40 wide, which
    // the array still has room for but the map does not.
    struct Case {
        int x, y;
        int magical;
        int column, row, tileAfter;
    } cases[] = {
        {300, standingY, 1, 10, 12, 1},                  // under its feet: empty, becomes the block
        {300 + 64, standingY, 0, 12, 12, 0},             // not magical: nothing
        {20 * 32 - 32, standingY, 1, 20, 12, decorTile}, // a picture there: kept
        {40 * 32 + 10, standingY, 1, 41, 12, 0},         // right of the map: kept empty
    };
    for (const Case& c : cases) {
        EnemyRecord& e = make(0, 0, c.x, c.y);
        e.x = c.x;
        damageEnemy(0, 100, 4, c.magical);
        EXPECT_EQ(map.tiles[c.column][c.row], c.tileAfter) << c.x;
    }
    // The feet are at 470 + 64 = 534, which is row 16, while the map ends with row 14. The cell
    // has to be checked against the map before it is read or written.
    EnemyRecord& below = make(0, 0, 300, 470);
    below.y = 470;
    damageEnemy(0, 100, 4, 1); // its feet are below the last row: nothing, no crash
    EXPECT_EQ(map.tiles[10][14], floorTile);
}

TEST_F(EnemiesTest, DropTablesAtTheirBoundaries) {
    // Draws run from 0 to 100, which is 101 values. The cases sit in pairs on both sides of each
    // step: in table 0 a draw of 58 still gives kind 0 and 59 already gives kind 3. Moving a limit
    // by one therefore breaks a case. Table 2 gives kind 1 from the very first draw.
    struct Case {
        int table, draw, kind;
    } cases[] = {
        {0, 0, 0},   {0, 58, 0}, {0, 59, 3}, {0, 68, 3},  {0, 69, 5},  {0, 78, 5}, {0, 79, 1}, {0, 93, 1},
        {0, 94, 4},  {0, 98, 4}, {0, 99, 2}, {0, 100, 6}, {1, 30, 0},  {1, 31, 1}, {1, 70, 1}, {1, 71, 3},
        {1, 80, 3},  {1, 81, 5}, {1, 90, 5}, {1, 91, 4},  {1, 95, 4},  {1, 96, 2}, {1, 98, 2}, {1, 99, 6},
        {1, 100, 6}, {2, 0, 1},  {2, 50, 1}, {2, 51, 3},  {2, 65, 3},  {2, 66, 5}, {2, 80, 5}, {2, 81, 4},
        {2, 88, 4},  {2, 89, 2}, {2, 96, 2}, {2, 97, 6},  {2, 100, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dropPickupKind(c.table, c.draw), c.kind) << c.table << "/" << c.draw;
}

TEST_F(EnemiesTest, ASureDropLandsAtTheEnemysCentre) {
    enter("Slime_01", room());
    EnemyRecord& e = make(0, 4, 300, 100); // the boss always drops
    EXPECT_EQ(e.dropChance, 100);
    spawnDrop(0);
    ASSERT_EQ(pickupCount, 1);
    EXPECT_EQ(pickups[0].active, 1);
    // The boss is 256 pixels wide and high, so its middle is 128 from the corner. Half of a
    // 32-pixel pickup is taken off again, which puts the drop at 412, 212.
    EXPECT_EQ(pickups[0].x, 300 + 128 - 16);
    EXPECT_EQ(pickups[0].y, 100 + 128 - 16);
    EXPECT_EQ(pickups[0].life, 1200);
    // A full pool needs both the flags and the count, so that the drop finds no room whichever of
    // the two it looks at.
    for (Pickup& p : pickups) p.active = 1;
    pickupCount = pickupCapacity;
    spawnDrop(0); // a full pool: nothing, no crash
    EXPECT_EQ(pickupCount, pickupCapacity);
}

TEST_F(EnemiesTest, ABossFallWipesEveryEnemyAndShotAndStartsTheFinale) {
    MapLayout layout = room();
    layout.spawnSlots = {1, 1, 0, 0, 0, 0};
    enter("Slime_02", layout);
    EnemyRecord& boss = make(0, 4, 300, 100);
    make(1, 0, 500, standingY);
    make(2, 1, 600, standingY).fromSpawner = 1;
    spawner.spawnedCount = 1;
    enemyShots[5].shotActive = 1;
    enemyShotCount = 1;
    boss.life = 10;
    // The hit is exactly the life left and counts as magical. For an ordinary enemy this would
    // leave a block under the feet, here in column 13 and row 11, but the death of a boss skips
    // that. It also clears the whole field, with the spawned enemy taken off both counters.
    EXPECT_EQ(damageEnemy(0, 10, 0, 1), enemyHitDamaged);
    EXPECT_EQ(worldFlags.bossDefeated[0], 1);
    EXPECT_EQ(bossFinale.bossFinaleTimer, 256);
    EXPECT_EQ(bossFinale.bossFinaleBoss, 0);
    EXPECT_EQ(liveEnemies(), 0);
    EXPECT_EQ(enemyCount, 0);
    EXPECT_EQ(spawner.spawnedCount, 0);
    EXPECT_EQ(enemyShotCount, 0);
    EXPECT_EQ(enemyShots[5].shotActive, 0);
    for (int allowed : spawnSlotAllowed) EXPECT_EQ(allowed, 0);
    EXPECT_EQ(map.tiles[(300 + 128) / 32][(100 + 4 * 64) / 32], 0) << "no magical block under a boss";
}

TEST_F(EnemiesTest, TheSlimeKingsFinaleOpensItsWallForGood) {
    MapLayout layout = room();
    for (int r = 7; r <= 12; ++r)
        for (int c = 32; c <= 38; ++c) layout.rows[size_t(r)][size_t(c)] = '#';
    layout.enemies = {{10, 5, 4}, {20, 11, 0}};
    layout.spawnSlots = {1, 0, 0, 0, 0, 0};
    enter("Slime_04", layout, 128);
    ASSERT_GT(enemies[0].life, 0);
    damageEnemy(0, 1600, 0, 0);
    int blasts = 0;
    for (int f = 0; f < 256; ++f) {
        // Nothing in this loop ages the effects, so their number only grows, and a rise within one
        // step means that this step added a blast. In 256 steps with one every sixth that makes
        // 42.
        int before = activeEffects(effectExplosion);
        runBossFinale();
        blasts += activeEffects(effectExplosion) > before ? 1 : 0;
    }
    EXPECT_EQ(bossFinale.bossFinaleTimer, 0);
    EXPECT_EQ(blasts, 256 / 6) << "one every sixth frame";
    EXPECT_EQ(game.pendingTransition, 2);
    EXPECT_EQ(map.tiles[32][7], 0);
    EXPECT_EQ(map.tiles[38][12], 0);
    EXPECT_EQ(map.tiles[31][13], floorTile);

    enter("Slime_03", room());
    // The layout is written again with the wall in place, so open cells can only come from the
    // recorded victory. Passing through another map first makes this a true re-entry.
    enter("Slime_04", layout, 128);
    EXPECT_EQ(map.tiles[35][10], 0) << "open again on re-entry";
    EXPECT_EQ(liveEnemies(), 0);
    EXPECT_EQ(enemyCount, 0);
    EXPECT_EQ(area.spawnBlocked, 1);
    MapLayout other = room();
    other.spawnSlots = {1, 0, 0, 0, 0, 0};
    enter("Slime_03", other);
    EXPECT_EQ(area.spawnBlocked, 0) << "the rest of the area spawns as before";
}

// ---- enemy shots -------------------------------------------------------------------

class ShotTest : public EnemiesTest {
protected:
    void SetUp() override {
        EnemiesTest::SetUp();
        enter("Slime_01", room());
    }
    // The boss, due to fire, facing right.
    EnemyRecord& dueBoss() {
        EnemyRecord& e = make(0, 4, 100, 100);
        e.facing = 1;
        // One below the delay makes the next enemyFire call the one that fires, so a test needs a
        // single call for a volley.
        e.fireTimer = e.fireDelay - 1;
        return e;
    }
    static std::vector<int> activeShotSlots() {
        std::vector<int> slots;
        for (int i = 0; i < enemyShotCapacity; ++i)
            if (enemyShots[i].shotActive == 1) slots.push_back(i);
        return slots;
    }
};

TEST_F(ShotTest, TheSlimeKingFiresAFanOfFortyOne) {
    EnemyRecord& e = dueBoss();
    kit::headless::takeStartedSounds();
    enemyFire(0);
    ASSERT_EQ(enemyShotCount, 41);
    // The step is rounded to float first, as the angles checked here come from a float step. In
    // full double precision the outer shots, at twenty steps from the middle, could miss the
    // tolerance of 1e-9. The whole fan reaches 20/64 of pi, about 56 degrees, up and down.
    const double step = static_cast<float>(std::numbers::pi / 64);
    for (int i = 0; i < 41; ++i) {
        const EnemyShot& s = enemyShots[i];
        EXPECT_NEAR(s.shotAngle, (i - 20) * step, 1e-9) << i;
        EXPECT_NEAR(s.shotDX, std::cos(s.shotAngle) * 3, 1e-9);
        EXPECT_EQ(s.shotLife, 255);
        EXPECT_EQ(s.shotPower, 9);
    }
    EXPECT_NEAR(enemyShots[0].shotAngle, -20 * std::numbers::pi / 64, 1e-6);
    // Origin: the hit box's right edge less two scaled pixels, mid height.
    EXPECT_EQ(enemyShots[0].shotX, 100 + 52 * 4 - 8);
    // The hit box runs from 28 to 64 in the sheet, times 4 for the scale. Its middle is 112 + 72 =
    // 184 below the enemy's y, less 12 for half of the 24-pixel shot, so the shot starts at y 272.
    // In the same way x is 100 + 208 - 8 = 300.
    EXPECT_EQ(enemyShots[0].shotY, 100 + (64 * 4 - 28 * 4) / 2 - 12 + 28 * 4);
    EXPECT_EQ(e.fireTimer, 0);
    // After a volley the delay drops to 8 for the next one of the burst, and burstIndex tells how
    // many have been fired.
    EXPECT_EQ(e.fireDelay, 8);
    EXPECT_EQ(e.burstIndex, 1);
    EXPECT_EQ(kit::headless::takeStartedSounds(), std::vector<std::string>{"se_enemy_shot01.wav"});
}

TEST_F(ShotTest, AFullPoolCutsTheFanAndTheEnemyTriesAgain) {
    // Ten of the 1000 slots stay free, so only the first ten angles of the fan find room. The
    // timer has reached the delay and is not reset, so the enemy is due again at the next call and
    // does not lose its volley.
    for (int i = 0; i < 990; ++i) enemyShots[i].shotActive = 1;
    enemyShotCount = 990;
    EnemyRecord& e = dueBoss();
    enemyFire(0);
    EXPECT_EQ(enemyShotCount, 1000);
    const double step = static_cast<float>(std::numbers::pi / 64);
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(enemyShots[990 + i].shotAngle, (i - 20) * step, 1e-9) << "first of the fan";
    EXPECT_EQ(e.fireTimer, e.fireDelay) << "timers unchanged";
    EXPECT_EQ(e.burstIndex, 0);
}

TEST_F(ShotTest, AFanWithoutADivisorStaysOnOneLine) {
    EnemyRecord& e = dueBoss();
    e.spreadCount = 3;
    // A divisor of 0 would make the angle step infinite, and infinity times zero is not a number.
    // Both checks are needed, as the shots must be finite and also lie on the line the enemy
    // faces.
    e.spreadDivisor = 0;
    enemyFire(0);
    ASSERT_EQ(enemyShotCount, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(std::isfinite(enemyShots[i].shotAngle));
        EXPECT_EQ(enemyShots[i].shotAngle, 0.0);
    }
}

TEST_F(ShotTest, ABurstOfThreeComesEightFramesApartEveryIntervalPlusSixteen) {
    EnemyRecord& e = make(0, 1, 100, standingY);
    e.burstCount = 3;
    e.fireInterval = e.fireDelay = 110;
    std::vector<int> volleys;
    // No shot is updated here, so the count only rises and each rise marks a volley. The full wait
    // runs from the last volley of a burst: 110, 118 and 126, then 126 + 110 = 236.
    for (int frame = 1; frame <= 400; ++frame) {
        int before = enemyShotCount;
        enemyFire(0);
        if (enemyShotCount > before) volleys.push_back(frame);
    }
    EXPECT_EQ(volleys, (std::vector<int>{110, 118, 126, 236, 244, 252, 362, 370, 378}));
}

TEST_F(ShotTest, KindsWithoutBurstsNeverFire) {
    EnemyRecord& e = make(0, 0, 100, standingY); // スライム 0
    EXPECT_EQ(e.burstCount, 0);
    for (int f = 0; f < 300; ++f) enemyFire(0);
    EXPECT_EQ(enemyShotCount, 0);
}

TEST_F(ShotTest, TheSkyDropperDropsTheEnemyOfSlotEight) {
    // The set-up entered Slime_01, so another entry is needed to load the roster that holds the
    // dropper in slot 7 and its falling enemy in slot 8.
    enter("Earth_01", room());
    EnemyRecord& dropper = make(0, 7, 100, 1);
    EXPECT_EQ(dropper.behaviour, 14);
    dropper.fireTimer = dropper.fireDelay - 1;
    int spawnedBefore = spawner.spawnedCount, countBefore = enemyCount;
    enemyFire(0);
    EXPECT_EQ(enemyShotCount, 0);
    EXPECT_EQ(dropper.fireTimer, 0);
    const EnemyRecord& shower = enemies[1];
    ASSERT_GT(shower.life, 0);
    EXPECT_EQ(shower.rosterSlot, 8);
    EXPECT_EQ(shower.y, -159);
    // The drop may fall anywhere across a stretch of 640 pixels around the hero, here from 352 to
    // 992. It starts above the map and counts as spawned, so both counters rise and it can be
    // removed like any other spawned enemy.
    EXPECT_GE(shower.x, player.x - 288);
    EXPECT_LE(shower.x, player.x + 352);
    EXPECT_GE(shower.riseSpeed, 2.0);
    EXPECT_LE(shower.riseSpeed, 8.0 + 1e-9);
    EXPECT_EQ(shower.fromSpawner, 1);
    EXPECT_EQ(enemyCount, countBefore + 1);
    EXPECT_EQ(spawner.spawnedCount, spawnedBefore + 1);
}

TEST_F(ShotTest, SizeClassesOneAndThreeFlyThroughWalls) {
    struct Case {
        int sizeColumn, hits;
    } cases[] = {{0, 1}, {3, 0}, {6, 1}, {9, 0}};
    // The hero is moved far from the wall, so a result of 1 can only come from the wall. The
    // column is the size class times three: 3 stands for class 1 and 9 for class 3.
    harness::placeHero(900, heroY);
    for (const Case& c : cases) {
        EnemyShot& s = enemyShots[0];
        s = EnemyShot{};
        s.shotActive = 1;
        s.shotX = 0; // the wall of column 0
        s.shotY = 200;
        s.sizeColumn = c.sizeColumn;
        EXPECT_EQ(enemyShotHits(0), c.hits) << "size column " << c.sizeColumn;
    }
}

TEST_F(ShotTest, AShieldStopsTheSizesBelowItsLevel) {
    for (int level = 0; level <= 4; ++level) {
        for (int size = 0; size <= 3; ++size) {
            player.shieldLevel = level;
            player.shieldTimer = 10;
            // All twenty combinations put the shot on the middle of the hero. With the hero also
            // invulnerable, a result of 1 can only mean the shield. Level 0 stops nothing, level 2
            // stops sizes 0 and 1, and level 4 stops all four.
            player.invulnerableTimer = 30; // an unstopped shot flies on
            EnemyShot& s = enemyShots[0];
            s = EnemyShot{};
            s.shotActive = 1;
            s.shotX = heroX + 32 - 12;
            s.shotY = heroY + 32 - 12;
            s.sizeColumn = size * 3;
            bool stopped = size + 1 <= level;
            EXPECT_EQ(enemyShotHits(0), stopped ? 1 : 0) << "level " << level << ", size " << size;
        }
    }
    player.shieldTimer = 0;
    EXPECT_EQ(player.life, 128);
}

TEST_F(ShotTest, AShotHurtsTheHeroWhereItsBodyIs) {
    player.defenceLevel = 1;
    EnemyShot& s = enemyShots[0];
    // Takes the middle of the shot, which is 24 pixels across, and rebuilds the record each time,
    // so nothing from the last shot carries over. The return value is 1 when the shot is used up.
    auto shootAt = [&](int cx, int cy) {
        s = EnemyShot{};
        s.shotActive = 1;
        s.shotX = cx - 12;
        s.shotY = cy - 12;
        s.shotPower = 10;
        return enemyShotHits(0);
    };
    EXPECT_EQ(shootAt(heroX + 20, heroY + 8), 1) << "the corner of the body counts";
    EXPECT_EQ(player.life, 128 - 9);
    EXPECT_EQ(activeEffects(effectHurt), 1);
    // The first hit made the hero invulnerable, so the timer is cleared before the crouch is
    // tried. Otherwise the miss at the same point would not show that the lower body made the
    // difference.
    player.invulnerableTimer = 0;
    player.crouching = 1;
    EXPECT_EQ(shootAt(heroX + 30, heroY + 20), 0) << "over a crouching hero";
    player.crouching = 0;
    EXPECT_EQ(shootAt(heroX + 30, heroY + 20), 1);
    EXPECT_EQ(shootAt(heroX + 30, heroY + 20), 0) << "invulnerable now";
}

TEST_F(ShotTest, DuringAPendingTransitionShotsNeitherHitNorLeave) {
    game.pendingTransition = 2;
    EnemyShot& s = enemyShots[0];
    s = EnemyShot{};
    s.shotActive = 1;
    s.shotX = heroX + 20;
    s.shotY = heroY + 20;
    s.shotDX = 1;
    s.shotLife = 255;
    // The name s stays bound to slot 0, so the copy in slot 1 is a shot of its own. Set off the
    // map, it would normally be removed in the first update.
    enemyShots[1] = s;
    enemyShots[1].shotX = -100; // off the map
    enemyShotCount = 2;
    updateEnemyShots();
    EXPECT_EQ(enemyShotCount, 2);
    EXPECT_EQ(player.life, 128);
    EXPECT_DOUBLE_EQ(s.shotX, heroX + 21) << "still moved";
    game.pendingTransition = 0;
    updateEnemyShots();
    EXPECT_EQ(enemyShotCount, 0);
    // No power is set for this shot, yet the hit takes one life, so the defence does not bring the
    // damage down to nothing.
    EXPECT_EQ(player.life, 127) << "the shot over the hero hits once the screen has settled";
}

TEST_F(ShotTest, AShotEndsAfterItsLife) {
    EnemyShot& s = enemyShots[3];
    s = EnemyShot{};
    s.shotActive = 1;
    s.shotX = 200;
    s.shotY = 100;
    // The life is the number of updates a shot outlasts: with 2 it is still there after two and
    // ends in the third. It sits in slot 3 with a count of 1, so the loop also has to get past
    // three empty slots to find it.
    s.shotLife = 2;
    enemyShotCount = 1;
    updateEnemyShots();
    updateEnemyShots();
    EXPECT_EQ(s.shotActive, 1);
    updateEnemyShots();
    EXPECT_EQ(s.shotActive, 0);
    EXPECT_EQ(enemyShotCount, 0);
}

// The loops stop at the end of each pool, whatever the count says, and find
// nothing alive in empty pools.
TEST_F(ShotTest, AWrongLiveCountNeverWalksPastThePools) {
    int life = player.life;
    // Five thousand is more than the 1000 slots of the shot pool, so a loop that went on until it
    // had met that many live records would run off the end.
    enemyShotCount = 5000;
    enemyCount = 5000;
    effectCount = 5000;
    updateEnemyShots();
    updateEnemies();
    drawEffects();
    EXPECT_EQ(std::count_if(std::begin(enemyShots), std::end(enemyShots),
                            [](const EnemyShot& s) { return s.shotActive != 0; }),
              0);
    EXPECT_EQ(std::count_if(std::begin(enemies), std::end(enemies),
                            [](const EnemyRecord& e) { return e.life != 0; }),
              0);
    EXPECT_EQ(std::count_if(std::begin(effects), std::end(effects),
                            [](const Effect& e) { return e.fxActive != 0; }),
              0);
    EXPECT_EQ(player.life, life) << "nothing out of an empty pool touched the hero";
    enemyShotCount = enemyCount = effectCount = 0;
}

// ---- effects -------------------------------------------------------------------

TEST_F(EnemiesTest, EffectsTakeTheLowestFreeSlotAndEndAfterTheirLength) {
    spawnEffect(effectSpark, 8, 10, 10, 1, 0, 0);
    spawnEffect(effectExplosion, 2, 10, 10, 1, 0.5, 1.5);
    EXPECT_EQ(effectCount, 2);
    EXPECT_EQ(effects[1].fxKind, effectExplosion);
    // The second argument of spawnEffect is the length in frames, and drawEffects also does the
    // ageing. Two calls end the explosion in slot 1 and leave the spark of length 8 in slot 0, so
    // the next effect goes into slot 1.
    drawEffects();
    drawEffects();
    EXPECT_EQ(effects[1].fxActive, 0);
    EXPECT_EQ(effectCount, 1);
    spawnEffect(effectHurt, 16, 0, 0, 1, 0, 0);
    EXPECT_EQ(effects[1].fxKind, effectHurt) << "the freed slot is taken again";
    for (int i = 0; i < effectCapacity; ++i) spawnEffect(effectSpark, 8, 0, 0, 1, 0, 0);
    EXPECT_EQ(effectCount, effectCapacity) << "a full pool drops the rest";
}

// ---- platforms -------------------------------------------------------------------

class PlatformTest : public EnemiesTest {
protected:
    void enterWith(std::vector<MapObject> platformList, int x = 900, int y = 100) {
        // The stopper is at column 9 of row 8, and the piece of ceiling covers columns 24 to 29 of
        // row 2. Platforms are given as column, row and kind, so the tests choose their start
        // cells to run into these two or into the outer walls.
        MapLayout layout = room();
        layout.rows[8] = "#........s..............................";
        layout.rows[2] = "#.......................######..........";
        layout.platforms = std::move(platformList);
        enter("Plat_01", layout, x, y);
    }
};

TEST_F(PlatformTest, AMovingPlatformTurnsBeforeAStopperOrAWall) {
    enterWith({{5, 8, platformRight}, {26, 8, platformUp}, {3, 8, platformLeft}});
    int maxRight = 0, minUpY = 1000, minLeft = 1000;
    bool turnedRight = false, turnedUp = false;
    for (int f = 0; f < 200; ++f) {
        updatePlatforms();
        maxRight = std::max(maxRight, platforms[0].platX);
        minUpY = std::min(minUpY, platforms[1].platY);
        minLeft = std::min(minLeft, platforms[2].platX);
        // The flags gather over all frames, because a platform may turn more than once in 200
        // updates and its last kind alone would not show that it had turned at all.
        turnedRight |= platforms[0].platKind == platformLeft;
        turnedUp |= platforms[1].platKind == platformDown;
    }
    EXPECT_TRUE(turnedRight);
    EXPECT_EQ(maxRight, 9 * 32 - 32) << "its right edge never enters the stopper";
    EXPECT_TRUE(turnedUp);
    // The ceiling ends at y 96. A rider is 64 pixels high, so the platform has to turn at about
    // 160 and may go no more than 2 beyond that, or the hero would be pressed into the ceiling.
    EXPECT_EQ(minUpY, 3 * 32 + 64 - 2) << "turns with room for a rider under the ceiling";
    EXPECT_EQ(minLeft, 32) << "the wall of column 0 turns it";
}

TEST_F(PlatformTest, BlinkingKindsFollowTheSharedCycle) {
    enterWith({{10, 5, 4}, {11, 5, 5}, {12, 5, 6}, {13, 5, 7}});
    // Each row holds two windows as start and end, with the end left out, and a pair of zeros is
    // an empty window. Kind 7 is the one that needs both: it shows from 0 to 59 and again from 180
    // to 239, so it is visible across the wrap.
    const int shownFrom[4][4] = {{0, 120, 0, 0}, {60, 180, 0, 0}, {120, 240, 0, 0}, {0, 60, 180, 240}};
    for (int cycle = 0; cycle < 240; ++cycle) {
        ASSERT_EQ(platformCycle, cycle);
        updatePlatforms();
        for (int k = 0; k < 4; ++k) {
            const int* w = shownFrom[k];
            bool shown = (cycle >= w[0] && cycle < w[1]) || (cycle >= w[2] && cycle < w[3]);
            EXPECT_EQ(platforms[k].platVisible, shown ? 1 : 0) << "kind " << 4 + k << " at " << cycle;
        }
    }
    EXPECT_EQ(platformCycle, 0);
}

TEST_F(PlatformTest, APlatformCarriesTheHeroAndSoundsTheLandingOnce) {
    enterWith({{20, 10, platformRight}}, 20 * 32 - 12, 10 * 32 - 64 - 4);
    player.airborne = 1;
    player.vy = 1;
    kit::headless::takeStartedSounds();
    int landings = 0;
    for (int f = 0; f < 60; ++f) {
        harness::runFrames(1);
        for (const std::string& s : kit::headless::takeStartedSounds())
            landings += s == "se_jump02.wav" ? 1 : 0;
    }
    // The hero starts 4 pixels above the platform and falling. It must count as standing from then
    // on: if it came loose and landed again while being carried, the sound would play more than
    // once.
    EXPECT_EQ(landings, 1);
    EXPECT_EQ(ridingPlatform, 0);
    EXPECT_EQ(player.fineY, platforms[0].platY - 64);
    EXPECT_GT(player.x, 20 * 32 - 12 + 60) << "carried to the right";
}

TEST_F(PlatformTest, TheHeroFallsThroughABlinkingPlatformWhenItVanishes) {
    enterWith({{20, 10, 4}}, 20 * 32 - 32, 10 * 32 - 64);
    player.airborne = 0;
    player.vy = 0;
    // The updates run at cycles 118, 119 and 120, and kind 4 is shown only up to 119. The hero
    // therefore rides for two updates and is let go in the third.
    platformCycle = 118;
    updatePlatforms();
    EXPECT_EQ(ridingPlatform, 0);
    updatePlatforms();
    EXPECT_EQ(ridingPlatform, 0);
    double x = player.fineX;
    updatePlatforms(); // cycle 120: gone
    EXPECT_EQ(platforms[0].platVisible, 0);
    EXPECT_EQ(ridingPlatform, noPlatform);
    EXPECT_EQ(player.fineX, x) << "a blinking platform pushes nobody";
}

TEST_F(PlatformTest, AddingToAFullPoolDoesNothing) {
    enterWith({});
    for (int i = 0; i < platformCapacity; ++i) addPlatform(platformLeft, 5, 5);
    EXPECT_EQ(platformCount, platformCapacity);
    addPlatform(platformRight, 6, 6);
    EXPECT_EQ(platformCount, platformCapacity);
    EXPECT_EQ(platforms[platformCapacity - 1].platKind, platformLeft);
}

TEST_F(PlatformTest, WithoutPlatformsTheHeroRidesNone) {
    enterWith({});
    // An index left over from an earlier map would point at a platform that no longer exists. It
    // has to be cleared even though there is no platform to go through.
    ridingPlatform = 3;
    updatePlatforms();
    EXPECT_EQ(ridingPlatform, noPlatform);
}

// ---- area events -----------------------------------------------------------------

struct Cell {
    int column, row, tile;
};
struct EventCase {
    // Used for switches and for bosses alike, with number as the switch or boss number. The width
    // is in columns and must reach all listed cells. The untouched cells next to a written block
    // are listed too, so a block that is one row or column too large fails.
    const char* map;
    int width;
    int number;
    std::vector<Cell> cells; // after the event; decorTile = untouched
};

// Cells with 0 are cleared and other numbers are new pictures. In Stone_01 the block covers
// columns 24 to 26 and rows 7 to 10, with its neighbours checked. The four switches of Stone_15
// each clear one row, 6 to 9, across columns 97 to 107.
const EventCase switchCases[] = {
    {"Main_05", 400, 0, {{387, 3, 111}, {387, 4, 127}, {387, 5, decorTile}}},
    {"Main_05", 400, 1, {{390, 3, 107}, {390, 4, 123}, {387, 3, decorTile}}},
    {"Main_05", 400, 2, {{392, 3, 79}, {392, 4, 95}}},
    {"Main_05", 400, 3, {{385, 3, 106}, {385, 4, 122}}},
    {"Stone_01", 40, 0, {{24, 7, 0}, {26, 10, 0}, {25, 8, 0}, {27, 7, decorTile}, {24, 11, decorTile}}},
    {"Stone_06", 40, 0, {{3, 13, 34}, {4, 13, 0}, {5, 13, 0}, {6, 13, 32}, {4, 14, 16}, {5, 14, 18}}},
    {"Stone_08", 40, 0, {{15, 13, 34}, {16, 13, 0}, {17, 13, 0}, {18, 13, 32}, {16, 14, 16}, {17, 14, 18}}},
    {"Stone_15", 110, 0, {{97, 6, 0}, {107, 6, 0}, {96, 6, decorTile}, {97, 7, decorTile}}},
    {"Stone_15", 110, 1, {{97, 7, 0}, {107, 7, 0}, {97, 6, decorTile}}},
    {"Stone_15", 110, 2, {{97, 8, 0}, {107, 8, 0}}},
    {"Stone_15", 110, 3, {{97, 9, 0}, {107, 9, 0}, {108, 9, decorTile}}},
    {"Earth_02", 600, 0, {{598, 10, 0}, {599, 12, 0}, {597, 10, decorTile}, {598, 13, decorTile}}},
    {"Main_04", 400, 0, {{387, 3, decorTile}}}, // another map: nothing
    {"Stone_01", 40, 1, {{24, 7, decorTile}}},  // another switch: nothing
};

class SwitchEventTest : public EnemiesTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(SwitchEventTest, WritesItsCellsAndAgainOnReEntry) {
    const EventCase& c = GetParam();
    enter(c.map, filledMap(c.width));
    switchEvent(c.number);
    for (const Cell& cell : c.cells)
        EXPECT_EQ(map.tiles[cell.column][cell.row], cell.tile) << cell.column << ", " << cell.row;
    // The flag row belongs to the map currently entered, so it must be looked up before going to
    // Home_02. The second entry writes a fresh, filled map, and the cells can only change again
    // because the entry repeats used switches.
    worldFlags.mapSwitchUsed[mapFlagRow()][c.number] = 1;
    enter("Home_02", filledMap(20));
    enter(c.map, filledMap(c.width));
    for (const Cell& cell : c.cells)
        EXPECT_EQ(map.tiles[cell.column][cell.row], cell.tile)
            << "re-entered: " << cell.column << ", " << cell.row;
}

INSTANTIATE_TEST_SUITE_P(Switches, SwitchEventTest, ::testing::ValuesIn(switchCases),
                         [](const ::testing::TestParamInfo<EventCase>& info) {
                             return std::string(info.param.map) + "_switch" +
                                    std::to_string(info.param.number) + "_" + std::to_string(info.index);
                         });

TEST_F(EnemiesTest, TheTutorialSwitchStartsAPlatformOnEveryEntry) {
    enter("Practice_02", filledMap(40));
    EXPECT_EQ(platformCount, 0);
    switchEvent(0);
    ASSERT_EQ(platformCount, 1);
    EXPECT_EQ(platforms[0].platX, 30 * 32);
    EXPECT_EQ(platforms[0].platY, 6 * 32);
    EXPECT_EQ(platforms[0].platKind, platformRight);
    EXPECT_EQ(platforms[0].platVisible, 1);
    worldFlags.mapSwitchUsed[mapFlagRow()][0] = 1;
    enter("Practice_02", filledMap(40));
    // The count is 1 and not 2, so entering empties the platform pool before the used switch adds
    // its platform again.
    EXPECT_EQ(platformCount, 1);
}

TEST_F(EnemiesTest, SwitchCellsBeyondANarrowMapAreNotWritten) {
    // Switch 0 here clears columns 97 to 107, and a map of 100 columns ends within that stretch,
    // with 99 as its last column.
    enter("Stone_15", filledMap(100));
    switchEvent(0);
    EXPECT_EQ(map.tiles[97][6], 0);
    EXPECT_EQ(map.tiles[99][6], 0);
    EXPECT_EQ(map.tiles[100][6], 0) << "the empty column past the map stays empty";
    EXPECT_EQ(map.tiles[101][6], 0);
    EXPECT_EQ(map.tiles[102][6], 0);
}

const EventCase bossCases[] = {
    {"Slime_04", 40, 0, {{32, 7, 0}, {39, 12, 0}, {31, 7, decorTile}, {32, 13, decorTile}}},
    {"Stone_16", 40, 1, {{27, 5, 0}, {28, 9, 0}, {26, 5, decorTile}, {27, 10, decorTile}}},
    {"Fantasy_10", 40, 2, {{17, 8, 46}, {17, 9, 62}}},
    {"Temple_10", 40, 3, {{9, 3, 79}, {9, 4, 95}}},
    {"Earth_07", 40, 4, {{37, 12, 79}, {37, 13, 95}}},
};

class BossEventTest : public EnemiesTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(BossEventTest, ABeatenBossLeavesItsRoomOpenAndEmpty) {
    const EventCase& c = GetParam();
    MapLayout layout = filledMap(c.width);
    layout.enemies = {{3, 3, 0}, {5, 3, 1}};
    layout.spawnSlots = {1, 1, 0, 0, 0, 0};
    enter(c.map, layout);
    // The first entry is the comparison: with the boss alive the room must be unchanged. The first
    // cell of each case is used for this, so it has to be one that the event writes.
    EXPECT_EQ(map.tiles[c.cells[0].column][c.cells[0].row], decorTile) << "not beaten yet";
    EXPECT_EQ(area.spawnBlocked, 0);
    worldFlags.bossDefeated[c.number] = 1;
    enemyShots[0].shotActive = 1;
    enemyShotCount = 1;
    enter(c.map, layout);
    for (const Cell& cell : c.cells)
        EXPECT_EQ(map.tiles[cell.column][cell.row], cell.tile) << cell.column << ", " << cell.row;
    EXPECT_EQ(liveEnemies(), 0);
    EXPECT_EQ(enemyCount, 0);
    EXPECT_EQ(area.spawnBlocked, 1);
    for (int allowed : spawnSlotAllowed) EXPECT_EQ(allowed, 0);
}

INSTANTIATE_TEST_SUITE_P(Bosses, BossEventTest, ::testing::ValuesIn(bossCases),
                         [](const ::testing::TestParamInfo<EventCase>& info) {
                             return std::string(info.param.map) + "_boss" + std::to_string(info.param.number);
                         });

TEST_F(EnemiesTest, ABeatenBossChangesNothingInAnotherArea) {
    worldFlags.bossDefeated[0] = 1;
    MapLayout layout = filledMap(40);
    layout.enemies = {{3, 3, 0}};
    layout.spawnSlots = {1, 0, 0, 0, 0, 0};
    enter("Stone_04", layout);
    // Entering already had its chance to apply the victory, and the direct call tries once more.
    // The event belongs to one room, so a set flag alone must not touch another map or its
    // enemies.
    bossEvent(0);
    EXPECT_EQ(map.tiles[32][7], decorTile);
    EXPECT_EQ(liveEnemies(), 1);
    EXPECT_EQ(area.spawnBlocked, 0);
    bossEvent(31); // a number without an event
    bossEvent(-1);
    bossEvent(32);
    EXPECT_EQ(liveEnemies(), 1);
}

TEST_F(EnemiesTest, TheShippedSlimeKingRoomOpensAndStaysEmptyOnceHeIsBeaten) {
    namespace fs = std::filesystem;
    fs::path shipped = fs::path(PORUKANE_GAME_DIR) / "map" / "Slime_04.map";
    if (!fs::exists(shipped)) GTEST_SKIP() << "no shipped map at " << shipped;
    // The map goes into the harness's own game folder, where other tests write a layout under the
    // same name, so it has to overwrite what is there. The shipped file itself is only read.
    fs::copy_file(shipped, fs::path(harness::gameFolder()) / "map" / "Slime_04.map",
                  fs::copy_options::overwrite_existing);
    ASSERT_TRUE(harness::enterMap("Slime_04", 96, 352));
    // Asks for the attribute of each cell and not for tile numbers, since the pictures used in the
    // shipped wall may change. Columns 32 to 39 and rows 7 to 12 are the block that the victory
    // opens.
    auto wallCells = [] {
        int solid = 0;
        for (int c = 32; c <= 39; ++c)
            for (int r = 7; r <= 12; ++r)
                solid += map.tileAttr[map.tiles[c][r]] >= firstSolidAttribute ? 1 : 0;
        return solid;
    };
    EXPECT_GT(wallCells(), 0) << "sealed while the king lives";
    // The king is looked up by boss number, because the pool slot depends on the order of
    // placements in the shipped map.
    int king = -1;
    for (int i = 0; i < enemyCapacity; ++i)
        if (enemies[i].life > 0 && enemies[i].bossNumber == 0) king = i;
    ASSERT_GE(king, 0);
    damageEnemy(king, enemies[king].life, 0, 0);
    while (bossFinale.bossFinaleTimer > 0) runBossFinale();
    EXPECT_EQ(wallCells(), 0);
    ASSERT_TRUE(harness::enterMap("Slime_04", 96, 352));
    EXPECT_EQ(wallCells(), 0) << "still open on re-entry";
    EXPECT_EQ(liveEnemies(), 0);
    EXPECT_EQ(area.spawnBlocked, 1);
}

// The witch of 幻想空間 must be among the first five placements (her warp spots
// are kept apart only there); beaten, she raises the portal on the right ledge,
// and going up at it leads into the treasury with the wind emerald.
TEST_F(EnemiesTest, TheShippedWitchRaisesThePortalIntoHerTreasury) {
    namespace fs = std::filesystem;
    const fs::path shipped = PORUKANE_GAME_DIR;
    const fs::path game = harness::gameFolder();
    if (!fs::exists(shipped / "map" / "Fantasy_10.map")) GTEST_SKIP() << "no shipped map in " << shipped;
    for (const char* name : {"Fantasy_10.map", "Fantasy_11.map"})
        fs::copy_file(shipped / "map" / name, game / "map" / name, fs::copy_options::overwrite_existing);
    // The name carries the map and the cell, column 17 and row 8, which is where the top half of
    // the portal appears. It is copied along with both maps because the move at the end needs the
    // script and the map it leads to.
    const char* portalScript = "[MOVE] Fantasy_10-017-08.txt";
    fs::create_directories(game / "text");
    fs::copy_file(shipped / "text" / portalScript, game / "text" / portalScript,
                  fs::copy_options::overwrite_existing);
    ASSERT_TRUE(harness::enterMap("Fantasy_10", 2 * 32 - 16, 12 * 32));
    int witch = -1;
    for (int i = 0; i < enemyCapacity; ++i)
        if (enemies[i].life > 0 && enemies[i].bossNumber == 2) witch = i;
    ASSERT_GE(witch, 0);
    EXPECT_LT(witch, 5) << "her warp spots are kept apart only among the first five";
    EXPECT_EQ(map.tiles[17][8], 0);
    damageEnemy(witch, enemies[witch].life, 0, 0);
    while (bossFinale.bossFinaleTimer > 0) runBossFinale();
    EXPECT_EQ(map.tiles[17][8], 46);
    EXPECT_EQ(map.tiles[17][9], 62);
    EXPECT_EQ(map.tileAttr[46], 5) << "the portal's top is a map move";
    EXPECT_EQ(liveEnemies(), 0);

    // Standing on the right ledge under the portal, the hero goes up into it.
    ASSERT_TRUE(harness::enterMap("Fantasy_10", 17 * 32 - 16, 10 * 32 - 64));
    EXPECT_EQ(map.tiles[17][8], 46) << "still there on re-entry";
    harness::runFrames(30, padUp);
    EXPECT_EQ(std::string(area.mapName.text()), "Fantasy_11");
    bool emerald = false;
    for (int i = 0; i < itemBoxCount; ++i) emerald = emerald || itemBoxes[i].item == 25;
    EXPECT_TRUE(emerald) << "the wind emerald waits in the treasury";
}

TEST_F(EnemiesTest, TheShippedCatBatLeavesTheDoorToTheRubyShrineWhenBeaten) {
    namespace fs = std::filesystem;
    fs::path shipped = fs::path(PORUKANE_GAME_DIR) / "map" / "Temple_10.map";
    if (!fs::exists(shipped)) GTEST_SKIP() << "no shipped map at " << shipped;
    fs::copy_file(shipped, fs::path(harness::gameFolder()) / "map" / "Temple_10.map",
                  fs::copy_options::overwrite_existing);
    // These are the same two tiles that the boss table above lists for Temple_10. The top half
    // carries the map move, and the bottom half only has to stay passable so that the hero can
    // stand in front of the door.
    const int doorTop = 79, doorBottom = 95, catBat = 3;
    ASSERT_TRUE(harness::enterMap("Temple_10", 80, 352));
    EXPECT_EQ(map.tiles[9][3], 0) << "no door while the cat-bat lives";
    int bat = -1;
    for (int i = 0; i < enemyCapacity; ++i)
        if (enemies[i].life > 0 && enemies[i].bossNumber == catBat) bat = i;
    ASSERT_GE(bat, 0);
    damageEnemy(bat, enemies[bat].life, 0, 0);
    while (bossFinale.bossFinaleTimer > 0) runBossFinale();
    EXPECT_EQ(map.tiles[9][3], doorTop);
    EXPECT_EQ(map.tiles[9][4], doorBottom);
    EXPECT_EQ(map.tileAttr[doorTop], 5) << "the door's top is a map move";
    EXPECT_LT(map.tileAttr[doorBottom], firstSolidAttribute);
    ASSERT_TRUE(harness::enterMap("Temple_10", 80, 352));
    EXPECT_EQ(map.tiles[9][3], doorTop) << "still there on re-entry";
    EXPECT_EQ(liveEnemies(), 0);
}

// ---- a scene, as a picture --------------------------------------------------------

TEST_F(EnemiesTest, GoldenSceneOfEnemiesShotsAndEffects) {
    MapLayout layout = room();
    layout.chipFile = "map_chip_slime.png"; // for the platform pictures
    layout.platforms = {{4, 9, platformRight}, {8, 8, 4}};
    enter("Slime_01", layout, 40, 100);
    // Seeding again after the map entry makes the picture independent of how many draws the entry
    // used. All that follows, including the angles and places, must stay in this order to give the
    // same picture.
    kit::seedRandom(11);
    make(0, 0, 100, standingY);
    make(1, 1, 220, standingY).facing = -1;
    make(2, 4, 380, 416 - 256 - 1);
    make(3, 9, 330, 220);
    enemies[1].hurtTimer = 4; // still flashing in the last frame
    const double angles[] = {0, 0.5, 1.0, 2.0};
    for (int size = 0; size < 4; ++size)
        for (int colour = 0; colour < 4; ++colour) {
            // The sixteen shots form a grid with one row for each size and one column for each
            // colour: size 2 with colour 1 takes slot 9 and sits at 380, 140. The live count is
            // raised along with them, since the update goes by it.
            EnemyShot& s = enemyShots[size * 4 + colour];
            s = EnemyShot{};
            s.shotActive = 1;
            s.shotX = 340 + colour * 40;
            s.shotY = 60 + size * 40;
            s.shotLife = 255;
            s.sizeColumn = size * 3;
            s.shotRow = colour;
            s.shotAngle = angles[size];
            ++enemyShotCount;
        }
    // All three effects last longer than the three frames drawn, so each is still in the picture.
    // The order of the calls in the loop decides what covers what, with effects on top, and the
    // picture compared is the one shown by the last flip.
    spawnEffect(effectExplosion, 24, 520, 120, 1, 0.3, 1.5);
    spawnEffect(effectSpark, 8, 470, 330, 1, 0, 0);
    spawnEffect(effectBigHit, 12, 140, 300, 1, 0.7, 1.0);
    for (int f = 0; f < 3; ++f) {
        kit::setBlend(kit::Blend::None, 0);
        kit::clearScreen();
        updatePlatforms();
        updateEnemies();
        updateEnemyShots();
        drawEffects();
        kit::flip();
    }
    EXPECT_EQ(golden::compareShownPicture("enemies/scene"), "");
}

} // namespace
