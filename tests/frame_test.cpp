// The program frame: input flags, volume, configuration file, transitions,
// the pending transition of the main loop, the quit rules and the start-up
// logo, driven in-process on the headless kit.
#include "frame/assets.h"
#include "frame/config.h"
#include "frame/files.h"
#include "frame/game_state.h"
#include "frame/input.h"
#include "frame/loop.h"
#include "frame/sound.h"
#include "frame/transition.h"
#include "game/startup.h"
#include "kit/headless.h"
#include "kit/kit.h"
#include "kit/system.h"
#include "support/temp_folder.h"
#include "support/wav_writer.h"
#include "world/area.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int white = 0xFFFFFF;

// The headless kit, started once for the whole suite.
class HeadlessKit : public ::testing::Environment {
public:
    void SetUp() override {
        kit::headless::enable(7);
        ASSERT_EQ(kit::start(), 0);
    }
    void TearDown() override { kit::shutdown(); }
};
// Registration happens while globals are initialised, before the tests run; the pointer exists
// only to hold that call. GoogleTest owns the environment and deletes it, so nothing here may.
const auto* const headlessKit = ::testing::AddGlobalTestEnvironment(new HeadlessKit);

// Counts frame waits and notes the red level of the shown picture's centre
// at each of them.
class FrameRecorder {
public:
    // The hook keeps a pointer to this object, so a recorder must stay where it is built, and the
    // destructor has to take the hook away before the object is gone. Frames count from the moment
    // of construction; a test therefore builds it right before the run it measures.
    FrameRecorder() {
        kit::headless::setFrameHook([this] {
            const uint32_t* shown = kit::headless::shownPicture();
            centreRed.push_back((shown[240 * kit::screenWidth + 320] >> 16) & 0xFF);
        });
    }
    ~FrameRecorder() { kit::headless::setFrameHook(nullptr); }
    int frames() const { return static_cast<int>(centreRed.size()); }
    std::vector<int> centreRed;
};

void makeWorkImages() {
    assets.screenShot = kit::makeImage(kit::screenWidth, kit::screenHeight);
    assets.transitionShot = kit::makeImage(kit::screenWidth, kit::screenHeight);
}

void fillScreen(kit::Color color) {
    // A blend left from an earlier draw would mix the colour with the old picture. The box goes to
    // the drawing screen only; it takes a flip to become the shown picture.
    kit::setBlend(kit::Blend::None, 0);
    kit::drawBox(0, 0, kit::screenWidth, kit::screenHeight, color, true);
}

// ---- input ------------------------------------------------------------------

constexpr int Z = buttonBit(0), X = buttonBit(1), C = buttonBit(2), A = buttonBit(3), Esc = buttonBit(8);
// Window mode, music volume, nine buttons, then noAccelerator. The buttons go decide, cancel,
// jump, shot, shotChange, shield, the two directions and menu, so here button 0 serves both decide
// and jump.
constexpr GameConfig builtInButtons = {1, 0, {0, 1, 0, 1, 2, 3, 4, 5, 6}, 0};
constexpr GameConfig missingKeyButtons = {1, 80, {1, 2, 2, 3, 0, 1, 4, 6, 8}, 0};
constexpr GameConfig sharedButtons = {1, 0, {0, 0, 3, 3, 2, 9, 4, 5, 6}, 0};

// The names come in the fixed order of the calls below, parted by one space, and expected strings
// must follow it: decide before jump.
std::string flagsOf(const InputState& in) {
    std::string flags;
    auto add = [&](int flag, const char* name) {
        if (flag) flags += flags.empty() ? name : std::string(" ") + name;
    };
    add(in.decide, "decide");
    add(in.cancel, "cancel");
    add(in.jump, "jump");
    add(in.shot, "shot");
    add(in.shotChange, "shotChange");
    add(in.shield, "shield");
    add(in.upHold, "upHold");
    add(in.downHold, "downHold");
    add(in.menu, "menu");
    return flags;
}

struct InputCase {
    const char* name;
    GameConfig buttons;
    std::vector<int> frames;           // pad bits of consecutive frames
    std::vector<std::string> expected; // flags of each frame
};

