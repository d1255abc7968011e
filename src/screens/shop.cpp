/*
 * Runs a shop: a text file supplies the greeting, the pictures and the offers, and the player buys
 * from the list with coins. enterShop loads the file into the global shop state, bakes the fixed
 * picture into assets.menuBackground and starts the scene; shopFrame then draws offers and cursor
 * over it. Decide on an offer opens a modal question, purchaseOffer checks and books the purchase,
 * and a notice reports the result. Sold-out offers are remembered in worldFlags and mirrored as a
 * negative shop.shopPrice, which drawOffers sets before a purchase can begin.
 */
#include "screens/shop.h"

#include "enemies/enemies.h"
#include "events/scripts.h"
#include "frame/assets.h"
#include "frame/files.h"
#include "frame/game_state.h"
#include "frame/input.h"
#include "frame/language.h"
#include "frame/loop.h"
#include "frame/sound.h"
#include "frame/transition.h"
#include "hero/field_event.h"
#include "hero/player_state.h"
#include "items/item_catalogue.h"
#include "kit/screen.h"
#include "kit/system.h"
#include "kit/text.h"
#include "player/status.h"
#include "ui/menu_dialogs.h"
#include "ui/message_window.h"
#include "ui/screen_state.h"
#include "world/world_flags.h"

ShopState shop;

