// The assists of the options in play, through the real main loop: the damage
// the hero takes, the game speed, and trying again from the map's entrance
// after a death; and the marker that shows them.
#include "frame/config.h"
#include "frame/game_state.h"
#include "frame/input.h"
#include "frame/options.h"
#include "hero/damage.h"
#include "hero/player_state.h"
#include "kit/system.h"
#include "player/game_over.h"
#include "support/field_harness.h"
#include "support/map_fixture.h"
#include "world/area.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int floorTile = 36, spikeTile = 40;
constexpr int solidAttribute = 13, spikeAttribute = 12;
constexpr int floorTop = 352; // sprite y standing on row 13
constexpr int spikeX = 20 * 32;
constexpr int rightBit = 4;

// Floor on rows 13 and 14, spikes on row 13 at columns 20 and 21.
fixture::MapLayout room() {
    fixture::MapLayout layout;
    layout.width = 40;
    layout.rows.assign(15, "");
    layout.rows[13] = std::string(20, '#') + "^^" + std::string(18, '#');
    layout.rows[14] = std::string(40, '#');
    layout.legend = {{'#', floorTile}, {'^', spikeTile}};
    layout.attributes = {{floorTile, solidAttribute}, {spikeTile, spikeAttribute}};
    return layout;
}

class AssistTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness::start();
        resetOptions();
        harness::writeMap("Slime_01", room());
        harness::writeMap("Slime_02", room());
    }
    void TearDown() override { resetOptions(); }

    void dieAndPressDecide() {
        player.life = 0;
        harness::runFrames(1);
        ASSERT_EQ(player.gameOver, 1);
        while (gameOverState.gameOverTimer <= gameOverDecideDelay) harness::runFrames(1);
        harness::runFrames(1, buttonBit(config.buttonFor[actionDecide]));
    }
};

// ---- damage taken ----------------------------------------------------------------

struct SpikeCase {
    int damage; // the option
    int lifeLost;
};

class DamageAssistOnSpikes : public AssistTest, public ::testing::WithParamInterface<SpikeCase> {};

TEST_P(DamageAssistOnSpikes, TakesItsShareAndStillFeelsTheHit) {
    options.damage = GetParam().damage;
    ASSERT_TRUE(harness::enterMap("Slime_01", spikeX, floorTop));
    harness::runFrames(1);
    EXPECT_EQ(player.maxLife - player.life, GetParam().lifeLost);
    EXPECT_GT(player.invulnerableTimer, 0) << "the hit itself still happens";
}

INSTANTIATE_TEST_SUITE_P(Shares, DamageAssistOnSpikes,
                         ::testing::Values(SpikeCase{damageFull, 8}, SpikeCase{damageHalf, 4},
                                           SpikeCase{damageNone, 0}),
                         [](const auto& info) { return "Damage" + std::to_string(info.param.damage); });

struct HitCase {
    int damage, attack, defence, lifeLost;
};

TEST_F(AssistTest, EnemyHitsLoseHalfRoundedUpOrNothing) {
    const HitCase cases[] = {
        {damageFull, 9, 1, 8},  {damageHalf, 9, 1, 4},
        {damageHalf, 10, 1, 5}, {damageHalf, 2, 5, 1}, // the least a hit takes, halved, is still 1
        {damageNone, 40, 1, 0},
    };
    for (const HitCase& c : cases) {
        options.damage = c.damage;
        player.life = player.maxLife;
        player.invulnerableTimer = 0;
        player.defenceLevel = c.defence;
        hurtPlayer(c.attack);
        EXPECT_EQ(player.maxLife - player.life, c.lifeLost) << c.damage << "% of " << c.attack;
    }
}

// ---- game speed ------------------------------------------------------------------

struct SpeedCase {
    int speed;
    std::vector<int> frameLengths; // of the virtual clock, repeating
};

class SpeedAssist : public AssistTest, public ::testing::WithParamInterface<SpeedCase> {};