class InputTest : public ::testing::TestWithParam<InputCase> {};

TEST_P(InputTest, FramesGiveExpectedFlags) {
    const InputCase& c = GetParam();
    config = c.buttons;
    // Latches of the previous case are cleared here once and not inside the loop: the state has to
    // carry over from frame to frame for a held button to be seen as held.
    input = InputState{};
    for (size_t i = 0; i < c.frames.size(); ++i) {
        applyPadBits(c.frames[i]);
        EXPECT_EQ(padBits, c.frames[i]);
        EXPECT_EQ(flagsOf(input), c.expected[i]) << "frame " << i;
    }
}

// Each case's name becomes part of the test name, so names must be unique and use letters, digits
// or underscores. In MissingKeyAssignment, button 1 is decide and shield and button 2 is cancel
// and jump, which is why X with C gives four flags.
INSTANTIATE_TEST_SUITE_P(
    Cases, InputTest,
    ::testing::Values(
        // Z decides once however long it is held, and jumps every frame.
        InputCase{"DecideForOneFrameJumpWhileHeld",
                  builtInButtons,
                  {Z, Z, Z, 0, Z},
                  {"decide jump", "jump", "jump", "", "decide jump"}},
        InputCase{"CancelLatchesLikeDecide",
                  builtInButtons,
                  {X, X, 0, X},
                  {"cancel shot", "shot", "", "cancel shot"}},
        // One button on jump and shot serves only jump; on decide and cancel both.
        InputCase{"SharedButtonFirstHeldActionWins", sharedButtons, {A}, {"jump"}},
        InputCase{"SharedButtonDecidesAndCancels", sharedButtons, {Z, Z}, {"decide cancel", ""}},
        InputCase{"TwoButtonsSetBothFlags", builtInButtons, {X | C}, {"cancel shot shotChange"}},
        InputCase{"EscapeIsButtonEightTheMenu", missingKeyButtons, {Esc}, {"menu"}},
        InputCase{"MissingKeyAssignment",
                  missingKeyButtons,
                  {Z, X | C, 0},
                  {"shotChange", "decide cancel jump shield", ""}},
        InputCase{"DirectionsAreNoActions", builtInButtons, {padUp | padLeft | padDown | padRight}, {""}},
        InputCase{"UnassignedButtonDoesNothing", builtInButtons, {buttonBit(9)}, {""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InputTest, LatchHeldAcrossScenesDoesNotDecideAgain) {
    config = builtInButtons;
    input = InputState{};
    applyPadBits(Z);
    ASSERT_EQ(input.decide, 1);
    // A transition reads input too, so a press held through a fade stays latched.
    for (int frame = 0; frame < 17; ++frame) applyPadBits(Z);
    // decide is on for the first frame of a press alone, while decideLatch stays set as long as
    // the button is down and blocks the next decide.
    EXPECT_EQ(input.decide, 0);
    EXPECT_EQ(input.decideLatch, 1);
}

// ---- volume and files --------------------------------------------------------

TEST(SoundVolumeTest, GameVolumeScalesToKitVolume) {
    // The results fit volume * 255 / 100 with the fraction cut off: 80 gives 204, and 50 gives
    // 127.5 and so 127.
    EXPECT_EQ(kitVolume(80), 204);
    EXPECT_EQ(kitVolume(100), 255);
    EXPECT_EQ(kitVolume(0), 0);
    EXPECT_EQ(kitVolume(50), 127);
    // Values from a hand-edited file stay within the kit's range.
    EXPECT_EQ(kitVolume(250), 255);
    EXPECT_EQ(kitVolume(-20), 0);
}

TEST(FileExistsTest, OnlyRegularFilesExist) {
    TempFolder folder;
    std::filesystem::create_directories(folder.path() / "sound");
    writeWholeFile(folder.path() / "sound" / "BGM_Main.mp3", "x");
    game.baseFolder.assign(folder.native().c_str());
    EXPECT_EQ(fileExists(gamePath("\\sound\\BGM_Main.mp3")), 1);
    EXPECT_EQ(fileExists(gamePath("\\sound\\")), 0); // an empty music name
    EXPECT_EQ(fileExists(gamePath("\\sound\\missing.mp3")), 0);
}

// ---- assets and sound -----------------------------------------------------------

// A game folder under a temporary folder, made the base folder.
class GameFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* sub : {"data", "sound", "save"})
            std::filesystem::create_directories(folder.path() / sub);
        game.baseFolder.assign(folder.native().c_str());
    }
    TempFolder folder;
};

