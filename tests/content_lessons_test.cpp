// The signs of the tutorial, the surface and the slime dungeon, and those of
// the main dungeon that teach a shot kind or the shield where it is first
// needed, taken at their word: the hero of a new game stands at each sign,
// reads it with the key it names, does what it says with the keys it names,
// and what it promises happens there (the slime falls, the switch brings the
// platform, the stand refills, the door leads on).
#include "support/boss_fight.h"
#include "support/field_harness.h"
#include "support/modal_input.h"
#include "support/screen_driver.h"

#include "enemies/enemies.h"
#include "enemies/enemy_shots.h"
#include "events/scripts.h"
#include "field/platforms.h"
#include "frame/game_state.h"
#include "hero/player_state.h"
#include "kit/input_script.h"
#include "kit/text.h"
#include "player/player_shots.h"
#include "world/area.h"
#include "world/tile_map.h"
#include "world/world_flags.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// ---- the player's hands ------------------------------------------------------

// The pad bits of keyboard keys, by the names the input scripts use
// ("down x"): the keys a sign names, on the built-in layout.
int keys(const std::string& names) {
    std::vector<kit::InputScriptLine> script;
    std::string error;
    if (!kit::parseInputScript("1 " + names + "\n", script, error) || script.empty()) {
        ADD_FAILURE() << "unknown keys: " << names;
        return 0;
    }
    return script.front().padBits;
}

void frame(const std::string& held = "") {
    screen_driver::hold(held.empty() ? 0 : keys(held), 1);
    screen_driver::runPass();
}

void frames(int count, const std::string& held = "") {
    for (int i = 0; i < count; ++i) frame(held);
}

// Presses a key anew every few frames (a player tapping it), for frames in
// all; other keys stay held throughout.
void tap(const std::string& key, int count, const std::string& alsoHeld = "", int every = 10) {
    std::string with = alsoHeld.empty() ? key : alsoHeld + " " + key;
    for (int i = 0; i < count; ++i) {
        frame(with);
        frames(every - 1, alsoHeld);
    }
}

std::string mapName() {
    return area.mapName.text();
}

// ---- the hero at a sign ------------------------------------------------------

// A new game's hero (life and magic 128, the normal shot, five keys) put on
// the map with the icon point of his sprite in the sign's cell and his feet
// on the floor two rows lower.
void standAtSign(const std::string& map, int column, int row) {
    boss_fight::HeroLevels newGame;
    newGame.keys = 5;
    ASSERT_TRUE(boss_fight::startOnShippedMap(map, column - 1, row, newGame)) << map;
    frames(4);
    ASSERT_EQ(player.airborne, 0) << "the hero stands at the sign of " << map;
}

// The sign's page as the game reads it, line by line.
std::string signText() {
    MessageScript script;
    if (!readMessageScript(scriptMessage, 0, script)) return "";
    std::string text;
    for (int i = 0; i < script.count; ++i) text += std::string(script.lines[i].text()) + "\n";
    return text;
}

// Reads the sign as it tells a player to: up at the icon opens the page, and
// closeKey closes it. Fails when no page opened and closed.
void readSign(const std::string& mustSay, const std::string& closeKey = "z") {
    std::string text = signText();
    ASSERT_FALSE(text.empty()) << "no sign where the hero stands on " << mapName();
    ASSERT_NE(text.find(mustSay), std::string::npos) << "the sign no longer says so:\n" << text;
    modal::takeSounds();
    screen_driver::hold(keys("up"), 2);
    screen_driver::idle(40);
    screen_driver::press(keys(closeKey));
    screen_driver::idle(30);
    screen_driver::runQueued();
    std::vector<std::string> sounds = modal::takeSounds();
    ASSERT_TRUE(modal::contains(sounds, "se_windowopen.wav")) << "the page did not open";
    ASSERT_TRUE(modal::contains(sounds, "se_windowclose.wav")) << closeKey << " did not close the page";
    ASSERT_EQ(game.scene, sceneField);
}

