/*
 * Steers the hero by setting his speed, input flags and shot kind at the start of updatePlayer,
 * whose later steps then act on them. Once he passes the end of a demo map, its table row supplies
 * the next map and the start tile there, and the last row leads back to the first map.
 */
#include "player/demo_play.h"

#include "frame/input.h"
#include "frame/scene_links.h"
#include "hero/player_state.h"
#include "kit/system.h"
#include "world/area.h"
#include "world/tile_map.h"

namespace {

constexpr double walkAcceleration = 0.5;
constexpr double baseTopSpeed = 2.25;
constexpr double topSpeedPerLevel = 0.25;
// Twelve in a range of 200 starts a jump on about 6% of the frames spent on the ground.
constexpr int jumpChanceRange = 200, jumpChance = 12;
constexpr int shotChanceRange = 20, shotFrom = 16;
constexpr int shotKindChanceRange = 1000, shotKindChance = 8;
constexpr int demoShotKinds = 2; // normal, wide or laser

struct DemoMap {
    const char* areaName;
    const char* nextMap;
    int startColumn;
    int startRow;
};
constexpr DemoMap demoMaps[] = {
    {"デモマップ1", "Demo2_01", 3, 12},
    {"デモマップ2", "Demo3_01", 2, 8},
    {"デモマップ3", "Demo4_01", 2, 10},
    {"デモマップ4", "Demo1_01", 3, 11},
};

void walkRight() {
    // At speed level 2 the top speed is 2.25 + 0.5 = 2.75, the same as walkSpeedLimit in
    // player.cpp gives.
    double topSpeed = baseTopSpeed + topSpeedPerLevel * player.speedLevel;
    player.vx += walkAcceleration;
    if (player.vx > topSpeed) player.vx = topSpeed;
    player.facing = 1;
}

void enterNextDemoMap(const DemoMap& row) {
    area.mapName.assign(row.nextMap);
    player.x = row.startColumn * tileSize;
    player.y = row.startRow * tileSize;
    // updatePlayer goes on in this same frame and takes x and y from the fine position, so both
    // pairs are set.
    player.fineX = player.x;
    player.fineY = player.y;
    enterLinkedMap();
    stepLinkedMapVertically(0);
}

} // namespace

int demoPlay = 0;

void demoInput() {
    walkRight();
    // The demo holds jump through every jump, so jumps are full height.
    if (player.airborne == 1 || kit::random(jumpChanceRange) < jumpChance) input.jump = 1;
    if (kit::random(shotChanceRange) >= shotFrom) input.shot = 1;
    if (kit::random(shotKindChanceRange) < shotKindChance) player.shotKind = kit::random(demoShotKinds);
    if (player.life < player.maxLife) player.life += 1;
    for (const DemoMap& row : demoMaps) {
        if (compare(area.areaName, row.areaName) != 0 || player.x <= demoMapEndX) continue;
        enterNextDemoMap(row);
        break;
    }
}
