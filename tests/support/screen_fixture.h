// The screen tests' fixture: a fresh save folder and home maps, saved games
// to list, and the title entered and chosen from through the real main loop.
#pragma once

#include "support/field_harness.h"
#include "support/map_fixture.h"
#include "support/screen_driver.h"

#include "field/reset_world.h"
#include "frame/config.h"
#include "frame/input.h"
#include "frame/language.h"
#include "frame/text_buffer.h"
#include "hero/player_state.h"
#include "persist/save_slots.h"
#include "screens/title.h"
#include "ui/screen_state.h"
#include "world/world_flags.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace screen_fixture {

using fixture::floorMap;
using fixture::MapLayout;
using screen_driver::hold;
using screen_driver::idle;
using screen_driver::press;
using screen_driver::runPass;
using screen_driver::runPasses;
using screen_driver::runQueued;

constexpr int windowFrames = 20; // a window opens or closes in 16 frames

inline int decide() {
    return buttonBit(config.buttonFor[actionDecide]);
}
inline int cancel() {
    return buttonBit(config.buttonFor[actionCancel]);
}

inline std::string text(const TextBuffer& buffer) {
    return buffer.text();
}

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness::start();
        screen_driver::clearQueue();
        std::filesystem::path save = std::filesystem::path(harness::gameFolder()) / "save";
        std::filesystem::remove_all(save);
        std::filesystem::create_directories(save);
        readConfig();
        harness::writeMap("Home_01", floorMap());
        harness::writeMap("Practice_01", floorMap(30));
        currentSlot = 1;
    }
    void TearDown() override {
        screen_driver::clearQueue();
        setLanguage(Language::japanese);
    }

    std::filesystem::path savePath(const std::string& name) const {
        return std::filesystem::path(harness::gameFolder()) / "save" / name;
    }
    // A saved game in slot: life raised to maxLife.
    void saveGameWithMaxLife(int slot, int maxLife) {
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
        for (int i = 0; i < entry; ++i) {
            hold(padDown);
            idle(8);
        }
        press(decide());
        runQueued();
    }
    // The configuration pop-up open on its first page (the title's 設定).
    void openConfig() {
        enterTitle();
        chooseMainEntry(3);
        idle(windowFrames);
        runQueued();
        ASSERT_EQ(currentSlot, 4);
        ASSERT_EQ(popup.popupPhase, popupActive);
    }
    // From the title's main menu, the start menu of the slot at entry, then
    // its choice after downs rows (0 continue, 1 new game), decided.
    void chooseStart(int entry, int downs) {
        chooseMainEntry(entry);
        idle(windowFrames);
        for (int i = 0; i < downs; ++i) {
            hold(padDown);
            idle(10);
        }
        press(decide());
        idle(windowFrames);
        runQueued();
    }
};

} // namespace screen_fixture
