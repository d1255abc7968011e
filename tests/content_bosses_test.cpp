// The bosses of the deeper areas fought in the shipped world by a hero with
// the levels a player has when he gets there: each boss falls, its event
// opens the way on, and the hero walks through it to the treasure behind.
#include "support/boss_fight.h"
#include "support/screen_driver.h"

#include "enemies/enemies.h"
#include "frame/game_state.h"
#include "hero/player_state.h"
#include "ui/screen_state.h"
#include "world/area.h"
#include "world/tile_map.h"
#include "world/world_flags.h"

#include <gtest/gtest.h>

#include <string>

using namespace boss_fight;

namespace {

std::string mapName() {
    return area.mapName.text();
}

// ---- levels on the way --------------------------------------------------------

// What a prepared player has when he reaches each boss on the intended way
// (slime dungeon, main dungeon, stone corridor, then the fantasy space, the
// temple and the abyss): every level-up of the boxes on the way, and one of
// each level-up the home and main-dungeon shops sell (life, magic, magic
// recovery, defence, speed, jump, shield, normal shot), but none of the
// dear magic circles. One key opens the treasure.
// max life, max magic, defence, speed, jump, shield, magic recovery, normal shot, keys
const HeroLevels atTheWitch{288, 224, 5, 4, 4, 3, 4, 2, 1};
const HeroLevels atTheCatBat{304, 240, 6, 4, 4, 3, 4, 2, 1};
const HeroLevels atTheDragon{336, 240, 7, 4, 4, 3, 4, 2, 1};

// ---- boss 2 ---------------------------------------------------------------------

// The white witch of Fantasy_10 warps between her eight spots; a hero who
// shoots her wherever a shot reaches beats her, her portal of light (17, 8-9)
// rises on the right ledge, and it leads into Fantasy_11 where the wind
// emerald waits.
TEST(DeeperBosses, TheWitchFallsAndHerPortalLeadsToTheWindEmerald) {
    ASSERT_TRUE(startOnShippedMap("Fantasy_10", 3, 12, atTheWitch));
    int frames = fightBoss(2, 6000);
    ASSERT_GT(frames, 0) << "the witch is never beaten; hero life " << player.life;
    EXPECT_GT(frames, 600) << "a boss fight, not a formality";
    EXPECT_GT(player.life, 0);
    EXPECT_LT(lowestLifeInFight(), player.maxLife) << "she never hurt the hero";
    sitOutFinale();
    EXPECT_EQ(map.tiles[17][8], 46);
    EXPECT_EQ(map.tiles[17][9], 62);
    EXPECT_EQ(enemyCount, 0);

    // up the shelf (12-14, row 12) onto the right ledge (15-18, row 10)
    walkTo(330);
    jump(+1, 14);
    jump(+1, 14);
    walkTo(17 * 32 - 24);
    ASSERT_EQ(player.y, 10 * 32 - 64) << "the hero stands on the right ledge";
    pressUp();
    ASSERT_EQ(mapName(), "Fantasy_11");
    EXPECT_EQ(player.ownedItem[4], 0);
    walkTo(7 * 32);
    openBoxAhead(+1, true); // up on the dais (9-11, row 12)
    EXPECT_EQ(player.ownedItem[4], 1) << "the wind emerald";
}

// ---- boss 3 ---------------------------------------------------------------------

// The cat-bat of Temple_10 swoops to the corners of its hall; beaten, it
// leaves a door (9, 3-4) on the slab at the top of the ledges, into Temple_11
// and the fire ruby.
TEST(DeeperBosses, TheCatBatFallsAndItsDoorLeadsToTheFireRuby) {
    ASSERT_TRUE(startOnShippedMap("Temple_10", 3, 11, atTheCatBat));
    // The hero fights from the long ledge (7-12, row 9), where shots reach
    // the hall's corners, and goes down to the recovery stand by the door
    // (3, 11) when worn.
    Arena ledge{7 * 32 - 24, 12 * 32 - 40, 9 * 32 - 64, 3 * 32 - 24, [] {
                    walkTo(2 * 32); // up the low ledge (4-6, row 11)
                    jump(+1, 14);
                    jump(+1, 14);
                }};
    ledge.climb();
    ASSERT_EQ(player.y, 9 * 32 - 64) << "the hero stands on the long ledge";
    int frames = fightBoss(3, 9000, ledge);
    ASSERT_GT(frames, 0) << "the cat-bat is never beaten; hero life " << player.life;
    EXPECT_GT(frames, 600) << "a boss fight, not a formality";
    EXPECT_GT(player.life, 0);
    EXPECT_LT(lowestLifeInFight(), player.maxLife / 2) << "it hardly hurt the hero";
    sitOutFinale();
    EXPECT_EQ(map.tiles[9][3], 79);
    EXPECT_EQ(map.tiles[9][4], 95);
    EXPECT_EQ(enemyCount, 0);

    walkTo(7 * 32 - 8);
    jump(-1, 16);
    walkTo(5 * 32);
    jump(+1, 16);
    walkTo(9 * 32 - 24);
    pressUp();
    ASSERT_EQ(mapName(), "Temple_11");
    EXPECT_EQ(player.ownedItem[2], 0);
    walkTo(7 * 32);
    openBoxAhead(+1, true); // up on the dais (9-11, row 12)
    EXPECT_EQ(player.ownedItem[2], 1) << "the fire ruby";
}

// ---- boss 4 ---------------------------------------------------------------------

// The dragon head of Earth_07 rises and sinks at the east end of the first
// screen, only the normal shot hurts it, and a recovery stand by the door
// (4, 12) lets the hero catch his breath. Beaten, it leaves a door where the
// sealed stone (37, 12) stood, into Earth_08 and the earth diamond.
TEST(DeeperBosses, TheDragonHeadFallsAndItsDoorLeadsToTheEarthDiamond) {
    ASSERT_TRUE(startOnShippedMap("Earth_07", 3, 12, atTheDragon));
    // The whole head stays in the first screen at every height it takes
    // (its lowest is y 128), which the view shows while the hero fights.
    const EnemyRecord* head = nullptr;
    for (const EnemyRecord& e : enemies)
        if (e.life > 0 && e.bossNumber == 4) head = &e;
    ASSERT_NE(head, nullptr);
    EXPECT_GE(head->x, 0);
    EXPECT_LE(head->x + head->width, 640);
    EXPECT_LE(128 + head->height, 480);
    // From the floor a rising shot meets the head's jaw; the stand by the
    // door refills the hero when worn.
    int frames = fightBoss(4, 24000, Arena{32, 300, -1, 4 * 32 - 24, nullptr});
    ASSERT_GT(frames, 0) << "the dragon head is never beaten; hero life " << player.life;
    EXPECT_GT(player.life, 0);
    EXPECT_LT(lowestLifeInFight(), player.maxLife / 2) << "it hardly hurt the hero";
    sitOutFinale();
    EXPECT_EQ(map.tiles[37][12], 79);
    EXPECT_EQ(map.tiles[37][13], 95);
    EXPECT_EQ(enemyCount, 0);
    walkTo(37 * 32 - 24, 900);
    pressUp();
    ASSERT_EQ(mapName(), "Earth_08");
    EXPECT_EQ(player.ownedItem[5], 0);
    walkTo(9 * 32 - 16);
    openBoxAhead(+1, true); // up on the dais (11-15, row 12)
    EXPECT_EQ(player.ownedItem[5], 1) << "the earth diamond";
}

// ---- the ending -----------------------------------------------------------------

// Whichever treasure is found last starts the ending: the hero stands in a
// treasure room with the other three owned, opens its box, and the seven
// pages of the ending lead through a save back to the title. (The dragon's
// hoard as the last one is played in the ending's own tests.)
struct LastTreasure {
    const char* room;
    int column, row; // where the hero arrives
    int treasure;    // its owned-item entry
    int approachX;   // where the hero stands before the box
    bool onDais;     // the box stands on a dais: the hero jumps to it
};

const LastTreasure lastTreasures[] = {
    {"Fantasy_11", 3, 11, 4, 7 * 32, true},
    {"Temple_11", 4, 11, 2, 7 * 32, true},
};

TEST(DeeperBosses, TheLastTreasureFoundStartsTheEndingWhichReturnsToTheTitle) {
    for (const LastTreasure& last : lastTreasures) {
        SCOPED_TRACE(last.room);
        ASSERT_TRUE(startOnShippedMap(last.room, last.column, last.row, atTheDragon));
        for (int treasure = 2; treasure <= 5; ++treasure)
            player.ownedItem[treasure] = treasure != last.treasure;
        walkTo(last.approachX);
        openBoxAhead(+1, last.onDais);
        ASSERT_EQ(game.scene, sceneEnding) << "the last treasure did not start the ending";
        EXPECT_EQ(player.ownedItem[last.treasure], 1);
        int pages = 1, page = titleScreen.titleSkyScroll;
        for (int frames = 0; game.scene == sceneEnding && frames < 7 * 400; ++frames) {
            bool waitsForDecide = page == 0 || page == 6;
            if (waitsForDecide && titleScreen.titleFrontScroll > 41)
                screen_driver::press(decideBit());
            else
                screen_driver::idle(1);
            screen_driver::runQueued();
            if (game.scene == sceneEnding && titleScreen.titleSkyScroll != page) {
                page = titleScreen.titleSkyScroll;
                ++pages;
            }
        }
        EXPECT_EQ(pages, 7);
        EXPECT_EQ(game.scene, sceneTitle);
    }
}

} // namespace
