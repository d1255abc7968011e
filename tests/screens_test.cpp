// The title and its start menu, the configuration pop-up, the home, the
// field menu, the ending and the practice entry, demo play and game over,
// driven through the real main loop in headless mode.
#include "support/field_harness.h"
#include "support/map_fixture.h"
#include "support/screen_driver.h"
#include "support/temp_folder.h"

#include "field/field.h"
#include "field/reset_world.h"
#include "frame/assets.h"
#include "frame/config.h"
#include "frame/files.h"
#include "frame/game_state.h"
#include "frame/input.h"
#include "frame/sound.h"
#include "game/startup.h"
#include "hero/field_event.h"
#include "hero/player_state.h"
#include "kit/kit.h"
#include "persist/debug_settings.h"
#include "persist/save_slots.h"
#include "player/demo_play.h"
#include "player/game_over.h"
#include "screens/config_screen.h"
#include "screens/ending.h"
#include "screens/field_menu.h"
#include "screens/home.h"
#include "screens/title.h"
#include "ui/screen_state.h"
#include "world/area.h"
#include "world/world_flags.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using fixture::MapLayout;
using screen_driver::hold;
using screen_driver::idle;
using screen_driver::press;
using screen_driver::runPass;
using screen_driver::runPasses;
using screen_driver::runQueued;

namespace {

constexpr int floorTile = 1;
constexpr int solidAttribute = 13;
// The four frames beyond the 16 are slack, so the next queued press meets a window that has
// finished moving.
constexpr int windowFrames = 20; // a window opens or closes in 16 frames

// Builds 14 empty rows over one solid row, so the floor's top lies at 14 * 32 = 448. Tests that
// enter at y 384 put the hero 64 pixels above it, the same offset the hoard test takes from its
// dais. The default 20 columns are 640 pixels wide; tests that need a longer walk ask for more.
MapLayout floorMap(int width = 20) {
    MapLayout layout;
    layout.width = width;
    layout.rows.assign(15, "");
    layout.rows[14] = std::string(size_t(width), '#');
    layout.legend = {{'#', floorTile}};
    layout.attributes = {{floorTile, solidAttribute}};
    return layout;
}

// Looks the button up on each call instead of keeping a fixed bit, so a press still means decide
// after the mapping has been read again or changed.
int decide() {
    return buttonBit(config.buttonFor[actionDecide]);
}
int cancel() {
    return buttonBit(config.buttonFor[actionCancel]);
}

std::string text(const TextBuffer& buffer) {
    return buffer.text();
}

// Base of the screen tests. hold, idle and press only queue input; the main loop consumes it when
// runQueued, runPass or runPasses is called, so a check has to come after a run. Each test begins
// with an empty queue, an empty save folder and freshly written maps.
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness::start();
        screen_driver::clearQueue();
        fs::path save = fs::path(harness::gameFolder()) / "save";
        // The folder is emptied before readConfig, so a config.ini left by an earlier test cannot
        // change the buttons or the volume of this one.
        fs::remove_all(save);
        fs::create_directories(save);
        readConfig();
        harness::writeMap("Home_01", floorMap());
        harness::writeMap("Practice_01", floorMap(30));
        // Tests that go into the home or the ending without passing the title save under this
        // slot, hence the SaveData01.sav they look for.
        currentSlot = 1;
    }
    // A test can end with input still queued, as the item test does when it stops at a scene
    // change. What is left must not reach the next test.
    void TearDown() override { screen_driver::clearQueue(); }

    fs::path savePath(const std::string& name) const {
        return fs::path(harness::gameFolder()) / "save" / name;
    }
    // A saved game in slot: life raised to maxLife.
    void saveGameWithMaxLife(int slot, int maxLife) {
        // The world is reset on both sides: first so that only the values set here differ from a
        // new game, then so that a later test can get them back only by reading the slot file.
        resetWorld();
        player.maxLife = maxLife;
        player.coins = 77;
        worldFlags.bossDefeated[2] = 1;
        ASSERT_EQ(writeSaveSlot(slot), 1);
        resetWorld();
    }
    // The title after its fade-in.
    void enterTitle() {
        setUpTitle();
        runPass();
    }
    // From the title's main menu, decide on entry (0..4).
    void chooseMainEntry(int entry) {
        // A step takes nine frames, one with the direction held and eight for the cursor's glide,
        // so each press counts as a step of its own. Entry 3 needs 27 frames before decide. The
        // queue is run to its end here, so callers go on from the state after the choice.
        for (int i = 0; i < entry; ++i) {
            hold(padDown);
            idle(8);
        }
        press(decide());
        runQueued();
    }
};

// ---- title -------------------------------------------------------------------