using AssetTest = GameFolderTest;

// Frames are numbered row by row: frame 13 of the 13 x 2 hit sheet is the
// first cell of the second row. Missing files leave -1.
TEST_F(AssetTest, SheetsAreCutRowByRowAndMissingFilesGiveMinusOne) {
    // The sheet is painted on the screen and saved from there: one red 48-pixel square at the left
    // of the second row, all else black. The flip is needed because the picture saved is the shown
    // one.
    fillScreen(kit::rgb(0, 0, 0));
    kit::drawBox(0, 48, 48, 96, kit::rgb(255, 0, 0), true);
    kit::flip();
    ASSERT_TRUE(kit::headless::saveShownPicture(folder.native("data/ef_hit02.bmp")));
    ASSERT_TRUE(writeSquareWav(folder.native("sound/se_ok.wav"), 50));

    loadAssets();
    EXPECT_EQ(assets.playerFrames[0], -1);
    EXPECT_EQ(assets.cursorImage1, -1);
    EXPECT_EQ(assets.seBomb, -1);
    EXPECT_GT(assets.menuBackground, 0);
    // 13 / 13 is row 1 and 13 % 13 is column 0, the red square. Cut column by column it would have
    // been frame 1 instead. The ASSERT ends the test before a handle of -1 is drawn.
    ASSERT_GT(assets.hitFrames2[13], 0);
    int w = 0, h = 0;
    ASSERT_EQ(kit::imageSize(assets.hitFrames2[13], &w, &h), 0);
    EXPECT_EQ(w, 48);
    EXPECT_EQ(h, 48);
    fillScreen(kit::rgb(0, 0, 0));
    kit::drawImage(0, 0, assets.hitFrames2[13], false);
    kit::drawImage(100, 0, assets.hitFrames2[12], false);
    kit::flip();
    const uint32_t* shown = kit::headless::shownPicture();
    EXPECT_EQ(shown[24 * kit::screenWidth + 24], 0xFF0000u);
    EXPECT_EQ(shown[24 * kit::screenWidth + 124], 0u);

    ASSERT_GT(assets.seOk, 0);
    // Empties the list of started sounds, so the effect played next is the only entry.
    kit::headless::takeStartedSounds();
    playEffect(assets.seOk);
    EXPECT_EQ(kit::headless::takeStartedSounds(), std::vector<std::string>{"se_ok.wav"});
}

using MusicTest = GameFolderTest;

TEST_F(MusicTest, SceneMusicKeepsTheAreaNameAndStopForgetsIt) {
    ASSERT_TRUE(writeSquareWav(folder.native("sound/BGM_Title.wav"), 200));
    areaMusic.assign("Area.wav");

    // Music played by name leaves areaMusic alone, so a later musicArea can go back to the map's
    // own tune.
    playMusic(musicNamed, "BGM_Title.wav");
    int title = assets.bgmSound;
    EXPECT_EQ(kit::soundPlaying(title), 1);
    EXPECT_STREQ(areaMusic.text(), "Area.wav");

    playMusic(musicArea, nullptr); // Area.wav is not there: nothing plays
    EXPECT_EQ(kit::soundPlaying(title), 0);
    EXPECT_EQ(kit::soundPlaying(assets.bgmSound), 0);

    ASSERT_TRUE(writeSquareWav(folder.native("sound/Area.wav"), 200));
    playMusic(musicArea, "ignored.wav");
    EXPECT_EQ(kit::soundPlaying(assets.bgmSound), 1);

    int areaSound = assets.bgmSound;
    playMusic(musicStop, nullptr);
    EXPECT_EQ(kit::soundPlaying(areaSound), 0);
    EXPECT_STREQ(areaMusic.text(), "");
}

