/*
 * Loads the start-up pictures and sound effects into one shared table of handles. Two constant
 * tables pair each file with the address its handles go to, and loadAssets walks them, so a new
 * asset needs a row rather than new loading code. The other functions give read access to the same
 * tables, whose order and length therefore matter outside the loader. Map entry later replaces
 * some handles, such as the item box frames.
 */
#include "frame/assets.h"

#include "frame/files.h"
#include "kit/screen.h"
#include "kit/sound.h"

#include <iterator>

// The tables below keep pointers into this object. It has static storage, so they hold for the
// whole run.
AssetTable assets{};

namespace {

// Each row gives the handles, file, frame count, columns, rows, and frame width and height. The
// count may be less than the grid holds: the player sheet has 5 x 4 = 20 cells but yields 19
// frames. The handle array needs room for the full count. A count of 0 marks a single picture,
// whose sizes go unused.
const StartupPicture pictureTable[] = {
    {assets.playerFrames, "\\data\\pat_player.png", 19, 5, 4, 64, 64},
    {assets.playerShotFrames[0], "\\data\\pat_player_shot1a.png", 19, 5, 4, 64, 64},
    {assets.playerShotFrames[1], "\\data\\pat_player_shot1b.png", 19, 5, 4, 64, 64},
    {assets.playerShotFrames[2], "\\data\\pat_player_shot2a.png", 19, 5, 4, 64, 64},
    {assets.playerShotFrames[3], "\\data\\pat_player_shot2b.png", 19, 5, 4, 64, 64},
    {assets.playerShotFrames[4], "\\data\\pat_player_shot3a.png", 19, 5, 4, 64, 64},
    {assets.playerShotFrames[5], "\\data\\pat_player_shot3b.png", 19, 5, 4, 64, 64},
    {assets.bulletFrames, "\\data\\pat_bullet01.png", 30, 6, 5, 24, 24},
    {assets.bullet2Frames, "\\data\\pat_bullet02.png", 48, 12, 4, 24, 24},
    {assets.shieldFrames, "\\data\\pat_shield.png", 3, 3, 1, 80, 80},
    {assets.itemBoxChip, "\\data\\chip_itembox.png", 4, 4, 1, 32, 32},
    {assets.cubeFrames, "\\data\\chip_cube.png", 12, 6, 2, 32, 32},
    {assets.itemFrames, "\\data\\pat_item.png", 42, 6, 7, 32, 32},
    {assets.shotIcon, "\\data\\st_bullet.png", 5, 5, 1, 32, 32},
    {assets.lifeBarFrames, "\\data\\st_life_bar.png", 6, 6, 1, 8, 18},
    {assets.magicBarFrames, "\\data\\st_magic_bar.png", 5, 5, 1, 8, 14},
    {assets.enemyBarFrames, "\\data\\st_enemy_bar.png", 6, 6, 1, 8, 16},
    {assets.levelBarFrames, "\\data\\st_level_bar.png", 2, 2, 1, 16, 24},
    {assets.itemSlotFrames, "\\data\\st_item.png", 2, 2, 1, 24, 24},
    {assets.itemIcon, "\\data\\st_itemicon.png", 36, 16, 3, 32, 32},
    {assets.fieldIconFrames, "\\data\\st_field_icon.png", 6, 6, 1, 32, 32},
    {assets.digitFrames, "\\data\\st_font.png", 11, 11, 1, 12, 18},
    {&assets.cursorImage1, "\\data\\st_cursor1.png", 0, 0, 0, 0, 0},
    {&assets.cursorImage2, "\\data\\st_cursor2.png", 0, 0, 0, 0, 0},
    {assets.shotEffectFrames[0], "\\data\\ef_shot1.bmp", 8, 8, 1, 40, 40},
    {assets.shotEffectFrames[1], "\\data\\ef_shot2.bmp", 8, 8, 1, 40, 40},
    {assets.shotEffectFrames[2], "\\data\\ef_shot3.bmp", 8, 8, 1, 40, 40},
    {assets.shotEffectFrames[3], "\\data\\ef_shot4.bmp", 8, 8, 1, 40, 40},
    {assets.shotEffectFrames[4], "\\data\\ef_shot5.bmp", 8, 8, 1, 40, 40},
    {assets.shotChangeFrames, "\\data\\ef_bullet_change.bmp", 16, 16, 1, 40, 40},
    {assets.shieldEffectFrames, "\\data\\ef_shield.bmp", 24, 8, 3, 80, 80},
    {assets.starFrames, "\\data\\st_star.png", 6, 6, 1, 32, 32},
    {assets.hitFrames1, "\\data\\ef_hit01.bmp", 8, 8, 1, 24, 24},
    {assets.hitFrames2, "\\data\\ef_hit02.bmp", 16, 13, 2, 48, 48},
    {assets.hitFrames3, "\\data\\ef_hit03.bmp", 12, 5, 3, 128, 128},
    {assets.bombFrames, "\\data\\ef_bom01.bmp", 24, 8, 3, 80, 80},
};

struct SoundEntry {
    // Points at the field of assets that receives the handle, so a later read through the table
    // sees what was loaded.
    int* handle;
    const char* file;
};

// Also the order in which volumes are set.
const SoundEntry soundTable[] = {
    {&assets.seOk, "\\sound\\se_ok.wav"},
    {&assets.seCancel, "\\sound\\se_cansel.wav"},
    {&assets.seSelect, "\\sound\\se_select.wav"},
    {&assets.seShot[0], "\\sound\\se_shot01.wav"},
    {&assets.seShot[1], "\\sound\\se_shot02.wav"},
    {&assets.seShot[2], "\\sound\\se_shot03.wav"},
    {&assets.seShot[3], "\\sound\\se_shot04.wav"},
    {&assets.seShot[4], "\\sound\\se_shot05.wav"},
    {&assets.seChange, "\\sound\\se_change.wav"},
    {&assets.seShield, "\\sound\\se_shield.wav"},
    {&assets.seJump1, "\\sound\\se_jump01.wav"},
    {&assets.seJump2, "\\sound\\se_jump02.wav"},
    {&assets.seNoDamage, "\\sound\\se_nodamage.wav"},
    {&assets.seHit1, "\\sound\\se_hit01.wav"},
    {&assets.seHit2, "\\sound\\se_hit02.wav"},
    {&assets.seEnemyShot, "\\sound\\se_enemy_shot01.wav"},
    {&assets.seBoxOpen1, "\\sound\\se_boxopen01.wav"},
    {&assets.seBoxOpen2, "\\sound\\se_boxopen02.wav"},
    {&assets.seItemGet1, "\\sound\\se_itemget01.wav"},
    {&assets.seItemGet2, "\\sound\\se_itemget02.wav"},
    {&assets.seFieldIcon, "\\sound\\se_fieldicon.wav"},
    {&assets.seWarp, "\\sound\\se_warp.wav"},
    {&assets.seRecovery, "\\sound\\se_recovery.wav"},
    {&assets.seShopping, "\\sound\\se_shoping.wav"},
    {&assets.seWindowOpen, "\\sound\\se_windowopen.wav"},
    {&assets.seWindowClose, "\\sound\\se_windowclose.wav"},
    {&assets.seBomb, "\\sound\\se_bom01.wav"},
};

// Passed to loadSound for every effect in the table, whatever its length or use.
constexpr int effectVoices = 3;

// A picture that is missing or unreadable leaves -1 in its handles (the kit
// names it); drawing -1 shows nothing.
void loadPicture(const StartupPicture& entry) {
    TextBuffer path = gamePath(entry.file);
    // A single picture fills one int, as with the two cursors; a sheet fills count of them in a
    // row from the same pointer.
    if (entry.count == 0)
        *entry.handles = kit::loadImage(path.text());
    else
        kit::loadSheet(path.text(), entry.count, entry.columns, entry.rows, entry.w, entry.h, entry.handles);
}

} // namespace