namespace {

constexpr int soldOutPrice = -1;
constexpr int priceTextWidth = 4;
constexpr int goldCardPercent = 80;

constexpr const char* noKeeper = "-";
constexpr const char* shopMusic = "BGM_Shop.mp3";
constexpr const char* shopWindowShade = "\\data\\st_shop_window02.png";
constexpr const char* shopWindowFrame = "\\data\\st_shop_window01.png";
constexpr int shopWindowX = 16;
constexpr int shopWindowY = 48;
constexpr int shopWindowShadeAlpha = 216;
constexpr int keeperCentreX = 200;
constexpr int greetingX = 32;
constexpr int greetingY = 61;

// The offer list on the right, and the exit below it.
constexpr int exitIndex = shopOfferCount;
constexpr int offerFirstY = 134;
constexpr int offerGap = 44;
constexpr int offerIconX = 420;
constexpr int offerIconLift = 6;
constexpr int offerPriceX = 464;
constexpr int soldOutX = 490;
constexpr int exitTextX = 420;
constexpr int exitTextY = 310;
constexpr const char* coinUnit = "コイン";
constexpr const char* soldOutText = "売り切れ";
constexpr const char* exitText = "店を出る";

// The list cursor: 8 glide frames and a snap per step; wrapping glides
// the whole list in the same time.
constexpr int cursorX = 364;
constexpr int cursorFirstY = 136;
constexpr int cursorExitY = 312;
// Eight steps of 5 cover 40 of the 44 pixels and the snap closes the last 4. A wrap covers 312 -
// 136 = 176, which is exactly 8 steps of 22.
constexpr int cursorStepY = 5;
constexpr int cursorWrapStepY = 22;

constexpr int descriptionX = 32;
constexpr int descriptionNameY = 381;
constexpr int descriptionLine1Y = 405;
constexpr int descriptionLine2Y = 429;

// The purchase question and its answer cursor.
constexpr const char* buyQuestion = "%sを購入しますか？";
constexpr int questionX = 96;
constexpr int questionY = 206;

constexpr const char* alreadyOwned = "%sはすでに所持しています。";
constexpr const char* tooManyKeys = "鍵はこれ以上所持できません。";
constexpr const char* notEnoughCoins = "所持コインが足りません。";
constexpr const char* soldOutNotice = "%sは売り切れです。";
constexpr const char* boughtNotice = "%sを購入しました。";
constexpr int noticeCentreX = 320;
constexpr int noticeY = 230;

// A stock flag outside the saved table cannot sell out: there is nowhere to
// remember it.
bool hasStockFlag(int flag) {
    return flag >= 0 && flag < shopStockFlagCount;
}

// An offer without a valid stock flag is never sold out; the range test also guards the index into
// shopItemBought.
bool soldOut(int offer) {
    int flag = shop.shopStockFlag[offer];
    return hasStockFlag(flag) && worldFlags.shopItemBought[flag] != 0;
}

// ---- entering ------------------------------------------------------------

void readOffers(int file) {
    // Each offer takes four lines in fixed order: heading, item id, price, stock flag. A missing
    // or extra line shifts the meaning of those that follow.
    TextBuffer line;
    for (int i = 0; i < shopOfferCount; ++i) {
        readScriptLine(file, line); // a heading for whoever edits the file
        readScriptLine(file, line);
        shop.shopItemId[i] = line.toInt();
        readScriptLine(file, line);
        int price = line.toInt();
        // The discount is applied while reading, so a gold card bought in this shop lowers the
        // prices only when a shop file is read again.
        if (player.ownedItem[ownedGoldCard] == 1) price = goldCardPrice(price);
        shop.shopPriceText[i] = shopPriceTextFor(price);
        // The price charged is parsed back from the text on display, so the player pays the number
        // shown.
        shop.shopPrice[i] = shop.shopPriceText[i].toInt();
        readScriptLine(file, line);
        shop.shopStockFlag[i] = line.toInt();
    }
}

void setOfferTexts() {
    for (int i = 0; i < shopOfferCount; ++i) {
        int item = shop.shopItemId[i];
        shop.shopItemName[i].assign(itemShopName(item));
        shop.shopItemText1[i].assign(itemShopDescription(item, 0));
        shop.shopItemText2[i].assign(itemShopDescription(item, 1));
    }
}

// The keeper stands on the bottom edge of the screen, centred on x 200: a picture 180 pixels wide
// starts at x 110.
void drawKeeper(const TextBuffer& keeperFile) {
    if (compare(keeperFile, noKeeper) == 0) return;
    int image = kit::loadImage(gamePath("\\data\\", keeperFile).text());
    int w = 0, h = 0;
    if (kit::imageSize(image, &w, &h) == 0) {
        // Additive blending lets the background show through where the picture is black. The mode
        // is put back afterwards so that the window and the text are not drawn with it.
        kit::setBlend(kit::Blend::Add, 255);
        kit::drawImage(keeperCentreX - w / 2, kit::screenHeight - h, image, false);
        kit::setBlend(kit::Blend::None, 0);
    }
    kit::deleteImage(image);
}

void composeShopPicture(const TextBuffer& backgroundFile, const TextBuffer& keeperFile,
                        const TextBuffer& greeting) {
    drawPictureOnce(gamePath("\\data\\", backgroundFile), 0, 0, fullOpacity);
    drawKeeper(keeperFile);
    drawPictureOnce(gamePath(shopWindowShade), shopWindowX, shopWindowY, shopWindowShadeAlpha);
    drawPictureOnce(gamePath(shopWindowFrame), shopWindowX, shopWindowY, fullOpacity);
    drawShadowText(greetingX, greetingY, greeting, colourWhite);
}

// ---- the offer list --------------------------------------------------------

int offerY(int offer) {
    return offerFirstY + offerGap * offer;
}

// Besides drawing, this sets the price of a sold-out offer to -1. purchaseOffer relies on that: it
// refuses by the price and does not look at shopItemBought itself.
void drawOffers() {
    for (int i = 0; i < shopOfferCount; ++i) {
        int y = offerY(i);
        int item = shop.shopItemId[i];
        // The id comes from the shop file, so it is checked against the size of the icon table
        // before it serves as an index. An id outside the table is listed without an icon.
        if (item >= 0 && item < int(sizeof(assets.itemIcon) / sizeof(int)))
            kit::drawImage(offerIconX, y - offerIconLift, assets.itemIcon[item], true);
        if (soldOut(i)) {
            drawShadowText(soldOutX, y, localized(soldOutText), colourRed);
            shop.shopPrice[i] = soldOutPrice;
        } else {
            drawShadowText(offerPriceX, y, shop.shopPriceText[i] + localized(coinUnit), colourWhite);
        }
    }
    drawShadowText(exitTextX, exitTextY, localized(exitText), colourWhite);
}

// The index changes at the start of the glide, so the description already shows the destination
// while the cursor travels. Down from the exit returns to offer 0 with step -22, and up from offer
// 0 goes to the exit with step 22.
void startCursorGlide() {
    MenuCursor& cursor = menuCursor;
    if (padBits & padDown) {
        if (cursor.index == exitIndex) {
            cursor.index = 0;
            cursor.targetY = cursorFirstY;
            cursor.stepY = -cursorWrapStepY;
        } else {
            cursor.index += 1;
            cursor.targetY = cursor.y + offerGap;
            cursor.stepY = cursorStepY;
        }
    } else if (padBits & padUp) {
        if (cursor.index == 0) {
            cursor.index = exitIndex;
            cursor.targetY = cursorExitY;
            cursor.stepY = cursorWrapStepY;
        } else {
            cursor.index -= 1;
            cursor.targetY = cursor.y - offerGap;
            cursor.stepY = -cursorStepY;
        }
    } else {
        return;
    }
    cursor.moving = 1;
}

void drawDescription(int offer) {
    drawShadowText(descriptionX, descriptionNameY, shop.shopItemName[offer], colourLightBlue);
    drawShadowText(descriptionX, descriptionLine1Y, shop.shopItemText1[offer], colourWhite);
    drawShadowText(descriptionX, descriptionLine2Y, shop.shopItemText2[offer], colourWhite);
}

// ---- the purchase dialog -----------------------------------------------------

enum DialogEnd {
    dialogAborted,   // quit or Escape: the shop frame ends at once
    dialogCancelled, // closed by cancel: the shop is left
    dialogDone,      // back to the offer list
};

// One frame of a dialog's wait: pacing, input, the frozen picture.
void nextDialogFrame() {
    waitNextFrame();
    readInput();
    kit::clearScreen();
    // The dialogs capture their finished window into screenShot beforehand, so only moving parts
    // need drawing on top.
    kit::drawImage(0, 0, assets.screenShot, false);
}

enum Answer { answerAborted, answerCancelled, answerDecided };

// answerDecided says only that decide was pressed; whether it meant yes is read from popupCursor
// in runPurchaseDialog. Decide is tested after new input has been read, not on the input that
// opened the question.
Answer askToBuy(int offer) {
    openMessageWindow(windowStyleQuestion);
    drawShadowText(questionX, questionY, localizedPhrase(buyQuestion, shop.shopItemName[offer]),
                   colourYellow);
    drawYesNoAnswers();
    captureWholeScreen(assets.screenShot);
    bool decided = false;
    for (;;) {
        int closed = checkQuit();
        if (modalAborted()) return answerAborted;
        // A decide from the pass below ends the loop here one pass later, after its frame has been
        // flipped. If cancel is pressed too, decide wins.
        if (closed == 0 && (decided || input.cancel == 1)) break;
        nextDialogFrame();
        kit::drawImage(answerCursorX, popupCursor.y, assets.cursorImage1, true);
        stepYesNoCursor();
        if (input.decide == 1) {
            playEffect(assets.seOk);
            decided = true;
        }
        kit::flip();
    }
    closeMessageWindow(windowStyleQuestion);
    recreateWorkImage(assets.screenShot);
    return decided ? answerDecided : answerCancelled;
}

// The two ranges map by offset, so the item ids must run in the same order as shotLevel and
// ownedItem: itemNormalShot + 2 raises shotLevel[2], and itemGoldCard + 1 sets
// ownedItem[ownedGoldCard + 1]. An id that fits no branch changes nothing.
void applyPurchase(int item) {
    if (item == itemLifeUp) {
        player.maxLife = addSaturated(player.maxLife, lifeUpAmount);
        player.life = addSaturated(player.life, lifeUpAmount);
    } else if (item == itemMagicUp) {
        player.maxMagic = addSaturated(player.maxMagic, magicUpAmount);
        player.magic += magicUpAmount;
    } else if (item == itemMagicRecovery) {
        player.magicRecoveryLevel = addSaturated(player.magicRecoveryLevel, 1);
    } else if (item == itemDefenceUp) {
        player.defenceLevel = addSaturated(player.defenceLevel, 1);
    } else if (item == itemSpeedUp) {
        player.speedLevel = addSaturated(player.speedLevel, 1);
    } else if (item == itemJumpUp) {
        player.jumpLevel = addSaturated(player.jumpLevel, 1);
    } else if (item == itemShieldRing) {
        player.shieldLevel = addSaturated(player.shieldLevel, 1);
    } else if (item >= itemNormalShot && item <= itemMagicalShot) {
        player.shotLevel[item - itemNormalShot] = addSaturated(player.shotLevel[item - itemNormalShot], 1);
    } else if (item == itemLifePotion) {
        player.ownedItem[ownedLifePotion] = 1;
    } else if (item == itemReturnCrystal) {
        player.ownedItem[ownedReturnCrystal] = 1;
    } else if (item == itemKeys) {
        // Keys bought here may pass 99; boxes and pickups bring them back.
        player.keys = addSaturated(player.keys, keysPerSet);
    } else if (item >= itemGoldCard && item <= itemShotSpeedUp) {
        player.ownedItem[ownedGoldCard + (item - itemGoldCard)] = 1;
    }
}

} // namespace

