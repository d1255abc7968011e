#include "field/map_entry.h"

#include "enemies/enemies.h"
#include "enemies/enemy_catalogue.h"
#include "enemies/enemy_shots.h"
#include "field/area_events.h"
#include "field/field.h"
#include "field/platforms.h"
#include "frame/assets.h"
#include "frame/files.h"
#include "frame/sound.h"
#include "hero/player_state.h"
#include "items/pickups.h"
#include "kit/screen.h"
#include "kit/system.h"
#include "player/player_shots.h"
#include "world/area.h"
#include "world/map_file.h"
#include "world/tile_map.h"
#include "world/world_flags.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int chipSheetColumns = 16;
constexpr int itemBoxFrameCount = 4;
constexpr const char* defaultItemBoxSheet = "chip_itembox.png";
constexpr const char* mapPicturePrefix = "map_";
constexpr int mapNumberDigits = 2;
constexpr int leaveTopY = -64; // above this the hero has left through the top
constexpr int arriveFromBelowY = 448;
constexpr int arriveFromAboveY = -32;
constexpr int riseBaseSpeed = 9;
constexpr const char* surfaceAreaName = "地上";
constexpr int surfaceMapNumber = 1;
constexpr int surfaceBoss = 0;
// After the first boss the way down from the surface opens.
constexpr int surfaceOpeningRow = 14;
constexpr int surfaceOpeningColumn = 21;
constexpr int surfaceOpeningTiles[] = {67, 16, 18, 64};

// The file is read here first, so a bad one leaves everything untouched.
MapFileData scratch;
// The map actually loaded; mapName goes back to it when an entry fails.
TextBuffer loadedMapName;
// Maps entered so far, so the field sees a new entry.
int entries = 0;

TextBuffer mapPath(const TextBuffer& name) {
    return gamePath("\\map\\", name) + ".map";
}

// Every record is cleared, since placeEnemies writes only as many slots as the new map has
// placements and old enemies would live on in the rest. The spawner restarts from zero as well.
void emptyEnemies() {
    for (EnemyRecord& enemy : enemies) {
        enemy.life = 0;
        enemy.fromSpawner = 0;
    }
    enemyCount = 0;
    spawner.spawnTimer = 0;
    spawner.spawnedCount = 0;
    enemyGauge.gaugeTimer = 0;
}

void emptyPickups() {
    for (Pickup& pickup : pickups) pickup.active = 0;
    pickupCount = 0;
}

void emptyItemBoxes() {
    for (ItemBox& box : itemBoxes) box.column = box.row = box.closed = 0;
    itemBoxCount = 0;
}

void emptyPlatforms() {
    for (Platform& platform : platforms) platform.platX = platform.platY = platform.platVisible = 0;
    platformCount = 0;
    platformCycle = 0;
}

// No shot or effect of the old map may reach the new one.
void emptyEnemyShotsAndEffects() {
    for (EnemyShot& shot : enemyShots) shot.shotActive = 0;
    enemyShotCount = 0;
    for (Effect& effect : effects) effect.fxActive = 0;
    effectCount = 0;
}

void emptyPlayerShots() {
    for (PlayerShot& shot : playerShots) shot.active = 0;
    playerShotCount = 0;
}

// Must run before takeMapContents, which fills the box and platform counts again. The hero's own
// shots are not cleared here; stepMapVertically does that.
void emptyPerMapState() {
    restartCubeAnimation();
    emptyEnemies();
    emptyPickups();
    emptyItemBoxes();
    emptyPlatforms();
    emptyEnemyShotsAndEffects();
}

void takeMapContents(const MapFileData& data) {
    map.width = data.width;
    // The whole grid is copied, not just data.width columns, so nothing of a wider earlier map
    // remains past the new end.
    for (int column = 0; column < mapColumnCapacity; ++column)
        for (int row = 0; row < mapRows; ++row) map.tiles[column][row] = data.tiles[column][row];
    for (int t = 0; t < tileNumberCount; ++t) map.tileAttr[t] = data.tileAttr[t];
    // The older format names four slots; the last two keep their values.
    for (int i = 0; i < data.spawnSlotsRead; ++i) spawnSlotAllowed[i] = data.spawnSlots[i];
    itemBoxCount = data.boxCount;
    // The final 1 makes each box start closed; applyOpenedBoxes later opens those already emptied.
    for (int i = 0; i < data.boxCount; ++i)
        itemBoxes[i] = ItemBox{data.boxes[i].column, data.boxes[i].row, data.boxes[i].kind, 1};
    for (int i = 0; i < mapSwitchCount; ++i) mapSwitches[i] = data.switches[i];
    platformCount = data.platformCount;
    // Only the kind is taken here. Position and visibility follow in placePlatforms.
    for (int i = 0; i < data.platformCount; ++i) platforms[i].platKind = data.platformPlacements[i].kind;
}

void releaseImages(const int* handles, int count) {
    for (int i = 0; i < count; ++i) kit::deleteImage(handles[i]);
}

