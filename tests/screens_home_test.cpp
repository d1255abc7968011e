// The home: its menu, saving, the tutorial entry, and continuing a saved
// game from the title, driven through the real main loop.
#include "frame/files.h"
#include "frame/game_state.h"
#include "frame/input.h"
#include "frame/language.h"
#include "hero/player_state.h"
#include "kit/system.h"
#include "persist/save_slots.h"
#include "screens/home.h"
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

// ---- home ----------------------------------------------------------------------

class HomeTest : public ScreenTest {
protected:
    // Life and magic are lowered after the map is entered and before the home is, so any filling
    // up must come from entering the home. If the map cannot be entered, the failed ASSERT keeps
    // the test body from running.
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(harness::enterMap("Home_01", 200, 384));
        player.life = 20;
        player.magic = 3;
        enterHome();
        runPasses(2); // the fade in ends with the second frame
    }
    // Counts down from the first entry, so the cursor must still be there. Each step is one held
    // frame and nine idle ones, which lets the glide end before the next. The frames are queued,
    // and the caller runs them.
    void pickEntry(int entry) {
        for (int i = 0; i < entry; ++i) {
            hold(padDown);
            idle(9);
        }
        press(decide());
        idle(windowFrames);
    }
    // The question starts on no, so yes needs one move up first. The button is free to choose
    // because cancel has to be tried with the cursor on yes as well.
    void answer(bool yes, int button) {
        if (yes) {
            hold(padUp);
            idle(9);
        }
        press(button);
        idle(windowFrames);
    }
    // Saves from the home menu, compares the failure message with its golden
    // picture and closes it.
    void saveAndSeeItFail() {
        pickEntry(homeSave);
        answer(true, decide());
        // The question closes during the wait in answer, and the message opens during this one.
        // The picture is taken between that wait and the decide that closes the message.
        idle(windowFrames);
        // The comparison takes its place among the queued frames. Its result is fetched with
        // goldenHereResult once the queue has run.
        screen_driver::compareGoldenHere("home_save_failed");
        press(decide());
        idle(windowFrames);
        runQueued();
    }
};

TEST_F(HomeTest, EnteringFillsLifeAndMagic) {
    EXPECT_EQ(game.scene, sceneHome);
    EXPECT_EQ(player.life, 128);
    EXPECT_EQ(player.magic, 128.0);
    EXPECT_EQ(text(menuTexts.menuLabel[1]), "操作説明ダンジョンに入る");
}

TEST_F(HomeTest, CursorWrapsUpToLeaveInOneGlide) {
    // Up from the first entry wraps to the last. The index changes at once, while the picture of
    // the cursor follows at 15 pixels a frame: 162 + 15 = 177 after one pass, 162 + 8 * 15 = 282
    // after eight. One more pass ends the glide.
    hold(padUp);
    runQueued();
    EXPECT_EQ(menuCursor.index, 3);
    EXPECT_EQ(menuCursor.y, 162 + 15);
    runPasses(7);
    EXPECT_EQ(menuCursor.y, 282);
    runPass();
    EXPECT_EQ(menuCursor.moving, 0);
}

// One way through the menu, with the answers given and the state expected at the end.
struct HomeFlow {
    const char* what;
    int entry;
    bool yes;
    int questionButton; // 0 decide, 1 cancel
    int noticeButton;   // after a save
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
    // A saved file also means that a notice has to be closed, so the flag steers the input as well
    // as the check.
    if (flow.savedFile) {
        idle(windowFrames); // the notice opens after the question closed
        press(flow.noticeButton == 0 ? decide() : cancel());
        idle(windowFrames);
    }
    runQueued();
    // Compared in both directions: the flows that must not save fail if a file turns up.
    EXPECT_EQ(fs::exists(savePath("SaveData01.sav")), flow.savedFile);
    EXPECT_EQ(game.scene, flow.scene);
}

// Saying no returns to the home menu, but cancel leaves the home for the field, on the question as
// well as on the notice. The cancelled question has its cursor on yes and still must not save.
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
    // The cursor is moved onto yes first, so that escape is tried at the moment when a mistaken
    // decide would save.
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
    // This place, (112, 192), differs from the (200, 384) at which the fixture entered its map, so
    // the position cannot be a leftover.
    EXPECT_EQ(player.x, 112);
    EXPECT_EQ(player.y, 192);
}

TEST_F(HomeTest, SavedGameContinuesFromTheTitle) {
    // The home had already filled life to 128 when the maximum is raised to 150. Finding 150 at
    // the end shows that life is full up to the new maximum once the game continues.
    player.maxLife = 150;
    player.coins = 321;
    pickEntry(homeSave);
    answer(true, decide());
    idle(windowFrames);
    press(decide());
    idle(windowFrames);
    runQueued();
    ASSERT_TRUE(fs::exists(savePath("SaveData01.sav")));
    // The title is entered after the save, and its label must show the new slot's life.
    enterTitle();
    EXPECT_EQ(text(menuTexts.menuLabel[0]), "データ1 [LIFE:150]");
    chooseStart(0, 0);
    EXPECT_EQ(game.scene, sceneField);
    EXPECT_EQ(text(area.mapName), "Home_01");
    EXPECT_EQ(player.coins, 321);
    EXPECT_EQ(player.life, 150);
}