// ---- what the hero meets -------------------------------------------------------

int liveEnemiesBetween(int left, int right) {
    int n = 0;
    for (const EnemyRecord& e : enemies) n += e.life > 0 && e.x >= left && e.x <= right;
    return n;
}

const PlayerShot* firstLiveShot() {
    for (const PlayerShot& s : playerShots)
        if (s.active == 1) return &s;
    return nullptr;
}

int liveShots() {
    int n = 0;
    for (const PlayerShot& s : playerShots) n += s.active;
    return n;
}

// The hero's x with the icon point of his sprite in the middle of column.
int iconX(int column) {
    return column * 32 - 16;
}

// Walks toward x (holding the arrow key) until there, or frames run out.
void walkTo(int x, int limit = 600) {
    for (int i = 0; i < limit && std::abs(player.x - x) > 2; ++i) frame(player.x < x ? "right" : "left");
    frames(10);
}

// Answers the return point's question with yes: up at the stand asks it, the
// cursor starts on no, up moves it to yes, Z decides.
void returnToSurfaceFromHere() {
    screen_driver::hold(keys("up"), 1);
    screen_driver::idle(40);
    screen_driver::hold(keys("up"), 1);
    screen_driver::idle(20);
    screen_driver::press(keys("z"));
    screen_driver::idle(120);
    screen_driver::runQueued();
}

constexpr int floorRow13 = 13 * 32 - 64; // the hero's y standing on row 13
constexpr int floorRow12 = 12 * 32 - 64;
constexpr int floorRow11 = 11 * 32 - 64;

// ---- the tutorial, Practice_01 -------------------------------------------------

TEST(TutorialLessons, TheWelcomeSignIsReadWithUpAndTheArrowsWalk) {
    standAtSign("Practice_01", 7, 6);
    readSign("←→キーで左右に移動します");
    int start = player.x;
    frames(20, "right");
    EXPECT_GT(player.x, start + 30);
    int turned = player.x;
    frames(40, "left");
    EXPECT_LT(player.x, turned - 30);
}

TEST(TutorialLessons, ZJumpsHigherTheLongerItIsHeldAndTheStepLeadsDown) {
    standAtSign("Practice_01", 10, 6);
    readSign("長く押すほど高く跳べます");
    auto apexOfJump = [](int heldFrames) {
        int ground = player.y, apex = player.y;
        for (int i = 0; i < 60; ++i) {
            frame(i < heldFrames ? "z" : "");
            apex = std::min(apex, player.y);
        }
        EXPECT_EQ(player.y, ground) << "back on the ledge";
        return ground - apex;
    };
    int tapped = apexOfJump(2);
    int held = apexOfJump(20);
    EXPECT_GT(tapped, 0);
    EXPECT_GT(held, tapped + 30) << "a long press jumps higher";
    // "まずはこの段差から下りてみましょう": walking on to the right goes
    // down the step onto the floor of row 11.
    ASSERT_NE(signText().find("段差から下りて"), std::string::npos);
    int ledge = player.y;
    for (int i = 0; i < 200 && player.y <= ledge; ++i) frame("right");
    frames(40);
    EXPECT_EQ(player.y, floorRow11);
    EXPECT_EQ(player.life, player.maxLife);
}

TEST(TutorialLessons, XShootsForMagicClosesTheSignAndCChangesWithTheArrowHeldFirst) {
    standAtSign("Practice_01", 17, 9);
    readSign("Xキーはウィンドウでのキャンセル", "x");
    EXPECT_EQ(liveShots(), 0) << "closing the sign with X fired nothing";
    double magic = player.magic;
    frame("x");
    EXPECT_EQ(liveShots(), 1);
    EXPECT_LT(player.magic, magic) << "a shot costs magic";
    frames(30);

    // "新しいショットを覚えたら、方向キーを押したままCキーを押して切り替えます"
    ASSERT_NE(signText().find("方向キーを\n押したままCキー"), std::string::npos);
    player.shotLevel[1] = 1; // the wide shot learned
    frames(5, "left");
    frame("left c");
    frames(5);
    EXPECT_EQ(player.shotKind, 1) << "left held, then C: the wide shot";
    frame("c");
    frames(5);
    EXPECT_EQ(player.shotKind, 0) << "C alone: the normal shot";
    // The other order does not change it: C is read when it goes down.
    frame("c");
    frame("c left");
    frames(5);
    EXPECT_EQ(player.shotKind, 0);
}

