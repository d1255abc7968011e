// What the player has done to the world, kept in the save slots.
#pragma once

constexpr int mapFlagRows = 1001; // rows 0..1000 by mapFlagRow()
constexpr int boxFlagsPerRow = 10;
constexpr int switchFlagsPerRow = 4;
constexpr int shopStockFlagCount = 100;
constexpr int bossCount = 32;

// Flags hold 0 or 1; every one is 0 in a new game.
struct WorldFlags {
    int itemBoxOpened[mapFlagRows][boxFlagsPerRow];
    int mapSwitchUsed[mapFlagRows][switchFlagsPerRow]; // row 0 is never used
    int shopItemBought[shopStockFlagCount];
    int bossDefeated[bossCount];
};
extern WorldFlags worldFlags;
