/*
 * Copies an ini file's values straight into the live player, area and slot globals, so that play
 * can begin on a chosen map without a save. A small reader object fetches a key as text and turns
 * it into a number, and readDebugSettings tests the file's switch before it writes to any global.
 */
#include "persist/debug_settings.h"

#include "frame/files.h"
#include "frame/game_state.h"
#include "hero/player_state.h"
#include "items/item_catalogue.h"
#include "kit/system.h"
#include "persist/save_slots.h"
#include "player/demo_play.h"
#include "world/area.h"

namespace {

constexpr int profileBufferSize = 256;
constexpr int debugSlot = -1;
constexpr const char* useSection = "DebugUse";
constexpr const char* mapSection = "MapData";
constexpr const char* playerSection = "PlayerData";

class DebugFile {
public:
    DebugFile() : path_(gamePath("\\debug.ini")) {}

    TextBuffer text(const char* section, const char* key) const {
        char value[profileBufferSize] = {};
        kit::profileReadString(section, key, "", value, profileBufferSize, path_.text());
        return TextBuffer(value);
    }
    int number(const char* section, const char* key) const { return text(section, key).toInt(); }
    int tile(const char* section, const char* key) const {
        // Clamped on both sides: 250000 is held at 100000, and -250000 at -100000.
        int value = number(section, key);
        if (value > debugTileLimit) return debugTileLimit;
        if (value < -debugTileLimit) return -debugTileLimit;
        return value;
    }

private:
    TextBuffer path_;
};

void readPlayerValues(const DebugFile& file) {
    struct Key {
        const char* name;
        int* field;
    };
    const Key keys[] = {
        {"ライフポイント", &player.maxLife},
        {"マジックポイント", &player.maxMagic},
        {"ディフェンスLV", &player.defenceLevel},
        {"スピードLV", &player.speedLevel},
        {"ジャンプLV", &player.jumpLevel},
        {"シールドLV", &player.shieldLevel},
        {"マジック自然回復LV", &player.magicRecoveryLevel},
        {"ノーマルショットLV", &player.shotLevel[0]},
        {"ワイドショットLV", &player.shotLevel[1]},
        {"レーザーショットLV", &player.shotLevel[2]},
        {"ブレイクショットLV", &player.shotLevel[3]},
        {"マジカルショットLV", &player.shotLevel[4]},
        {"所持コイン数", &player.coins},
        {"所持鍵数", &player.keys},
    };
    // Unlike the coordinates these go in as read, with no range check, so code that computes with
    // a level must bear any int; shieldCost works in floating point for that reason.
    for (const Key& key : keys) *key.field = file.number(playerSection, key.name);
}

} // namespace

int readDebugSettings() {
    DebugFile file;
    if (file.number(useSection, "debug.iniを使用するか") == 0) return 0;
    // Only switches demo play on; any other number leaves demoPlay as it was.
    if (file.number(useSection, "DEMOプレイするか") == 1) demoPlay = 1;
    area.mapName.assign(file.text(mapSection, "マップファイル"));
    player.x = file.tile(mapSection, "X座標");
    player.y = file.tile(mapSection, "Y座標");
    // updatePlayer moves the fine position and truncates it back into x and y, so both pairs must
    // start equal. All four still count tiles here.
    player.fineX = player.x;
    player.fineY = player.y;
    readPlayerValues(file);
    // saveSlotPath turns -1 into SaveData0-1.sav, which keeps a debug game's saves away from slots
    // 1 to 3.
    currentSlot = debugSlot;
    game.scene = sceneField;
    return 1;
}
