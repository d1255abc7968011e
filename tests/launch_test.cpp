// Starting the game as a player does: the command line, the base folder and
// its data check, where saves and settings go, and a remapped keyboard.
#include "field/reset_world.h"
#include "frame/command_line.h"
#include "frame/config.h"
#include "frame/files.h"
#include "frame/game_folders.h"
#include "frame/game_state.h"
#include "hero/player_state.h"
#include "kit/headless.h"
#include "kit/system.h"
#include "persist/save_slots.h"
#include "support/field_harness.h"
#include "support/map_fixture.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Starts the built game and the headless runner as child processes and judges them by exit status,
// captured output and the files they leave. The command line parser, the save root rule, the path
// rule and the keyboard map are called directly in the test process instead. Those direct tests
// share the global game state and keyboard map with whatever runs after them, so they put both
// back when done. Tests that need a damaged or installed game build a temporary copy out of
// symbolic links to the real data.
const std::string gameBinary = PORUKANE_GAME_DIR "/porukane";
const std::string runnerBinary = PORUKANE_BINARY_DIR "/tools/headless/porukane-headless";
const std::string gameFolder = PORUKANE_GAME_DIR;

struct ProcessRun {
    // The command's exit status, or -1 when the shell itself did not end by exiting.
    int status;
    std::string out, err;
};

// Runs a shell command line in folder; its exit status and both outputs.
ProcessRun runIn(const std::string& folder, const std::string& command) {
    // The captures get a folder of their own, so a run adds no files to the folder under test.
    TempFolder outputs;
    // The single quotes keep a path with spaces in one shell word. The redirections belong to the
    // command alone, which may begin with an assignment such as XDG_DATA_HOME=... because it
    // follows && directly.
    std::string full = "cd '" + folder + "' && " + command + " > '" + outputs.native("out") + "' 2> '" +
                       outputs.native("err") + "'";
    // std::system returns a wait status, not the exit code, so it has to be unpacked with the W
    // macros.
    int status = std::system(full.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readWholeFile(outputs.path() / "out"),
            readWholeFile(outputs.path() / "err")};
}

// ---- the command line ------------------------------------------------------------

struct OptionCase {
    // Also the end of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    // The arguments after the program name, which the test puts in front.
    std::vector<const char*> args;
    bool accepted;
    // 1 for a window, 0 for full screen, -1 when neither option was given. Like dataFolder, it is
    // compared for accepted lines only.
    int windowMode;
    std::string dataFolder;
};

// GoogleTest finds this by argument type and prints the case's name in place of its raw bytes.
void PrintTo(const OptionCase& which, std::ostream* out) {
    *out << which.name;
}

class CommandLineOptions : public ::testing::TestWithParam<OptionCase> {};

TEST_P(CommandLineOptions, ReadOrRefused) {
    const OptionCase& which = GetParam();
    std::vector<const char*> argv{"porukane"};
    argv.insert(argv.end(), which.args.begin(), which.args.end());
    CommandLine options;
    std::string error;
    // error is filled on refusal; options is looked at only after acceptance.
    bool accepted = parseCommandLine(static_cast<int>(argv.size()), argv.data(), options, error);
    ASSERT_EQ(accepted, which.accepted) << error;
    if (!accepted) {
        EXPECT_FALSE(error.empty());
        return;
    }
    EXPECT_EQ(options.windowMode, which.windowMode);
    EXPECT_EQ(options.dataFolder, which.dataFolder);
}