// The checks all run, and a later one overwrites the notice of an earlier one: for a potion that
// is already owned and also too expensive, the notice speaks of the coins. A refusal changes
// nothing but the notice; true is returned after coins, stock and hero have been updated.
bool purchaseOffer(int offer, TextBuffer& notice) {
    int item = shop.shopItemId[offer];
    int price = shop.shopPrice[offer];
    const TextBuffer& name = shop.shopItemName[offer];
    bool refused = false;
    if ((item == itemLifePotion && player.ownedItem[ownedLifePotion] != 0) ||
        (item == itemReturnCrystal && player.ownedItem[ownedReturnCrystal] != 0)) {
        notice = localizedPhrase(alreadyOwned, name);
        refused = true;
    }
    if (item == itemKeys && player.keys >= keyLimit) {
        notice.assign(localized(tooManyKeys));
        refused = true;
    }
    if (player.coins < price) {
        notice.assign(localized(notEnoughCoins));
        refused = true;
    }
    // This check is needed besides the one for coins, because a price of -1 passes that one: 0
    // coins are not fewer than -1.
    if (price < 0) {
        notice = localizedPhrase(soldOutNotice, name);
        refused = true;
    }
    if (refused) return false;
    notice = localizedPhrase(boughtNotice, name);
    player.coins -= price;
    int flag = shop.shopStockFlag[offer];
    // An offer without a stock flag keeps its price and can be bought again. With one, the price
    // is marked at once and the flag keeps the offer sold out when the shop is entered again.
    if (hasStockFlag(flag)) {
        shop.shopPrice[offer] = soldOutPrice;
        worldFlags.shopItemBought[flag] = 1;
    }
    applyPurchase(item);
    return true;
}