TEST_F(MusicTest, MissingNamedMusicFallsBackToMainTheme) {
    std::filesystem::path shipped = std::filesystem::path(PORUKANE_GAME_DIR) / "sound" / "BGM_Main.mp3";
    if (!std::filesystem::exists(shipped)) GTEST_SKIP() << "needs the shipped BGM_Main.mp3";
    // The fallback is looked up at each call: the first call finds no main theme and stays silent,
    // the second finds the copy made in between.
    playMusic(musicNamed, "Missing.mp3");
    EXPECT_EQ(kit::soundPlaying(assets.bgmSound), 0); // no main theme either
    std::filesystem::copy_file(shipped, folder.path() / "sound" / "BGM_Main.mp3");
    playMusic(musicNamed, "Missing.mp3");
    EXPECT_EQ(kit::soundPlaying(assets.bgmSound), 1);
    playMusic(musicStop, nullptr);
}

// ---- configuration file ------------------------------------------------------

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(folder.path() / "save");
        game.baseFolder.assign(folder.native().c_str());
    }
    void writeConfigFile(const std::string& lines) {
        writeWholeFile(folder.path() / "save" / "config.ini", lines);
    }
    TempFolder folder;
};

void expectConfig(const GameConfig& expected) {
    EXPECT_EQ(config.windowMode, expected.windowMode);
    EXPECT_EQ(config.bgmVolume, expected.bgmVolume);
    for (int i = 0; i < buttonActionCount; ++i) EXPECT_EQ(config.buttonFor[i], expected.buttonFor[i]) << i;
    EXPECT_EQ(config.noAccelerator, expected.noAccelerator);
}

TEST_F(ConfigTest, NoFileGivesWindowSilenceAndBuiltInButtons) {
    config = GameConfig{0, 55, {9, 9, 9, 9, 9, 9, 9, 9, 9}, 1};
    readConfig();
    expectConfig(builtInButtons);
}

TEST_F(ConfigTest, MissingKeysTakeTheirOwnDefaults) {
    // A file with the section and no keys has other defaults than no file: volume 80 instead of 0,
    // and decide on button 1 instead of 0.
    writeConfigFile("[Config]\r\n");
    readConfig();
    expectConfig(missingKeyButtons);
}

TEST_F(ConfigTest, ScreenModeKeyIsInverted) {
    struct Case {
        const char* screenMode;
        int windowMode;
    };
    for (Case c : {Case{"1", 0}, Case{"0", 1}, Case{"2", 1}, Case{"-1", 1}}) {
        writeConfigFile(std::string("[Config]\r\nスクリーンモード=") + c.screenMode +
                        "\r\nBGMボリューム=abc\r\nジャンプ=12\r\n3Dアクセラレータを使用しない=1\r\n");
        readConfig();
        EXPECT_EQ(config.windowMode, c.windowMode) << c.screenMode;
        // The key is present, so text that is no number reads as 0 and not as the missing-key
        // default of 80.
        EXPECT_EQ(config.bgmVolume, 0);
        EXPECT_EQ(config.buttonFor[actionJump], 2) << "no button 12: the jump key's own default";
        EXPECT_EQ(config.noAccelerator, 1);
    }
}

// A hand-edited file must neither overflow the volume steps nor take the
// decide or cancel button away from every menu.
TEST_F(ConfigTest, OutOfRangeVolumeClampsAndOutOfRangeButtonsTakeTheirDefaults) {
    struct Case {
        const char* value;
        int volume;
        int button; // as read for 決定, whose default is 1
    };
    // One value is written for three keys with different ranges: 10 is a proper volume but no
    // button, 9 is the last button. Values beyond int must clamp by their sign and not wrap round,
    // so 99999999999 gives volume 100.
    const Case cases[] = {
        {"0", 0, 0},
        {"9", 9, 9},
        {"100", 100, 1},
        {"10", 10, 1},
        {"-1", 0, 1},
        {"101", 100, 1},
        {"2147483647", 100, 1},
        {"-2147483648", 0, 1},
        {"99999999999", 100, 1},
    };
    for (const Case& c : cases) {
        writeConfigFile(std::string("[Config]\r\nBGMボリューム=") + c.value + "\r\n決定=" + c.value +
                        "\r\nキャンセル=" + c.value + "\r\n");
        readConfig();
        EXPECT_EQ(config.bgmVolume, c.volume) << c.value;
        EXPECT_EQ(config.buttonFor[actionDecide], c.button) << c.value;
        // A table entry of 1 stands for the default, because no case writes the value 1. The
        // default of cancel is 2.
        EXPECT_EQ(config.buttonFor[actionCancel], c.button == 1 ? 2 : c.button) << c.value;
    }
}

