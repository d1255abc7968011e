// The field menu: moving through it, what it describes, using items, and
// closing it, driven through the real main loop.
#include "frame/files.h"
#include "frame/game_state.h"
#include "frame/input.h"
#include "frame/language.h"
#include "frame/sound.h"
#include "hero/field_event.h"
#include "hero/player_state.h"
#include "screens/field_menu.h"
#include "support/field_harness.h"
#include "support/screen_driver.h"
#include "support/screen_fixture.h"
#include "support/temp_folder.h"
#include "ui/screen_state.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace screen_fixture;

namespace {

// ---- field menu ----------------------------------------------------------------

class FieldMenuTest : public ScreenTest {
protected:
    // Enters a map and opens the menu over it. It returns void because a failing ASSERT leaves the
    // function it stands in with a plain return.
    void openIn(const char* mapName) {
        ASSERT_TRUE(harness::enterMap(mapName, 200, 384));
        runPass(); // the field on screen, to be dimmed under the menu
        openFieldMenu();
        runPasses(2); // the fade in ends with the second frame
        ASSERT_EQ(game.scene, sceneFieldMenu);
    }
    // The menu of a hero with some levels and items, its cursor on an item.
    void showMenuOfAMidGameHero() {
        // Levels, items and life are set before the menu opens, the cursor after it. Position and
        // index have to agree: entry 8 lies at (320, 216), and the shot level of 3 gives it
        // something to describe.
        player.shieldLevel = 2;
        player.shotLevel[1] = 3;
        player.shotLevel[3] = 5;
        player.ownedItem[0] = player.ownedItem[2] = player.ownedItem[6] = player.ownedItem[9] = 1;
        player.life = 100;
        openIn("Practice_01");
        menuCursor.x = 320;
        menuCursor.y = 216;
        menuCursor.index = 8;
        runPasses(30);
    }
};

// One move: the cursor's place and entry before, the direction bits held for it, and the place and
// entry expected after. A move that must not happen has the same values on both sides.
struct MenuMove {
    int x, y, entry;
    int bits;
    int toX, toY, toEntry;
};
// Lets a failing case be reported by its start and buttons instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const MenuMove& m) {
    return out << "(" << m.x << ", " << m.y << ") entry " << m.entry << " bits " << m.bits;
}

// The base fixture is already a test class of its own, so the parameter is added through
// WithParamInterface and not through TestWithParam, which would bring in a second Test base.
class FieldMenuMoveTest : public FieldMenuTest, public ::testing::WithParamInterface<MenuMove> {};

TEST_P(FieldMenuMoveTest, Move) {
    const MenuMove& m = GetParam();
    openIn("Practice_01");
    // The cursor is put in place directly, so each case starts where it wants without a walk
    // through other entries. All three fields are needed, as the menu keeps the position and the
    // index separately.
    menuCursor.x = m.x;
    menuCursor.y = m.y;
    menuCursor.index = m.entry;
    hold(m.bits);
    // Nine frames with nothing held let the glide finish before the position is read.
    idle(9);
    runQueued();
    EXPECT_EQ(menuCursor.moving, 0);
    EXPECT_EQ(menuCursor.x, m.toX);
    EXPECT_EQ(menuCursor.y, m.toY);
    EXPECT_EQ(menuCursor.index, m.toEntry);
    int x = 0, y = 0;
    // Asks the menu itself where the resulting entry lies. This catches a table row whose position
    // and entry do not belong together.
    fieldMenuEntryPosition(menuCursor.index, x, y);
    EXPECT_EQ(x, menuCursor.x) << "the entry stays the one under the cursor";
    EXPECT_EQ(y, menuCursor.y);
}