namespace {

DialogEnd showPurchaseResult(const TextBuffer& notice, bool bought) {
    openMessageWindow(windowStyleNotice);
    drawShadowText(noticeCentreX - kit::textWidth(notice.text()) / 2, noticeY, notice, colourWhite);
    captureWholeScreen(assets.screenShot);
    if (bought) playEffect(assets.seShopping);
    for (;;) {
        int closed = checkQuit();
        if (modalAborted()) return dialogAborted;
        if (closed == 0 && (input.decide == 1 || input.cancel == 1)) break;
        nextDialogFrame();
        kit::flip();
    }
    // Cancel wins over decide here, so pressing both leaves the shop.
    bool cancelled = input.cancel == 1;
    recreateWorkImage(assets.screenShot);
    closeMessageWindow(windowStyleNotice);
    return cancelled ? dialogCancelled : dialogDone;
}

DialogEnd runPurchaseDialog(int offer) {
    Answer answer = askToBuy(offer);
    if (answer == answerAborted) return dialogAborted;
    if (answer == answerCancelled) return dialogCancelled;
    // "はい" lies above the limit, so a cursor at or past it means no: back to the list with nothing
    // bought.
    if (popupCursor.y >= answerYesLimit) return dialogDone;
    TextBuffer notice;
    bool bought = purchaseOffer(offer, notice);
    return showPurchaseResult(notice, bought);
}

// ---- leaving ---------------------------------------------------------------

void leaveShop() {
    fadeToPicture(transitionEnter, drawStatus); // black with the status on top
    recreateWorkImage(assets.menuBackground);
    requestEnterTransition();
    game.scene = sceneField;
    playMusic(musicArea, "");
    latchHeroButtons();
}

} // namespace