TEST_F(ScreenTest, SlotLabelsWithoutSavesReadNoData) {
    enterTitle();
    EXPECT_EQ(text(menuTexts.menuLabel[0]), "データ1 [NO DATA]");
    EXPECT_EQ(text(menuTexts.menuLabel[1]), "データ2 [NO DATA]");
    EXPECT_EQ(text(menuTexts.menuLabel[2]), "データ3 [NO DATA]");
    EXPECT_EQ(game.scene, sceneTitle);
    // Entering the title changes the slot from SetUp's 1 to 0, which stands for no entry chosen.
    // Deciding on an entry sets it to the entry's number plus one: entry 1 gives 2, entry 4 gives
    // 5.
    EXPECT_EQ(currentSlot, 0);
}

TEST_F(ScreenTest, SlotLabelShowsTheSavedMaximumLife) {
    saveGameWithMaxLife(2, 144);
    enterTitle();
    EXPECT_EQ(text(menuTexts.menuLabel[0]), "データ1 [NO DATA]");
    EXPECT_EQ(text(menuTexts.menuLabel[1]), "データ2 [LIFE:144]");
}

TEST_F(ScreenTest, MainMenuWrapsBothWaysInOneGlide) {
    enterTitle();
    hold(padUp);
    // The index changes on the frame of the press, and the glide needs eight more. Wrapping covers
    // 420 - 308 = 112 pixels, four rows of 28, in the same time as a step of one row.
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
    // Steps fall on the 1st and the 10th of the 18 held frames; a third would need the 19th. Two
    // rows of 28 pixels take the cursor from 308 to 364.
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
    EXPECT_EQ(currentSlot, 5);
}

TEST_F(ScreenTest, StartMenuCancelReturnsToTheMainMenu) {
    enterTitle();
    chooseMainEntry(1);
    EXPECT_EQ(currentSlot, 2);
    idle(windowFrames);
    hold(padDown); // the cursor stands on "最初から始める"
    idle(10);
    press(cancel());
    idle(windowFrames);
    runQueued();
    EXPECT_EQ(game.scene, sceneTitle);
    EXPECT_EQ(currentSlot, 0);
    // The step down had moved the choice to 1, so a 0 here shows that cancelling also puts the
    // choice back.
    EXPECT_EQ(titleScreen.startChoice, 0);
}

// One way through the start menu of slot 2 and the state it must lead to. The stream operator
// prints what, so a failing case is named in the test output.
struct StartCase {
    const char* what;
    bool saved;  // slot 2 holds a game
    int downs;   // 0 continue, 1 new game
    int scene;   // where the start lands
    int maxLife; // the progress after the start
};
std::ostream& operator<<(std::ostream& out, const StartCase& c) {
    return out << c.what;
}

class StartMenuTest : public ScreenTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartMenuTest, StartsTheGame) {
    const StartCase& c = GetParam();
    // The saved 160 differs from a new game's 128, so the life expected below tells whether the
    // slot was loaded or the world started afresh.
    if (c.saved) saveGameWithMaxLife(2, 160);
    enterTitle();
    chooseMainEntry(1);
    idle(windowFrames);
    for (int i = 0; i < c.downs; ++i) {
        hold(padDown);
        idle(10);
    }
    press(decide());
    idle(windowFrames);
    runQueued();
    EXPECT_EQ(game.scene, c.scene);
    EXPECT_EQ(currentSlot, 2);
    EXPECT_EQ(player.maxLife, c.maxLife);
    EXPECT_EQ(player.life, c.maxLife);
    // Decide and jump share button 0 by default, as the config.ini test shows. The latch has to be
    // set already, so that a decide still held does not turn into a jump.
    EXPECT_EQ(playerLatches.jumpLatch, 1);
    if (c.scene == sceneField) {
        EXPECT_EQ(text(area.mapName), "Home_01");
        EXPECT_EQ(player.x, 480);
        EXPECT_EQ(player.y, 352);
        EXPECT_EQ(player.magic, player.maxMagic);
        EXPECT_EQ(worldFlags.bossDefeated[2], 1);
    } else {
        EXPECT_GT(titleScreen.titleImage[titleSky], 0) << "the opening picture";
        // A new game must drop what the slot held: saveGameWithMaxLife stored a 1 here.
        EXPECT_EQ(worldFlags.bossDefeated[2], 0);
    }
}

// Continuing an empty slot is expected to end just like a new game: at the opening picture, with
// 128 life.
INSTANTIATE_TEST_SUITE_P(
    Choices, StartMenuTest,
    ::testing::Values(StartCase{"continue a saved slot", true, 0, sceneField, 160},
                      StartCase{"continue an empty slot", false, 0, scenePracticeEntry, 128},
                      StartCase{"new game over a saved slot", true, 1, scenePracticeEntry, 128}));

