// The bosses of the deeper areas fought in the shipped world by a hero with
// the levels a player has when he gets there: each boss falls, its event
// opens the way on, and the hero walks through it to the treasure behind.
#include "support/boss_fight.h"
#include "support/screen_driver.h"

#include "enemies/enemies.h"
#include "frame/game_state.h"
#include "hero/player_state.h"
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

// What a player who opened the boxes on the intended way (slime dungeon, main
// dungeon, stone corridor, then the fantasy space, the temple and the abyss)
// has when he reaches each boss; no shop purchases, one key to open the
// treasure. Life and magic ups are counted from the shipped boxes.
const HeroLevels atTheWitch{/*maxLife*/ 272, /*maxMagic*/ 208, /*defence*/ 4,    /*speed*/ 3,
                            /*jump*/ 3,
                            /*shield*/ 2,    /*recovery*/ 3,   /*normalShot*/ 1, /*keys*/ 1};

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
    EXPECT_LT(player.life, player.maxLife) << "she never hurt the hero";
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
    walkTo(10 * 32);
    openedBox();
    EXPECT_EQ(player.ownedItem[4], 1) << "the wind emerald";
}

} // namespace