// Entries 0 to 11 fill four columns of three rows, counted downwards: column 2, row 2 is 2 * 3 + 2
// = 8, at (320, 216). Entries 12 to 21 form one line at y 296. Moves between the two go to chosen
// neighbours and need not be reversible: down from 8 reaches 16, while 15 also leads up to 8. The
// last four cases hold two directions: down wins over up and over right, right wins over left, and
// up in the top row does not stop right.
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
    // Descriptions are read from the player's state at the time of the call, so no menu has to be
    // open. Entry 3 has text at once, since the defence level is already 1.
    describeFieldMenuEntry(3, title, line2, line3);
    EXPECT_EQ(text(title), "ディフェンスレベル (LV1)");
    EXPECT_EQ(text(line2), "このLVが高いほど受けるダメージが減ります。");
    describeFieldMenuEntry(16, title, line2, line3);
    EXPECT_EQ(text(title), "") << "the wind emerald is not owned";
    describeFieldMenuEntry(8, title, line2, line3);
    EXPECT_EQ(text(title), "") << "no wide shot yet";
    player.shotLevel[1] = 3;
    // Item n is listed as entry 12 + n, so owning item 4 fills entry 16. The same two entries that
    // were blank above must now have text.
    player.ownedItem[4] = 1;
    describeFieldMenuEntry(8, title, line2, line3);
    EXPECT_EQ(text(title), "ワイドショット (LV3)");
    describeFieldMenuEntry(16, title, line2, line3);
    EXPECT_EQ(text(title), "ウィンドエメラルド [イベントアイテム]");
    EXPECT_EQ(text(line3), "翠輝く風の象徴。");
}

// One attempt to use an item. The flag decides both the buttons the test presses and the outcome
// it expects.
struct ItemUse {
    const char* what;
    const char* map;
    int entry;
    int life;
    bool used;
};
std::ostream& operator<<(std::ostream& out, const ItemUse& use) {
    return out << use.what;
}

class FieldMenuItemTest : public FieldMenuTest, public ::testing::WithParamInterface<ItemUse> {};

TEST_P(FieldMenuItemTest, UseOrRefusal) {
    const ItemUse& use = GetParam();
    // Both items are owned in each case, so a refusal can only come from the life or the map.
    player.ownedItem[0] = player.ownedItem[1] = 1;
    openIn(use.map);
    // Life is set once the menu is open, just before the item is tried, so this is the value the
    // potion meets.
    player.life = use.life;
    menuCursor.x = use.entry == menuEntryPotion ? 48 : 96;
    menuCursor.y = 296;
    menuCursor.index = use.entry;
    press(decide());
    idle(windowFrames);
    // The question opens on no, so up is needed to reach yes. Each wait of windowFrames lets a
    // window finish moving before the next button.
    hold(padUp);
    idle(9);
    press(decide());
    idle(windowFrames);
    // A refusal puts one more window on screen, which needs its own decide. After a successful use
    // there is none to close.
    if (!use.used) {
        idle(windowFrames); // the refusal
        press(decide());
        idle(windowFrames);
    }
    // Stop right after: the field would run the return to the surface.
    while (screen_driver::queuedFrames() > 0 && game.scene == sceneFieldMenu) runPass();
    // The first item belongs to the potion's entry, so subtracting that entry gives the item's
    // index: 0 for the potion, 1 for the crystal.
    int owned = player.ownedItem[use.entry - menuEntryPotion];
    EXPECT_EQ(owned, use.used ? 0 : 1);
    if (use.entry == menuEntryPotion) {
        // A potion fills life from 40 to 128. At 128 it is refused, and life and potion both stay.
        EXPECT_EQ(player.life, use.used ? 128 : use.life);
        EXPECT_EQ(game.scene, sceneFieldMenu);
    } else {
        // A used crystal leaves the menu with only the return event set; a refused one leaves
        // scene and event untouched.
        EXPECT_EQ(game.scene, use.used ? sceneField : sceneFieldMenu);
        EXPECT_EQ(fieldEvent, use.used ? fieldEventReturnCrystal : fieldEventNone);
    }
}

// For the potion the life decides, for the crystal the map. Each item has one case that works and
// one that is refused.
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
    EXPECT_EQ(playerLatches.fireLatch, 1) << "a button still held must not fire";
}

TEST_F(FieldMenuTest, GoldenFieldMenu) {
    showMenuOfAMidGameHero();
    EXPECT_EQ(screen_driver::compareWithGolden("field_menu"), "");
}

TEST_F(FieldMenuTest, GoldenFieldMenuInEnglish) {
    // The language is switched before the hero's menu is shown, so its texts are English from the
    // first frame.
    setLanguage(Language::english);
    showMenuOfAMidGameHero();
    EXPECT_EQ(screen_driver::compareWithGolden("field_menu_en"), "");
}
} // namespace