// The frames come slower; what happens in each frame stays the same.
TEST_P(SpeedAssist, StretchesTheFramesNotTheRules) {
    const SpeedCase& c = GetParam();
    ASSERT_TRUE(harness::enterMap("Slime_01", 100, floorTop));
    harness::runFrames(2);
    int startX = player.x;
    options.speed = c.speed;
    std::vector<int> lengths;
    for (int i = 0; i < 30; ++i) {
        int64_t before = kit::clockMs();
        harness::runFrames(1, rightBit);
        lengths.push_back(static_cast<int>(kit::clockMs() - before));
    }
    for (size_t i = 0; i < lengths.size(); ++i)
        EXPECT_EQ(lengths[i], c.frameLengths[i % c.frameLengths.size()]) << "frame " << i;
    options.speed = speedFull;
    int walked = player.x - startX;

    // The same walk at the usual speed covers the same ground.
    harness::start();
    ASSERT_TRUE(harness::enterMap("Slime_01", 100, floorTop));
    harness::runFrames(2);
    startX = player.x;
    harness::runFrames(30, rightBit);
    EXPECT_EQ(player.x - startX, walked);
}

INSTANTIATE_TEST_SUITE_P(Speeds, SpeedAssist,
                         ::testing::Values(SpeedCase{speedFull, {16}}, SpeedCase{speedEighty, {20}},
                                           SpeedCase{speedSixty, {26, 27, 27}}),
                         [](const auto& info) { return "Speed" + std::to_string(info.param.speed); });

// ---- trying again from the entrance ----------------------------------------------

TEST_F(AssistTest, RetryPutsTheHeroBackAtTheEntranceWithHisEntryLifeAndMagic) {
    options.retryFromEntrance = 1;
    ASSERT_TRUE(harness::enterMap("Slime_01", 100, floorTop));
    harness::runFrames(10);
    // The next map's entrance is the one that counts.
    ASSERT_TRUE(harness::enterMap("Slime_02", 300, floorTop));
    player.life = 90;
    player.magic = 40.5;
    player.facing = -1;
    harness::runFrames(1);
    harness::runFrames(40, rightBit);
    ASSERT_GT(player.x, 300);
    player.coins = 33;
    player.magic = 3;
    dieAndPressDecide();
    EXPECT_EQ(game.scene, sceneField);
    EXPECT_EQ(std::string(area.mapName.text()), "Slime_02");
    EXPECT_EQ(player.gameOver, 0);
    EXPECT_EQ(player.x, 300);
    EXPECT_EQ(player.y, floorTop);
    EXPECT_EQ(player.facing, -1);
    EXPECT_EQ(player.life, 90);
    EXPECT_EQ(player.shownLife, 90);
    EXPECT_EQ(player.magic, 40.5);
    EXPECT_EQ(player.coins, 33) << "what she gained on the way stays hers";
    harness::runFrames(20);
    EXPECT_EQ(game.scene, sceneField);
    EXPECT_EQ(player.x, 300);

    // He plays on, and a second death tries again from the same place.
    harness::runFrames(30, rightBit);
    dieAndPressDecide();
    EXPECT_EQ(game.scene, sceneField);
    EXPECT_EQ(player.x, 300);
    EXPECT_EQ(player.life, 90);
}

TEST_F(AssistTest, WithoutRetryDecideStillLeadsToTheTitle) {
    ASSERT_TRUE(harness::enterMap("Slime_01", 100, floorTop));
    harness::runFrames(5);
    dieAndPressDecide();
    harness::runFrames(20);
    EXPECT_EQ(game.scene, sceneTitle);
}

// ---- the marker ------------------------------------------------------------------

// Lit pixels in the band under the keys and coins, where the marker stands
// (the fixture room is black there).
int litPixelsInMarkerBand() {
    int lit = 0;
    for (int y = 40; y < 60; ++y)
        for (int x = 300; x < 636; ++x) lit += (harness::shownPixel(x, y) & 0xffffff) != 0;
    return lit;
}

TEST_F(AssistTest, EachAssistShowsOnScreenWhileOn) {
    ASSERT_TRUE(harness::enterMap("Slime_01", 100, floorTop));
    harness::runFrames(2);
    EXPECT_EQ(litPixelsInMarkerBand(), 0);
    for (int which = 0; which < 3; ++which) {
        resetOptions();
        if (which == 0) options.damage = damageNone;
        if (which == 1) options.speed = speedEighty;
        if (which == 2) options.retryFromEntrance = 1;
        harness::runFrames(1);
        EXPECT_GT(litPixelsInMarkerBand(), 100) << "assist " << which;
    }
    options.damage = damageHalf;
    options.speed = speedSixty;
    harness::runFrames(1);
    resetOptions();
    harness::runFrames(1);
    EXPECT_EQ(litPixelsInMarkerBand(), 0);
}

} // namespace
