/*
 * Runs the menu opened from the field as a scene of its own. openFieldMenu keeps a picture of the
 * field, paints the parts that stay the same into assets.menuBackground and resets the cursor, so
 * it must come before fieldMenuFrame, which lays that background down each frame and draws the
 * changing parts on top. The shared menuCursor holds a pixel position and an entry number; the
 * move functions choose their way by the position, so the two must always change together. Decide
 * can use up a potion or a crystal, and leaving hands control back to the field scene.
 */
#include "screens/field_menu.h"

#include "enemies/enemies.h"
#include "frame/assets.h"
#include "frame/files.h"
#include "frame/game_state.h"
#include "frame/input.h"
#include "frame/language.h"
#include "frame/sound.h"
#include "frame/transition.h"
#include "hero/field_event.h"
#include "hero/player_state.h"
#include "items/item_catalogue.h"
#include "kit/screen.h"
#include "player/status.h"
#include "ui/menu_dialogs.h"
#include "ui/message_window.h"
#include "ui/screen_state.h"
#include "world/area.h"

namespace {

constexpr const char* windowShadeFile = "\\data\\st_menu_window02.png";
constexpr const char* windowFile = "\\data\\st_menu_window01.png";
constexpr int windowX = 16, windowY = 48;
constexpr int dimOpacity = 160, shadeOpacity = 216;
constexpr const char* surfaceAreaName = "地上";

// The grid: status rows and columns, and the item row.
constexpr int statusColumnX[4] = {48, 184, 320, 456};
constexpr int statusRowY[3] = {120, 168, 216};
// The edges repeat values of the tables above (120 and 216 are the first and last status row) and
// must stay equal to them, because the move functions compare the cursor's position exactly.
constexpr int topRowY = 120, bottomStatusY = 216, itemRowY = 296;
// The last event item stands at 208 + 7 * 48 = 544.
constexpr int leftX = 48, rightStatusX = 456, crystalX = 96, firstEventItemX = 208, rightItemX = 544;
constexpr int itemSpacing = 48, statusSpacing = 48, columnSpacing = 136;
constexpr int iconOffset = 8; // icons sit 8 pixels right of and below the cursor
constexpr int pipsOffsetX = 48, pipsOffsetY = 12;
// Per-frame steps of the glides; longer glides land by the final snap.
constexpr int rowStep = 6, toItemRowStep = 10, columnStep = 17, itemStep = 6, crystalGapStep = 10;
// Eight steps of 6 cover the 48 pixels between neighbours, eight of 17 the 136 between columns,
// and eight of 10 the 80 from the last status row to the item row.
constexpr int moveFrames = 8;
// Up from the item row: the status column above each stretch of x.
constexpr int firstColumnEnd = 184, secondColumnEnd = 248, thirdColumnEnd = 384;

// Icon frames of itemIcon.
constexpr int firstStatusIcon = 8;     // entries 0..13: frame 8 + entry
// Frame 22 is passed over: entry 13 uses frame 21 and entry 14 uses frame 23.
constexpr int firstEventItemIcon = 23; // entries 14..21: frame 9 + entry
// Cursor places 48, 96 and 296, each with iconOffset added.
constexpr int potionIconX = 56, crystalIconX = 104, itemIconY = 304;
constexpr int descriptionIconX = 40, descriptionIconY = 399;
constexpr int descriptionX = 80, descriptionY[3] = {381, 405, 429};

struct EntryText {
    const char* title; // a level entry adds its level and ")"
    const char* line2;
    const char* line3;
    bool hasLevel;
};
// The status entries; the owned items after them use the catalogue's texts.
constexpr EntryText entryTexts[menuEntryPotion] = {
    {"ライフポイント", "この数値が0になると主人公は倒れてしまいます。",
     "倒れるとセーブした場所からやり直しなので注意。", false},
    {"マジックポイント", "攻撃したりすると消費します。", "常時少しずつ回復していきます。", false},
    {"マジックポイント回復力 (LV", "このLVが高いほどマジックポイントが早く回復します。", "", true},
    {"ディフェンスレベル (LV", "このLVが高いほど受けるダメージが減ります。", "", true},
    {"スピードレベル (LV", "このLVが高いほど移動が速くなります。", "", true},
    {"ジャンプレベル (LV", "このLVが高いほど高くジャンプできます。", "", true},
    {"シールドレベル (LV", "このLVが高いほどシールドの持続時間が延びます。",
     "また、防げるショットの種類も増えます。", true},
    {"ノーマルショット (LV", "長所も短所もなく扱いやすい基本ショットです。", "どんな場面でも使っていけます。",
     true},
    {"ワイドショット (LV", "数発のショットを同時に扇状に放ちます。", "敵に密着して発射すると非常に強力です。",
     true},
    {"レーザーショット (LV", "壁も敵も貫通するショットを放ちます。",
     "飛距離も長く便利ですが、威力が弱めです。", true},
    {"ブレイクショット (LV", "非常に強力な威力をもつショットを放ちます。",
     "一部の壁やブロックを壊すことができます。", true},
    {"マジカルショット (LV", "このショットで敵を倒すと敵がブロックになります。",
     "ただしショットの能力は他のショットよりも低めです。", true},
};

// The level an entry shows, for entries 2..11.
int levelOf(int entry) {
    // Entries 0 and 1 have no level and would index shotLevel below its start, so callers ask only
    // for entries that show one.
    switch (entry) {
    case 2:
        return player.magicRecoveryLevel;
    case 3:
        return player.defenceLevel;
    case 4:
        return player.speedLevel;
    case 5:
        return player.jumpLevel;
    case 6:
        return player.shieldLevel;
    default:
        return player.shotLevel[entry - menuEntryFirstShot];
    }
}

// Whether the hero has what the entry stands for: the shield and the later shots from level 1,
// items when owned, the rest always. The cursor may still rest on an absent entry; it then shows
// no description and cannot be used.
bool entryPresent(int entry) {
    if (entry == 6) return player.shieldLevel > 0;
    if (entry == menuEntryFirstShot) return true;
    if (entry > menuEntryFirstShot && entry < menuEntryPotion)
        return player.shotLevel[entry - menuEntryFirstShot] > 0;
    if (entry >= menuEntryPotion) return player.ownedItem[entry - menuEntryPotion] == 1;
    return true;
}

int entryIconFrame(int entry) {
    return entry < menuEntryFirstEventItem ? firstStatusIcon + entry : firstStatusIcon + 1 + entry;
}

void drawStatusIconsAndPips() {
    for (int entry = 0; entry < menuEntryPotion; ++entry) {
        if (!entryPresent(entry)) continue;
        // Entries run down each column before going on to the next: entry 7 is column 2, row 1, at
        // (320, 168).
        int x = statusColumnX[entry / 3], y = statusRowY[entry % 3];
        kit::drawImage(x + iconOffset, y + iconOffset, assets.itemIcon[entryIconFrame(entry)], true);
        // Life and magic show numbers instead of pips.
        if (entry >= 2) drawLevelPips(x + pipsOffsetX, y + pipsOffsetY, levelOf(entry));
    }
    drawStatusNumber(statusLife);
    drawStatusNumber(statusMaxLife);
    drawStatusNumber(statusMagic);
    drawStatusNumber(statusMaxMagic);
    // Items 0 and 1 are left out because they can be used up while the menu is open;
    // fieldMenuFrame draws them. These eight become part of the background and are not drawn again
    // until the menu is next opened.
    for (int i = 0; i < 8; ++i)
        if (player.ownedItem[2 + i] == 1)
            kit::drawImage(firstEventItemX + iconOffset + itemSpacing * i, itemIconY,
                           assets.itemIcon[firstEventItemIcon + i], true);
}

void startMove(int targetX, int targetY, int stepX, int stepY, int entry) {
    menuCursor.targetX = targetX;
    menuCursor.targetY = targetY;
    menuCursor.stepX = stepX;
    menuCursor.stepY = stepY;
    // The entry changes at the start of the glide, so the description already shows the
    // destination while the cursor is still on its way.
    menuCursor.index = entry;
    menuCursor.moving = 1;
}

bool moveUp() {
    int x = menuCursor.x, y = menuCursor.y;
    if (y == topRowY) return false;
    if (y != itemRowY) {
        // Within a column the entry above is one less.
        startMove(x, y - statusSpacing, 0, -rowStep, menuCursor.index - 1);
        return true;
    }
    // Item places 48 and 96 lead to column 0, 208 to column 1, 256 to 352 to column 2, and 400 to
    // 544 to column 3.
    int column = x < firstColumnEnd ? 0 : x < secondColumnEnd ? 1 : x < thirdColumnEnd ? 2 : 3;
    int targetX = statusColumnX[column];
    // The distance divides evenly by 8 from each item place: from x 304 to column 2 at 320 it is
    // 16 / 8 = 2 pixels a frame, arriving at entry 2 * 3 + 2 = 8.
    startMove(targetX, bottomStatusY, (targetX - x) / moveFrames, -toItemRowStep, column * 3 + 2);
    return true;
}

bool moveDown() {
    int x = menuCursor.x, y = menuCursor.y;
    if (y == itemRowY) return false;
    if (y != bottomStatusY) {
        startMove(x, y + statusSpacing, 0, rowStep, menuCursor.index + 1);
        return true;
    }
    // Each status column drops onto the item slot nearest below it.
    struct Drop {
        int entry, targetX, stepX;
    };
    // Each step covers its distance in eight frames: 184 to 208 at 3, 320 to 304 at -2, 456 to 448
    // at -1. Going up again from any of these four places leads back to the column it was reached
    // from.
    constexpr Drop drops[4] = {{12, 48, 0}, {14, 208, 3}, {16, 304, -2}, {19, 448, -1}};
    for (int column = 0; column < 4; ++column) {
        if (x != statusColumnX[column]) continue;
        startMove(drops[column].targetX, itemRowY, drops[column].stepX, toItemRowStep, drops[column].entry);
        return true;
    }
    return false;
}

bool moveLeft() {
    int x = menuCursor.x, y = menuCursor.y;
    // The status grid and the item row share the left edge, so one test stops both; the cursor
    // does not wrap round.
    if (x == leftX) return false;
    if (y != itemRowY)
        startMove(x - columnSpacing, y, -columnStep, 0, menuCursor.index - 3);
    else if (x == firstEventItemX)
        startMove(crystalX, y, -crystalGapStep, 0, menuCursor.index - 1);
    else
        startMove(x - itemSpacing, y, -itemStep, 0, menuCursor.index - 1);
    return true;
}

bool moveRight() {
    int x = menuCursor.x, y = menuCursor.y;
    if (y != itemRowY) {
        // The two areas end at different places on the right, 456 in the grid and 544 in the item
        // row, so each has its own test.
        if (x == rightStatusX) return false;
        startMove(x + columnSpacing, y, columnStep, 0, menuCursor.index + 3);
    } else {
        if (x == rightItemX) return false;
        if (x == crystalX)
            startMove(firstEventItemX, y, crystalGapStep, 0, menuCursor.index + 1);
        else
            startMove(x + itemSpacing, y, itemStep, 0, menuCursor.index + 1);
    }
    return true;
}

// With a vertical and a horizontal direction held together the vertical
// one wins, so the entry number always follows the cursor.
void startMoveFromDirections() {
    bool moved = false;
    if (padBits & padDown)
        moved = moveDown();
    else if (padBits & padUp)
        moved = moveUp();
    // A vertical move at the edge reports false and leaves the turn to the horizontal one: down
    // and right held on the item row move right.
    if (moved) return;
    if (padBits & padRight)
        moveRight();
    else if (padBits & padLeft)
        moveLeft();
}

void stepCursor() {
    // A new move starts only after the last has landed, so the exact position tests in the move
    // functions see resting places only.
    if (menuCursor.moving == 0) startMoveFromDirections();
    glideMenuCursor();
}

void drawDescription(int entry) {
    TextBuffer lines[3];
    describeFieldMenuEntry(entry, lines[0], lines[1], lines[2]);
    // An empty title marks an absent entry; its icon is left out along with the text.
    if (lines[0].empty()) return;
    kit::drawImage(descriptionIconX, descriptionIconY, assets.itemIcon[entryIconFrame(entry)], true);
    drawShadowText(descriptionX, descriptionY[0], lines[0], colourLightBlue);
    drawShadowText(descriptionX, descriptionY[1], lines[1], colourWhite);
    drawShadowText(descriptionX, descriptionY[2], lines[2], colourWhite);
}

// What using a consumable did to the frame.
enum class UseOutcome { Stay, Close, Aborted };

// Leaving a notice by cancel closes the whole menu too, while confirming it returns to the menu.
UseOutcome closeOutcome(int noticeResult) {
    if (noticeResult == noticeAborted) return UseOutcome::Aborted;
    return noticeResult == noticeByCancel ? UseOutcome::Close : UseOutcome::Stay;
}

UseOutcome useItem(int entry) {
    bool potion = entry == menuEntryPotion;
    playEffect(assets.seOk);
    int answer = askYesNo(localizedPhrase(
        "%sを使用しますか？", TextBuffer(localized(potion ? "ライフポーション" : "リターンクリスタル"))));
    if (answer == answerAborted) return UseOutcome::Aborted;
    // Cancel at the question closes the menu, but answering no stays in it.
    if (answer == answerCancelled) return UseOutcome::Close;
    if (answer == answerNo) return UseOutcome::Stay;
    if (potion) {
        // Tested before the item is taken, so a potion is not spent at full life.
        if (player.life == player.maxLife)
            return closeOutcome(showNotice(TextBuffer(localized("ライフポイントは減っていません。"))));
        player.ownedItem[0] = 0;
        player.life = player.maxLife;
        playEffect(assets.seRecovery);
        return UseOutcome::Stay;
    }
    // Compares the stored Japanese name, not the localized one, so the test holds in whichever
    // language is shown.
    if (compare(area.areaName, surfaceAreaName) == 0)
        return closeOutcome(showNotice(TextBuffer(localized("すでに地上にいます。"))));
    player.ownedItem[1] = 0;
    input.cancel = 1;
    // The crystal moves nobody here. It leaves the event for the field and closes the menu so that
    // the field scene runs next.
    fieldEvent = fieldEventReturnCrystal;
    return UseOutcome::Close;
}

void closeFieldMenu() {
    captureWholeScreen(assets.screenShot);
    recreateWorkImage(assets.menuBackground);
    requestEnterTransition();
    game.scene = sceneField;
    latchHeroButtons();
}

} // namespace