// A saved game whose home map is gone: back to the title with a word on
// stderr, not a hero falling through an empty screen.
TEST_F(ScreenTest, ContinueWithoutItsHomeMapGoesBackToTheTitle) {
    // The slot is saved while the map still exists, and only then is the map removed, so the slot
    // itself is a good one.
    saveGameWithMaxLife(1, 150);
    fs::remove(fs::path(harness::gameFolder()) / "map" / "Home_01.map");
    enterTitle();
    ::testing::internal::CaptureStderr();
    chooseStart(0, 0);
    // The capture covers only the choice of the slot, so the text found belongs to the failed
    // start.
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(game.scene, sceneTitle);
    // Slot 0 means that no game is chosen, as slots count from 1.
    EXPECT_EQ(currentSlot, 0);
    EXPECT_NE(said.find("Home_01"), std::string::npos) << said;
    // The map is written back because later tests enter it from the same folder.
    harness::writeMap("Home_01", floorMap());
}

TEST_F(HomeTest, UnwritableSaveIsNotReportedAsDone) {
    fs::path save = fs::path(harness::gameFolder()) / "save";
    // With a plain file in place of the folder nothing can be created below it, whatever rights
    // the user running the test has.
    fs::remove_all(save);
    writeWholeFile(save, "a file where the folder should be");
    saveAndSeeItFail();
    // The folder is put back before the checks, so later tests can save even if one of these
    // fails.
    fs::remove(save);
    fs::create_directories(save);
    EXPECT_EQ(screen_driver::goldenHereResult(), "");
    EXPECT_EQ(game.scene, sceneHome);
}

// A disk that fails at any step of writing the slot: the home says the
// save failed, the old slot stays as it was and nothing is left beside it.
class HomeFullDiskTest : public HomeTest, public ::testing::WithParamInterface<kit::WriteStep> {};

TEST_P(HomeFullDiskTest, SaysTheSaveFailedAndKeepsTheOldSlot) {
    // A good slot comes first and its bytes are kept, so there is something that a failing save
    // could damage.
    ASSERT_EQ(writeSaveSlot(1), 1);
    const std::string old = readWholeFile(savePath("SaveData01.sav"));
    worldFlags.shopItemBought[98] = 1; // the new record differs, the picture does not
    kit::WriteStep failing = GetParam();
    // The hook answers false for the chosen step alone, which makes that step fail while the
    // others go on. The step is captured by value, as the hook is kept beyond this statement.
    kit::setWriteStepHook([failing](kit::WriteStep step) { return step != failing; });
    saveAndSeeItFail();
    // An empty hook lets writes succeed again. It must be gone before anything else in the run
    // saves.
    kit::setWriteStepHook({});
    EXPECT_EQ(screen_driver::goldenHereResult(), "");
    EXPECT_EQ(readWholeFile(savePath("SaveData01.sav")), old);
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(savePath("")))
        names.push_back(entry.path().filename().string());
    // The whole folder is listed, so a temporary file left behind would show up as a second name.
    EXPECT_EQ(names, std::vector<std::string>{"SaveData01.sav"});
}

// The steps run from creating the temporary file to putting it in the slot's place. Failing at any
// of those listed must give the same result.
INSTANTIATE_TEST_SUITE_P(EveryStep, HomeFullDiskTest,
                         ::testing::Values(kit::WriteStep::createTemporary, kit::WriteStep::writeData,
                                           kit::WriteStep::flushData, kit::WriteStep::closeFile,
                                           kit::WriteStep::setPermissions, kit::WriteStep::replace));

TEST_F(HomeTest, GoldenHome) {
    // The cursor is moved off the first entry, so the picture shows the second one chosen.
    hold(padDown);
    idle(9);
    runQueued();
    EXPECT_EQ(screen_driver::compareWithGolden("home"), "");
}

class EnglishHomeTest : public HomeTest {
protected:
    void SetUp() override {
        // The language has to be set before the base fixture enters the home, because the menu is
        // already on screen when that SetUp returns.
        setLanguage(Language::english);
        HomeTest::SetUp();
    }
};

TEST_F(EnglishHomeTest, GoldenHome) {
    hold(padDown);
    idle(9);
    runQueued();
    EXPECT_EQ(screen_driver::compareWithGolden("home_en"), "");
}

TEST_F(EnglishHomeTest, GoldenSaveQuestion) {
    pickEntry(homeSave);
    hold(padUp); // onto yes
    idle(9);
    screen_driver::compareGoldenHere("home_save_question_en");
    // The question is closed by cancel once its picture is taken, so no slot is written.
    press(cancel());
    idle(windowFrames);
    runQueued();
    EXPECT_EQ(screen_driver::goldenHereResult(), "");
}

TEST_F(EnglishHomeTest, GoldenSavedNotice) {
    pickEntry(homeSave);
    answer(true, decide());
    // The first wait, inside answer, closes the question; this one opens the notice that is to be
    // compared.
    idle(windowFrames);
    screen_driver::compareGoldenHere("home_saved_en");
    press(decide());
    idle(windowFrames);
    runQueued();
    EXPECT_EQ(screen_driver::goldenHereResult(), "");
}
} // namespace