// A later window option overrides an earlier one, and both spellings of --data give the same
// folder. Leaving --data out is fine and yields "", but naming it with an empty folder is refused.
// Recording onto the file being replayed is refused too, since both options name a.keys.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineOptions,
    ::testing::Values(
        OptionCase{"Nothing", {}, true, -1, ""}, OptionCase{"Window", {"--window"}, true, 1, ""},
        OptionCase{"FullScreen", {"--fullscreen"}, true, 0, ""},
        OptionCase{"LastModeWins", {"--fullscreen", "--window"}, true, 1, ""},
        OptionCase{"DataApart", {"--data", "/games/p"}, true, -1, "/games/p"},
        OptionCase{"DataJoined", {"--data=/games/p"}, true, -1, "/games/p"},
        OptionCase{"Unknown", {"--bogus"}, false, -1, ""}, OptionCase{"ShortUnknown", {"-x"}, false, -1, ""},
        OptionCase{"PlainWord", {"play"}, false, -1, ""},
        OptionCase{"DataWithoutFolder", {"--data"}, false, -1, ""},
        OptionCase{"DataEmpty", {"--data="}, false, -1, ""},
        OptionCase{"RecordOverReplay", {"--replay", "a.keys", "--record", "a.keys"}, false, -1, ""}),
    [](const ::testing::TestParamInfo<OptionCase>& info) { return std::string(info.param.name); });

TEST(GameCommandLine, VersionAndHelpEndAtOnce) {
    ProcessRun version = runIn("/", "'" + gameBinary + "' --version");
    EXPECT_EQ(version.status, 0);
    // rfind with position 0 can match only at the start, so this asks whether the output begins
    // with the name.
    EXPECT_EQ(version.out.rfind("porukane ", 0), 0u) << version.out;

    // Started from elsewhere, the game still finds its own folder and names
    // the save folder beside it.
    ProcessRun help = runIn("/", "'" + gameBinary + "' --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--record FILE"), std::string::npos);
    // A build folder the tester cannot write sends the saves to the
    // player's folder instead, as intended.
    if (access((gameFolder + "/save").c_str(), W_OK) == 0) {
        EXPECT_NE(help.out.find(gameFolder + "/save"), std::string::npos) << help.out;
    }
}

TEST(GameCommandLine, UnknownOptionGivesUsageAndStatusTwo) {
    ProcessRun run = runIn("/", "'" + gameBinary + "' --bogus");
    EXPECT_EQ(run.status, badCommandLine);
    // The message has to quote the offending word, not just print the usage.
    EXPECT_NE(run.err.find("'--bogus'"), std::string::npos);
    EXPECT_NE(run.err.find("usage: porukane"), std::string::npos);
}

TEST(GameCommandLine, FolderWithoutDataEndsWithAMessage) {
    TempFolder folder;
    // With data and sound present, though empty, the message must list exactly the other two
    // folders as missing.
    fs::create_directories(folder.path() / "data");
    fs::create_directories(folder.path() / "sound");
    std::string where = folder.path().string();
    ProcessRun run = runIn("/", "'" + gameBinary + "' --data '" + where + "'");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("no game data in " + where + " (missing: map/ text/)"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("--data DIR"), std::string::npos);

    // A relative --data is taken from the working folder.
    ProcessRun relative = runIn(where, "'" + gameBinary + "' --data nowhere");
    EXPECT_EQ(relative.status, 1);
    // The space after "nowhere" pins the end of the path, so a longer folder name would not match.
    EXPECT_NE(relative.err.find("no game data in " + where + "/nowhere "), std::string::npos) << relative.err;
}

// Started where no display can be opened, the game says so and ends with
// status 1 (it never runs on unseen); the headless game needs none.
TEST(GameCommandLine, NoDisplayEndsWithAMessageAndStatusOne) {
    std::string noDisplay =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy timeout 60 ";
    // A game folder of its own: the built one's saves may be held by the
    // headless runs of other tests, and a game in a window would not start
    // beside them.
    TempFolder own;
    for (const char* name : {"data", "sound", "map", "text"})
        fs::create_directory_symlink(fs::path(gameFolder) / name, own.path() / name);
    ProcessRun run = runIn("/", noDisplay + "'" + gameBinary + "' --data '" + own.native() + "'");
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("porukane: no display to open the window on"), std::string::npos) << run.err;
    ProcessRun headless =
        runIn("/", noDisplay + "'" + runnerBinary + "' --dir '" + gameFolder + "' --frames 30");
    EXPECT_EQ(headless.status, 0) << headless.err;
}

