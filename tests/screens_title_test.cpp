// The title: its slot labels, menus and start menu, the opening picture,
// and the configuration pop-up, driven through the real main loop.
#include "frame/assets.h"
#include "frame/config.h"
#include "frame/files.h"
#include "frame/game_state.h"
#include "frame/input.h"
#include "frame/language.h"
#include "hero/player_state.h"
#include "kit/screen.h"
#include "kit/system.h"
#include "persist/save_slots.h"
#include "screens/config_screen.h"
#include "support/field_harness.h"
#include "support/map_fixture.h"
#include "support/screen_driver.h"
#include "support/screen_fixture.h"
#include "support/temp_folder.h"
#include "ui/screen_state.h"
#include "world/area.h"
#include "world/world_flags.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace screen_fixture;

namespace {

// ---- title -------------------------------------------------------------------

TEST_F(ScreenTest, SlotLabelsWithoutSavesReadNoData) {
    enterTitle();
    EXPECT_EQ(text(menuTexts.menuLabel[0]), "データ1 [NO DATA]");
    EXPECT_EQ(text(menuTexts.menuLabel[1]), "データ2 [NO DATA]");
    EXPECT_EQ(text(menuTexts.menuLabel[2]), "データ3 [NO DATA]");
    EXPECT_EQ(game.scene, sceneTitle);
    EXPECT_EQ(currentSlot, 0);
}

// Slots count from 1 and labels from 0, so a save in slot 2 shows up in menuLabel[1]. The empty
// slot 1 is checked too, since one save must not change its neighbour's label.
TEST_F(ScreenTest, SlotLabelShowsTheSavedMaximumLife) {
    saveGameWithMaxLife(2, 144);
    enterTitle();
    EXPECT_EQ(text(menuTexts.menuLabel[0]), "データ1 [NO DATA]");
    EXPECT_EQ(text(menuTexts.menuLabel[1]), "データ2 [LIFE:144]");
}

// The main menu has five rows, 28 pixels apart: index 0 stands at y 308 and index 4 at 308 + 4 *
// 28 = 420. Up from the first row lands on the last one, and down from there goes back. The index
// changes at once while the cursor glides after it for eight more passes, so moving is still 1
// after seven and drops to 0 on the eighth.
TEST_F(ScreenTest, MainMenuWrapsBothWaysInOneGlide) {
    enterTitle();
    hold(padUp);
    runQueued();
    EXPECT_EQ(menuCursor.index, 4);
    EXPECT_EQ(menuCursor.moving, 1);
    runPasses(7);
    EXPECT_EQ(menuCursor.moving, 1);
    runPass();
    EXPECT_EQ(menuCursor.moving, 0);
    EXPECT_EQ(menuCursor.y, 420);

    hold(padDown);
    runQueued();
    runPasses(8);
    EXPECT_EQ(menuCursor.index, 0);
    EXPECT_EQ(menuCursor.y, 308);
}

TEST_F(ScreenTest, HeldDirectionStepsEveryNineFrames) {
    enterTitle();
    // The first step comes on frame 1 of the hold and the next on frame 10. A third would need
    // frame 19, so 18 frames give index 2, which rests at 308 + 2 * 28 = 364.
    hold(padDown, 18);
    runQueued();
    EXPECT_EQ(menuCursor.index, 2);
    runPasses(8);
    EXPECT_EQ(menuCursor.y, 364);
}

TEST_F(ScreenTest, QuitEntryEndsTheProgram) {
    enterTitle();
    chooseMainEntry(4);
    EXPECT_EQ(game.quitRequested, 1);
    // While the title runs, currentSlot is the chosen entry plus one: 1 to 3 for the save slots, 4
    // for the configuration, 5 for quitting, and 0 while the main menu has control.
    EXPECT_EQ(currentSlot, 5);
}

TEST_F(ScreenTest, StartMenuCancelReturnsToTheMainMenu) {
    enterTitle();
    chooseMainEntry(1);
    EXPECT_EQ(currentSlot, 2);
    // The waits, the step and the cancel are only queued here and play in one go at runQueued.
    idle(windowFrames);
    hold(padDown); // the cursor stands on "最初から始める"
    idle(10);
    press(cancel());
    idle(windowFrames);
    runQueued();
    EXPECT_EQ(game.scene, sceneTitle);
    EXPECT_EQ(currentSlot, 0);
    // The cursor had been moved to row 1, so 0 here shows that cancelling puts the choice back as
    // well as closing the menu.
    EXPECT_EQ(titleScreen.startChoice, 0);
}

// One button set to both decide and cancel does both: the start menu closes
// as キャンセル, whatever row its cursor stood on.
TEST_F(ScreenTest, StartMenuButtonForDecideAndCancelClosesAsCancel) {
    config.buttonFor[actionCancel] = config.buttonFor[actionDecide];
    enterTitle();
    chooseMainEntry(1);
    ASSERT_EQ(currentSlot, 2);
    idle(windowFrames);
    // The cursor still stands on row 0, continue. If decide won over cancel, the game would start
    // and the scene would no longer be the title.
    press(decide());
    idle(windowFrames);
    runQueued();
    EXPECT_EQ(game.scene, sceneTitle);
    EXPECT_EQ(currentSlot, 0);
    EXPECT_EQ(titleScreen.startChoice, 0);
}

struct StartCase {
    const char* what;
    bool saved;  // slot 2 holds a game
    int downs;   // 0 continue, 1 new game
    int scene;   // where the start lands
    int maxLife; // the progress after the start
};
// GoogleTest finds this operator when it prints a parameter, so a failing case is named by its
// description.
std::ostream& operator<<(std::ostream& out, const StartCase& c) {
    return out << c.what;
}

// ScreenTest already brings testing::Test, so only the parameter interface is added. Deriving from
// TestWithParam as well would bring in a second Test base.
class StartMenuTest : public ScreenTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartMenuTest, StartsTheGame) {
    const StartCase& c = GetParam();
    if (c.saved) saveGameWithMaxLife(2, 160);
    enterTitle();
    // Main menu entry 1 is slot 2, the slot the save above went into.
    chooseStart(1, c.downs);
    EXPECT_EQ(game.scene, c.scene);
    EXPECT_EQ(currentSlot, 2);
    EXPECT_EQ(player.maxLife, c.maxLife);
    EXPECT_EQ(player.life, c.maxLife);
    EXPECT_EQ(playerLatches.jumpLatch, 1);
    // The boss flag tells loaded progress from fresh progress. The same save gives 1 when
    // continued and 0 when a new game is started over it.
    if (c.scene == sceneField) {
        EXPECT_EQ(text(area.mapName), "Home_01");
        EXPECT_EQ(player.x, 480);
        EXPECT_EQ(player.y, 352);
        EXPECT_EQ(player.magic, player.maxMagic);
        EXPECT_EQ(worldFlags.bossDefeated[2], 1);
    } else {
        EXPECT_GT(titleScreen.titleImage[titleSky], 0) << "the opening picture";
        EXPECT_EQ(worldFlags.bossDefeated[2], 0);
    }
}