TEST_F(ScreenTest, OpeningPictureLeadsIntoTheTutorialOnDecide) {
    enterTitle();
    chooseMainEntry(0);
    idle(windowFrames);
    hold(padDown);
    idle(10);
    press(decide());
    idle(windowFrames);
    runQueued();
    ASSERT_EQ(game.scene, scenePracticeEntry);
    // Thirty passes without input show that the picture does not move on by itself in that time.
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
    MapLayout practice = floorMap(30);
    // With a background file each round loads an image for the map. Without one, the count would
    // stay level even if backgrounds were never freed.
    practice.backgroundFile = "map_bg_practice.png";
    harness::writeMap("Practice_01", practice);
    auto playOneRound = [&] {
        enterTitle();
        chooseMainEntry(0);
        idle(windowFrames);
        hold(padDown);
        idle(10);
        press(decide());
        idle(windowFrames);
        runQueued();
        press(decide());
        runQueued();
        ASSERT_EQ(game.scene, sceneField);
        ASSERT_GT(assets.backgroundImage, 0);
    };
    playOneRound();
    // The first round is not compared, because images that are loaded once and kept may first
    // appear in it. After that, a single image left over per round would make the count settled +
    // 3.
    int settled = kit::liveImageCount();
    for (int round = 0; round < 3; ++round) playOneRound();
    EXPECT_EQ(kit::liveImageCount(), settled);
}

TEST_F(ScreenTest, ReturningToTheTitleRebuildsTheLabels) {
    enterTitle();
    // The labels already exist, with slot 3 empty, when this save is made, so only building them
    // again can bring up the 192.
    saveGameWithMaxLife(3, 192);
    enterTitle();
    EXPECT_EQ(text(menuTexts.menuLabel[2]), "データ3 [LIFE:192]");
}

// ---- configuration -------------------------------------------------------------

TEST(VolumeSteps, OneNearTheEndsFiveBetween) {
    struct Step {
        int from, up, down;
    };
    // The edges are uneven: 5 goes up to 10 but down to 4, and 95 goes down to 90 but up to 96.
    // Values between are not rounded to multiples of five, so 93 becomes 98 or 88. At 0 and 100
    // the volume stays within its limits.
    const Step steps[] = {{0, 1, 0},    {3, 4, 2},    {4, 5, 3},    {5, 10, 4},   {6, 11, 1},
                          {90, 95, 85}, {93, 98, 88}, {95, 96, 90}, {96, 97, 95}, {100, 100, 99}};
    for (const Step& s : steps) {
        EXPECT_EQ(raisedVolume(s.from), s.up) << s.from;
        EXPECT_EQ(loweredVolume(s.from), s.down) << s.from;
    }
}

class ConfigTest : public ScreenTest {
protected:
    // Entry 3 sets the slot to 4, and it stays 4 while the pop-up is open. The tests therefore
    // read currentSlot to see whether the pop-up has closed.
    void openConfig() {
        enterTitle();
        chooseMainEntry(3);
        idle(windowFrames);
        runQueued();
        ASSERT_EQ(currentSlot, 4);
        ASSERT_EQ(popup.popupPhase, popupActive);
    }
    // Counted from the row the pop-up opens on: row 0 is the window mode, row 1 the music volume
    // and row 4 the jump button. Saving is the last row, reached by going up from row 0.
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
    // Starting at 93 makes the presses cross the upper edge: one step of five to 98, then single
    // steps to 100. On the way back five single steps reach 95 and the sixth press takes five, to
    // 90.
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

TEST_F(ConfigTest, HoldingAButtonOnTheJumpRowAssignsIt) {
    openConfig();
    moveDown(4);
    ASSERT_EQ(popupCursor.index, 4);
    hold(buttonBit(2));
    runQueued();
    EXPECT_EQ(config.buttonFor[actionJump], 2);
    // The pad bits are fed in directly to show that the new mapping reaches input.jump. They are
    // cleared afterwards so that the button does not stay down.
    applyPadBits(buttonBit(2));
    EXPECT_EQ(input.jump, 1);
    applyPadBits(0);
}

TEST_F(ConfigTest, WindowModeTogglesAndSaveWritesAllTwelveKeys) {
    openConfig();
    press(decide());
    runQueued();
    // The file's value runs the other way: with windowMode at 0, the line expected below is
    // スクリーンモード=1.
    EXPECT_EQ(config.windowMode, 0);
    fs::remove_all(fs::path(harness::gameFolder()) / "save"); // made again when saving
    hold(padUp);                                              // wraps to "設定保存"
    idle(8);
    press(decide());
    idle(windowFrames);
    runQueued();
    EXPECT_EQ(currentSlot, 0);
    std::string file = readWholeFile(savePath("config.ini"));
    // The search compares the keys as raw Shift-JIS bytes; they are converted to UTF-8 only for
    // the failure message. A key may stand anywhere in the file, so the order of the lines is not
    // checked.
    for (const char* key : {"スクリーンモード=1", "BGMボリューム=0", "決定=0", "キャンセル=1", "ジャンプ=0",
                            "ショット=1", "ショットチェンジ=2", "シールド=3", "上方向ホールド=4",
                            "下方向ホールド=5", "メニュー表示=6", "3Dアクセラレータを使用しない=0"})
        EXPECT_NE(file.find(key), std::string::npos) << "missing key line " << kit::utf8FromSjis(key);
}

// ---- home ----------------------------------------------------------------------

class HomeTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(harness::enterMap("Home_01", 200, 384));
        // Low values are set before enterHome, so the full ones found afterwards show that
        // entering the home filled them.
        player.life = 20;
        player.magic = 3;
        enterHome();
        runPasses(2); // the fade in ends with the second frame
    }
    // Only queues input, as answer does, so a test can string both together into one script and
    // run it with a single runQueued.
    void pickEntry(int entry) {
        for (int i = 0; i < entry; ++i) {
            hold(padDown);
            idle(9);
        }
        press(decide());
        idle(windowFrames);
    }
    // The question opens with the cursor on no, so yes needs one step up first. The button is a
    // separate choice because cancel does not confirm the answer under the cursor: it leaves the
    // home even from yes.
    void answer(bool yes, int button) {
        if (yes) {
            hold(padUp);
            idle(9);
        }
        press(button);
        idle(windowFrames);
    }
};