// The slime past the sign (column 26) stands on the hero's floor. Its hit
// box is the lower 36 pixels of its picture, under the standing shot; the
// crouching shot leaves 14 pixels lower and meets it.
TEST(TutorialLessons, TheSlimeFallsToCrouchingShotsAndStandingShotsFlyOverIt) {
    standAtSign("Practice_01", 23, 11);
    readSign("立って撃つと弾が頭を越えます");
    const int slimeLeft = 25 * 32, slimeRight = 27 * 32;
    ASSERT_EQ(liveEnemiesBetween(slimeLeft, slimeRight), 1);
    tap("x", 8);
    frames(30);
    EXPECT_EQ(liveEnemiesBetween(slimeLeft, slimeRight), 1) << "standing shots fly over the slime";

    ASSERT_NE(signText().find("↓キーでしゃがんだままXキーを押して"), std::string::npos);
    player.magic = player.maxMagic;
    tap("x", 4, "down");
    frames(30);
    EXPECT_EQ(liveEnemiesBetween(slimeLeft, slimeRight), 0) << "crouching shots beat the slime";
    EXPECT_EQ(player.life, player.maxLife);
}

// The sign stands on the step at columns 30-31: shots with S or D held fly
// on the diagonal, and A raises the shield once the ring is owned.
TEST(TutorialLessons, SAndDAimTheShotAndAShieldsOnceTheRingIsOwned) {
    standAtSign("Practice_01", 31, 10);
    readSign("Dキーを押しながら撃つと斜め下へ撃てます");
    frame("s x");
    const PlayerShot* up = firstLiveShot();
    ASSERT_NE(up, nullptr);
    EXPECT_LT(up->vy, -5.0);
    EXPECT_GT(std::abs(up->vx), 5.0);
    frames(40);
    frame("d x");
    const PlayerShot* down = firstLiveShot();
    ASSERT_NE(down, nullptr);
    EXPECT_GT(down->vy, 5.0);
    EXPECT_GT(std::abs(down->vx), 5.0);
    frames(40);

    ASSERT_NE(signText().find("シールドリングを手に入れると使えます"), std::string::npos);
    frame("a");
    EXPECT_EQ(player.shieldTimer, 0) << "no ring, no shield";
    frames(5);
    player.shieldLevel = 1; // the shield ring
    double magic = player.magic;
    frame("a");
    EXPECT_GT(player.shieldTimer, 0);
    EXPECT_LT(player.magic, magic) << "the shield costs magic";
}

// The sign is read standing on the one-way floor (columns 36-40, row 12).
TEST(TutorialLessons, TheOneWayFloorIsLeftWithDownAndZAndReachedByAJumpFromBelow) {
    standAtSign("Practice_01", 38, 10);
    ASSERT_EQ(player.y, floorRow12) << "on the one-way floor";
    readSign("↓キーを押しながらZキーを押すと");
    frames(3, "down");
    frames(3, "down z");
    frames(60);
    EXPECT_EQ(player.y, floorRow13) << "dropped through to the floor below";
    // "この足場は下から跳び上がって乗れます"
    frames(16, "z");
    frames(60);
    EXPECT_EQ(player.y, floorRow12) << "a jump from below lands on it";
}