TEST_F(ConfigTest, WrittenFileReadsBackWithAllTwelveKeys) {
    // Nine different buttons, so two keys exchanged between writing and reading would show. Window
    // mode 0 is stored inverted, as スクリーンモード=1.
    config = GameConfig{0, 93, {3, 2, 1, 0, 9, 8, 7, 6, 5}, 1};
    writeConfig();
    std::string text = readWholeFile(folder.path() / "save" / "config.ini");
    EXPECT_NE(text.find("スクリーンモード=1"), std::string::npos);
    EXPECT_NE(text.find("3Dアクセラレータを使用しない=1"), std::string::npos);
    EXPECT_NE(text.find("メニュー表示=5"), std::string::npos);
    GameConfig written = config;
    config = GameConfig{};
    readConfig();
    expectConfig(written);
}

// Each key is written by replacing the whole file. A failure at any step of
// any of those writes leaves a whole, readable file in which only the key
// of the failed write keeps its old value, and no temporary file beside it.
TEST_F(ConfigTest, AFailureAtAnyWriteStepLeavesAWholeFileAndNoTemporary) {
    namespace fs = std::filesystem;
    fs::path file = folder.path() / "save" / "config.ini";
    // before and after differ in all twelve fields, so for each field it is clear whether the old
    // or the new value was read back.
    const GameConfig before{1, 40, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 0};
    const GameConfig after{0, 93, {3, 2, 1, 0, 9, 8, 7, 6, 5}, 1};
    config = before;
    writeConfig();
    const std::string old = readWholeFile(file);
    auto fields = [](const GameConfig& c) {
        std::vector<int> all{c.windowMode, c.bgmVolume};
        all.insert(all.end(), std::begin(c.buttonFor), std::end(c.buttonFor));
        all.push_back(c.noAccelerator);
        return all;
    };
    int failures = 0;
    // Step 1 fails, then step 2 and so on, each time from the old file, until a run finishes
    // before reaching failAt. With 84 steps in all, the run with failAt 85 ends the loop.
    for (int failAt = 1;; ++failAt) {
        writeWholeFile(file, old);
        int steps = 0;
        bool failed = false;
        kit::WriteStep failedStep{};
        kit::setWriteStepHook([&](kit::WriteStep step) {
            // The count runs on through all twelve writes of one writeConfig. With seven steps per
            // write, failAt 8 lets the first key through and stops the second at its first step;
            // the keys after it are still written.
            if (++steps != failAt) return true;
            failed = true;
            failedStep = step;
            return false;
        });
        config = after;
        writeConfig();
        // The hook refers to locals of this pass, so it is removed before they go out of scope,
        // and before the break.
        kit::setWriteStepHook({});
        if (!failed) break;
        ++failures;
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder.path() / "save"))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"config.ini"}) << failAt;
        config = GameConfig{};
        readConfig();
        std::vector<int> read = fields(config), wanted = fields(after), kept = fields(before);
        int keptOld = 0;
        for (size_t i = 0; i < read.size(); ++i) {
            EXPECT_TRUE(read[i] == wanted[i] || read[i] == kept[i]) << failAt << " field " << i;
            if (read[i] != wanted[i]) ++keptOld;
        }
        // A failure stops its own key only, so one old value remains. syncFolder is the exception:
        // by then the new file is already in place, and the new value is read back.
        EXPECT_EQ(keptOld, failedStep == kit::WriteStep::syncFolder ? 0 : 1) << failAt;
    }
    EXPECT_EQ(failures, 12 * 7); // every step of each of the twelve writes
}