TEST_F(HomeTest, EnteringFillsLifeAndMagic) {
    EXPECT_EQ(game.scene, sceneHome);
    EXPECT_EQ(player.life, 128);
    EXPECT_EQ(player.magic, 128.0);
    EXPECT_EQ(text(menuTexts.menuLabel[1]), "操作説明ダンジョンに入る");
}

TEST_F(HomeTest, CursorWrapsUpToLeaveInOneGlide) {
    hold(padUp);
    runQueued();
    EXPECT_EQ(menuCursor.index, 3);
    // This is the first of eight moves of 15 pixels: 162 + 8 * 15 = 282. The cursor arrives on the
    // eighth frame, and moving is cleared one frame later.
    EXPECT_EQ(menuCursor.y, 162 + 15);
    runPasses(7);
    EXPECT_EQ(menuCursor.y, 282);
    runPass();
    EXPECT_EQ(menuCursor.moving, 0);
}

struct HomeFlow {
    const char* what;
    int entry;
    bool yes;
    int questionButton; // 0 decide, 1 cancel
    int noticeButton;   // after a save
    // Has two uses: it says that a notice follows and must be closed, and that the slot file must
    // exist at the end.
    bool savedFile;
    int scene;
};
std::ostream& operator<<(std::ostream& out, const HomeFlow& flow) {
    return out << flow.what;
}

class HomeFlowTest : public HomeTest, public ::testing::WithParamInterface<HomeFlow> {};

TEST_P(HomeFlowTest, Answer) {
    const HomeFlow& flow = GetParam();
    pickEntry(flow.entry);
    // Leaving asks no question, so there is nothing to answer.
    if (flow.entry != homeLeave) answer(flow.yes, flow.questionButton == 0 ? decide() : cancel());
    if (flow.savedFile) {
        idle(windowFrames); // the notice opens after the question closed
        press(flow.noticeButton == 0 ? decide() : cancel());
        idle(windowFrames);
    }
    runQueued();
    EXPECT_EQ(fs::exists(savePath("SaveData01.sav")), flow.savedFile);
    EXPECT_EQ(game.scene, flow.scene);
}

// Cancel leads out to the field from the question and from the notice after a save alike. Decide
// stays in the home after a no and after a save.
INSTANTIATE_TEST_SUITE_P(
    Flows, HomeFlowTest,
    ::testing::Values(HomeFlow{"save, decide on the notice", homeSave, true, 0, 0, true, sceneHome},
                      HomeFlow{"save, cancel on the notice", homeSave, true, 0, 1, true, sceneField},
                      HomeFlow{"no", homeSave, false, 0, 0, false, sceneHome},
                      HomeFlow{"question cancelled", homeSave, true, 1, 0, false, sceneField},
                      HomeFlow{"back to the title", homeTitle, true, 0, 0, false, sceneTitle},
                      HomeFlow{"leave", homeLeave, false, 0, 0, false, sceneField}));

TEST_F(HomeTest, EscapeDuringTheQuestionGoesToTheTitleWithoutSaving) {
    pickEntry(homeSave);
    // The cursor is put on yes, the answer that would save, so the missing file shows that escape
    // does not count as an answer.
    hold(padUp);
    idle(9);
    hold(screen_driver::escapeBit);
    idle(windowFrames);
    runQueued();
    EXPECT_EQ(game.scene, sceneTitle);
    EXPECT_FALSE(fs::exists(savePath("SaveData01.sav")));
}

TEST_F(HomeTest, TutorialEntryGoesToPracticeFromItsOwnPoint) {
    pickEntry(homeTutorial);
    answer(true, decide());
    runQueued();
    EXPECT_EQ(game.scene, sceneField);
    EXPECT_EQ(text(area.mapName), "Practice_01");
    // The home starts the tutorial at x 112, while the title's opening picture starts it at 128.
    EXPECT_EQ(player.x, 112);
    EXPECT_EQ(player.y, 192);
}