TEST(GameCommandLine, ReplayThatCannotBeReadIsRefused) {
    TempFolder folder;
    // The first line is good, so the complaint must carry line number 2 and not merely the first
    // line read.
    writeWholeFile(folder.path() / "bad.keys", "10 z\n20 jump\n");
    ProcessRun missing = runIn("/", "'" + gameBinary + "' --replay '" + folder.native("none.keys") + "'");
    EXPECT_EQ(missing.status, badCommandLine);
    ProcessRun bad = runIn("/", "'" + gameBinary + "' --replay '" + folder.native("bad.keys") + "'");
    EXPECT_EQ(bad.status, badCommandLine);
    EXPECT_NE(bad.err.find("line 2: unknown key 'jump'"), std::string::npos) << bad.err;
}

// ---- where saves go ----------------------------------------------------------------

struct SaveRootCase {
    const char* name;
    // hasHome chooses between a player's data folder and an empty path, which stands for having
    // none.
    bool writable, installed, hasHome;
    // The expected answer: true for the base folder, false for the player's folder.
    bool inBase;
};

class SaveRootRule : public ::testing::TestWithParam<SaveRootCase> {};

TEST_P(SaveRootRule, BaseOrPlayersFolder) {
    const SaveRootCase& which = GetParam();
    TextBuffer base("/opt/porukane");
    TextBuffer home(which.hasHome ? "/home/p/.local/share" : "");
    TextBuffer root = saveRootFor(base, which.writable, which.installed, home);
    // The game's own folder is joined on with a backslash, the separator the game's paths use
    // internally.
    EXPECT_STREQ(root.text(), which.inBase ? "/opt/porukane" : "/home/p/.local/share\\porukane");
}

// The base folder is used when it is writable and not an installed copy, or when there is no
// player's folder to turn to. InstalledWritableByRoot shows that being installed outweighs being
// writable; InstalledNoHome shows that the base is the last resort even when it cannot be written.
INSTANTIATE_TEST_SUITE_P(Cases, SaveRootRule,
                         ::testing::Values(SaveRootCase{"PortableCopy", true, false, true, true},
                                           SaveRootCase{"ReadOnlyCopy", false, false, true, false},
                                           SaveRootCase{"InstalledWritableByRoot", true, true, true, false},
                                           SaveRootCase{"InstalledNoHome", false, true, false, true}),
                         [](const ::testing::TestParamInfo<SaveRootCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(SaveFolder, OnlySavePathsMoveToTheSaveRoot) {
    // game is global, so the whole state is copied and put back at the end. The checks between are
    // EXPECTs, which do not leave the test before that happens.
    GameState kept = game;
    game.baseFolder.assign("/base");
    game.saveRoot.assign("/home/p/.local/share\\porukane");
    EXPECT_STREQ(gamePath("\\save\\config.ini").text(), "/home/p/.local/share\\porukane\\save\\config.ini");
    EXPECT_STREQ(gamePath("\\save").text(), "/home/p/.local/share\\porukane\\save");
    // "\save" must match a whole leading folder name: "\saves.txt" merely starts with the same
    // letters, and in the next path the save folder is not the first one.
    EXPECT_STREQ(gamePath("\\saves.txt").text(), "/base\\saves.txt");
    EXPECT_STREQ(gamePath("\\data\\save\\x.png").text(), "/base\\data\\save\\x.png");
    // An empty save root means that saves stay under the base folder.
    game.saveRoot.assign("");
    EXPECT_STREQ(gamePath("\\save\\config.ini").text(), "/base\\save\\config.ini");
    game = kept;
}

size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Pictures and sounds missing from the game folder are named once each on
// stderr, and the game runs on without them: the title, a new game, the
// tutorial.
TEST(GameData, MissingPicturesAndSoundsAreNamedOnceAndTheGameRunsOn) {
    TempFolder copy;
    for (const char* name : {"map", "text"})
        fs::create_directory_symlink(fs::path(gameFolder) / name, copy.path() / name);
    for (const char* name : {"data", "sound"}) {
        fs::create_directories(copy.path() / name);
        for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(gameFolder) / name))
            fs::create_symlink(entry.path(), copy.path() / name / entry.path().filename());
    }
    const std::vector<std::string> missing = {"sound/se_cansel.wav", "data/st_star.png",
                                              "data/circle_logo.png", "data/bg_title01.png",
                                              "sound/se_ok.wav"};
    for (const std::string& file : missing) ASSERT_TRUE(fs::remove(copy.path() / file)) << file;
    // Slot 1, 最初から始める, then decide on the opening picture.
    writeWholeFile(copy.path() / "play.keys", "150 z\n190 down\n210 z\n300 z\n330-360 right\n");
    ProcessRun run =
        runIn(copy.native(), "'" + runnerBinary + "' --dir . --frames 400 --input play.keys --state");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\"scene\": 1,"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"map\": \"Practice_01\""), std::string::npos) << run.out;
    for (const std::string& file : missing)
        EXPECT_EQ(occurrences(run.err, file), 1u) << file << "\n" << run.err;

    // Escape from the field sets the title up again: its picture is asked
    // for a second time, and not named again.
    writeWholeFile(copy.path() / "again.keys", "150 z\n190 down\n210 z\n300 z\n400 esc\n");
    run = runIn(copy.native(), "'" + runnerBinary + "' --dir . --frames 500 --input again.keys --state");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\"scene\": 0,"), std::string::npos) << run.out;
    EXPECT_EQ(occurrences(run.err, "data/bg_title01.png"), 1u) << run.err;
}