// Continuing an empty slot behaves like a new game: opening picture and 128 life. The third case
// proves that the saved 160 does not leak into a new game.
INSTANTIATE_TEST_SUITE_P(
    Choices, StartMenuTest,
    ::testing::Values(StartCase{"continue a saved slot", true, 0, sceneField, 160},
                      StartCase{"continue an empty slot", false, 0, scenePracticeEntry, 128},
                      StartCase{"new game over a saved slot", true, 1, scenePracticeEntry, 128}));

TEST_F(ScreenTest, OpeningPictureLeadsIntoTheTutorialOnDecide) {
    enterTitle();
    chooseStart(0, 1);
    ASSERT_EQ(game.scene, scenePracticeEntry);
    // No input is queued for these passes, so time alone must not end the picture.
    runPasses(30);
    EXPECT_EQ(game.scene, scenePracticeEntry) << "waits for decide";
    press(decide());
    runQueued();
    EXPECT_EQ(game.scene, sceneField);
    EXPECT_EQ(text(area.mapName), "Practice_01");
    EXPECT_EQ(player.x, 128);
    EXPECT_EQ(player.y, 192);
    EXPECT_EQ(player.life, 128);
    EXPECT_EQ(player.keys, 5);
}

// Each title -> game round frees what the previous round loaded: the count of
// live images settles after the first round.
TEST_F(ScreenTest, NewGamesFromTheTitleDoNotPileUpImages) {
    // The practice map gets a background picture so that each round has a map image to load and
    // release.
    MapLayout practice = floorMap(30);
    practice.backgroundFile = "map_bg_practice.png";
    harness::writeMap("Practice_01", practice);
    // A failed ASSERT inside the lambda leaves only the lambda, and the test goes on with the next
    // round.
    auto playOneRound = [&] {
        enterTitle();
        chooseStart(0, 1);
        press(decide());
        runQueued();
        ASSERT_EQ(game.scene, sceneField);
        ASSERT_GT(assets.backgroundImage, 0);
    };
    playOneRound();
    // The baseline is taken in the field, the same point at which every later round ends, so the
    // counts can be compared.
    int settled = kit::liveImageCount();
    for (int round = 0; round < 3; ++round) playOneRound();
    EXPECT_EQ(kit::liveImageCount(), settled);
}

