// Small items left by defeated enemies.
#pragma once

constexpr int pickupCapacity = 64;
constexpr int pickupLifetime = 1200; // frames a new pickup lasts (shown one more)
constexpr int pickupFrameCount = 6;

enum PickupKind {
    pickupCoin1 = 0,
    pickupCoin5 = 1,
    pickupCoin10 = 2,
    pickupLifeSmall = 3,
    pickupLifeLarge = 4,
    pickupMagic = 5,
    pickupKey = 6,
};

struct Pickup {
    int x, y; // top-left of the 32x32 picture, map pixels
    int kind; // 0..6
    int frame;
    int frameTick;
    int life; // frames left
    int active;
};
extern Pickup pickups[pickupCapacity];
extern int pickupCount;
// Lowest free slot of the pickup pool, or -1 when it is full.
int freePickupSlot();

// Draws, animates, ages and collects the pickups; once per field frame.
void updatePickups();
// Takes the pickup in slot index when the hero touches it: applies its
// effect, plays its sound and keeps the limits. Returns 1 when taken.
int collectPickup(int index);