// A game folder whose data are the built game's, as an installed copy or a
// copy the player cannot write.
class SavedCopy : public ::testing::Test {
protected:
    TempFolder temp;
    fs::path base = temp.path() / "share" / "porukane";
    fs::path home = temp.path() / "home-data";

    void SetUp() override {
        fs::create_directories(base);
        for (const char* name : {"data", "sound", "map", "text"})
            fs::create_directory_symlink(fs::path(gameFolder) / name, base / name);
    }
    void TearDown() override {
        chmod(base.c_str(), 0755);
        chmod((base / "save").c_str(), 0755);
    }

    // Root writes any folder: a copy the player cannot write is run as
    // nobody then, with the temporary folder (where the player's data folder
    // is made) open to it.
    std::string asPlayer() {
        if (geteuid() != 0) return "";
        fs::permissions(temp.path(), fs::perms::all);
        return "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    ProcessRun runHeadless(const std::string& options, const std::string& runAs = "") {
        return runIn(temp.native(), "XDG_DATA_HOME='" + home.string() + "' " + runAs + "'" + runnerBinary +
                                        "' --dir '" + base.string() + "' " + options);
    }
    // Title → 設定 (fourth row) → up wraps to 設定保存 → decide: the settings
    // are written.
    ProcessRun saveSettings(const std::string& runAs = "") {
        writeWholeFile(temp.path() / "settings.keys", "150 down\n170 down\n190 down\n220 z\n260 up\n290 z\n");
        return runHeadless("--frames 340 --input settings.keys", runAs);
    }
    int saveSettingsHeadless() { return saveSettings().status; }
};

TEST_F(SavedCopy, InstalledCopySavesInThePlayersDataFolder) {
    // This marker file alone makes the copy an installed one; the folder itself is still writable.
    writeWholeFile(base / "installed-copy.txt", "installed\n");
    ASSERT_EQ(saveSettingsHeadless(), 0);
    EXPECT_TRUE(fs::is_regular_file(home / "porukane" / "save" / "config.ini"));
    EXPECT_FALSE(fs::exists(base / "save"));
}