TEST(TutorialLessons, QOpensTheMenuAndXClosesIt) {
    standAtSign("Practice_01", 44, 11);
    readSign("Qキーでメニューを開きます");
    screen_driver::press(keys("q"));
    screen_driver::idle(30);
    screen_driver::runQueued();
    EXPECT_EQ(game.scene, sceneFieldMenu);
    screen_driver::press(keys("x"));
    screen_driver::idle(30);
    screen_driver::runQueued();
    EXPECT_EQ(game.scene, sceneField);
}

TEST(TutorialLessons, TheHeartStandRefillsLifeAndMagicWithUp) {
    standAtSign("Practice_01", 52, 11);
    readSign("↑キーで調べると、ライフと魔力が");
    player.life = 40;
    player.magic = 10;
    walkTo(iconX(54)); // the recovery stand
    ASSERT_EQ(fieldIcon.fieldIconKind, 3) << "at the recovery stand";
    screen_driver::hold(keys("up"), 2);
    screen_driver::idle(90);
    screen_driver::runQueued();
    EXPECT_EQ(player.life, player.maxLife);
    EXPECT_EQ(player.magic, player.maxMagic);
}

TEST(TutorialLessons, TheArrowDoorLeadsToTheNextRoomWithUp) {
    standAtSign("Practice_01", 57, 11);
    readSign("↑キーで次の部屋へ進みましょう");
    walkTo(iconX(60));
    boss_fight::pressUp();
    EXPECT_EQ(mapName(), "Practice_02");
}

// ---- the tutorial, Practice_02 -------------------------------------------------

TEST(TutorialLessons, TheSwitchIsUsedByTouchAndTheBoxOpensWithAKey) {
    standAtSign("Practice_02", 6, 11);
    readSign("床のレバーはスイッチです");
    ASSERT_NE(signText().find("鍵を持って触れると"), std::string::npos);
    ASSERT_EQ(mapSwitches[0].present, 1);
    int platformsBefore = platformCount;
    walkTo(11 * 32); // into the switch at column 12
    screen_driver::idle(120);
    screen_driver::runQueued();
    EXPECT_EQ(mapSwitches[0].present, 0) << "touched, the switch is used";
    EXPECT_EQ(platformCount, platformsBefore + 1) << "somewhere something changed: a platform";
    // the box at column 16 holds three keys; opening it takes one
    walkTo(14 * 32);
    boss_fight::openBoxAhead(+1);
    EXPECT_EQ(player.keys, 5 - 1 + 3);
    EXPECT_EQ(itemBoxes[0].closed, 0);
}

// The platform the switch brought shuttles one row above the hill's top
// (row 7) over the pit to the exit ledge: a hero who jumps onto it and
// rides it crosses.
TEST(TutorialLessons, ThePlatformTheSwitchBroughtCarriesTheHeroOverThePit) {
    standAtSign("Practice_02", 12, 11);
    walkTo(11 * 32 + 8); // through the switch
    screen_driver::idle(120);
    screen_driver::runQueued();
    ASSERT_EQ(platformCount, 1);
    harness::placeHero(25 * 32, 7 * 32 - 64); // at the sign on the hill
    frames(30);
    readSign("足場に乗って向こう岸まで渡りましょう");
    const int hillTop = player.y;
    const Platform& shuttle = platforms[0];
    walkTo(29 * 32 - 8); // the hill's edge
    bool crossed = false;
    int jumpHeld = 0;
    for (int i = 0; i < 2400 && !crossed; ++i) {
        std::string held;
        if (ridingPlatform != noPlatform) {
            held = shuttle.platX >= 40 * 32 ? "right" : ""; // off at the far side
        } else if (player.airborne == 1) {
            // in the air: keep over the platform (or over the ledge ahead)
            int target = player.x > 40 * 32 ? 44 * 32 : shuttle.platX - 16;
            held = player.x < target - 2 ? "right" : player.x > target + 2 ? "left" : "";
        } else if (player.x < 31 * 32) {
            bool comingNear = shuttle.platX > player.x + 16 && shuttle.platX < player.x + 40;
            if (comingNear) jumpHeld = 14;
        } else {
            held = "right";
        }
        if (jumpHeld > 0) {
            --jumpHeld;
            held += " z";
        }
        frame(held);
        crossed = player.x >= 43 * 32 && player.airborne == 0 && player.y == hillTop;
    }
    EXPECT_TRUE(crossed) << "the hero stands on the exit ledge; he is at " << player.x << ", " << player.y;
    EXPECT_GT(player.life, 0);
}