TEST_F(HomeTest, SavedGameContinuesFromTheTitle) {
    player.maxLife = 150;
    player.coins = 321;
    pickEntry(homeSave);
    answer(true, decide());
    idle(windowFrames);
    press(decide());
    idle(windowFrames);
    runQueued();
    ASSERT_TRUE(fs::exists(savePath("SaveData01.sav")));
    enterTitle();
    EXPECT_EQ(text(menuTexts.menuLabel[0]), "データ1 [LIFE:150]");
    chooseMainEntry(0);
    idle(windowFrames);
    press(decide());
    idle(windowFrames);
    runQueued();
    EXPECT_EQ(game.scene, sceneField);
    EXPECT_EQ(text(area.mapName), "Home_01");
    EXPECT_EQ(player.coins, 321);
    // Life was filled to 128 on entering the home, before the maximum was raised to 150, so a 150
    // here shows that continuing fills it up again.
    EXPECT_EQ(player.life, 150);
}

// A saved game whose home map is gone: back to the title with a word on
// stderr, not a hero falling through an empty screen.
TEST_F(ScreenTest, ContinueWithoutItsHomeMapGoesBackToTheTitle) {
    saveGameWithMaxLife(1, 150);
    // The slot was written in full, so the map is the one thing this start lacks. The output on
    // stderr is captured from the next steps on and must name that map.
    fs::remove(fs::path(harness::gameFolder()) / "map" / "Home_01.map");
    enterTitle();
    ::testing::internal::CaptureStderr();
    chooseMainEntry(0);
    idle(windowFrames);
    press(decide());
    idle(windowFrames);
    runQueued();
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(game.scene, sceneTitle);
    EXPECT_EQ(currentSlot, 0);
    EXPECT_NE(said.find("Home_01"), std::string::npos) << said;
    harness::writeMap("Home_01", floorMap());
}

TEST_F(HomeTest, UnwritableSaveIsNotReportedAsDone) {
    fs::path save = fs::path(harness::gameFolder()) / "save";
    fs::remove_all(save);
    // A plain file named save stops the folder from being created and anything from being written
    // below it, whatever rights the tests run with.
    writeWholeFile(save, "a file where the folder should be");
    pickEntry(homeSave);
    answer(true, decide());
    idle(windowFrames);
    // Queued like input: the picture is compared when the run reaches this point, with the notice
    // still open, and the result is fetched after the run.
    screen_driver::compareGoldenHere("home_save_failed");
    press(decide());
    idle(windowFrames);
    runQueued();
    fs::remove(save);
    fs::create_directories(save);
    EXPECT_EQ(screen_driver::goldenHereResult(), "");
    EXPECT_EQ(game.scene, sceneHome);
}

// ---- field menu ----------------------------------------------------------------

class FieldMenuTest : public ScreenTest {
protected:
    void openIn(const char* mapName) {
        ASSERT_TRUE(harness::enterMap(mapName, 200, 384));
        runPass(); // the field on screen, to be dimmed under the menu
        openFieldMenu();
        runPasses(2); // the fade in ends with the second frame
        ASSERT_EQ(game.scene, sceneFieldMenu);
    }
};

// Where the cursor starts, the directions held for one frame, and where it must end. The upper
// block counts down its columns, so an entry is 3 * column + row: (184, 168) is column 1, row 1,
// entry 4. Entries 12 to 21 form the bottom row at y 296.
struct MenuMove {
    int x, y, entry;
    int bits;
    int toX, toY, toEntry;
};
std::ostream& operator<<(std::ostream& out, const MenuMove& m) {
    return out << "(" << m.x << ", " << m.y << ") entry " << m.entry << " bits " << m.bits;
}

class FieldMenuMoveTest : public FieldMenuTest, public ::testing::WithParamInterface<MenuMove> {};

TEST_P(FieldMenuMoveTest, Move) {
    const MenuMove& m = GetParam();
    openIn("Practice_01");
    // The cursor keeps its position and its entry separately, so both have to be set to match. The
    // last checks ask fieldMenuEntryPosition whether they still agree after the move.
    menuCursor.x = m.x;
    menuCursor.y = m.y;
    menuCursor.index = m.entry;
    hold(m.bits);
    idle(9);
    runQueued();
    EXPECT_EQ(menuCursor.moving, 0);
    EXPECT_EQ(menuCursor.x, m.toX);
    EXPECT_EQ(menuCursor.y, m.toY);
    EXPECT_EQ(menuCursor.index, m.toEntry);
    int x = 0, y = 0;
    fieldMenuEntryPosition(menuCursor.index, x, y);
    EXPECT_EQ(x, menuCursor.x) << "the entry stays the one under the cursor";
    EXPECT_EQ(y, menuCursor.y);
}