TEST_F(SavedCopy, ReadOnlyCopySavesInThePlayersDataFolder) {
    chmod(base.c_str(), 0555);
    ProcessRun run = saveSettings(asPlayer());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_regular_file(home / "porukane" / "save" / "config.ini"));
    EXPECT_FALSE(fs::exists(base / "save"));
    EXPECT_NE(run.err.find("no save folder can be made in " + base.string() + ": saves and settings go to " +
                           (home / "porukane" / "save").string()),
              std::string::npos)
        << run.err;
}

// A save folder beside the data that cannot be written: its saves and
// settings move to the player's data folder the first time that is used,
// and every start says where saves go and why.
TEST_F(SavedCopy, ReadOnlySaveFolderIsTakenOverByThePlayersDataFolder) {
    const std::string slot(56672, '\x05'), settings = "[Config]\r\nBGM音量=55\r\n";
    fs::create_directories(base / "save");
    writeWholeFile(base / "save" / "SaveData01.sav", slot);
    writeWholeFile(base / "save" / "SaveData03.sav", slot + "3");
    writeWholeFile(base / "save" / "config.ini", settings);
    chmod((base / "save").c_str(), 0555);
    std::string runAs = asPlayer();

    ProcessRun first = runHeadless("--frames 60", runAs);
    ASSERT_EQ(first.status, 0) << first.err;
    fs::path moved = home / "porukane" / "save";
    EXPECT_EQ(readWholeFile(moved / "SaveData01.sav"), slot);
    EXPECT_EQ(readWholeFile(moved / "SaveData03.sav"), slot + "3");
    EXPECT_FALSE(fs::exists(moved / "SaveData02.sav"));
    EXPECT_EQ(readWholeFile(moved / "config.ini"), settings);
    EXPECT_NE(first.err.find((base / "save").string() + " cannot be written: saves and settings go to " +
                             moved.string()),
              std::string::npos)
        << first.err;
    EXPECT_NE(first.err.find("took over config.ini, SaveData01.sav, SaveData03.sav"), std::string::npos)
        << first.err;

    // Later starts keep what the player's folder holds by now.
    writeWholeFile(moved / "SaveData01.sav", "saved since");
    ProcessRun again = runHeadless("--frames 60", runAs);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(readWholeFile(moved / "SaveData01.sav"), "saved since");
    EXPECT_EQ(again.err.find("took over"), std::string::npos) << again.err;
    EXPECT_NE(again.err.find("saves and settings go to"), std::string::npos) << again.err;
}

TEST_F(SavedCopy, PlayersFolderWhoseNameTheGameCannotHoldIsNotUsed) {
    // Ø has no Shift-JIS form: saves under a garbled name would be lost.
    home = temp.path() / utf8(u8"\u00d8rjan");
    writeWholeFile(base / "installed-copy.txt", "installed\n");
    ASSERT_EQ(saveSettingsHeadless(), 0);
    EXPECT_TRUE(fs::is_regular_file(base / "save" / "config.ini"));
    EXPECT_FALSE(fs::exists(home));
    // "?rjan" is what the name would become if the missing character were replaced on conversion.
    EXPECT_FALSE(fs::exists(temp.path() / "?rjan"));
}

TEST_F(SavedCopy, WritableCopyKeepsItsOwnSaveFolder) {
    ASSERT_EQ(saveSettingsHeadless(), 0);
    EXPECT_TRUE(fs::is_regular_file(base / "save" / "config.ini"));
    // The player's folder is not even created when it is not needed.
    EXPECT_FALSE(fs::exists(home));
}

// ---- sound from the first start ---------------------------------------------------

// The built game ships the settings a new player starts with: the built-in
// buttons, a window, the sound at 80.
TEST(FirstStart, BuiltGameShipsTheStartingSettings) {
    harness::start();
    TextBuffer previousBase = game.baseFolder, previousRoot = game.saveRoot;
    game.baseFolder.assign(gameFolder.c_str());
    game.saveRoot.assign("");
    ASSERT_EQ(fileExists(gamePath("\\save\\config.ini")), 1);
    readConfig();
    GameConfig shipped = config;
    game.baseFolder = previousBase;
    game.saveRoot = previousRoot;
    readConfig();
    EXPECT_EQ(shipped.windowMode, 1);
    EXPECT_EQ(shipped.bgmVolume, 80);
    EXPECT_EQ(shipped.noAccelerator, 0);
    const int builtInButtons[buttonActionCount] = {0, 1, 0, 1, 2, 3, 4, 5, 6};
    for (int action = 0; action < buttonActionCount; ++action)
        EXPECT_EQ(shipped.buttonFor[action], builtInButtons[action]) << action;
}

