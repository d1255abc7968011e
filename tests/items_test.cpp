// The item catalogue, item boxes, pickups and the shop, driven through the
// real game in headless mode with fixture maps and shop files.
#include "field/field.h"
#include "field/field_events.h"
#include "frame/assets.h"
#include "frame/config.h"
#include "frame/game_state.h"
#include "frame/input.h"
#include "hero/field_event.h"
#include "hero/player_state.h"
#include "items/item_boxes.h"
#include "items/item_catalogue.h"
#include "items/pickups.h"
#include "kit/headless.h"
#include "kit/kit.h"
#include "screens/shop.h"
#include "support/field_harness.h"
#include "support/modal_input.h"
#include "ui/message_window.h"
#include "ui/screen_state.h"
#include "world/area.h"
#include "world/tile_map.h"
#include "world/world_flags.h"

#include <gtest/gtest.h>

#include <climits>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using modal::Held;
using modal::InputScript;
using modal::pressIn;

// These are bit masks of held buttons. They go in through the same argument as the pad directions
// such as padDown, both in Held and in harness::runFrames.
constexpr int decideBits = buttonBit(0); // Z
constexpr int cancelBits = buttonBit(1); // X
constexpr int heroX = 128;               // centre column 5
// Cells are 32 pixels wide and high. The centre column is (128 + 32) / 32 = 5, the top row is 352
// / 32 = 11, and the feet are at 13 * 32 = 416, the top of the floor laid by room().
constexpr int heroY = 352;               // rows 11 and 12, standing on row 13
constexpr int solidTile = 20;

// Builds a map of exactly one screen, 20 by 15 cells or 640 by 480 pixels. Rows 0 to 12 are empty
// and rows 13 and 14 are the floor the hero stands on. Each box is given as column, row and item
// number.
fixture::MapLayout room(std::vector<fixture::MapObject> boxes = {}) {
    fixture::MapLayout layout;
    layout.width = 20;
    layout.rows.assign(13, "");
    layout.rows.push_back("####################");
    layout.rows.push_back("####################");
    layout.legend['#'] = solidTile;
    layout.attributes[solidTile] = 13;
    layout.boxes = std::move(boxes);
    return layout;
}

// Gives each test a freshly started game with the hero standing in an empty room. Tests that need
// boxes call enter() again with their own layout, which overwrites the same map and puts the hero
// back at the start position.
class ItemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness::start();
        enter(room());
        // Drops the sounds of starting up and entering the map, so a later call returns only what
        // the test itself caused.
        modal::takeSounds();
    }
    void enter(const fixture::MapLayout& layout) {
        harness::writeMap("Main_01", layout);
        // A failed ASSERT ends only this function, not the test that called it. The macro also
        // needs the function to return void.
        ASSERT_TRUE(harness::enterMap("Main_01", heroX, heroY));
    }
    // One field frame; a box window opened in it closes by a decide press.
    int runFieldFrame(std::function<Held(int)> script = pressIn({{40, 41}}, decideBits)) {
        // A window runs its own frames inside the single field frame, so the script is asked for
        // input in each of those and counts them. Frame 0 is the main loop's own. A result of 1
        // therefore means that no window opened.
        InputScript input(std::move(script));
        harness::runFrames(1);
        return input.frames();
    }
};

// ---- grantItem ---------------------------------------------------------------------

struct GrantCase {
    int item;
    const char* caption;
    const char* message;
    const char* thirdLine;
    // Reads the global player after the grant. The expected values count from a new game, so the
    // hero must be reset before each case.
    std::function<bool(const PlayerState&)> effect; // on a new-game hero
};

// Keys 5 and life 128 are what a new hero starts with; checking them shows that a coin item
// touches nothing but the coins.
bool onlyCoins(const PlayerState& p, int coins) {
    return p.coins == coins && p.keys == 5 && p.life == 128;
}