// ---- transitions ---------------------------------------------------------------

struct TransitionCase {
    int kind;
    int frames;
};

class TransitionTest : public ::testing::TestWithParam<TransitionCase> {};

TEST_P(TransitionTest, TakesItsFramesAndEndsOnTheTarget) {
    makeWorkImages();
    // screenShot is the picture a transition starts from and transitionShot the one it ends on.
    // The capture reads the drawing screen, so no flip comes between.
    fillScreen(kit::rgb(0, 0, 0));
    captureWholeScreen(assets.screenShot);
    fillScreen(kit::rgb(255, 255, 255));
    captureWholeScreen(assets.transitionShot);
    int oldScreenShot = assets.screenShot;
    FrameRecorder recorder;
    runTransition(GetParam().kind);
    ASSERT_EQ(recorder.frames(), GetParam().frames);
    EXPECT_EQ(recorder.centreRed.front(), 0);
    // Strictly rising, so no frame may repeat: 33 frames make 32 steps of about 8 levels from 0 to
    // 255, 9 frames make 8 steps of about 32.
    for (int i = 1; i < recorder.frames(); ++i) EXPECT_GT(recorder.centreRed[i], recorder.centreRed[i - 1]);
    EXPECT_EQ(recorder.centreRed.back(), 255);
    // Both work images are fresh and empty afterwards.
    EXPECT_NE(assets.screenShot, oldScreenShot);
    kit::drawImage(0, 0, assets.transitionShot, false);
    kit::flip();
    EXPECT_EQ(kit::headless::shownPicture()[240 * kit::screenWidth + 320], 0u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, TransitionTest,
                         ::testing::Values(TransitionCase{0, 33}, TransitionCase{1, 17},
                                           TransitionCase{3, 9}));

TEST(TransitionTest, IdenticalPicturesStillTakeTheirFrames) {
    makeWorkImages();
    FrameRecorder recorder;
    runTransition(transitionRecovery);
    EXPECT_EQ(recorder.frames(), 9);
}

// ---- main loop -----------------------------------------------------------------

constexpr int noScene = 99; // runs no frame function: the pass clears to black

TEST(MainLoopTest, HeldPendingTransitionBlendsIntoTheFollowingFrame) {
    makeWorkImages();
    game.scene = noScene;
    game.quitRequested = 0;
    fillScreen(kit::rgb(255, 255, 255));
    captureWholeScreen(assets.screenShot);
    // Stored as kind + 1, since 0 means that nothing is pending. transitionHold makes the first
    // pass leave the transition waiting, and that pass counts the hold down to 0.
    game.pendingTransition = transitionEnter + 1;
    game.transitionHold = 1;

    FrameRecorder first;
    runMainLoopPass();
    EXPECT_EQ(first.frames(), 1);
    EXPECT_EQ(game.pendingTransition, transitionEnter + 1);
    EXPECT_EQ(game.transitionHold, 0);

    FrameRecorder second;
    runMainLoopPass();
    EXPECT_EQ(game.pendingTransition, 0);
    // One pass plus the 17 frames of kind 1, from the white picture into
    // this pass's (black) frame.
    ASSERT_EQ(second.frames(), 1 + 17);
    // Entry 0 is the pass's own frame. The transition starts at entry 1 with the white picture at
    // full strength and ends with entry 17 in black.
    EXPECT_EQ(second.centreRed[1], 255);
    EXPECT_EQ(second.centreRed.back(), 0);
    EXPECT_EQ(kit::headless::shownPicture()[240 * kit::screenWidth + 320], 0u);
}

TEST(MainLoopTest, WaitNextFrameKeepsSixteenMillisecondCadence) {
    game.lastFrameTime = kit::clockMs();
    int64_t start = game.lastFrameTime;
    for (int i = 0; i < 10; ++i) waitNextFrame();
    EXPECT_EQ(game.lastFrameTime - start, 160);
}

TEST(QuitTest, EscapeOnTheTitleQuits) {
    game.scene = sceneTitle;
    game.quitRequested = 0;
    kit::headless::setInput(0, true);
    // For Escape checkQuit returns 0 and reports the end of the game through quitRequested alone.
    EXPECT_EQ(checkQuit(), 0);
    kit::headless::setInput(0, false);
    EXPECT_EQ(game.quitRequested, 1);
    game.quitRequested = 0;
}

TEST(QuitTest, EscapeElsewhereReturnsToTheTitle) {
    connectSceneLinks();
    for (int scene : {sceneField, sceneFieldMenu, sceneShop, sceneHome, scenePracticeEntry, sceneEnding}) {
        game.scene = scene;
        game.quitRequested = 0;
        kit::headless::setInput(0, true);
        EXPECT_EQ(checkQuit(), 0);
        kit::headless::setInput(0, false);
        EXPECT_EQ(game.scene, sceneTitle) << scene;
        EXPECT_EQ(game.quitRequested, 0) << scene;
    }
    // Still held at the next check, on the title now: the game ends.
    kit::headless::setInput(0, true);
    checkQuit();
    kit::headless::setInput(0, false);
    EXPECT_EQ(game.quitRequested, 1);
    game.quitRequested = 0;
}

// ---- start-up --------------------------------------------------------------------

// Start-up in a game folder whose logo is plain white (the rest is the built
// game's): the logo fades in from black over 33 frames and back out over 33;
// the title set-up follows.
TEST(StartUpTest, LogoFadesInAndOut) {
    TempFolder folder;
    std::filesystem::create_directories(folder.path() / "data");
    const std::filesystem::path built = PORUKANE_GAME_DIR;
    for (const auto& entry : std::filesystem::directory_iterator(built / "data"))
        if (entry.path().filename() != "circle_logo.png")
            std::filesystem::create_symlink(entry.path(), folder.path() / "data" / entry.path().filename());
    std::filesystem::create_directory_symlink(built / "sound", folder.path() / "sound");
    fillScreen(kit::rgb(255, 255, 255));
    kit::flip();
    ASSERT_TRUE(kit::headless::saveShownPicture(folder.native("data/circle_logo.png")));
    fillScreen(kit::rgb(0, 0, 0));
    // The working directory is what points startGame to this folder. It is put back right after
    // the call and before the result is asserted, so a failed start does not leave later tests in
    // the temporary folder.
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());

    FrameRecorder recorder;
    int result = startGame();
    std::filesystem::current_path(previous);
    ASSERT_EQ(result, 0);
    // At least 66, because the title set-up may wait for frames of its own. The check comes before
    // entries up to 65 are read.
    ASSERT_GE(recorder.frames(), 66);
    EXPECT_EQ(recorder.centreRed[0], 0);
    for (int i = 1; i < 33; ++i) EXPECT_GT(recorder.centreRed[i], recorder.centreRed[i - 1]) << i;
    EXPECT_EQ(recorder.centreRed[32], 255); // the logo, opaque
    // Frames 33 to 65 are the fade-out. Its first frame is not compared with frame 32, as it may
    // show the logo still opaque; from 34 on each must be darker.
    for (int i = 34; i < 66; ++i) EXPECT_LT(recorder.centreRed[i], recorder.centreRed[i - 1]) << i;
    EXPECT_EQ(recorder.centreRed[65], 0);
    EXPECT_EQ(game.scene, sceneTitle);
    EXPECT_EQ(config.bgmVolume, 0); // no configuration file
}

// Last: a closed window stays closed until the kit starts again.
TEST(QuitTest, WindowCloseQuitsFromAnyScene) {
    for (int scene : {sceneTitle, sceneField, sceneShop}) {
        game.scene = scene;
        game.quitRequested = 0;
        kit::headless::requestClose();
        // Unlike Escape, a closed window is told by the return value as well as the flag, and the
        // scene stays as it was.
        EXPECT_EQ(checkQuit(), 1) << scene;
        EXPECT_EQ(game.quitRequested, 1) << scene;
        EXPECT_EQ(game.scene, scene);
        // The restart gives the next scene an open window and leaves the kit running at the end
        // for HeadlessKit to shut down.
        kit::shutdown();
        ASSERT_EQ(kit::start(), 0);
    }
    game.quitRequested = 0;
}

} // namespace
