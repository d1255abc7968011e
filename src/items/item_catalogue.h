// The item catalogue: everything the hero can gain, by number 0..31, shared
// by item boxes, shop offers and the field menu.
#pragma once

#include "frame/saturating.h"
#include "frame/text_buffer.h"

constexpr int itemKindCount = 32;

// Catalogue numbers with a meaning of their own in the code.
enum ItemKind {
    itemCoins1 = 0,
    itemCoins300 = 7,
    itemLifeUp = 8,
    itemMagicUp = 9,
    itemMagicRecovery = 10,
    itemDefenceUp = 11,
    itemSpeedUp = 12,
    itemJumpUp = 13,
    itemShieldRing = 14,
    itemNormalShot = 15, // 15..19: the five shot kinds in shot-kind order
    itemMagicalShot = 19,
    itemLifePotion = 20,
    itemReturnCrystal = 21,
    itemKeys = 22,
    itemFireRuby = 23, // 23..26: the four treasures
    itemEarthDiamond = 26,
    itemGoldCard = 27,
    itemShotPowerUp = 28,
    itemShotRangeUp = 29,
    itemShotSpeedUp = 30,
    itemDestroyPower = 31,
};

// Indices of the hero's ownedItem flags.
enum OwnedItem {
    ownedLifePotion = 0,
    ownedReturnCrystal = 1,
    ownedFireRuby = 2, // 2..5: the four treasures
    ownedAquaSapphire = 3,
    ownedWindEmerald = 4,
    ownedEarthDiamond = 5,
    ownedGoldCard = 6,
    ownedShotPowerUp = 7,
    ownedShotRangeUp = 8,
    ownedShotSpeedUp = 9,
    ownedDestroyPower = 10,
};

// Level-up amounts of the life and magic items.
constexpr int lifeUpAmount = 16;
constexpr int magicUpAmount = 16;
constexpr int keysPerSet = 3;

// Limits that boxes and pickups keep.
constexpr int coinLimit = 9999;
constexpr int keyLimit = 99;

// The three lines of the item box window, set by grantItem.
struct ItemWindowText {
    TextBuffer caption;   // "Get : ..."
    TextBuffer message;   // what happened
    TextBuffer thirdLine; // a hint, or the treasure's name
};
extern ItemWindowText itemWindowText;

// Applies what gaining item from a box does and sets the window's three
// lines. Nothing is clamped here. Numbers outside 0..31 do nothing and leave
// the three lines empty.
void grantItem(int item);

// The shop's name and two description lines of an item: empty for items
// the shop does not sell (line is 0 or 1).
const char* itemShopName(int item);
const char* itemShopDescription(int item, int line);

// The field menu's label and two description lines of ownedItem index
// (0..10); empty outside.
const char* ownedItemMenuLabel(int index);
const char* ownedItemMenuLine(int index, int line);

// 1 when all four treasures are owned.
int allTreasuresOwned();