TEST_F(ItemsTest, GrantItemOverTheWholeCatalogue) {
    // The maxima start at 128 and rise by 16, taking the current value along, hence 144 twice. The
    // normal shot starts at level 1, so its first grant already says the level went up, while the
    // others start at 0 and are learnt. From 23 on, the owned slot is the item number minus 21, so
    // item 31 is slot 10; items 20 and 21 take slots 0 and 1, as 22 is keys and has none.
    const GrantCase cases[] = {
        {0, "Get : コイン 1枚", "コインが1枚増えました！", "", [](auto& p) { return onlyCoins(p, 1); }},
        {1, "Get : コイン 5枚", "コインが5枚増えました！", "", [](auto& p) { return onlyCoins(p, 5); }},
        {2, "Get : コイン 10枚", "コインが10枚増えました！", "", [](auto& p) { return onlyCoins(p, 10); }},
        {3, "Get : コイン 30枚", "コインが30枚増えました！", "", [](auto& p) { return onlyCoins(p, 30); }},
        {4, "Get : コイン 50枚", "コインが50枚増えました！", "", [](auto& p) { return onlyCoins(p, 50); }},
        {5, "Get : コイン 100枚", "コインが100枚増えました！", "", [](auto& p) { return onlyCoins(p, 100); }},
        {6, "Get : コイン 200枚", "コインが200枚増えました！", "", [](auto& p) { return onlyCoins(p, 200); }},
        {7, "Get : コイン 300枚", "コインが300枚増えました！", "", [](auto& p) { return onlyCoins(p, 300); }},
        {8, "Get : ライフアップ", "ライフポイントの最大値が増えました！", "",
         [](auto& p) { return p.maxLife == 144 && p.life == 144; }},
        {9, "Get : マジックアップ", "マジックポイントの最大値が増えました！", "",
         [](auto& p) { return p.maxMagic == 144 && p.magic == 144.0; }},
        {10, "Get : マジックリカバリー", "マジック自然回復LVが上がりました！", "",
         [](auto& p) { return p.magicRecoveryLevel == 2; }},
        {11, "Get : ディフェンスアップ", "ディフェンスLVが上がりました！", "",
         [](auto& p) { return p.defenceLevel == 2; }},
        {12, "Get : スピードアップ", "スピードLVが上がりました！", "",
         [](auto& p) { return p.speedLevel == 2; }},
        {13, "Get : ジャンプアップ", "ジャンプLVが上がりました！", "",
         [](auto& p) { return p.jumpLevel == 2; }},
        {14, "Get : シールドリング", "シールドを覚えました！", "",
         [](auto& p) { return p.shieldLevel == 1; }},
        {15, "Get : ノーマルショット", "ノーマルショットLVが上がりました！", "",
         [](auto& p) { return p.shotLevel[0] == 2; }},
        {16, "Get : ワイドショット", "ワイドショットを覚えました！", "",
         [](auto& p) { return p.shotLevel[1] == 1; }},
        {17, "Get : レーザーショット", "レーザーショットを覚えました！", "",
         [](auto& p) { return p.shotLevel[2] == 1; }},
        {18, "Get : ブレイクショット", "ブレイクショットを覚えました！", "",
         [](auto& p) { return p.shotLevel[3] == 1; }},
        {19, "Get : マジカルショット", "マジカルショットを覚えました！", "",
         [](auto& p) { return p.shotLevel[4] == 1; }},
        {20, "Get : ライフポーション", "ライフポーションを獲得しました！", "使うと1回だけLPを回復できます。",
         [](auto& p) { return p.ownedItem[0] == 1; }},
        {21, "Get : リターンクリスタル", "リターンクリスタルを獲得しました！",
         "使うと1回だけ地上に帰還できます。", [](auto& p) { return p.ownedItem[1] == 1; }},
        {22, "Get : 鍵 × 3", "鍵を3つ獲得しました！", "", [](auto& p) { return p.keys == 8; }},
        {23, "Get : ファイアルビー", "四宝のひとつ、", "ファイアルビーを取り返しました！",
         [](auto& p) { return p.ownedItem[2] == 1; }},
        {24, "Get : アクアサファイア", "四宝のひとつ、", "アクアサファイアを取り返しました！",
         [](auto& p) { return p.ownedItem[3] == 1; }},
        {25, "Get : ウィンドエメラルド", "四宝のひとつ、", "ウィンドエメラルドを取り返しました！",
         [](auto& p) { return p.ownedItem[4] == 1; }},
        {26, "Get : アースダイヤ", "四宝のひとつ、", "アースダイヤを取り返しました！",
         [](auto& p) { return p.ownedItem[5] == 1; }},
        {27, "Get : ゴールドカード", "ゴールドカードを獲得しました！",
         "全てのショップで2割引で買い物できます。", [](auto& p) { return p.ownedItem[6] == 1; }},
        {28, "Get : ショットパワーアップ", "ショットパワーアップを獲得しました！",
         "全ショットの威力が少し上昇します。", [](auto& p) { return p.ownedItem[7] == 1; }},
        {29, "Get : ショットレンジアップ", "ショットレンジアップを獲得しました！",
         "全ショットの飛距離が少し伸びます。", [](auto& p) { return p.ownedItem[8] == 1; }},
        {30, "Get : ショットスピードアップ", "ショットスピードアップを獲得しました！",
         "全ショットの連射速度が少し速くなります。", [](auto& p) { return p.ownedItem[9] == 1; }},
        {31, "Get : デストロイパワー", "デストロイパワーを獲得しました！",
         "全ショットで壁が壊せるようになります。", [](auto& p) { return p.ownedItem[10] == 1; }},
    };
    for (const GrantCase& c : cases) {
        // Without a new start the gains would add up: item 1 after item 0 would leave 6 coins
        // instead of 5.
        harness::start();
        grantItem(c.item);
        EXPECT_STREQ(itemWindowText.caption.text(), c.caption) << "item " << c.item;
        EXPECT_STREQ(itemWindowText.message.text(), c.message) << "item " << c.item;
        EXPECT_STREQ(itemWindowText.thirdLine.text(), c.thirdLine) << "item " << c.item;
        EXPECT_TRUE(c.effect(player)) << "item " << c.item;
    }
}

TEST_F(ItemsTest, SecondGrantOfALearntSkillSaysTheLevelWentUp) {
    // These are the skills that start at level 0. The normal shot is left out because its message
    // is the same from the first grant on.
    const std::pair<int, const char*> cases[] = {
        {14, "シールドLVが上がりました！"},         {16, "ワイドショットLVが上がりました！"},
        {17, "レーザーショットLVが上がりました！"}, {18, "ブレイクショットLVが上がりました！"},
        {19, "マジカルショットLVが上がりました！"},
    };
    for (auto [item, message] : cases) {
        grantItem(item);
        grantItem(item);
        // The second grant has replaced the text of the first, so only the wording for a raised
        // level is left to compare.
        EXPECT_STREQ(itemWindowText.message.text(), message) << "item " << item;
    }
    EXPECT_EQ(player.shieldLevel, 2);
    EXPECT_EQ(player.shotLevel[4], 2);
}

TEST_F(ItemsTest, SecondPotionFillsLifeAndNumbersBeyondTheCatalogueDoNothing) {
    // One potion is the most the hero can own. With the slot already at 1, another potion is used
    // up at once: life goes from 10 to its maximum and the slot stays at 1.
    player.ownedItem[ownedLifePotion] = 1;
    player.life = 10;
    grantItem(itemLifePotion);
    EXPECT_EQ(player.life, player.maxLife);
    EXPECT_EQ(player.ownedItem[ownedLifePotion], 1);

    PlayerState before = player;
    // The catalogue ends at 31. The potion granted above left its texts in the window, so the
    // empty strings also show that a number without an entry clears them.
    for (int item : {32, 35, 99, -1}) {
        grantItem(item);
        EXPECT_STREQ(itemWindowText.caption.text(), "");
        EXPECT_STREQ(itemWindowText.message.text(), "");
        EXPECT_EQ(player.coins, before.coins);
        EXPECT_EQ(player.keys, before.keys);
    }
}

