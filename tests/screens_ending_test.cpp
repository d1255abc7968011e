// The ending's pages and the last treasure that starts them, demo play
// through the four demo maps, and game over, driven through the real main
// loop.
#include "field/reset_world.h"
#include "frame/files.h"
#include "frame/game_state.h"
#include "frame/language.h"
#include "frame/sound.h"
#include "hero/player_state.h"
#include "kit/screen.h"
#include "kit/system.h"
#include "persist/save_slots.h"
#include "player/demo_play.h"
#include "player/game_over.h"
#include "support/field_harness.h"
#include "support/map_fixture.h"
#include "support/screen_driver.h"
#include "support/screen_fixture.h"
#include "ui/screen_state.h"
#include "world/area.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace fs = std::filesystem;
using namespace screen_fixture;

namespace {

// ---- ending --------------------------------------------------------------------

class EndingTest : public ScreenTest {
protected:
    // Puts the game straight into the ending without playing up to it. The ending borrows two
    // counters of the title screen: titleSkyScroll holds the page number, 0 to 6, and
    // titleFrontScroll the frames spent on that page. Both must be zero before the scene is set,
    // or the ending would start midway.
    void startEnding() {
        titleScreen.titleImage[titleSky] = kit::loadImage(gamePath("\\data\\bg_ending_01.png").text());
        titleScreen.titleFrontScroll = titleScreen.titleSkyScroll = 0;
        game.scene = sceneEnding;
    }
    int page() const { return titleScreen.titleSkyScroll; }
};

TEST_F(EndingTest, FirstPageIgnoresDecideForFortyFrames) {
    startEnding();
    idle(9);
    // The press falls on frame 10, inside the forty frames, and is still down when they are over.
    // The page must not take that late hold for a decision, so the idle frame below releases the
    // button before a new press counts.
    hold(decide(), 40); // pressed at frame 10 and held on past 40
    runQueued();
    EXPECT_EQ(page(), 0) << "a press must be new";
    idle(1);
    press(decide());
    runQueued();
    EXPECT_EQ(page(), 1);
}

TEST_F(EndingTest, MiddlePagesLeaveAfterThreeHundredFramesIgnoringDecide) {
    startEnding();
    titleScreen.titleSkyScroll = 1;
    // Each press takes two frames, so ten of them use up 20 of the page's 300 and 280 passes
    // remain. After exactly 300 frames the page is still 1, and the next pass turns it.
    for (int i = 0; i < 10; ++i) press(decide());
    runQueued();
    runPasses(300 - 20);
    EXPECT_EQ(page(), 1);
    runPass();
    EXPECT_EQ(page(), 2);
    // The frame count starts again with each turn seen here, so the new page gets its full time.
    EXPECT_EQ(titleScreen.titleFrontScroll, 0);
}

TEST_F(EndingTest, LastPageSavesAndReturnsToTheTitle) {
    currentSlot = 3;
    // Items 2 to 5 are the four treasures. They and the life of 208 are set before the save so
    // that both can be recognised after it.
    player.ownedItem[2] = player.ownedItem[3] = player.ownedItem[4] = player.ownedItem[5] = 1;
    player.maxLife = 208;
    startEnding();
    titleScreen.titleSkyScroll = 6;
    // 41 passes take the page beyond its first forty frames, in which decide is ignored.
    runPasses(41);
    press(decide());
    runQueued();
    EXPECT_EQ(game.scene, sceneTitle);
    ASSERT_TRUE(fs::exists(savePath("SaveData03.sav")));
    // Slots count from 1 and labels from 0, so slot 3 appears in menuLabel[2].
    EXPECT_EQ(text(menuTexts.menuLabel[2]), "データ3 [LIFE:208]");
    EXPECT_EQ(player.ownedItem[5], 1) << "the label read the slot back";
}

// The last treasure as the game ships it: the dragon's hoard Earth_08 with
// the other three treasures owned. Walking into the box starts the ending,
// whose seven pages lead through a save of the slot back to the title.
TEST_F(EndingTest, TheDragonsHoardEndsTheGameAndSavesTheFourTreasures) {
    // The test needs the real map, so the shipped file replaces whatever the test's own game
    // folder holds under that name.
    fs::copy_file(fs::path(PORUKANE_GAME_DIR) / "map" / "Earth_08.map",
                  fs::path(harness::gameFolder()) / "map" / "Earth_08.map",
                  fs::copy_options::overwrite_existing);
    const int boxColumn = 13, daisTop = 12;
    // Cells are 32 pixels wide, so the hero starts at x 13 * 32 - 16 = 400 and y 12 * 32 - 64 =
    // 320, two cells above the dais.
    ASSERT_TRUE(harness::enterMap("Earth_08", boxColumn * 32 - 16, daisTop * 32 - 64));
    player.ownedItem[2] = player.ownedItem[3] = player.ownedItem[4] = 1;
    player.keys = 1;
    idle(400); // the treasure's fanfare plays to its end (at most five seconds)
    for (int i = 0; i < 6; ++i) press(decide()); // then its message is closed
    runQueued();
    ASSERT_EQ(game.scene, sceneEnding) << "the box of the last treasure did not start the ending";
    EXPECT_EQ(player.ownedItem[5], 1);

    std::vector<int> pagesSeen = {page()};
    // The limit of 2800 rounds is well above seven pages of about 300 frames, so an ending that
    // gets stuck fails the checks below and does not hang the run.
    for (int frames = 0; game.scene == sceneEnding && frames < 7 * 400; ++frames) {
        // Only the first and last page are pressed away, and only after their wait. The middle
        // pages are left to run out their time, since they ignore decide.
        if (titleScreen.titleFrontScroll > 41 && (page() == 0 || page() == 6))
            press(decide());
        else
            idle(1);
        runQueued();
        // A page is noted only when it differs from the last one noted, so each stay gives one
        // number. The scene is checked again because the counter no longer means a page once the
        // title is back.
        if (game.scene == sceneEnding && page() != pagesSeen.back()) pagesSeen.push_back(page());
    }
    EXPECT_EQ(pagesSeen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(game.scene, sceneTitle);
    ASSERT_TRUE(fs::exists(savePath("SaveData01.sav")));
    // The world is reset before the slot is read, so the treasures checked below are judged after
    // a load and not straight from the finished run.
    resetWorld();
    ASSERT_EQ(readSaveSlot(1), 1);
    for (int treasure = 2; treasure <= 5; ++treasure) EXPECT_EQ(player.ownedItem[treasure], 1) << treasure;
}

// ---- demo play and game over ---------------------------------------------------

TEST_F(ScreenTest, DemoPlayCyclesTheFourDemoMaps) {
    struct Step {
        const char* map;
        const char* next;
        int column, row;
    };
    // The next map of the last row is the map of the first, which closes the circle.
    const Step steps[] = {{"Demo1_01", "Demo2_01", 3, 12},
                          {"Demo2_01", "Demo3_01", 2, 8},
                          {"Demo3_01", "Demo4_01", 2, 10},
                          {"Demo4_01", "Demo1_01", 3, 11}};
    // All four maps are written before the first is entered, because each step walks into the map
    // of the following one.
    for (const Step& step : steps) harness::writeMap(step.map, floorMap(200));
    for (const Step& step : steps) {
        ASSERT_TRUE(harness::enterMap(step.map, 6070, 384));
        demoPlay = 1;
        // At most 30 passes are allowed for the change, so a demo that stays on its map fails at
        // the name check.
        int passes = 0;
        while (text(area.mapName) == step.map && passes++ < 30) runPass();
        EXPECT_EQ(text(area.mapName), step.next) << step.map;
        // The hero may already have moved a little after arriving, hence the slack of 6 pixels.
        // Column 3 gives 96, so 90 to 102 is accepted.
        EXPECT_NEAR(player.x, 32 * step.column, 6) << step.map;
        EXPECT_LT(player.life, player.maxLife + 1);
    }
    // Outside the four demo areas the hero just walks on.
    harness::writeMap("Slime_01", floorMap(200));
    // The start is the same x 6070 as in the demo maps. Here ten passes must take the hero beyond
    // 6080 with the map name unchanged.
    ASSERT_TRUE(harness::enterMap("Slime_01", 6070, 384));
    demoPlay = 1;
    runPasses(10);
    EXPECT_EQ(text(area.mapName), "Slime_01");
    EXPECT_GT(player.x, 6080);
}

TEST_F(ScreenTest, GameOverTakesDecideOnlyAfterTheDelay) {
    ASSERT_TRUE(harness::enterMap("Practice_01", 200, 384));
    player.life = 0;
    runPass();
    ASSERT_EQ(player.gameOver, 1);
    EXPECT_EQ(text(areaMusic), "") << "nothing resumes the area music";
    while (gameOverState.gameOverTimer < 60) runPass();
    // At 60 the press is too early and must leave the scene alone. It must not be remembered
    // either: the scene is checked again at 120, before the second press.
    press(decide());
    runQueued();
    EXPECT_EQ(game.scene, sceneField);
    while (gameOverState.gameOverTimer < 120) runPass();
    EXPECT_EQ(game.scene, sceneField);
    press(decide());
    runQueued();
    EXPECT_EQ(game.scene, sceneTitle);
}

TEST_F(ScreenTest, GoldenGameOver) {
    ASSERT_TRUE(harness::enterMap("Practice_01", 200, 384));
    kit::seedRandom(1); // the same burst whatever ran before
    player.life = 0;
    // 130 passes are ten more than the timer value at which the test above has its press accepted.
    runPasses(130);
    EXPECT_EQ(screen_driver::compareWithGolden("game_over"), "");
}

TEST_F(ScreenTest, GoldenGameOverInEnglish) {
    // The language is chosen before the map is entered, so every frame of this run is drawn in
    // English.
    setLanguage(Language::english);
    ASSERT_TRUE(harness::enterMap("Practice_01", 200, 384));
    kit::seedRandom(1);
    player.life = 0;
    runPasses(130);
    EXPECT_EQ(screen_driver::compareWithGolden("game_over_en"), "");
}
} // namespace