// Gives the cursor place for an entry by the same layout the moves use, so changes to the grid
// must be made in both. Entry 17 gives x = 208 + 48 * 3 = 352 and y = 296. The entry must not be
// negative, since it indexes the tables unchecked.
void fieldMenuEntryPosition(int entry, int& x, int& y) {
    if (entry < menuEntryPotion) {
        x = statusColumnX[entry / 3];
        y = statusRowY[entry % 3];
    } else {
        x = entry == menuEntryPotion    ? leftX
            : entry == menuEntryCrystal ? crystalX
                                        : firstEventItemX + itemSpacing * (entry - menuEntryFirstEventItem);
        y = itemRowY;
    }
}

void describeFieldMenuEntry(int entry, TextBuffer& title, TextBuffer& line2, TextBuffer& line3) {
    // Cleared first, so an absent or out-of-range entry leaves three empty texts, which
    // drawDescription relies on.
    title.assign("");
    line2.assign("");
    line3.assign("");
    if (entry < 0 || entry >= fieldMenuEntryCount || !entryPresent(entry)) return;
    if (entry >= menuEntryPotion) {
        // Owned items count from the potion: entry 14 is owned item 2.
        int owned = entry - menuEntryPotion;
        title.assign(ownedItemMenuLabel(owned));
        line2.assign(ownedItemMenuLine(owned, 0));
        line3.assign(ownedItemMenuLine(owned, 1));
        return;
    }
    // The table is indexed by entry number, so its rows must keep the order of the entries.
    const EntryText& text = entryTexts[entry];
    title.assign(localized(text.title));
    if (text.hasLevel) {
        TextBuffer level;
        // Completes the title's open bracket: at level 3 "スピードレベル (LV" becomes "スピードレベル (LV3)".
        title.append(level.fromInt(levelOf(entry))).append(")");
    }
    line2.assign(localized(text.line2));
    line3.assign(localized(text.line3));
}