// The text lookups need no running game, so this is a plain test without the fixture.
TEST(ItemCatalogue, ShopAndMenuTexts) {
    EXPECT_STREQ(itemShopName(22), "鍵 × 3");
    // The second argument picks the description line, 0 or 1. An item with a single line gives an
    // empty string for the other, not a null pointer.
    EXPECT_STREQ(itemShopDescription(22, 0), "アイテムボックスを開けることができる鍵3つセット。");
    EXPECT_STREQ(itemShopDescription(20, 1), "一度使うと無くなる、使い捨てアイテム。");
    EXPECT_STREQ(itemShopDescription(8, 1), "");
    // The edges of what the shop does not sell: coins 0 to 7, treasures 23 to 26 and destroy power
    // 31, then one number past either end of the catalogue.
    for (int unsold : {0, 7, 23, 26, 31, 32, -1}) {
        EXPECT_STREQ(itemShopName(unsold), "") << unsold;
        EXPECT_STREQ(itemShopDescription(unsold, 0), "") << unsold;
    }
    // The menu functions take the owned slot, not the item number. Slot 10 is the last one and
    // belongs to item 31; slot 11 gives an empty text.
    EXPECT_STREQ(ownedItemMenuLabel(10), "デストロイパワー [イベントアイテム]");
    EXPECT_STREQ(ownedItemMenuLine(10, 1), "全ショットで壊せる壁等が破壊できるようになります。");
    EXPECT_STREQ(ownedItemMenuLine(5, 1), "琥珀色に染まった大地の象徴。");
    EXPECT_STREQ(ownedItemMenuLabel(11), "");
}

// ---- item boxes ----------------------------------------------------------------------

TEST_F(ItemsTest, OneKeyOpensTheFirstOfTwoBoxesSideBySide) {
    // The hero's centre column is 5, so the box there is the one in reach. It holds item 2, worth
    // 10 coins; its neighbour in column 6 holds item 3, worth 30.
    enter(room({{5, 12, 2}, {6, 12, 3}}));
    player.keys = 1;
    // Frames 0 to 19 are taken by the main loop, the box pictures and the window sliding open. The
    // wait then lasts from 20 to 40, where decide goes down, and 16 closing frames bring the total
    // to 57.
    int frames = runFieldFrame();
    EXPECT_EQ(itemBoxes[0].closed, 0);
    EXPECT_EQ(itemBoxes[1].closed, 1);
    EXPECT_EQ(player.keys, 0);
    EXPECT_EQ(player.coins, 10);
    EXPECT_EQ(worldFlags.itemBoxOpened[mapFlagRow()][0], 1);
    EXPECT_EQ(worldFlags.itemBoxOpened[mapFlagRow()][1], 0);
    // Main loop, three opening pictures, window opening, wait up to frame
    // 40, window closing.
    EXPECT_EQ(frames, 1 + 3 + 16 + (40 - 20 + 1) + 16);
    std::vector<std::string> sounds = modal::takeSounds();
    for (const char* sound :
         {"se_boxopen01.wav", "se_boxopen02.wav", "se_windowopen.wav", "se_windowclose.wav"})
        EXPECT_TRUE(modal::contains(sounds, sound)) << sound;
    EXPECT_EQ(playerLatches.jumpLatch, 1);

    // Walking on to the second box does nothing without a key ...
    harness::placeHero(heroX + 32, heroY);
    // The hero's centre is now (160 + 32) / 32 = 6, in front of the second box. A single frame
    // means no window ran.
    EXPECT_EQ(runFieldFrame(), 1);
    EXPECT_EQ(itemBoxes[1].closed, 1);
    // ... until a key is gained.
    player.keys = 1;
    runFieldFrame();
    EXPECT_EQ(itemBoxes[1].closed, 0);
    // The 10 coins of the first box plus the 30 of the second.
    EXPECT_EQ(player.coins, 40);
}

TEST_F(ItemsTest, TheColumnReachedFollowsTheHerosSpeed) {
    enter(room({{6, 12, 0}}));
    // Each pair lies on both sides of a column border. Standing still, (160 + 32) / 32 is 6 but
    // (150 + 32) / 32 is 5. Moving right, 150 gives 198 / 32 = 6 and 140 gives 188 / 32 = 5.
    // Moving left, 176 gives 192 / 32 = 6 and 150 gives 166 / 32 = 5. The box reached is thus up
    // to half a cell ahead of the hero.
    struct {
        double vx;
        int x;
        bool reaches;
    } cases[] = {
        {0, 160, true},  {0, 150, false},  // still: the centre column
        {1, 150, true},  {1, 140, false},  // moving right: (x + 48) / 32
        {-1, 176, true}, {-1, 150, false}, // moving left: (x + 16) / 32
    };
    for (const auto& c : cases) {
        harness::placeHero(c.x, heroY);
        player.vx = c.vx;
        // The result is the index of the box, or -1 for none, so 0 here means the only box on the
        // map.
        EXPECT_EQ(itemBoxAtHero() == 0, c.reaches) << "vx " << c.vx << " x " << c.x;
    }
}

TEST_F(ItemsTest, BoxOnASolidCellNeverOpens) {
    fixture::MapLayout layout = room({{5, 11, 5}});
    // Five empty cells and then a solid one, which puts the solid cell in column 5, right under
    // the box.
    layout.rows[11] = ".....#";
    enter(layout);
    harness::placeHero(heroX, heroY);
    EXPECT_EQ(itemBoxAtHero(), -1);
    // Called directly, so that the refusal is seen in openItemBox itself: no key is spent although
    // the hero has five.
    openItemBox();
    EXPECT_EQ(player.keys, 5);
    EXPECT_EQ(itemBoxes[0].closed, 1);
    EXPECT_EQ(player.coins, 0);
}