// An installed copy started by a new player, in the real game with SDL's
// disk audio driver: the loudest sample of what the title played.
class FirstStartSound : public ::testing::Test {
protected:
    TempFolder temp;
    fs::path base = temp.path() / "share" / "porukane";
    fs::path home = temp.path() / "home-data";

    void SetUp() override {
        fs::create_directories(base / "save");
        for (const char* name : {"data", "sound", "map", "text"})
            fs::create_directory_symlink(fs::path(gameFolder) / name, base / name);
        fs::copy_file(fs::path(PORUKANE_BINARY_DIR) / "default-save" / "config.ini",
                      base / "save" / "config.ini");
        writeWholeFile(base / "installed-copy.txt", "installed\n");
        // Escape on the title ends the game, a second after its music began.
        writeWholeFile(temp.path() / "quit.keys", "160 esc\n");
    }

    int loudestTitleSample() {
        std::string capture = temp.native("capture.raw");
        ProcessRun run = runIn(temp.native(), "XDG_DATA_HOME='" + home.string() +
                                                  "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk "
                                                  "SDL_DISKAUDIOFILE='" +
                                                  capture + "' '" + gameBinary + "' --data '" +
                                                  base.string() + "' --replay quit.keys");
        EXPECT_EQ(run.status, 0) << run.err;
        std::string raw = readWholeFile(capture);
        EXPECT_GT(raw.size(), 0u) << "the disk driver wrote nothing: " << run.err;
        int loudest = 0;
        for (size_t i = 0; i + 1 < raw.size(); i += 2) {
            int16_t sample;
            std::memcpy(&sample, raw.data() + i, sizeof sample);
            loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
        }
        return loudest;
    }
};

TEST_F(FirstStartSound, NewPlayerHearsTheTitleMusicAtEighty) {
    constexpr int audibleLevel = 1000; // of 32767
    EXPECT_GT(loudestTitleSample(), audibleLevel);
    std::string settings = readWholeFile(home / "porukane" / "save" / "config.ini");
    EXPECT_NE(settings.find("=80\r\n"), std::string::npos) << "the new save folder got the starting settings";
}

TEST_F(FirstStartSound, SaveFolderWithoutSettingsStaysSilent) {
    fs::create_directories(home / "porukane" / "save");
    EXPECT_EQ(loudestTitleSample(), 0);
    EXPECT_FALSE(fs::exists(home / "porukane" / "save" / "config.ini"));
}

// The player's data folder cannot be used either: the saves beside the
// data are still read (here continued), though nothing can be saved.
TEST_F(SavedCopy, ReadOnlySavesAreReadWhenNoOtherFolderCanBeMade) {
    resetWorld();
    player.maxLife = 321;
    static uint8_t record[saveFileBytes];
    encodeSaveRecord(record);
    resetWorld();
    fs::create_directories(base / "save");
    writeWholeFile(base / "save" / "SaveData01.sav",
                   std::string(reinterpret_cast<char*>(record), sizeof record));
    chmod((base / "save").c_str(), 0555);
    writeWholeFile(temp.path() / "plain", "a file where a folder would be made");
    home = temp.path() / "plain";
    writeWholeFile(temp.path() / "continue.keys", "150 z\n200 z\n");
    ProcessRun run = runHeadless("--frames 400 --input continue.keys --state", asPlayer());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\"maxLife\": 321"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find((base / "save").string() +
                           " cannot be written, nor can one be made in the player's own "
                           "data folder"),
              std::string::npos)
        << run.err;
}