TEST_F(ScreenTest, ReturningToTheTitleRebuildsTheLabels) {
    enterTitle();
    // The save is made after the first title has built its labels, so only a rebuild on the second
    // entry can show it.
    saveGameWithMaxLife(3, 192);
    enterTitle();
    EXPECT_EQ(text(menuTexts.menuLabel[2]), "データ3 [LIFE:192]");
}

// ---- configuration -------------------------------------------------------------

TEST(VolumeSteps, OneNearTheEndsFiveBetween) {
    struct Step {
        int from, up, down;
    };
    // The two directions switch step size at different values. From 5, up goes to 10 but down only
    // to 4; from 95, up goes to 96 but down to 90. The ends hold: 0 does not fall and 100 does not
    // rise.
    const Step steps[] = {{0, 1, 0},    {3, 4, 2},    {4, 5, 3},    {5, 10, 4},   {6, 11, 1},
                          {90, 95, 85}, {93, 98, 88}, {95, 96, 90}, {96, 97, 95}, {100, 100, 99}};
    for (const Step& s : steps) {
        EXPECT_EQ(raisedVolume(s.from), s.up) << s.from;
        EXPECT_EQ(loweredVolume(s.from), s.down) << s.from;
    }
}

class ConfigTest : public ScreenTest {
protected:
    // Each row takes one frame of down and eight idle frames. Letting go in between makes every
    // row a separate press instead of relying on the repeat of a held direction.
    void moveDown(int rows) {
        for (int i = 0; i < rows; ++i) {
            hold(padDown);
            idle(8);
        }
        runQueued();
    }
};

TEST_F(ConfigTest, VolumeStepsBothWays) {
    openConfig();
    moveDown(1);
    // Set once the cursor is on the volume row. From 93 the raises give 98, 99, 100; the lowering
    // goes by one down to 95, then by five to 90.
    config.bgmVolume = 93;
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i) {
        press(decide());
        runQueued();
        seen.push_back(config.bgmVolume);
    }
    for (int i = 0; i < 6; ++i) {
        press(cancel());
        runQueued();
        seen.push_back(config.bgmVolume);
    }
    EXPECT_EQ(seen, (std::vector<int>{98, 99, 100, 99, 98, 97, 96, 95, 90}));
    EXPECT_EQ(currentSlot, 4) << "cancel does not close the pop-up";
}