TEST_F(ItemsTest, BoxesClampCoinsAndKeys) {
    // Both boxes are in the hero's column, one in each of the two rows he covers. A field frame
    // opens one of them, in the order listed here: first the 300 coins, where 9800 + 300 stops at
    // 9999, then the keys.
    enter(room({{5, 12, 7}, {5, 11, 22}}));
    player.coins = 9800;
    runFieldFrame();
    EXPECT_EQ(player.coins, 9999);
    player.keys = 98;
    runFieldFrame();
    EXPECT_EQ(player.keys, 99) << "98 + 3 - 1 is kept at 99";
}

// A box holding a number beyond the catalogue opens empty: the key is spent,
// nothing is gained, the window has no texts; its icon is drawn from the
// sheet where there is one (32..35, the switches) and not at all past it.
TEST_F(ItemsTest, BoxBeyondTheCatalogueOpensEmpty) {
    for (int item : {32, 35, 36, 1000, -1}) {
        // The flag lives in worldFlags and outlasts the map. It has to be cleared before entering,
        // or the box opened in the previous round would be loaded as already open.
        worldFlags.itemBoxOpened[mapFlagRow()][0] = 0;
        enter(room({{5, 12, item}}));
        player.keys = 2;
        player.coins = 0;
        runFieldFrame();
        EXPECT_EQ(itemBoxes[0].closed, 0) << item;
        EXPECT_EQ(player.keys, 1) << item;
        EXPECT_EQ(player.coins, 0) << item;
        EXPECT_EQ(player.maxLife, 128) << item;
        EXPECT_STREQ(itemWindowText.caption.text(), "") << item;
        EXPECT_STREQ(itemWindowText.message.text(), "") << item;
        EXPECT_STREQ(itemWindowText.thirdLine.text(), "") << item;
    }
}

TEST_F(ItemsTest, QuitDuringTheWindowKeepsTheKeyAndTheBoxClosed) {
    enter(room({{5, 12, 4}}));
    // The second member of Held asks the game to quit, here while the window waits for a press.
    // The item is granted before the window opens, but the key and the opened flag are settled
    // only after it closes, so quitting in between leaves both unchanged.
    runFieldFrame([](int frame) { return Held{0, frame >= 40 && frame <= 41}; });
    EXPECT_EQ(game.scene, sceneTitle);
    EXPECT_EQ(player.keys, 5);
    EXPECT_EQ(itemBoxes[0].closed, 1);
    EXPECT_EQ(worldFlags.itemBoxOpened[mapFlagRow()][0], 0);
    EXPECT_EQ(player.coins, 50) << "the item was already given";
}

// The fanfare interrupts the area music only above volume 60; the fourth
// treasure then starts the ending either way.
TEST_F(ItemsTest, TreasuresFanfareAndTheEnding) {
    // The row with volume 60 sits on the limit, which does not yet count as above. In the first
    // row the ending starts although no fanfare was played. The last two rows hold one and three
    // treasures after the box, short of the four needed.
    struct {
        int volume;
        int treasuresBefore;
        bool fanfare;
        int scene;
    } cases[] = {
        {50, 3, false, sceneEnding},
        {80, 3, true, sceneEnding},
        {80, 0, true, sceneField},
        {60, 2, false, sceneField},
    };
    for (const auto& c : cases) {
        harness::start();
        config.bgmVolume = c.volume;
        enter(room({{5, 12, itemEarthDiamond}}));
        // Fills the slots from the fire ruby upwards. The earth diamond is the last of the four
        // and comes from the box, so three beforehand complete the set.
        for (int i = 0; i < c.treasuresBefore; ++i) player.ownedItem[ownedFireRuby + i] = 1;
        // Entering the map makes sounds of its own; they are dropped so that a fanfare found below
        // can only come from the box.
        modal::takeSounds();
        runFieldFrame();
        std::vector<std::string> sounds = modal::takeSounds();
        EXPECT_EQ(player.ownedItem[ownedEarthDiamond], 1);
        EXPECT_EQ(itemBoxes[0].closed, 0);
        EXPECT_EQ(modal::contains(sounds, "BGM_StoneGet.mp3"), c.fanfare) << "volume " << c.volume;
        EXPECT_EQ(game.scene, c.scene) << "volume " << c.volume << ", treasures " << c.treasuresBefore;
        if (c.scene != sceneEnding) continue;
        EXPECT_EQ(kit::soundPlaying(assets.bgmSound), 1) << "the ending music";
        EXPECT_EQ(game.pendingTransition, 1) << "held for the next frame";
        // The ending shares titleScreen with the title, so the sky image must hold a valid handle
        // and both scroll positions must be back at 0.
        EXPECT_GT(titleScreen.titleImage[titleSky], 0);
        EXPECT_EQ(titleScreen.titleSkyScroll, 0);
        EXPECT_EQ(titleScreen.titleFrontScroll, 0);
    }
    // config outlives the test, so the volume is put back to 0 for whichever test runs next in
    // this process.
    config.bgmVolume = 0;
}

TEST_F(ItemsTest, GoldenItemWindow) {
    enter(room({{5, 12, itemGoldCard}}));
    // The starting text makes the test fail if the script never gets to the frame in which the
    // picture is compared.
    std::string difference = "not reached";
    runFieldFrame([&](int frame) {
        // The window is fully open from frame 20 and closes after the press in frame 40, so frame
        // 38 shows it at rest. An empty result means the area matches.
        if (frame == 38) difference = modal::compareWithGolden("item_window", {80, 188, 560, 292});
        return Held{frame == 40 ? decideBits : 0};
    });
    EXPECT_EQ(difference, "");
}

// ---- pickups --------------------------------------------------------------------------

struct PickupCase {
    int kind;
    int coins, life, magic, keys; // after, from coins 9995, life and magic 100 of 128, keys 99
    const char* sound;
};