TEST(TutorialLessons, FromThePitFloorTheStepsLeadBackUpTheHill) {
    standAtSign("Practice_02", 26, 5);
    readSign("落ちても下の道から戻ってこられます");
    const int hillTop = player.y;
    harness::placeHero(35 * 32, floorRow13); // fallen into the pit
    frames(10);
    for (int i = 0; i < 600 && !(player.y == hillTop && player.airborne == 0); ++i)
        frame(i % 24 < 12 ? "left z" : "left");
    EXPECT_EQ(player.y, hillTop) << "back on the hill";
    EXPECT_GT(player.life, 0);
}

TEST(TutorialLessons, TheReturnPointTakesTheHeroHomeAndTheDoorLeadsToTheVillage) {
    standAtSign("Practice_02", 43, 5);
    readSign("↑キーで調べて「はい」を選ぶと地上に戻れます");
    walkTo(iconX(45));
    ASSERT_EQ(fieldIcon.fieldIconKind, 4);
    returnToSurfaceFromHere();
    EXPECT_EQ(mapName(), "Home_01");
    EXPECT_EQ(player.x, 464);
    EXPECT_EQ(player.y, 352);

    standAtSign("Practice_02", 43, 5);
    ASSERT_NE(signText().find("右の扉からポルカ村へ"), std::string::npos);
    walkTo(iconX(47));
    boss_fight::pressUp();
    EXPECT_EQ(mapName(), "Home_01");
}

// ---- the surface ----------------------------------------------------------------

TEST(SurfaceLessons, UpAtTheHouseOpensTheHomeWhereTheGameIsSaved) {
    standAtSign("Home_01", 18, 11);
    readSign("家のアイコンではセーブができます");
    walkTo(iconX(6));
    ASSERT_EQ(fieldIcon.fieldIconKind, 6);
    screen_driver::hold(keys("up"), 2);
    screen_driver::idle(60);
    screen_driver::runQueued();
    EXPECT_EQ(game.scene, sceneHome);
}

TEST(SurfaceLessons, TheCellarsDoorsLeadToTheMainDungeonAndBackUp) {
    standAtSign("Home_02", 10, 11);
    readSign("左の扉の先は");
    walkTo(iconX(3));
    boss_fight::pressUp();
    EXPECT_EQ(mapName(), "Main_01");

    standAtSign("Home_02", 10, 11);
    ASSERT_NE(signText().find("右の扉から地上へ戻れます"), std::string::npos);
    walkTo(iconX(26));
    boss_fight::pressUp();
    EXPECT_EQ(mapName(), "Home_01");
}

// ---- the slime dungeon ------------------------------------------------------------

// Each slime of the dungeon (blue, green, red, gold), alone on the flat floor
// by the first sign, falls to crouching shots.
class SlimeDungeonCrouchingShot : public ::testing::TestWithParam<int> {};

TEST_P(SlimeDungeonCrouchingShot, FellsTheSlimeOnTheHerosFloor) {
    standAtSign("Slime_01", 8, 11);
    readSign("↓キーでしゃがんで撃つ");
    removeAllEnemies();
    area.spawnBlocked = 1;
    int slot = freeEnemySlot();
    ASSERT_GE(slot, 0);
    EnemyRecord& slime = enemies[slot];
    slime.x = 11 * 32;
    slime.y = floorRow13;
    slime.posX = slime.x;
    slime.posY = slime.y;
    initEnemy(slot, GetParam());
    ASSERT_GT(slime.life, 0);
    ++enemyCount;
    int taps = 0;
    for (; taps < 60 && slime.life > 0; ++taps) {
        player.magic = player.maxMagic;
        tap("x", 1, "down");
    }
    EXPECT_EQ(slime.life, 0) << "roster slot " << GetParam() << " still stands after " << taps << " shots";
    EXPECT_GT(player.life, 0);
}