// At an outer edge the cursor stays put. Between the upper block and the bottom row the x
// positions differ, so 5 at x 184 leads down to 14 at 208, and 15 at 256 leads up to 8 at 320.
// With two directions held, down wins over up and right, and right wins over left. Up with right
// on the top row moves right, since up leads nowhere there.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, FieldMenuMoveTest,
    ::testing::Values(
        MenuMove{48, 120, 0, padUp, 48, 120, 0}, MenuMove{48, 120, 0, padLeft, 48, 120, 0},
        MenuMove{456, 120, 9, padRight, 456, 120, 9}, MenuMove{544, 296, 21, padRight, 544, 296, 21},
        MenuMove{48, 296, 12, padLeft, 48, 296, 12}, MenuMove{448, 296, 19, padDown, 448, 296, 19},
        MenuMove{48, 120, 0, padDown, 48, 168, 1}, MenuMove{320, 168, 7, padUp, 320, 120, 6},
        MenuMove{48, 120, 0, padRight, 184, 120, 3}, MenuMove{184, 168, 4, padLeft, 48, 168, 1},
        MenuMove{48, 216, 2, padDown, 48, 296, 12}, MenuMove{184, 216, 5, padDown, 208, 296, 14},
        MenuMove{320, 216, 8, padDown, 304, 296, 16}, MenuMove{456, 216, 11, padDown, 448, 296, 19},
        MenuMove{96, 296, 13, padUp, 48, 216, 2}, MenuMove{208, 296, 14, padUp, 184, 216, 5},
        MenuMove{256, 296, 15, padUp, 320, 216, 8}, MenuMove{400, 296, 18, padUp, 456, 216, 11},
        MenuMove{208, 296, 14, padLeft, 96, 296, 13}, MenuMove{96, 296, 13, padRight, 208, 296, 14},
        MenuMove{256, 296, 15, padLeft, 208, 296, 14}, MenuMove{496, 296, 20, padRight, 544, 296, 21},
        MenuMove{48, 120, 0, padUp | padDown, 48, 168, 1},
        MenuMove{184, 120, 3, padLeft | padRight, 320, 120, 6},
        MenuMove{48, 120, 0, padDown | padRight, 48, 168, 1},
        MenuMove{48, 120, 0, padUp | padRight, 184, 120, 3}));

TEST_F(FieldMenuTest, DescriptionsFollowWhatIsOwned) {
    TextBuffer title, line2, line3;
    describeFieldMenuEntry(3, title, line2, line3);
    EXPECT_EQ(text(title), "ディフェンスレベル (LV1)");
    EXPECT_EQ(text(line2), "このLVが高いほど受けるダメージが減ります。");
    // Entries from 12 on are items, so entry 16 reads ownedItem[16 - 12], which is set to 1
    // further down. Entry 8 depends on shotLevel[1] in the same way.
    describeFieldMenuEntry(16, title, line2, line3);
    EXPECT_EQ(text(title), "") << "the wind emerald is not owned";
    describeFieldMenuEntry(8, title, line2, line3);
    EXPECT_EQ(text(title), "") << "no wide shot yet";
    player.shotLevel[1] = 3;
    player.ownedItem[4] = 1;
    describeFieldMenuEntry(8, title, line2, line3);
    EXPECT_EQ(text(title), "ワイドショット (LV3)");
    describeFieldMenuEntry(16, title, line2, line3);
    EXPECT_EQ(text(title), "ウィンドエメラルド [イベントアイテム]");
    EXPECT_EQ(text(line3), "翠輝く風の象徴。");
}

struct ItemUse {
    const char* what;
    const char* map;
    int entry;
    int life;
    // False expects a refusal: the item is still owned, and one more window has to be closed.
    bool used;
};
std::ostream& operator<<(std::ostream& out, const ItemUse& use) {
    return out << use.what;
}

class FieldMenuItemTest : public FieldMenuTest, public ::testing::WithParamInterface<ItemUse> {};