TEST_F(ItemsTest, PickupKindsTheirSoundsAndLimits) {
    // The starting values are close to the limits on purpose of the check: 9995 + 5 would be 10000
    // and stops at 9999, and a key at 99 stays at 99. A pickup is still taken, with its sound,
    // when nothing can be gained.
    const PickupCase cases[] = {
        {0, 9996, 100, 100, 99, "se_itemget01.wav"}, {1, 9999, 100, 100, 99, "se_itemget01.wav"},
        {2, 9999, 100, 100, 99, "se_itemget01.wav"}, {3, 9995, 116, 100, 99, "se_itemget02.wav"},
        {4, 9995, 128, 100, 99, "se_itemget02.wav"}, {5, 9995, 100, 128, 99, "se_itemget02.wav"},
        {6, 9995, 100, 100, 99, "se_itemget02.wav"},
    };
    for (const PickupCase& c : cases) {
        // The game is not restarted between kinds, so each round sets the four values again.
        player.coins = 9995;
        player.life = 100;
        player.magic = 100;
        player.keys = 99;
        // The members in order include the position, the kind, the picture shown (fourth), the
        // frames left (sixth) and the active flag (last). The offset of 16 from the hero is well
        // inside his reach on both axes.
        pickups[0] = Pickup{heroX + 16, heroY + 16, c.kind, 0, 0, 100, 1};
        modal::takeSounds();
        EXPECT_EQ(collectPickup(0), 1) << "kind " << c.kind;
        EXPECT_EQ(player.coins, c.coins) << "kind " << c.kind;
        EXPECT_EQ(player.life, c.life) << "kind " << c.kind;
        EXPECT_DOUBLE_EQ(player.magic, c.magic) << "kind " << c.kind;
        EXPECT_EQ(player.keys, c.keys) << "kind " << c.kind;
        // Compares the whole list, so a second sound or a repeated one would fail too.
        EXPECT_EQ(modal::takeSounds(), std::vector<std::string>{c.sound}) << "kind " << c.kind;
    }
}

// A record at the very limit of int takes one more gain without wrapping
// round to the negative end.
TEST_F(ItemsTest, GainsAtTheLimitOfIntDoNotWrap) {
    player.coins = INT_MAX;
    pickups[0] = Pickup{heroX + 16, heroY + 16, 0, 0, 0, 100, 1};
    EXPECT_EQ(collectPickup(0), 1);
    // collectPickup brings the total down to the coin limit even when it started far above it.
    EXPECT_EQ(player.coins, coinLimit);
    player.coins = INT_MAX;
    player.keys = INT_MAX;
    player.maxLife = player.life = INT_MAX;
    player.jumpLevel = INT_MAX;
    // grantItem by itself knows no limit of 9999 or 99; it only stops at the largest int. The
    // lower limits are applied by the code that opens boxes and collects pickups, so code that
    // calls grantItem directly must deal with them itself.
    for (int item : {int(itemCoins300), int(itemKeys), int(itemLifeUp), int(itemJumpUp)}) grantItem(item);
    EXPECT_EQ(player.coins, INT_MAX);
    EXPECT_EQ(player.keys, INT_MAX);
    EXPECT_EQ(player.maxLife, INT_MAX);
    EXPECT_EQ(player.life, INT_MAX);
    EXPECT_EQ(player.jumpLevel, INT_MAX);
}

TEST_F(ItemsTest, PickupReachIsStrict) {
    // Offsets are relative to the hero at 128, 352, and each pair straddles one edge. For dx 41
    // the test is 169 < 170 and for 42 it is 170 < 170. At dy -12 the pickup's lower edge is 372:
    // above the standing limit of 356, but equal to the crouching one of 372, so it is missed; -11
    // is just enough.
    struct {
        int dx, dy, crouching;
        bool taken;
    } cases[] = {
        {41, 0, 0, true},  {42, 0, 0, false},  // x < hero x + 42
        {-9, 0, 0, true},  {-10, 0, 0, false}, // hero x + 22 < x + 32
        {0, 55, 0, true},  {0, 56, 0, false},  // y < hero y + 56
        {0, -27, 0, true}, {0, -28, 0, false}, // hero y + 4 < y + 32
        {0, -12, 0, true}, {0, -12, 1, false}, // crouching reaches 16 less high
        {0, -11, 1, true},
    };
    for (const auto& c : cases) {
        player.crouching = c.crouching;
        // Written anew for each case, so the outcome does not depend on whether the case before
        // took it.
        pickups[0] = Pickup{heroX + c.dx, heroY + c.dy, pickupCoin1, 0, 0, 100, 1};
        EXPECT_EQ(collectPickup(0), c.taken ? 1 : 0) << c.dx << ", " << c.dy << " crouching " << c.crouching;
    }
    player.crouching = 0;
    game.pendingTransition = 2;
    EXPECT_EQ(collectPickup(0), 0) << "nothing is taken while a transition waits";
    game.pendingTransition = 0;
}

TEST_F(ItemsTest, PickupTouchedInItsLastFrameIsTakenOnce) {
    // No frames are left on either record. This one touches the hero, which shows that touching is
    // tested before the time runs out; the next one is far from him and simply expires.
    pickups[5] = Pickup{heroX + 16, heroY + 16, pickupCoin5, 0, 0, 0, 1};
    pickups[9] = Pickup{500, 100, pickupKey, 0, 0, 0, 1};
    // The records were written by hand, so the count must be set to match. They sit in slots 5 and
    // 9 with a count of 2, so the update has to search the slots and cannot stop after the first
    // two.
    pickupCount = 2;
    updatePickups();
    EXPECT_EQ(player.coins, 5);
    EXPECT_EQ(pickups[5].active, 0);
    EXPECT_EQ(pickups[9].active, 0) << "its time ran out";
    EXPECT_EQ(pickupCount, 0);
    // A second update must find nothing: no further coins, and the count must not fall below 0.
    updatePickups();
    EXPECT_EQ(player.coins, 5);
    EXPECT_EQ(pickupCount, 0);
}