INSTANTIATE_TEST_SUITE_P(BlueGreenRedGold, SlimeDungeonCrouchingShot, ::testing::Values(0, 1, 2, 3));

// The spike pit (columns 20-21) lies past the steps ahead of the sign.
TEST(SlimeDungeonLessons, TheSpikesHurtAndAJumpClearsThem) {
    standAtSign("Slime_02", 6, 11);
    readSign("ジャンプで跳び越えましょう");
    removeAllEnemies();
    area.spawnBlocked = 1;
    harness::placeHero(19 * 32 - 16, floorRow13); // on the floor before the pit
    frames(10);
    int life = player.life;
    // the jump starts with one foot still on the floor's last column (19)
    for (int i = 0; i < 60; ++i) frame(player.x >= 604 ? "right z" : "right");
    EXPECT_EQ(player.y, floorRow13);
    EXPECT_GE(player.x + 44, 22 * 32) << "on the floor past the pit";
    EXPECT_EQ(player.life, life) << "not a spike touched";

    harness::placeHero(20 * 32 - 16, floorRow13 + 32); // in the pit, on the spikes
    frames(3);
    EXPECT_LT(player.life, life) << "the spikes hurt";
}

// Before the slime king's door (57) wait a recovery stand (50) and a return
// point (53).
TEST(SlimeDungeonLessons, TheStandAndTheReturnPointWaitBeforeTheKingsDoor) {
    standAtSign("Slime_03", 7, 11);
    readSign("回復ポイントと帰還ポイントで");
    removeAllEnemies();
    area.spawnBlocked = 1;
    harness::placeHero(47 * 32, floorRow13);
    frames(10);
    player.life = 30;
    walkTo(iconX(50));
    ASSERT_EQ(fieldIcon.fieldIconKind, 3) << "the recovery stand";
    screen_driver::hold(keys("up"), 2);
    screen_driver::idle(90);
    screen_driver::runQueued();
    EXPECT_EQ(player.life, player.maxLife);
    walkTo(iconX(53));
    EXPECT_EQ(fieldIcon.fieldIconKind, 4) << "the return point";
    walkTo(iconX(57));
    boss_fight::pressUp();
    EXPECT_EQ(mapName(), "Slime_04");
}

// Behind the king's wall: the wide shot's box (43, 12), the sign (45) that
// says how to choose it, and the return point (41) home, where the way down
// has opened.
TEST(SlimeDungeonLessons, AfterTheKingTheWideShotIsChosenWithLeftAndCAndTheReturnPointLeadsHome) {
    boss_fight::HeroLevels newGame;
    newGame.keys = 5;
    ASSERT_TRUE(boss_fight::startOnShippedMap("Slime_04", 3, 11, newGame));
    int king = -1;
    for (int i = 0; i < enemyCapacity; ++i)
        if (enemies[i].life > 0 && enemies[i].bossNumber == 0) king = i;
    ASSERT_GE(king, 0);
    damageEnemy(king, enemies[king].life, 0, 0);
    boss_fight::sitOutFinale();
    ASSERT_EQ(worldFlags.bossDefeated[0], 1);
    walkTo(40 * 32);
    boss_fight::openBoxAhead(+1);
    ASSERT_EQ(player.shotLevel[1], 1) << "the wide shot from the box";
    walkTo(iconX(45));
    readSign("←キーを押したまま\nCキーを押すと選べます");
    frames(5, "left");
    frame("left c");
    frames(5);
    EXPECT_EQ(player.shotKind, 1) << "the wide shot chosen";
    frame("x");
    EXPECT_EQ(liveShots(), 3) << "the wide shot fans out in three";
    frames(30);
    frame("c");
    frames(5);
    EXPECT_EQ(player.shotKind, 0) << "C alone: the normal shot again";

    ASSERT_NE(signText().find("帰還ポイントから地上へ戻ってみましょう"), std::string::npos);
    walkTo(iconX(41));
    ASSERT_EQ(fieldIcon.fieldIconKind, 4);
    returnToSurfaceFromHere();
    ASSERT_EQ(mapName(), "Home_01");
    EXPECT_EQ(map.tiles[22][14], 16) << "the way down opened on the surface";
    EXPECT_EQ(map.tiles[23][14], 18);
}

