// Moving and blinking platforms.
#pragma once

constexpr int platformCapacity = 64;

enum PlatformKind {
    platformLeft = 0, // moving kinds turn into their opposite at walls and stoppers
    platformRight = 1,
    platformUp = 2,
    platformDown = 3,
    platformBlinkFirst = 4, // 4..7 blink on the shared cycle
    platformBlinkLast = 7,
};

struct Platform {
    int platX, platY; // map pixels of the top-left corner
    int platKind;     // 0..7
    int platVisible;  // 1 = shown and solid
};
extern Platform platforms[platformCapacity];
extern int platformCount;
extern int platformCycle; // 0..239, shared by the blinking kinds

// Appends a visible platform of kind at the cell; nothing when the pool is
// full.
void addPlatform(int kind, int column, int row);

// Moves, draws and blinks the platforms and lets them carry the hero.
void updatePlatforms();