TEST_F(ItemsTest, PickupIsShownFor1201FramesAndAnimates) {
    // Placed far from the hero, so only time can end it. A record with 0 frames left goes in its
    // next update, which is why the lifetime gives one update more than its value.
    pickups[0] = Pickup{500, 100, pickupMagic, 0, 0, pickupLifetime, 1};
    pickupCount = 1;
    for (int i = 0; i < 6; ++i) updatePickups();
    EXPECT_EQ(pickups[0].frame, 1) << "a new picture every 6 frames";
    // Goes on counting from the six updates above, 1200 in all; the one after the loop is number
    // 1201.
    for (int i = 6; i < 1200; ++i) updatePickups();
    EXPECT_EQ(pickups[0].active, 1);
    updatePickups();
    EXPECT_EQ(pickups[0].active, 0);
    EXPECT_EQ(pickupCount, 0);
}

// The pickups follow the field camera: fixed on a one-screen map, scrolled
// with the hero on a wide one, and fixed again near either end.
TEST_F(ItemsTest, PickupsAreDrawnWhereTheCameraShowsThem) {
    fixture::MapLayout wide = room();
    wide.width = 60;
    // The wide map is 60 * 32 = 1920 pixels. With the hero at 1000 the camera starts at 1000 - 288
    // = 712, so a pickup at 1100 shows at 388. At 1800 the camera stops at 1920 - 640 = 1280,
    // which puts 1700 at 420. In the first two rows it stays at 0. The pickup is always clear of
    // the hero sideways, so it is drawn and not taken.
    struct {
        int mapWidth, heroX, mapX, screenX;
    } cases[] = {
        {20, 400, 300, 300},
        {60, 100, 300, 300},
        {60, 1000, 1100, 1100 + 288 - 1000},
        {60, 1800, 1700, 1700 + 640 - 1920},
    };
    for (const auto& c : cases) {
        enter(c.mapWidth == 20 ? room() : wide);
        harness::placeHero(c.heroX, 100);
        pickups[0] = Pickup{c.mapX, 200, pickupCoin10, 2, 0, 100, 1};
        pickupCount = 1;
        kit::clearScreen();
        updatePickups();
        kit::flip();
        // The picture is copied because the next flip replaces what shownPicture points to.
        std::vector<uint32_t> drawn(harness::shownPicture(), harness::shownPicture() + 640 * 480);
        kit::clearScreen();
        // The images lie in one row of six for each kind, so kind * 6 + 2 is the third picture,
        // matching the frame number given to the record.
        kit::drawImage(c.screenX, 200, assets.itemFrames[pickupCoin10 * 6 + 2], true);
        kit::flip();
        std::vector<uint32_t> expected(harness::shownPicture(), harness::shownPicture() + 640 * 480);
        EXPECT_TRUE(drawn == expected) << "hero x " << c.heroX << " on width " << c.mapWidth;
        // Two blank screens would also be equal, so the expected picture must hold at least one
        // pixel that is not 0.
        EXPECT_NE(std::count(expected.begin(), expected.end(), 0u), 640 * 480) << "the picture shows";
    }
}

// ---- the shop ------------------------------------------------------------------------

TEST(ShopPrices, GoldCardAndPriceText) {
    // A fifth is taken off and the rest rounded down: 99 gives 79.2, so 79.
    EXPECT_EQ(goldCardPrice(100), 80);
    EXPECT_EQ(goldCardPrice(99), 79);
    EXPECT_EQ(goldCardPrice(5), 4);
    EXPECT_EQ(goldCardPrice(0), 0);
    // Prices are padded with spaces to four characters. A longer one is kept whole, not cut.
    const std::pair<int, const char*> texts[] = {
        {5, "   5"}, {42, "  42"}, {120, " 120"}, {1234, "1234"}, {12345, "12345"}, {0, "   0"},
    };
    for (auto [price, text] : texts) EXPECT_STREQ(shopPriceTextFor(price).text(), text) << price;
}

// Adds a shop to the item fixture: a shop file for the cell the hero stands in, and helpers that
// work the shop's dialog by frame number or buy directly through purchaseOffer.
class ShopTest : public ItemsTest {
protected:
    void SetUp() override {
        // Comes first because it starts the game and writes the map that the shop file belongs to.
        ItemsTest::SetUp();
        // The file name holds the map, the hero's centre column 5 and his top row 11. Its lines
        // are the greeting, the background and the keeper's picture, then for each offer a
        // separator, the item number, the price and the stock flag, where -1 means it can be
        // bought without end.
        modal::writeScript("[SHOP] Main_01-005-11.txt",
                           {"いらっしゃいませ！ゆっくり見ていってね。", "map_shop_bg01.png",
                            "map_shop_keeper01.png", "--- 1", "22", "30", "-1", "--- 2", "20", "5", "-1",
                            "--- 3", "8", "100", "7", "--- 4", "27", "99", "150"});
        for (int& bought : worldFlags.shopItemBought) bought = 0;
    }
    void TearDown() override {
        // Removes the shop file again, so a later test in the same game folder does not come upon
        // a shop.
        std::filesystem::remove_all(std::filesystem::path(harness::gameFolder()) / "text");
    }