// On the volume row one button that both decides and cancels raises the
// volume, then lowers it from there, in the same frame.
TEST_F(ConfigTest, VolumeRowButtonForDecideAndCancelRaisesThenLowers) {
    config.buttonFor[actionCancel] = config.buttonFor[actionDecide];
    openConfig();
    moveDown(1);
    struct Case {
        int from, to;
    };
    // For example 93 rises to 98 and falls to 97, while 50 goes to 55 and back. At 100 the raise
    // does nothing, so only the lowering counts and 99 remains.
    for (Case c : {Case{93, 97}, Case{50, 50}, Case{100, 99}, Case{0, 0}, Case{4, 4}}) {
        config.bgmVolume = c.from;
        press(decide());
        runQueued();
        EXPECT_EQ(config.bgmVolume, c.to) << "from " << c.from;
    }
}

TEST_F(ConfigTest, HoldingAButtonOnTheJumpRowAssignsIt) {
    openConfig();
    moveDown(4);
    ASSERT_EQ(popupCursor.index, 4);
    hold(buttonBit(2));
    runQueued();
    EXPECT_EQ(config.buttonFor[actionJump], 2);
    // Feeds the pad bits straight to the input code, which shows that the new button works at
    // once, without saving. The closing call with 0 releases it again.
    applyPadBits(buttonBit(2));
    EXPECT_EQ(input.jump, 1);
    applyPadBits(0);
}

TEST_F(ConfigTest, WindowModeTogglesAndSaveWritesAllTwelveKeys) {
    openConfig();
    press(decide());
    runQueued();
    EXPECT_EQ(config.windowMode, 0);
    fs::remove_all(fs::path(harness::gameFolder()) / "save"); // made again when saving
    hold(padUp);                                              // wraps to "設定保存"
    idle(8);
    press(decide());
    idle(windowFrames);
    runQueued();
    EXPECT_EQ(currentSlot, 0);
    std::string file = readWholeFile(savePath("config.ini"));
    // The screen mode key has the opposite sense of config.windowMode: 0 in memory is written as
    // 1. The keys are Shift-JIS like the file, so they match byte for byte and are converted only
    // for the failure message.
    for (const char* key : {"スクリーンモード=1", "BGMボリューム=0", "決定=0", "キャンセル=1", "ジャンプ=0",
                            "ショット=1", "ショットチェンジ=2", "シールド=3", "上方向ホールド=4",
                            "下方向ホールド=5", "メニュー表示=6", "3Dアクセラレータを使用しない=0"})
        EXPECT_NE(file.find(key), std::string::npos) << "missing key line " << kit::utf8FromSjis(key);
}

TEST_F(ScreenTest, GoldenTitleAndStartMenu) {
    // One filled slot among empty ones puts both kinds of label into the picture.
    saveGameWithMaxLife(2, 144);
    enterTitle();
    runPasses(40);
    EXPECT_EQ(screen_driver::compareWithGolden("title"), "");
    chooseMainEntry(1);
    idle(windowFrames);
    runQueued();
    EXPECT_EQ(screen_driver::compareWithGolden("start_menu"), "");
}

TEST_F(ConfigTest, GoldenConfigurationPopup) {
    config.bgmVolume = 80;
    openConfig();
    moveDown(4);
    // Button bits count from 0 but the row shows numbers from 1, so bit 9 reads as 10.
    hold(buttonBit(9)); // the jump row reads 10ボタン from the next frame on
    idle(1);
    runQueued();
    EXPECT_EQ(screen_driver::compareWithGolden("config"), "");
}

// Same volume, row and button as the picture test above, so the language is the only setting that
// differs.
TEST_F(ConfigTest, GoldenConfigurationPopupInEnglish) {
    setLanguage(Language::english);
    config.bgmVolume = 80;
    openConfig();
    moveDown(4);
    hold(buttonBit(9));
    idle(1);
    runQueued();
    EXPECT_EQ(screen_driver::compareWithGolden("config_en"), "");
}
} // namespace