// ---- where the break shot is first needed --------------------------------------

TEST(MainDungeonLessons, UpHeldThenCChoosesTheBreakShotAtItsSign) {
    standAtSign("Main_02", 11, 11);
    readSign("↑キーを押したままCキーでブレイクショットに");
    player.shotLevel[3] = 1; // the break shot learned
    // Up at the sign opens it again as the shot kind changes; Z closes it.
    screen_driver::hold(keys("up c"), 1);
    screen_driver::idle(40);
    screen_driver::press(keys("z"));
    screen_driver::idle(30);
    screen_driver::runQueued();
    EXPECT_EQ(player.shotKind, 3);
    EXPECT_EQ(game.scene, sceneField);
}

// The red bees of Main_06 aim at the hero; their shots are of the smallest
// size, which the first shield ring stops.
TEST(MainDungeonLessons, AStopsABeesShotOnceTheShieldIsOwned) {
    standAtSign("Main_06", 52, 11);
    readSign("シールド（Aキー）で弾を防ぎましょう");
    removeAllEnemies();
    area.spawnBlocked = 1;
    player.shieldLevel = 1;
    auto beeShotAtTheHero = [] {
        EnemyShot& s = enemyShots[0];
        s = EnemyShot{};
        s.shotActive = 1;
        s.shotX = player.x + 32 - 12 + 80;
        s.shotY = player.y + 32 - 12;
        s.shotDX = -2.2;
        s.shotLife = 200;
        s.shotPower = 15;
        enemyShotCount = 1;
    };
    beeShotAtTheHero();
    frame("a");
    frames(40);
    EXPECT_EQ(enemyShots[0].shotActive, 0) << "the shield stopped the shot";
    EXPECT_EQ(player.life, player.maxLife);
    frames(60); // the shield is down again
    beeShotAtTheHero();
    frames(40);
    EXPECT_LT(player.life, player.maxLife) << "unshielded, the shot hurts";
}

// ---- every page fits its window ----------------------------------------------------

// A page's lines are centred on y 230, 28 pixels apart: five lines stay
// inside the message window's frame (y 160 to 320), a sixth would start on
// its top edge. Lines stay clear of the frame's sides (the window is 544
// wide, its frame about 16 on each side).
TEST(SignPages, EveryShippedPageFitsInsideTheWindowFrame) {
    harness::start();
    constexpr int pageLinesInsideFrame = 5;
    constexpr int lineRoom = 544 - 2 * 16;
    namespace fs = std::filesystem;
    int pages = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(PORUKANE_GAME_DIR) / "text")) {
        std::string name = entry.path().filename().string();
        if (name.rfind("[MSG] ", 0) != 0 && name.rfind("[BOSS] ", 0) != 0) continue;
        SCOPED_TRACE(name);
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        EXPECT_LE(static_cast<int>(lines.size()), pageLinesInsideFrame);
        for (const std::string& line : lines) EXPECT_LE(kit::textWidth(line.c_str()), lineRoom) << "too wide";
        ++pages;
    }
    EXPECT_GT(pages, 80);
}

} // namespace
