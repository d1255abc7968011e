// The routes' save checkpoints: porukane-headless compares the owned items a
// save slot's file holds (save1items .. save3items) without loading it into
// the running game.
#include "field/reset_world.h"
#include "frame/game_state.h"
#include "hero/player_state.h"
#include "items/item_catalogue.h"
#include "persist/save_slots.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string runnerBinary = PORUKANE_BINARY_DIR "/tools/headless/porukane-headless";

class SaveCheckpoints : public ::testing::Test {
protected:
    TempFolder folder;

    // The built game's files beside a save folder of the test's own: slot 1
    // saved with the four treasures, slot 2 cut short, slot 3 empty.
    void SetUp() override {
        for (const char* shared : {"data", "sound", "map", "text"})
            fs::create_directory_symlink(fs::path(PORUKANE_GAME_DIR) / shared, folder.path() / shared);
        fs::create_directories(folder.path() / "save");
        game.baseFolder.assign(folder.native().c_str());
        resetWorld();
        for (int treasure : {ownedFireRuby, ownedAquaSapphire, ownedWindEmerald, ownedEarthDiamond})
            player.ownedItem[treasure] = 1;
        ASSERT_EQ(writeSaveSlot(1), 1);
        std::string whole = readWholeFile(folder.path() / "save" / "SaveData01.sav");
        writeWholeFile(folder.path() / "save" / "SaveData02.sav", whole.substr(0, whole.size() / 2));
        resetWorld();
    }
    // Runs the title for 300 frames with the checkpoints; the exit status and what it said.
    int run(const std::string& checkpoints, std::string& said) {
        writeWholeFile(folder.path() / "route.check", checkpoints);
        std::string command = "'" + runnerBinary + "' --dir '" + folder.native() +
                              "' --frames 300 --check '" + folder.native("route.check") +
                              "' > /dev/null 2> '" + folder.native("said.txt") + "'";
        int status = std::system(command.c_str());
        said = readWholeFile(folder.path() / "said.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(SaveCheckpoints, CompareTheSavedItemsOfEachSlot) {
    struct Case {
        const char* checkpoints;
        int status;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        // Read, not loaded: the title's game still owns nothing.
        {"300 saved save1items=2,3,4,5 items=-\n", 0, {"checkpoint saved (frame 300): ok"}},
        {"300 saved save1items=2,3,4\n", 3, {"save1items is 2,3,4,5, expected 2,3,4"}},
        {"300 cut save2items=-\n", 3, {"save2items is no save, expected -"}},
        {"300 empty save3items=2\n", 3, {"save3items is no save, expected 2"}},
        {"300 bad save1items=treasures\n", 2, {"line 1: bad value 'treasures' for save1items"}},
        {"300 bad save4items=2\n", 2, {"line 1: unknown key 'save4items'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.checkpoints);
        std::string said;
        EXPECT_EQ(run(c.checkpoints, said), c.status) << said;
        for (const std::string& part : c.said) EXPECT_NE(said.find(part), std::string::npos) << said;
    }
    // The slot cut short is left as it was.
    EXPECT_EQ(fs::file_size(folder.path() / "save" / "SaveData02.sav"),
              static_cast<uintmax_t>(saveFileBytes / 2));
}

} // namespace