int goldCardPrice(int price) {
    // The product is formed in 64 bits so that a large price cannot overflow. The division drops
    // the fraction: 99 gives 7920 / 100 = 79.
    return int((long long)price * goldCardPercent / 100);
}

// Right-aligns the price in 4 characters: "5" gets two blanks and then one more, "50" gets two and
// "500" gets one. Four digits or more stay as they are.
TextBuffer shopPriceTextFor(int price) {
    TextBuffer digits;
    digits.fromInt(price);
    TextBuffer text;
    if (digits.length() < priceTextWidth - 1) text.assign("  ");
    if (text.length() + digits.length() < priceTextWidth) text.append(" ");
    text.append(digits);
    return text;
}

// If the file does not exist, shop keeps its earlier contents. Otherwise the three header lines
// must be read before readOffers, which continues from the same position, and setOfferTexts needs
// the item ids read there.
bool readShopFile(const TextBuffer& path, ShopFile& file) {
    TextBuffer fullPath = gamePath(path.text());
    if (!fileExists(fullPath)) return false;
    int handle = kit::fileOpen(fullPath.text());
    readScriptLine(handle, file.greeting);
    readScriptLine(handle, file.backgroundFile);
    readScriptLine(handle, file.keeperFile);
    readOffers(handle);
    kit::fileClose(handle);
    setOfferTexts();
    return true;
}

// The field event is cleared before the file is looked for, so it ends even without a shop file;
// in that case there is no fade and the scene stays as it is.
void enterShop() {
    fieldEvent = fieldEventNone;
    enemyGauge.gaugeTimer = 0;
    ShopFile file;
    if (!readShopFile(heroCellScriptName(shopScriptPrefix), file)) return;

    fadeToPicture(transitionEnter, drawStatus); // black with the status on top
    composeShopPicture(file.backgroundFile, file.keeperFile, file.greeting);
    captureWholeScreen(assets.menuBackground);
    kit::clearScreen();
    drawStatus();

    // The home uses the same cursor, so its position and index are replaced here. targetY and
    // stepY can wait, since startCursorGlide sets both before a glide.
    MenuCursor& cursor = menuCursor;
    cursor.x = cursorX;
    cursor.y = cursorFirstY;
    cursor.index = 0;
    cursor.stepX = 0;
    cursor.targetX = cursorX;
    cursor.moving = 0;
    cursor.moveFrame = 0;

    requestEnterTransition();
    game.scene = sceneShop;
    playMusic(musicNamed, shopMusic);
}

void shopFrame() {
    kit::drawImage(0, 0, assets.menuBackground, false);
    drawOffers();
    drawStatus();

    if (menuCursor.moving == 0) startCursorGlide();
    glideMenuCursor();
    kit::drawImage(menuCursor.x, menuCursor.y, assets.cursorImage1, true);
    int index = menuCursor.index;
    bool onOffer = index >= 0 && index < shopOfferCount;
    if (onOffer) drawDescription(index);

    bool leaving = input.cancel == 1;
    // A glide blocks decide but not cancel, which was sampled above and leaves the shop even
    // between two rows.
    if (menuCursor.moving == 0 && input.decide == 1) {
        if (input.cancel == 0) playEffect(assets.seOk);
        if (index == exitIndex) {
            leaving = true;
        } else if (onOffer) {
            DialogEnd end = runPurchaseDialog(index);
            // After an abort leaveShop must not run, because it would overwrite the current scene
            // with the field.
            if (end == dialogAborted) return;
            if (end == dialogCancelled) leaving = true;
        }
    }
    if (leaving) leaveShop();
}