TEST_P(FieldMenuItemTest, UseOrRefusal) {
    const ItemUse& use = GetParam();
    player.ownedItem[0] = player.ownedItem[1] = 1;
    openIn(use.map);
    // Set once the menu is open, so that nothing in entering the map or running the field can
    // alter it before the item is used.
    player.life = use.life;
    menuCursor.x = use.entry == menuEntryPotion ? 48 : 96;
    menuCursor.y = 296;
    menuCursor.index = use.entry;
    press(decide());
    idle(windowFrames);
    hold(padUp);
    idle(9);
    press(decide());
    idle(windowFrames);
    if (!use.used) {
        idle(windowFrames); // the refusal
        press(decide());
        idle(windowFrames);
    }
    // Stop right after: the field would run the return to the surface.
    while (screen_driver::queuedFrames() > 0 && game.scene == sceneFieldMenu) runPass();
    // An item's index is its distance from the potion's entry: 0 for the potion, 1 for the
    // crystal.
    int owned = player.ownedItem[use.entry - menuEntryPotion];
    EXPECT_EQ(owned, use.used ? 0 : 1);
    if (use.entry == menuEntryPotion) {
        EXPECT_EQ(player.life, use.used ? 128 : use.life);
        EXPECT_EQ(game.scene, sceneFieldMenu);
    } else {
        EXPECT_EQ(game.scene, use.used ? sceneField : sceneFieldMenu);
        // Using the crystal only sets the event; the field carries it out. It can still be read
        // here because the loop above stops at the first frame that ends outside the menu.
        EXPECT_EQ(fieldEvent, use.used ? fieldEventReturnCrystal : fieldEventNone);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Consumables, FieldMenuItemTest,
    ::testing::Values(ItemUse{"potion at full life", "Practice_01", menuEntryPotion, 128, false},
                      ItemUse{"potion when hurt", "Practice_01", menuEntryPotion, 40, true},
                      ItemUse{"crystal on the surface", "Home_01", menuEntryCrystal, 128, false},
                      ItemUse{"crystal below ground", "Practice_01", menuEntryCrystal, 128, true}));

TEST_F(FieldMenuTest, CancelClosesTheMenu) {
    openIn("Practice_01");
    hold(cancel());
    runPass();
    EXPECT_EQ(game.scene, sceneField);
    // Cancel and the shot share button 1 by default, and the button is down on the very frame that
    // returns to the field.
    EXPECT_EQ(playerLatches.fireLatch, 1) << "a button still held must not fire";
}

// ---- ending --------------------------------------------------------------------

class EndingTest : public ScreenTest {
protected:
    void startEnding() {
        titleScreen.titleImage[titleSky] = kit::loadImage(gamePath("\\data\\bg_ending_01.png").text());
        // The ending keeps its state in two fields of the title: titleFrontScroll counts the
        // frames of the current page and titleSkyScroll is the page number. Both at 0 is the start
        // of the first page.
        titleScreen.titleFrontScroll = titleScreen.titleSkyScroll = 0;
        game.scene = sceneEnding;
    }
    int page() const { return titleScreen.titleSkyScroll; }
};

TEST_F(EndingTest, FirstPageIgnoresDecideForFortyFrames) {
    startEnding();
    // Nine idle frames and 40 held ones make 49, so the button is still down when decide begins to
    // count. The single idle frame later releases it, which makes the next press a new one.
    idle(9);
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
    // A press takes two frames, one down and one released, so ten of them use 20 of the 300
    // frames. The page holds through frame 300 and turns on the next, with the counter back at 0.
    for (int i = 0; i < 10; ++i) press(decide());
    runQueued();
    runPasses(300 - 20);
    EXPECT_EQ(page(), 1);
    runPass();
    EXPECT_EQ(page(), 2);
    EXPECT_EQ(titleScreen.titleFrontScroll, 0);
}

TEST_F(EndingTest, LastPageSavesAndReturnsToTheTitle) {
    currentSlot = 3;
    player.ownedItem[2] = player.ownedItem[3] = player.ownedItem[4] = player.ownedItem[5] = 1;
    player.maxLife = 208;
    startEnding();
    // Jumps to the last of the pages 0 to 6 and lets 41 of its frames pass before decide is
    // pressed.
    titleScreen.titleSkyScroll = 6;
    runPasses(41);
    press(decide());
    runQueued();
    EXPECT_EQ(game.scene, sceneTitle);
    ASSERT_TRUE(fs::exists(savePath("SaveData03.sav")));
    EXPECT_EQ(text(menuTexts.menuLabel[2]), "データ3 [LIFE:208]");
    EXPECT_EQ(player.ownedItem[5], 1) << "the label read the slot back";
}

// The last treasure as the game ships it: the dragon's hoard Earth_08 with
// the other three treasures owned. Walking into the box starts the ending,
// whose seven pages lead through a save of the slot back to the title.
TEST_F(EndingTest, TheDragonsHoardEndsTheGameAndSavesTheFourTreasures) {
    fs::copy_file(fs::path(PORUKANE_GAME_DIR) / "map" / "Earth_08.map",
                  fs::path(harness::gameFolder()) / "map" / "Earth_08.map",
                  fs::copy_options::overwrite_existing);
    const int boxColumn = 13, daisTop = 12;
    // x is 13 * 32 - 16 = 400, half a tile short of the box column's left edge at 416. y is 12 *
    // 32 - 64 = 320, which puts the hero on the dais.
    ASSERT_TRUE(harness::enterMap("Earth_08", boxColumn * 32 - 16, daisTop * 32 - 64));
    player.ownedItem[2] = player.ownedItem[3] = player.ownedItem[4] = 1;
    player.keys = 1;
    idle(400); // the treasure's fanfare plays to its end (at most five seconds)
    for (int i = 0; i < 6; ++i) press(decide()); // then its message is closed
    runQueued();
    ASSERT_EQ(game.scene, sceneEnding) << "the box of the last treasure did not start the ending";
    EXPECT_EQ(player.ownedItem[5], 1);

    std::vector<int> pagesSeen = {page()};
    // The limit gives each of the seven pages 400 rounds on average, against 300 frames for a
    // middle page. An ending that gets stuck then fails the checks below instead of looping
    // without end.
    for (int frames = 0; game.scene == sceneEnding && frames < 7 * 400; ++frames) {
        // Decide is pressed on the first and the last page only; the five between must turn by
        // themselves.
        if (titleScreen.titleFrontScroll > 41 && (page() == 0 || page() == 6))
            press(decide());
        else
            idle(1);
        runQueued();
        // The scene is asked again because the run may just have gone back to the title, where the
        // field need no longer hold a page number.
        if (game.scene == sceneEnding && page() != pagesSeen.back()) pagesSeen.push_back(page());
    }
    EXPECT_EQ(pagesSeen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(game.scene, sceneTitle);
    ASSERT_TRUE(fs::exists(savePath("SaveData01.sav")));
    // Memory is cleared before the slot is read, so the four treasures can only come from the
    // file.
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
    const Step steps[] = {{"Demo1_01", "Demo2_01", 3, 12},
                          {"Demo2_01", "Demo3_01", 2, 8},
                          {"Demo3_01", "Demo4_01", 2, 10},
                          {"Demo4_01", "Demo1_01", 3, 11}};
    // All four maps are written before the first pass, because each one leads into the next and
    // the last leads back to the first.
    for (const Step& step : steps) harness::writeMap(step.map, floorMap(200));
    for (const Step& step : steps) {
        ASSERT_TRUE(harness::enterMap(step.map, 6070, 384));
        demoPlay = 1;
        // Starting at 6070 of 6400 pixels leaves the hero a short walk to the change of map. The
        // count ends the loop after 30 passes, so a change that does not come fails the check
        // instead of hanging.
        int passes = 0;
        while (text(area.mapName) == step.map && passes++ < 30) runPass();
        EXPECT_EQ(text(area.mapName), step.next) << step.map;
        // The hero may already have walked a little in the new map, so up to 6 pixels either side
        // of the column's edge are accepted: 90 to 102 for column 3.
        EXPECT_NEAR(player.x, 32 * step.column, 6) << step.map;
        EXPECT_LT(player.life, player.maxLife + 1);
    }
    // Outside the four demo areas the hero just walks on.
    harness::writeMap("Slime_01", floorMap(200));
    ASSERT_TRUE(harness::enterMap("Slime_01", 6070, 384));
    demoPlay = 1;
    runPasses(10);
    EXPECT_EQ(text(area.mapName), "Slime_01");
    // From the same start the hero must get past 6080 on the same map, which shows that he walked
    // on and was not merely standing still.
    EXPECT_GT(player.x, 6080);
}

TEST_F(ScreenTest, GameOverTakesDecideOnlyAfterTheDelay) {
    ASSERT_TRUE(harness::enterMap("Practice_01", 200, 384));
    player.life = 0;
    runPass();
    ASSERT_EQ(player.gameOver, 1);
    EXPECT_EQ(text(areaMusic), "") << "nothing resumes the area music";
    while (gameOverState.gameOverTimer < 60) runPass();
    // This press comes at 60 and must do nothing, while the one at 120 must reach the title. The
    // delay therefore ends somewhere between the two.
    press(decide());
    runQueued();
    EXPECT_EQ(game.scene, sceneField);
    while (gameOverState.gameOverTimer < 120) runPass();
    EXPECT_EQ(game.scene, sceneField);
    press(decide());
    runQueued();
    EXPECT_EQ(game.scene, sceneTitle);
}

// ---- golden pictures -------------------------------------------------------------

TEST_F(ScreenTest, GoldenTitleAndStartMenu) {
    // Filling only slot 2 puts both kinds of label into the picture, [LIFE:144] and [NO DATA].
    saveGameWithMaxLife(2, 144);
    enterTitle();
    runPasses(40);
    // An empty string means that the picture matches; any other text is printed by the failing
    // check.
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
    // Buttons are numbered from 0 in the mapping but shown from 1, so 9 appears as 10.
    hold(buttonBit(9)); // the jump row reads 10ボタン from the next frame on
    idle(1);
    runQueued();
    EXPECT_EQ(screen_driver::compareWithGolden("config"), "");
}

TEST_F(HomeTest, GoldenHome) {
    hold(padDown);
    idle(9);
    runQueued();
    EXPECT_EQ(screen_driver::compareWithGolden("home"), "");
}

TEST_F(FieldMenuTest, GoldenFieldMenu) {
    player.shieldLevel = 2;
    player.shotLevel[1] = 3;
    player.shotLevel[3] = 5;
    player.ownedItem[0] = player.ownedItem[2] = player.ownedItem[6] = player.ownedItem[9] = 1;
    player.life = 100;
    openIn("Practice_01");
    // Puts the cursor on entry 8, the wide shot, whose level 3 set above gives the menu a
    // description to show.
    menuCursor.x = 320;
    menuCursor.y = 216;
    menuCursor.index = 8;
    runPasses(30);
    EXPECT_EQ(screen_driver::compareWithGolden("field_menu"), "");
}

TEST_F(ScreenTest, GoldenGameOver) {
    ASSERT_TRUE(harness::enterMap("Practice_01", 200, 384));
    kit::seedRandom(1); // the same burst whatever ran before
    player.life = 0;
    runPasses(130);
    EXPECT_EQ(screen_driver::compareWithGolden("game_over"), "");
}

} // namespace