// ---- one game on one save folder ---------------------------------------------------

class SaveFolderUse : public ::testing::Test {
protected:
    std::string folder = fixture::makeGameFolder();
    fs::path saves = fs::path(folder) / "save";
    TempFolder elsewhere;

    void TearDown() override {
        letGo();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    // This test program stands for another copy of the game holding the
    // save folder: exclusively (a game in a window) or shared (a headless
    // run).
    void holdSaves(bool shared) {
        ASSERT_EQ(kit::lockFolder(saves.c_str(), shared, {}), kit::FolderLock::held);
    }
    void letGo() { kit::lockFolder(elsewhere.native().c_str(), false, {}); }
    ProcessRun runHeadless() { return runIn(folder, "'" + runnerBinary + "' --dir . --frames 30"); }
};

TEST_F(SaveFolderUse, ASecondCopyOnTheSameSavesEndsSayingSo) {
    holdSaves(false);
    const std::string said = "the game is already running with the saves in " + saves.string();
    // No display: the message box cannot show, the words on stderr must.
    ProcessRun window = runIn(folder, "env -u DISPLAY -u WAYLAND_DISPLAY '" + gameBinary + "' --data '" +
                                          folder + "' --window");
    EXPECT_NE(window.status, 0);
    EXPECT_NE(window.err.find(said), std::string::npos) << window.err;
    ProcessRun runner = runHeadless();
    EXPECT_NE(runner.status, 0);
    EXPECT_NE(runner.err.find(said), std::string::npos) << runner.err;

    letGo();
    ProcessRun alone = runHeadless();
    EXPECT_EQ(alone.status, 0) << alone.err;
}

// A save killed before its rename left its temporary: the next start
// removes those of the game's own files in the save folder, and only while
// no other copy holds the folder (one of theirs may be a save under way).
TEST_F(SaveFolderUse, TemporariesLeftBySavesCutShortGoAtStartUp) {
    const std::vector<std::string> left = {"SaveData01.sav.tmp-a1B2c3", "SaveData03.sav.tmp-XXXXXX",
                                           "SaveData0-1.sav.tmp-000000", "SaveData02.sav.bad.tmp-q1w2e3",
                                           "config.ini.tmp-Zz9yX8"};
    const std::vector<std::string> kept = {"gamecontrollerdb.txt.tmp-a1B2c3", "SaveData01.sav.tmp-a1B2c",
                                           "SaveDataX.sav.tmp-a1B2c3", "notes.txt", "SaveData01.sav"};
    for (const std::string& name : left) writeWholeFile(saves / name, "half a save");
    for (const std::string& name : kept) writeWholeFile(saves / name, "kept");
    fs::create_directories(fs::path(folder) / "map" / "SaveData02.sav.tmp-a1B2c3");
    writeWholeFile(fs::path(folder) / "SaveData01.sav.tmp-a1B2c3", "not in the save folder");

    // Headless copies share the folder; the one that is not alone with it
    // removes nothing.
    holdSaves(true);
    ProcessRun shared = runHeadless();
    ASSERT_EQ(shared.status, 0) << shared.err;
    for (const std::string& name : left) EXPECT_TRUE(fs::exists(saves / name)) << name;

    letGo();
    ProcessRun alone = runHeadless();
    ASSERT_EQ(alone.status, 0) << alone.err;
    for (const std::string& name : left) {
        EXPECT_FALSE(fs::exists(saves / name)) << name;
        EXPECT_NE(alone.err.find(name), std::string::npos) << alone.err;
    }
    for (const std::string& name : kept) EXPECT_TRUE(fs::exists(saves / name)) << name;
    EXPECT_TRUE(fs::exists(fs::path(folder) / "map" / "SaveData02.sav.tmp-a1B2c3"));
    EXPECT_TRUE(fs::exists(fs::path(folder) / "SaveData01.sav.tmp-a1B2c3"));
}

// ---- the keyboard map --------------------------------------------------------------

class RemappedKeyboard : public ::testing::Test {
protected:
    static constexpr int floorTile = 36;
    static constexpr int floorTop = 352; // sprite y standing on row 13
    static constexpr int startX = 200;