    // Enters the shop through its field event and lets its fade finish.
    void enterTheShop() {
        // The event stands in for the hero stepping up to a shop; the next field frame handles it
        // and changes the scene.
        fieldEvent = fieldEventShop;
        runFieldFrame([](int) { return Held{}; });
        ASSERT_EQ(game.scene, sceneShop);
        harness::runFrames(2);
    }
    // Chooses the offer under the cursor: decide in the main-loop frame,
    // optionally "はい", then closes the result window with closeBits.
    int choose(bool yes, int closeBits = decideBits) {
        // Frame 0 is the main loop, where decide opens the prompt. The prompt starts on "いいえ", so
        // a purchase needs the upward press in frame 18 before decide confirms in frame 30. Frame
        // 70 closes the result window. These numbers depend on how long the windows take to open.
        return runFieldFrame([=](int frame) {
            if (frame == 0) return Held{decideBits};
            if (yes && frame == 18) return Held{padUp};
            if (frame == 30) return Held{decideBits};
            return Held{frame == 70 ? closeBits : 0};
        });
    }
    // Sets the cursor straight to a row without a glide. Rows are 44 pixels apart, so entry 4, the
    // exit below the four offers, is at 136 + 176 = 312.
    void pointAt(int offer) {
        menuCursor.index = offer;
        menuCursor.y = 136 + 44 * offer;
        menuCursor.moving = 0;
    }
    // This is a real purchase, not a preview: if it is not refused, coins are spent and the item
    // is given. Only the dialog is left out.
    std::string notice(int offer) {
        TextBuffer text;
        purchaseOffer(offer, text);
        return text.text();
    }
};

TEST_F(ShopTest, EnteringReadsTheOffersAndPlaysTheShopMusic) {
    // Must be set before entering, as the reduced prices are worked out when the offers are read:
    // 30, 5, 100 and 99 become 24, 4, 80 and 79.
    player.ownedItem[ownedGoldCard] = 1;
    enterTheShop();
    EXPECT_EQ(fieldEvent, fieldEventNone);
    const int ids[] = {22, 20, 8, 27}, prices[] = {24, 4, 80, 79}, flags[] = {-1, -1, 7, 150};
    for (int i = 0; i < shopOfferCount; ++i) {
        EXPECT_EQ(shop.shopItemId[i], ids[i]);
        EXPECT_EQ(shop.shopPrice[i], prices[i]);
        EXPECT_EQ(shop.shopStockFlag[i], flags[i]);
    }
    EXPECT_STREQ(shop.shopPriceText[1].text(), "   4");
    EXPECT_STREQ(shop.shopItemName[3].text(), "ゴールドカード");
    EXPECT_STREQ(shop.shopItemText2[1].text(), "一度使うと無くなる、使い捨てアイテム。");
    EXPECT_EQ(menuCursor.index, 0);
    EXPECT_EQ(menuCursor.x, 364);
    EXPECT_EQ(menuCursor.y, 136);
}

TEST_F(ShopTest, MissingShopFileOnlyConsumesTheEvent) {
    // Two cells to the right the hero is in column 7, for which there is no shop file.
    harness::placeHero(heroX + 64, heroY);
    fieldEvent = fieldEventShop;
    EXPECT_EQ(runFieldFrame([](int) { return Held{}; }), 1);
    EXPECT_EQ(fieldEvent, fieldEventNone);
    EXPECT_EQ(game.scene, sceneField);
}

TEST_F(ShopTest, MissingKeeperPictureIsSkipped) {
    // The file ends after the first offer. That separator is a bare `-`, so its text does not
    // matter, only that the line is there.
    modal::writeScript("[SHOP] Main_01-005-11.txt",
                       {"こんにちは", "map_shop_bg01.png", "no_such_keeper.png", "-", "9", "10", "-1"});
    enterTheShop();
    EXPECT_EQ(shop.shopItemId[0], 9);
    EXPECT_EQ(shop.shopItemId[1], 0) << "lines beyond the end read as 0";
}

TEST_F(ShopTest, NumbersOutsideTheShopCatalogueHaveNoTextsNoIconAndGiveNothing) {
    // The greeting is made of printf conversions; it must be shown as plain text and never used as
    // a format string. The offers are two numbers outside the catalogue and two items the shop
    // does not sell.
    modal::writeScript("[SHOP] Main_01-005-11.txt",
                       {"%s%n%d", "map_shop_bg01.png", "-", "-", "99", "10", "-1", "-", "-5", "10", "-1", "-",
                        "31", "10", "-1", "-", "3", "10", "-1"});
    enterTheShop();
    for (int i = 0; i < shopOfferCount; ++i) {
        EXPECT_STREQ(shop.shopItemName[i].text(), "") << i;
        EXPECT_STREQ(shop.shopItemText1[i].text(), "") << i;
    }
    // One step takes 9 frames, so 40 frames bring the cursor past all four offers.
    harness::runFrames(40, padDown); // every offer's row and description drawn
    player.coins = 100;
    PlayerState before = player;
    TextBuffer text;
    EXPECT_TRUE(purchaseOffer(0, text));
    // The item's name is empty, so the sentence starts with its particle.
    EXPECT_STREQ(text.text(), "を購入しました。");
    EXPECT_EQ(player.coins, 90) << "the coins are taken all the same";
    EXPECT_EQ(player.keys, before.keys);
    EXPECT_EQ(player.maxLife, before.maxLife);
    EXPECT_TRUE(purchaseOffer(2, text)) << "destroy power is not sold";
    EXPECT_EQ(player.ownedItem[ownedDestroyPower], 0);
    EXPECT_TRUE(purchaseOffer(3, text)) << "coins are not sold";
    // Three purchases at 10 coins each from 100; the 3 coins named by the last offer's item number
    // are not added.
    EXPECT_EQ(player.coins, 70);
}

TEST_F(ShopTest, RefusalsInTheirOrderLastOneWins) {
    // The reasons for a refusal are tested one after another, and each one that applies overwrites
    // the message before it. Coins are tested after potions and keys, and sold out comes last.
    enterTheShop();
    // Potion owned and too few coins: the coins are the message.
    player.ownedItem[ownedLifePotion] = 1;
    player.coins = 2;
    EXPECT_EQ(notice(1), "所持コインが足りません。");
    player.coins = 500;
    EXPECT_EQ(notice(1), "ライフポーションはすでに所持しています。");
    player.keys = 99;
    EXPECT_EQ(notice(0), "鍵はこれ以上所持できません。");
    player.coins = 0;
    EXPECT_EQ(notice(0), "所持コインが足りません。");
    shop.shopPrice[2] = -1; // sold out, even with too few coins
    EXPECT_EQ(notice(2), "ライフアップは売り切れです。");
    EXPECT_EQ(player.coins, 0);
    EXPECT_EQ(player.keys, 99);
    EXPECT_EQ(player.maxLife, 128) << "a refusal changes nothing";
}