// Handles are overwritten without being released first, so this belongs once at start-up, before
// anything draws or plays from the table.
void loadAssets() {
    for (const StartupPicture& entry : pictureTable) loadPicture(entry);
    // This one comes from no file: it is an image of screen size, made here to be filled later.
    assets.menuBackground = kit::makeImage(kit::screenWidth, kit::screenHeight);
    // Set ahead of the loop because the mode has to be in place when the sounds are loaded.
    kit::setSoundLoadMode(kit::SoundLoad::Decoded);
    for (const SoundEntry& entry : soundTable)
        *entry.handle = kit::loadSound(gamePath(entry.file).text(), effectVoices);
}

// A view of the static table, not a copy, so it stays valid for the whole run. The rows can be
// read before loadAssets has run, but the handles they point to are not loaded until then.
std::span<const StartupPicture> startupPictures() {
    return pictureTable;
}

// Taken from the table itself, so it follows when rows are added or removed.
int soundEffectCount() {
    return static_cast<int>(std::size(soundTable));
}

// The index is the row in soundTable, so inserting a row shifts the ones after it. With 27 rows, 0
// gives seOk and 26 gives seBomb, while -1 and 27 both return -1 without touching the table.
int soundEffectHandle(int index) {
    return index >= 0 && index < soundEffectCount() ? *soundTable[index].handle : -1;
}