void openFieldMenu() {
    // fieldMenuFrame calls drawStatus as well, which would otherwise go on showing the enemy gauge
    // over the menu.
    enemyGauge.gaugeTimer = 0;
    // The field must be captured before the screen is cleared. Drawn back over black at opacity
    // 160 it comes out dimmed, while screenShot itself keeps full brightness.
    captureWholeScreen(assets.screenShot);
    kit::clearScreen();
    kit::setBlend(kit::Blend::Alpha, dimOpacity);
    kit::drawImage(0, 0, assets.screenShot, false);
    kit::setBlend(kit::Blend::None, 0);
    drawPictureOnce(gamePath(windowShadeFile), windowX, windowY, shadeOpacity);
    drawPictureOnce(gamePath(windowFile), windowX, windowY, fullOpacity);
    drawShadowText(43, 61, localized("ステータス"), colourYellow);
    drawShadowText(212, 61, localizedPhrase("現在位置：%s", TextBuffer(localized(area.areaName.text()))),
                   colourWhite);
    drawStatusIconsAndPips();
    // Everything drawn so far becomes the fixed background, so the consumables, the status and the
    // cursor must not be on the screen yet.
    captureWholeScreen(assets.menuBackground);
    // Puts the undimmed field back on the screen before the transition is requested.
    kit::drawImage(0, 0, assets.screenShot, false);
    requestEnterTransition();
    game.scene = sceneFieldMenu;
    menuCursor = MenuCursor{};
    // The place of the first entry, life points.
    menuCursor.x = leftX;
    menuCursor.y = topRowY;
}