TEST_F(ShopTest, KeysMayPass99OnlyThroughTheShop) {
    enterTheShop();
    player.coins = 1000;
    // The limit is tested before buying, not after: 99 keys are refused, but 98 pass, and the
    // three keys are then added in full to give 101.
    for (auto [before, after] : {std::pair{96, 99}, {97, 100}, {98, 101}}) {
        player.keys = before;
        EXPECT_EQ(notice(0), "鍵 × 3を購入しました。");
        EXPECT_EQ(player.keys, after);
    }
    EXPECT_EQ(player.coins, 1000 - 3 * 30);
}

TEST_F(ShopTest, OneTimeOfferSellsOutAndStaysSoldOut) {
    enterTheShop();
    player.coins = 250;
    EXPECT_EQ(notice(2), "ライフアップを購入しました。");
    EXPECT_EQ(player.maxLife, 144);
    EXPECT_EQ(player.life, 144);
    // Index 7 is the stock flag given in the shop file. The price of -1 marks the offer as sold
    // out for the rest of this visit, while the flag keeps it so for later ones.
    EXPECT_EQ(worldFlags.shopItemBought[7], 1);
    EXPECT_EQ(shop.shopPrice[2], -1);
    EXPECT_EQ(notice(2), "ライフアップは売り切れです。");
    // 250 - 100: the refused second attempt cost nothing.
    EXPECT_EQ(player.coins, 150);

    // A stock flag outside 0..99 never sells out.
    player.coins = 1000;
    // The flag of this offer is 150. Both purchases are paid for, yet the owned slot stays at 1.
    EXPECT_EQ(notice(3), "ゴールドカードを購入しました。");
    EXPECT_EQ(notice(3), "ゴールドカードを購入しました。");
    EXPECT_EQ(player.ownedItem[ownedGoldCard], 1);

    // Coming back: the bought flag shows the offer sold out.
    harness::runFrames(1, cancelBits);
    // Lets the change back to the field finish before the shop event is set again.
    harness::runFrames(3);
    enterTheShop();
    EXPECT_EQ(shop.shopPrice[2], -1);
}

TEST_F(ShopTest, BuyingThroughTheDialog) {
    enterTheShop();
    player.coins = 10;
    pointAt(1);
    // Emptied here, so the purchase sound found below must come from this dialog.
    modal::takeSounds();
    choose(true);
    EXPECT_EQ(player.ownedItem[ownedLifePotion], 1);
    EXPECT_EQ(player.coins, 5);
    EXPECT_TRUE(modal::contains(modal::takeSounds(), "se_shoping.wav"));
    EXPECT_EQ(game.scene, sceneShop);

    // "いいえ" buys nothing and stays in the shop.
    pointAt(0);
    choose(false);
    EXPECT_EQ(player.keys, 5);
    EXPECT_EQ(game.scene, sceneShop);

    // Closing the result with cancel leaves the shop.
    player.ownedItem[ownedLifePotion] = 0;
    pointAt(1);
    choose(true, cancelBits);
    EXPECT_EQ(player.coins, 0);
    EXPECT_EQ(game.scene, sceneField);
}

TEST_F(ShopTest, CancelInThePromptLeavesTheShop) {
    enterTheShop();
    player.coins = 100;
    pointAt(0);
    // Decide opens the prompt in frame 0, and cancel comes in frame 25 while it waits for an
    // answer. Nothing is bought, and the shop itself is left, not just the prompt.
    runFieldFrame([](int frame) {
        if (frame == 0) return Held{decideBits};
        return Held{frame == 25 ? cancelBits : 0};
    });
    EXPECT_EQ(player.keys, 5);
    EXPECT_EQ(game.scene, sceneField);
    EXPECT_EQ(game.pendingTransition, 2);
    EXPECT_EQ(playerLatches.fireLatch, 1);
}

TEST_F(ShopTest, ExitEntryLeavesTheShop) {
    enterTheShop();
    pointAt(4);
    harness::runFrames(1, decideBits);
    EXPECT_EQ(game.scene, sceneField);
}

TEST_F(ShopTest, HeldDownStepsEvery9FramesAndWraps) {
    enterTheShop();
    std::vector<int> indexAfterGlide;
    // Every step is a press and its glide in 9 frames, so the cursor is at rest on a row each
    // time. The fifth goes from the exit entry back to the first offer at 136, and one step up
    // from there wraps to 312.
    for (int step = 0; step < 5; ++step) {
        harness::runFrames(9, padDown);
        EXPECT_EQ(menuCursor.moving, 0);
        EXPECT_EQ(menuCursor.y, step == 4 ? 136 : 136 + 44 * (step + 1)) << "step " << step;
        indexAfterGlide.push_back(menuCursor.index);
    }
    EXPECT_EQ(indexAfterGlide, (std::vector<int>{1, 2, 3, 4, 0}));
    harness::runFrames(9, padUp);
    EXPECT_EQ(menuCursor.index, 4);
    EXPECT_EQ(menuCursor.y, 312);
}

TEST_F(ShopTest, GoldenShop) {
    // Set before entering, since the flag is read then, but after SetUp, which clears it. The
    // third offer is therefore drawn as sold out.
    worldFlags.shopItemBought[7] = 1;
    enterTheShop();
    harness::runFrames(1);
    // The status display at the top is the hero's.
    EXPECT_EQ(modal::compareWithGolden("shop", {0, 48, 640, 480}), "");
}

} // namespace