// A picture the map names that cannot be read leaves -1 in its handles (the
// kit names the file once): the map is entered all the same and shows
// nothing in its place. The name is kept, so the next map naming the same
// file does not try again.
void showChipSheet(const TextBuffer& name) {
    if (compare(name, area.chipFile) == 0) return;
    area.chipFile.assign(name);
    releaseImages(assets.chipImage, chipImageCount);
    if (name.empty()) {
        // Handle 0 draws nothing: the cells stay bare.
        for (int& handle : assets.chipImage) handle = 0;
        return;
    }
    kit::loadSheet(gamePath("\\data\\", name).text(), chipImageCount, chipSheetColumns, chipSheetColumns,
                   tileSize, tileSize, assets.chipImage);
}

void showBackground(const TextBuffer& name) {
    if (compare(name, area.backgroundFile) == 0) return;
    area.backgroundFile.assign(name);
    kit::deleteImage(assets.backgroundImage);
    assets.backgroundImage = name.empty() ? -1 : kit::loadImage(gamePath("\\data\\", name).text());
}

void showItemBoxSheet(const TextBuffer& name) {
    if (compare(name, area.itemBoxChipFile) == 0) return;
    area.itemBoxChipFile.assign(name);
    releaseImages(assets.itemBoxChip, itemBoxFrameCount);
    TextBuffer file = gamePath("\\data\\", name.empty() ? TextBuffer(defaultItemBoxSheet) : name);
    kit::loadSheet(file.text(), itemBoxFrameCount, itemBoxFrameCount, 1, tileSize, tileSize,
                   assets.itemBoxChip);
}

void showMapPictures(const MapFileData& data) {
    showChipSheet(data.chipFile);
    showBackground(data.backgroundFile);
    showItemBoxSheet(data.itemBoxChipFile);
}

void loadMusic(const TextBuffer& name) {
    if (compare(name, areaMusic) == 0) return;
    if (name.empty()) {
        playMusic(musicStop, "");
        return;
    }
    TextBuffer file(name);
    if (!fileExists(gamePath("\\sound\\", file))) {
        kit::reportMissingFile("music", gamePath("\\sound\\", file).text(), "the main theme plays instead");
        file.assign("BGM_Main.mp3");
    }
    if (compare(file, areaMusic) == 0) return;
    areaMusic.assign(file);
    playMusic(musicNamed, file.text());
}

// The prefix is the map name without its last two characters, so Home_01 gives Home_. Moving
// between maps with the same prefix keeps the roster. An unknown prefix leaves areaName empty
// while base, interval and limit keep the previous area's values.
void switchAreaOnPrefixChange() {
    TextBuffer prefix = area.mapName.left(area.mapName.length() - mapNumberDigits);
    if (compare(prefix, area.areaPrefix) == 0) return;
    area.areaPrefix.assign(prefix);
    area.areaName.assign("");
    if (const AreaInfo* info = findArea(prefix.text())) {
        area.areaName.assign(info->name);
        area.areaBase = info->base;
        area.spawnInterval = info->spawnInterval;
        area.spawnLimit = info->spawnLimit;
    }
    loadAreaRoster();
}

// Only enemies that come alive are counted: a beaten boss or an empty roster
// slot leaves its slot free, and counting it would pin the spawn limit.
void placeEnemies(const MapFileData& data) {
    enemyCount = 0;
    for (int i = 0; i < data.enemyCount; ++i) {
        const Placement& placement = data.enemyPlacements[i];
        EnemyRecord& enemy = enemies[i];
        enemy.x = tileToPixel(placement.column);
        enemy.y = tileToPixel(placement.row);
        // posX and posY start equal to x and y, and all four are set before initEnemy runs on the
        // slot.
        enemy.posX = enemy.x;
        enemy.posY = enemy.y;
        initEnemy(i, placement.kind);
        if (enemy.life > 0) ++enemyCount;
    }
}

void placePlatforms(const MapFileData& data) {
    for (int i = 0; i < data.platformCount; ++i) {
        platforms[i].platX = tileToPixel(data.platformPlacements[i].column);
        platforms[i].platY = tileToPixel(data.platformPlacements[i].row);
        platforms[i].platVisible = 1;
    }
}

// Opened boxes stay in their slots and only lose the closed mark, so drawItemBoxes shows them
// open. Slots beyond the map's boxes are already 0 and are not changed by this.
void applyOpenedBoxes() {
    if (!mapFlagRowValid()) return;
    for (int j = 0; j < itemBoxCapacity; ++j)
        if (worldFlags.itemBoxOpened[mapFlagRow()][j] == 1) itemBoxes[j].closed = 0;
}

void replayUsedSwitches() {
    if (!mapFlagRowValid()) return;
    for (int j = 0; j < mapSwitchCount; ++j)
        if (worldFlags.mapSwitchUsed[mapFlagRow()][j] == 1) {
            // A used switch is hidden, as drawMapSwitches skips it, and its effect is applied
            // again because the tiles have just been reloaded from the file.
            mapSwitches[j].present = 0;
            switchEvent(j);
        }
}