void fieldMenuFrame() {
    // Covers the whole last frame, which also wipes the cursor's old picture.
    kit::drawImage(0, 0, assets.menuBackground, false);
    // The consumables are drawn every frame: they can be used up.
    if (player.ownedItem[0] == 1)
        kit::drawImage(potionIconX, itemIconY, assets.itemIcon[entryIconFrame(menuEntryPotion)], true);
    if (player.ownedItem[1] == 1)
        kit::drawImage(crystalIconX, itemIconY, assets.itemIcon[entryIconFrame(menuEntryCrystal)], true);
    drawStatus();
    stepCursor();
    kit::drawImage(menuCursor.x, menuCursor.y, assets.cursorImage2, true);
    drawDescription(menuCursor.index);

    bool close = false;
    int entry = menuCursor.index;
    // Only a resting cursor can use an item; during a glide the index already names an entry the
    // cursor has not reached.
    if (menuCursor.moving == 0 && input.decide == 1 &&
        (entry == menuEntryPotion || entry == menuEntryCrystal) && entryPresent(entry)) {
        UseOutcome outcome = useItem(entry);
        // Leaves at once, without closing the menu or changing the scene.
        if (outcome == UseOutcome::Aborted) return;
        close = outcome == UseOutcome::Close;
    }
    // Read after useItem, so a cancel set there counts as well. During a glide cancel is ignored.
    if (menuCursor.moving == 0 && (close || input.cancel == 1)) closeFieldMenu();
}
