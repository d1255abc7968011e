// The pictures and sound effects loaded once at start, and the work images.
#pragma once

#include <span>

constexpr int playerFrameCount = 19;
constexpr int playerShotPoseCount = 6;
constexpr int shotEffectKindCount = 5;
constexpr int chipImageCount = 256;

struct AssetTable {
    // Image sheets, frames numbered row by row.
    int playerFrames[playerFrameCount];
    int playerShotFrames[playerShotPoseCount][playerFrameCount];
    int bulletFrames[30];
    int bullet2Frames[48];
    int shieldFrames[3];
    int itemBoxChip[4]; // 0 closed, 3 open; replaced per map
    int cubeFrames[12];
    int itemFrames[42];
    int shotIcon[5];
    int lifeBarFrames[6];
    int magicBarFrames[5];
    int enemyBarFrames[6];
    int levelBarFrames[2];
    int itemSlotFrames[2];
    int itemIcon[36]; // items 0..31, then the four map switches
    int fieldIconFrames[6];
    int digitFrames[11];
    int cursorImage1;
    int cursorImage2;
    int shotEffectFrames[shotEffectKindCount][8];
    int shotChangeFrames[16];
    int shieldEffectFrames[24];
    int starFrames[6];
    int hitFrames1[8];
    int hitFrames2[16];
    int hitFrames3[12];
    int bombFrames[24];

    // 640x480 work images.
    int screenShot;     // the picture a transition leaves
    int transitionShot; // the picture a transition arrives at
    int spareShot;
    int menuBackground;

    // Sound effects, kept decoded.
    int seOk, seCancel, seSelect;
    int seShot[5];
    int seChange, seShield, seJump1, seJump2, seNoDamage, seHit1, seHit2, seEnemyShot;
    int seBoxOpen1, seBoxOpen2, seItemGet1, seItemGet2, seFieldIcon, seWarp, seRecovery;
    int seShopping, seWindowOpen, seWindowClose, seBomb;

    int bgmSound; // the music now loaded; 0 before any

    // Replaced by map entry.
    int chipImage[chipImageCount];
    int backgroundImage; // -1 = none
};
extern AssetTable assets;

// A picture loaded at start-up: a sheet cut into count frames of w x h in
// columns x rows, or (count 0) a single picture.
struct StartupPicture {
    int* handles;
    const char* file; // as gamePath takes it: \data\...
    int count, columns, rows, w, h;
};
// Every picture loadAssets loads, in its order.
std::span<const StartupPicture> startupPictures();

// Loads the image sheets, makes menuBackground and loads the sound effects,
// in that order. A picture or sound that is missing or unreadable is named
// on stderr by the kit and leaves -1 in its handles: the game runs on,
// showing or playing nothing for it.
void loadAssets();

// Every sound effect handle in load order.
int soundEffectCount();
int soundEffectHandle(int index);