// Spawning is blocked only when all slots are 0; one nonzero slot is enough to allow it.
void updateSpawnBlocked() {
    int allowed = 0;
    for (int slot : spawnSlotAllowed)
        if (slot != 0) ++allowed;
    area.spawnBlocked = allowed == 0 ? 1 : 0;
}

// All boss numbers can be passed blindly: bossEvent skips those not beaten, and its table entries
// apply only to the current area and map number.
void replayBeatenBosses() {
    for (int boss = 0; boss < bossCount; ++boss) bossEvent(boss);
}

// A name ending in 05 leads to 04 when the hero is above the top limit and to 06 otherwise. The
// zero is put back below 10, so 09 is followed by 10 and 10 is preceded by 09.
TextBuffer neighbourMapName() {
    int number = area.mapName.right(mapNumberDigits).toInt();
    number += player.y < leaveTopY ? -1 : 1;
    TextBuffer name = area.mapName.left(area.mapName.length() - mapNumberDigits);
    if (number < 10) name.append("0");
    return name + TextBuffer().fromInt(number);
}

} // namespace

void placeHeroAtEdge(bool leftThroughTop) {
    if (leftThroughTop) {
        player.y = arriveFromBelowY;
        player.airborne = 1;
        // In floating point: the jump level may be any number a save held.
        player.vy = -(riseBaseSpeed + static_cast<double>(player.jumpLevel));
        player.noJumpCut = 1;
    } else {
        player.y = arriveFromAboveY;
    }
    player.fineY = player.y;
}

void applySurfaceRule() {
    if (compare(area.areaName, surfaceAreaName) != 0 || area.mapNumber != surfaceMapNumber ||
        worldFlags.bossDefeated[surfaceBoss] == 0)
        return;
    int column = surfaceOpeningColumn;
    // Writes four neighbouring cells of row 14: columns 21 to 24 receive 67, 16, 18 and 64.
    for (int tile : surfaceOpeningTiles) map.tiles[column++][surfaceOpeningRow] = tile;
}

// With no name to go back to, an entry that fails after this leaves area.mapName empty instead of
// naming an earlier map.
void forgetEnteredMap() {
    loadedMapName.assign("");
}

namespace {

// False (and a word on stderr) for a name that would lead out of \map\.
bool mapNameAccepted(const TextBuffer& name) {
    if (mapNameStaysInMapFolder(name)) return true;
    std::fprintf(stderr, "porukane: the map name %s is refused: a map is a file of map/ itself\n",
                 kit::utf8FromSjis(name.text()).c_str());
    return false;
}

} // namespace

bool enterMap() {
    if (!mapNameAccepted(area.mapName)) {
        area.mapName.assign(loadedMapName);
        return false;
    }
    TextBuffer path = mapPath(area.mapName);
    if (!readMapFile(path.text(), scratch)) {
        // Whoever asked for the map decides what follows; the player's log
        // says which file it was.
        std::fprintf(stderr, "porukane: the map %s is missing or damaged\n",
                     kit::nativePath(path.text()).c_str());
        area.mapName.assign(loadedMapName);
        return false;
    }
    loadedMapName.assign(area.mapName);
    ++entries;
    emptyPerMapState();
    takeMapContents(scratch);
    showMapPictures(scratch);
    loadMusic(scratch.bgmFile);
    area.mapNumber = area.mapName.right(mapNumberDigits).toInt();
    switchAreaOnPrefixChange();
    placeEnemies(scratch);
    placePlatforms(scratch);
    applyOpenedBoxes();
    replayUsedSwitches();
    updateSpawnBlocked();
    replayBeatenBosses();
    applySurfaceRule();
    return true;
}

void stepMapVertically(int reload) {
    TextBuffer name = reload == 0 ? neighbourMapName() : TextBuffer(area.mapName);
    if (!mapNameAccepted(name) || !fileExists(mapPath(name))) {
        area.mapName.assign(loadedMapName);
        return;
    }
    bool leftThroughTop = player.y < leaveTopY;
    area.mapName.assign(name);
    if (!enterMap()) return;
    placeHeroAtEdge(leftThroughTop);
    emptyShotsAndEffects();
}

void emptyShotsAndEffects() {
    emptyPlayerShots();
    emptyEnemyShotsAndEffects();
    player.fireCooldown = 0;
    player.firePending = 0;
}

int mapEntryCount() {
    return entries;
}

// Gathers the paths of all data files starting with map_ and of each enemy kind's picture, then
// hands them over in one list. It reads no map state and changes none, so it does not depend on a
// map having been entered.
void decodeMapPicturesAhead() {
    std::vector<std::string> paths;
    TextBuffer folder = gamePath("\\data\\");
    for (const std::string& name : kit::filesInFolder(folder.text()))
        if (name.starts_with(mapPicturePrefix))
            paths.push_back(gamePath("\\data\\", TextBuffer(name.c_str())).text());
    for (const EnemyKind& kind : enemyKinds())
        paths.push_back(gamePath("\\data\\", TextBuffer(kind.file)).text());
    kit::decodePicturesAhead(paths);
}