    // The room is 30 tiles wide and 15 rows high, empty but for a solid floor in the two bottom
    // rows, so the hero can walk either way without meeting a wall.
    void SetUp() override {
        harness::start();
        fixture::MapLayout room;
        room.width = 30;
        room.rows.assign(15, "");
        room.rows[13] = std::string(30, '#');
        room.rows[14] = std::string(30, '#');
        room.legend = {{'#', floorTile}};
        room.attributes = {{floorTile, 13}};
        harness::writeMap("Slime_01", room);
        ASSERT_TRUE(harness::enterMap("Slime_01", startX, floorTop));
    }
    // The file must be gone before readConfig runs: reading without it brings back the usual keys
    // for later tests.
    void TearDown() override {
        kit::headless::setKeysHeld({});
        fs::remove(fs::path(harness::gameFolder()) / "save" / "config.ini");
        readConfig();
    }
    void useConfig(const std::string& keyboardSection) {
        fs::create_directories(fs::path(harness::gameFolder()) / "save");
        writeWholeFile(fs::path(harness::gameFolder()) / "save" / "config.ini", keyboardSection);
        // The capture spans just readConfig, so reports holds what the map's reader said and
        // nothing else.
        testing::internal::CaptureStderr();
        readConfig();
        reports = testing::internal::GetCapturedStderr();
    }
    // Returns the signed distance walked, positive to the right. The hero is put back at the start
    // first, so several walks in one test do not add up.
    int walkHolding(const std::string& key) {
        harness::placeHero(startX, floorTop);
        kit::headless::setKeysHeld({key});
        harness::runFrames(30);
        kit::headless::setKeysHeld({});
        // A few frames with no key held let the released key take effect before the distance is
        // read.
        harness::runFrames(5);
        return player.x - startX;
    }
    std::string reports;
};

TEST_F(RemappedKeyboard, RemappedKeyDrivesTheHero) {
    // One direction may have several keys, parted by commas, and a key's name may contain a space.
    useConfig("[Keyboard]\r\nRight=L\r\nLeft=J, Keypad 4\r\n");
    EXPECT_EQ(reports, "");
    EXPECT_GT(walkHolding("L"), 32);
    EXPECT_EQ(walkHolding("Right"), 0); // the cursor key is no longer right
    EXPECT_LT(walkHolding("J"), -32);
    EXPECT_LT(walkHolding("Keypad 4"), -32);
    EXPECT_EQ(walkHolding("Left"), 0);
}

TEST_F(RemappedKeyboard, KeyTakenFromAButtonLeavesIt) {
    // Z is button 0 (jump) by default; given to Right, it no longer jumps.
    useConfig("[Keyboard]\r\nRight=Z\r\n");
    EXPECT_GT(walkHolding("Z"), 32);
    // A jump would have changed the height, so an unchanged y shows that the button lost the key.
    EXPECT_EQ(player.y, floorTop);
}

TEST_F(RemappedKeyboard, MistakesAreReportedAndTheUsualKeysKept) {
    // Entries are taken in the order Up, Down, Left, Right, Button1..10.
    useConfig("[Keyboard]\r\nRight=L\r\nLeft=L\r\nButton1=NoSuchKey\r\n");
    EXPECT_NE(reports.find("Right: key 'L' is already given to Left; keeping its usual keys"),
              std::string::npos)
        << reports;
    // A bad entry does not spoil the rest: Left still gets L below, while Right, which lost L to
    // it, keeps the cursor key.
    EXPECT_NE(reports.find("Button1: unknown key 'NoSuchKey'"), std::string::npos) << reports;
    EXPECT_LT(walkHolding("L"), -32);
    EXPECT_GT(walkHolding("Right"), 32);
}

} // namespace
