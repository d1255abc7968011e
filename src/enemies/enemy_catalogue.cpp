// Every enemy kind of the game with its body and combat values, the area
// rosters, and how a roster slot and a live enemy are made from them.
#include "enemies/enemy_catalogue.h"

#include "enemies/enemies.h"
#include "frame/files.h"
#include "frame/text_buffer.h"
#include "hero/player_state.h"
#include "kit/screen.h"
#include "world/area.h"
#include "world/world_flags.h"

#include <iterator>

namespace {

// clang-format off
// name, colour, sheet, frames, frame size, scale, hit box, animation; ticks,
// behaviour, speed, rise speed, flying, ghost,
// life, contact damage, shot damage, weakness, boss, burst, interval, aim,
// spread, divisor, shot speed, shot colour, shot size, shot offset, drop %, drop table
const EnemyKind catalogue[] = {
    {"スライム", 0, "enemy_スライム_青.png", 5, 64, 64, 1, {12, 28, 52, 64}, "01234321", 5, 0, 0, 0, 0, 0,
     36, 10, 0, -1, -1, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 60, 0},
    {"スライム", 1, "enemy_スライム_緑.png", 5, 64, 64, 1, {12, 28, 52, 64}, "01234321", 5, 1, 0.5, 0, 0, 0,
     40, 11, 10, -1, -1, 1, 130, 0, 0, 0, 1.5, 0, 0, 0, 0, 60, 0},
    {"スライム", 2, "enemy_スライム_赤.png", 5, 64, 64, 1, {12, 28, 52, 64}, "01234321", 5, 1, 1, 0, 0, 0,
     44, 12, 10, -1, -1, 1, 125, 2, 0, 0, 1.5, 1, 0, 0, 0, 60, 0},
    {"スライム", 3, "enemy_スライム_金.png", 5, 64, 64, 1, {12, 28, 52, 64}, "01234321", 5, 2, 1, 0, 0, 0,
     60, 12, 10, -1, -1, 1, 120, 1, 0, 0, 2, 2, 0, 0, 0, 80, 1},
    {"スライム", 4, "enemy_スライムボス.png", 5, 64, 64, 4, {12, 28, 52, 64}, "01234321", 5, 3, 1.5, 2, 0, 0,
     1600, 20, 9, -1, 0, 3, 64, 0, 41, 64, 3, 0, 0, 0, 0, 100, 2},
    {"スライム", 5, "enemy_スライム_黒.png", 5, 64, 64, 2, {12, 28, 52, 64}, "01234321", 5, 2, 1, -1, 0, 0,
     112, 15, 11, -1, -1, 3, 110, 2, 0, 0, 2.5, 0, 0, 0, 0, 80, 1},
    {"スライム", 6, "enemy_スライム_紫.png", 5, 64, 64, 1, {12, 28, 52, 64}, "01234321", 5, 3, 1.5, -1, 0, 0,
     48, 15, 11, -1, -1, 1, 120, 2, 0, 0, 2.5, 3, 0, 0, 0, 60, 0},
    {"ビー", 0, "enemy_ビー_黄.png", 2, 32, 32, 1, {1, 1, 31, 31}, "01", 2, 1, 3.5, 0, 1, 0,
     32, 12, 0, -1, -1, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 60, 0},
    {"ビー", 1, "enemy_ビー_青.png", 2, 32, 32, 1, {1, 1, 31, 31}, "01", 2, 1, 4, 0, 1, 0,
     36, 12, 10, -1, -1, 1, 180, 2, 0, 0, 2, 0, 0, 0, 0, 60, 0},
    {"ビー", 2, "enemy_ビー_赤.png", 2, 32, 32, 1, {1, 1, 31, 31}, "01", 2, 1, 3, 0, 1, 0,
     40, 12, 11, -1, -1, 1, 90, 1, 0, 0, 2, 1, 0, 0, 0, 60, 0},
    {"ビー", 3, "enemy_ビー_黒.png", 2, 32, 32, 2, {1, 1, 31, 31}, "01", 2, 2, 1, 1, 1, 0,
     120, 16, 11, -1, -1, 1, 100, 1, 3, 20, 2, 1, 0, 0, 0, 80, 1},
    {"キャットバット", 0, "enemy_キャットバット_茶.png", 5, 64, 64, 2, {6, 20, 58, 60}, "01234321", 3, 12, 0, 0, 1, 1,
     3200, 18, 14, -1, 3, 3, 70, 1, 7, 8, 4, 0, 3, 3, 38, 100, 2},
    {"ラット", 0, "enemy_ラット_茶.png", 5, 64, 64, 1, {14, 4, 50, 64}, "01210343", 6, 3, 1.8, 0.4, 0, 0,
     74, 20, 16, -1, -1, 2, 90, 2, 0, 0, 2.2, 1, 1, 0, 0, 60, 0},
    {"ラット", 1, "enemy_ラット_紫.png", 5, 64, 64, 1, {14, 4, 50, 64}, "01210343", 6, 3, 2.1, 0.8, 0, 0,
     80, 21, 16, -1, -1, 2, 85, 1, 0, 0, 2.4, 3, 1, 0, 0, 60, 0},
    {"ラット", 2, "enemy_ラット_青.png", 5, 64, 64, 1, {14, 4, 50, 64}, "01210343", 6, 8, 2.4, 1.2, 0, 0,
     86, 21, 17, -1, -1, 2, 80, 2, 0, 0, 2.6, 0, 1, 0, 0, 60, 1},
    {"ウィッチ", 0, "enemy_ウィッチ_白.png", 5, 64, 64, 1, {14, 4, 50, 64}, "01234", 3, 11, 0, 0, 1, 1,
     2300, 15, 12, -1, 2, 2, 90, 1, 0, 0, 2.6, 4, 2, 28, 18, 100, 2},
    {"ウィッチ", 1, "enemy_ウィッチ_白.png", 5, 64, 64, 1, {14, 4, 50, 64}, "01234", 3, 11, 0, 0, 1, 1,
     9999, 15, 11, 99, -1, 2, 90, 1, 0, 0, 2.6, 4, 2, 28, 18, 60, 0},
    {"ウィッチワープ", 0, "enemy_ウィッチワープ_白.png", 4, 64, 64, 1, {0, 0, 0, 0}, "0123", 5, 0, 0, 0, 0, 0,
     0, 0, 0, -1, -1, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 60, 0, true},
    {"ウィスプ", 0, "enemy_ウィスプ_緑.png", 2, 64, 64, 1, {12, 12, 52, 52}, "01", 15, 4, 3.2, 0, 1, 1,
     36, 12, 10, -1, -1, 1, 140, 2, 0, 0, 2, 2, 1, 1, 15, 60, 0},
    {"ウィスプ", 1, "enemy_ウィスプ_赤.png", 2, 64, 64, 1, {12, 12, 52, 52}, "01", 15, 4, 3.6, 0, 1, 1,
     40, 13, 10, -1, -1, 1, 125, 2, 0, 0, 2.4, 1, 1, 1, 15, 60, 0},
    {"ウィスプ", 2, "enemy_ウィスプ_青.png", 2, 64, 64, 1, {12, 12, 52, 52}, "01", 15, 4, 4, 0, 1, 1,
     44, 11, 0, -1, -1, 1, 110, 1, 0, 0, 2.8, 0, 1, 1, 15, 60, 0},
    {"ウィスプボス", 0, "enemy_ウィスプボス.png", 3, 64, 64, 3, {5, 5, 57, 57}, "0121", 5, 1, 1.5, 1.5, 1, 0,
     2600, 15, 12, -1, 1, 5, 20, 3, 0, 0, 3, 4, 2, 1, 32, 100, 2},
    {"バット", 0, "enemy_バット_灰.png", 3, 32, 32, 1, {1, 1, 31, 31}, "0121", 5, 5, 2.4, 0, 1, 0,
     54, 17, 15, -1, -1, 1, 120, 1, 0, 0, 2, 2, 0, 0, 0, 60, 0},
    {"バット", 1, "enemy_バット_青.png", 3, 32, 32, 1, {1, 1, 31, 31}, "0121", 5, 5, 2.8, 0, 1, 0,
     58, 18, 15, -1, -1, 1, 110, 2, 0, 0, 2.1, 0, 0, 0, 0, 60, 0},
    {"バット", 2, "enemy_バット_茶.png", 3, 32, 32, 1, {1, 1, 31, 31}, "0121", 5, 5, 3.2, 0, 1, 0,
     62, 18, 16, -1, -1, 1, 100, 1, 0, 0, 2.2, 3, 0, 0, 0, 60, 0},
    {"スネーク", 0, "enemy_スネーク_青.png", 3, 64, 64, 1, {10, 14, 54, 64}, "0121", 6, 1, 2.5, 0, 0, 0,
     68, 20, 14, -1, -1, 1, 85, 1, 0, 0, 2, 0, 0, 0, 0, 60, 0},
    {"スネーク", 1, "enemy_スネーク_茶.png", 3, 64, 64, 1, {10, 14, 54, 64}, "0121", 6, 6, 2.2, 0, 0, 0,
     73, 20, 15, -1, -1, 1, 76, 1, 0, 0, 2.4, 1, 0, 0, 0, 60, 0},
    {"スネーク", 2, "enemy_スネーク_紫.png", 3, 64, 64, 1, {10, 14, 54, 64}, "0121", 6, 4, 4.8, 0, 0, 0,
     76, 20, 16, -1, -1, 1, 75, 1, 0, 0, 2.8, 3, 0, 0, 0, 60, 1},
    {"スケルトン", 0, "enemy_スケルトン_白.png", 5, 64, 64, 1, {8, 1, 54, 64}, "01234321", 5, 1, 2, 0, 0, 0,
     50, 13, 11, -1, -1, 1, 90, 1, 0, 0, 2.5, 0, 0, 0, 0, 60, 0},
    {"スケルトン", 1, "enemy_スケルトン_青.png", 5, 64, 64, 1, {8, 1, 54, 64}, "01234321", 5, 7, 2.4, 0, 0, 0,
     54, 14, 11, -1, -1, 1, 85, 1, 0, 0, 2.8, 1, 0, 0, 0, 60, 0},
    {"スケルトン", 2, "enemy_スケルトン_赤.png", 5, 64, 64, 1, {8, 1, 54, 64}, "01234321", 5, 8, 2.8, 1, 0, 0,
     58, 14, 12, -1, -1, 1, 80, 2, 0, 0, 3.2, 2, 0, 0, 0, 60, 1},
    {"モノリス", 0, "enemy_モノリス_赤.png", 6, 64, 64, 2, {8, 1, 54, 64}, "012345", 4, 1, 0.8, 0, 1, 1,
     60, 17, 14, 0, -1, 1, 140, 1, 0, 0, 2.2, 1, 1, 1, 32, 60, 0},
    {"モノリス", 1, "enemy_モノリス_緑.png", 6, 64, 64, 2, {8, 1, 54, 64}, "012345", 4, 1, 0.9, 0, 1, 1,
     72, 18, 14, 1, -1, 1, 136, 1, 0, 0, 2.5, 2, 1, 1, 32, 60, 0},
    {"モノリス", 2, "enemy_モノリス_青.png", 6, 64, 64, 2, {8, 1, 54, 64}, "012345", 4, 1, 1, 0, 1, 1,
     52, 18, 15, 2, -1, 1, 132, 1, 0, 0, 2.8, 0, 1, 1, 32, 60, 0},
    {"火の玉", 0, "enemy_火の玉_赤.png", 4, 32, 32, 1, {1, 1, 31, 31}, "0123", 2, 7, 2.8, 0, 1, 1,
     44, 17, 14, -1, -1, 1, 130, 2, 0, 0, 2.2, 1, 1, 0, 0, 60, 0},
    {"火の玉", 1, "enemy_火の玉_緑.png", 4, 32, 32, 1, {1, 1, 31, 31}, "0123", 2, 7, 3.2, 0, 1, 1,
     48, 18, 14, -1, -1, 1, 125, 2, 0, 0, 2.6, 2, 1, 0, 0, 60, 0},
    {"火の玉", 2, "enemy_火の玉_青.png", 4, 32, 32, 1, {1, 1, 31, 31}, "0123", 2, 7, 3.6, 0, 1, 1,
     52, 18, 15, -1, -1, 1, 120, 1, 0, 0, 3, 0, 1, 0, 0, 60, 0},
    {"きのこ", 0, "enemy_きのこ_茶.png", 5, 64, 64, 1, {9, 4, 53, 64}, "01234321", 5, 9, 1.8, 1, 0, 0,
     60, 16, 14, -1, -1, 1, 100, 1, 0, 0, 2.5, 0, 0, 0, 0, 60, 0},
    {"きのこ", 1, "enemy_きのこ_青.png", 5, 64, 64, 1, {9, 4, 53, 64}, "01234321", 5, 9, 2.3, 1.5, 0, 0,
     66, 17, 14, -1, -1, 1, 95, 1, 0, 0, 2.8, 1, 0, 0, 0, 60, 0},
    {"きのこ", 2, "enemy_きのこ_緑.png", 5, 64, 64, 1, {9, 4, 53, 64}, "01234321", 5, 10, 2.8, 2, 0, 0,
     72, 17, 15, -1, -1, 1, 90, 2, 0, 0, 3.2, 2, 0, 0, 0, 60, 1},
    {"透明", 0, "enemy_透明.png", 1, 32, 32, 1, {15, 15, 16, 16}, "0", 8000, 14, 0, 0, 1, 1,
     9999, 1, 0, -2, -1, 1, 20, 4, 0, 0, 0, 0, 0, 0, 0, 60, 0},
    {"シャワー", 0, "enemy_シャワー.png", 3, 32, 160, 1, {10, 22, 16, 153}, "012", 4, 15, 0, 0, 1, 1,
     9999, 28, 0, -2, -1, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 60, 0},
    {"ドラゴンヘッド", 0, "enemy_ドラゴンヘッド.png", 9, 64, 64, 5, {6, 17, 58, 51}, "012345678", 6, 13, 0, 0, 1, 0,
     7000, 64, 22, 0, 4, 5, 60, 1, 7, 8, 3.8, 1, 3, 14, 44, 100, 2},
};

// A kind's place in the list is its roster slot, and so its row of pictures and its index in
// spawnSlotAllowed. currentImage takes the warp pictures from slot 8, which is why ウィッチワープ must
// stay ninth in its list. Slots after the last entry have a null name and stay empty.
const AreaRoster areaRosters[] = {
    {"チュートリアルダンジョン", {{"スライム", 0}}},
    {"スライムダンジョン", {{"スライム", 0}, {"スライム", 1}, {"スライム", 2}, {"スライム", 3}, {"スライム", 4}}},
    {"メインダンジョン", {{"スライム", 1}, {"スライム", 2}, {"スライム", 6}, {"ビー", 0}, {"ビー", 1}, {"ビー", 2},
                          {"スライム", 3}, {"スライム", 5}, {"ビー", 3}}},
    {"石の回廊", {{"スケルトン", 0}, {"スケルトン", 1}, {"スケルトン", 2}, {"ウィスプ", 0}, {"ウィスプ", 1},
                  {"ウィスプ", 2}, {"ウィスプボス", 0}}},
    {"幻想空間", {{"きのこ", 0}, {"きのこ", 1}, {"きのこ", 2}, {"モノリス", 0}, {"モノリス", 1}, {"モノリス", 2},
                  {"ウィッチ", 0}, {"ウィッチ", 1}, {"ウィッチワープ", 0}}},
    {"地中神殿", {{"スネーク", 0}, {"スネーク", 1}, {"スネーク", 2}, {"火の玉", 0}, {"火の玉", 1}, {"火の玉", 2},
                  {"キャットバット", 0}}},
    {"深淵の大地", {{"ラット", 0}, {"ラット", 1}, {"ラット", 2}, {"バット", 0}, {"バット", 1}, {"バット", 2},
                    {"ドラゴンヘッド", 0}, {"透明", 0}, {"シャワー", 0}}},
    {"デモマップ1", {{"スケルトン", 0}, {"スケルトン", 1}, {"スケルトン", 2}, {"ウィスプ", 0}, {"ウィスプ", 1},
                     {"ウィスプ", 2}}},
    {"デモマップ2", {{"きのこ", 0}, {"きのこ", 1}, {"きのこ", 2}, {"モノリス", 0}, {"モノリス", 1}, {"モノリス", 2}}},
    {"デモマップ3", {{"スネーク", 0}, {"スネーク", 1}, {"スネーク", 2}, {"火の玉", 0}, {"火の玉", 1}, {"火の玉", 2}}},
    {"デモマップ4", {{"ラット", 0}, {"ラット", 1}, {"ラット", 2}, {"バット", 0}, {"バット", 1}, {"バット", 2}}},
};
// clang-format on

// The needle traps: all alike but for how they patrol.
struct NeedleTrap {
    // A value of enum Behaviour in enemy_behaviour.cpp: 0 turns to the hero in place, 1 walks and
    // turns at walls.
    int behaviour;
    double speed;
    double riseSpeed;
};
// In slot order 9 to 13: standing still, sideways at 2, up and down at 2, sideways at 4, up and
// down at 4. Behaviour 0 does not use speed, so its 2 has no effect there.
constexpr NeedleTrap needleTraps[] = {{0, 2, 0}, {1, 2, 0}, {0, 2, 2}, {1, 4, 0}, {0, 2, 4}};
// loadAreaRoster works on the slots below this one, so the traps written at start-up outlast area
// changes.
constexpr int firstNeedleTrapSlot = areaKindSlots;
// Shared by all five traps, whose records carry this number as rosterSlot; drawOnce tests for a
// slot above 8 and draws frame 0 of this row.
constexpr int needleTrapRow = 9;
constexpr int needleTrapSize = 32;
constexpr EnemyHitBox needleTrapHitBox{1, 1, 31, 31};
constexpr int needleTrapLife = 999;
constexpr int needleTrapContactDamage = 20;
constexpr int immuneToEverything = 99;

constexpr int everyKindHurts = -1;
constexpr int noBoss = -1;
constexpr int defaultFireInterval = 100;
constexpr int defaultDropChance = 60;
// The largest frame count in the catalogue is 9. A kind with more frames needs this raised too, or
// loadAreaRoster leaves its later images undeleted.
constexpr int framesDeletedPerSlot = 9;

void clearAnimation(EnemyRecord& e) {
    for (int i = 0; i < enemyAnimSteps; ++i) e.animFrame[i] = e.animTime[i] = 0;
}

// The values every roster slot starts from before its kind is written. The
// body (size, hit box, life, flags) is cleared as well, so that a slot the
// new area leaves empty cannot make an enemy of the previous area's kind.
void resetRosterSlot(EnemyRecord& e) {
    // Life becomes 0 here, which is what makes initEnemy produce nothing from a slot that no kind
    // fills.
    e = EnemyRecord{};
    e.scale = 1;
    e.fireInterval = defaultFireInterval;
    e.dropChance = defaultDropChance;
    e.bossNumber = noBoss;
    e.weakness = everyKindHurts;
    clearAnimation(e);
}

// Turns a string of digits into steps, one digit per frame number: "0121" with 5 ticks gives
// frames 0, 1, 2, 1 with time 5 each, and the zero time after them ends the cycle. Reading stops
// at the first non-digit or after 16 steps, so frames above 9 cannot be named.
void writeAnimation(EnemyRecord& e, const EnemyKind& kind) {
    clearAnimation(e);
    int step = 0;
    for (const char* c = kind.animation; *c >= '0' && *c <= '9' && step < enemyAnimSteps; ++c, ++step) {
        e.animFrame[step] = *c - '0';
        e.animTime[step] = kind.animTicks;
    }
}

// Copies the sizes of a single unscaled frame; finishRosterSlot multiplies them later.
// loadEnemyKind called by itself therefore leaves a scaled kind at its sheet size.
void writeBody(EnemyRecord& e, const EnemyKind& kind) {
    e.width = kind.frameWidth;
    e.height = kind.frameHeight;
    e.scale = kind.scale;
    e.hitLeft = kind.hitBox.left;
    e.hitTop = kind.hitBox.top;
    e.hitRight = kind.hitBox.right;
    e.hitBottom = kind.hitBox.bottom;
    e.behaviour = kind.behaviour;
    e.speed = kind.speed;
    e.riseSpeed = kind.riseSpeed;
    e.flying = kind.flying;
    e.ghost = kind.ghost;
}

// maxLife and fireDelay are not written here; finishRosterSlot derives them. It also fills in a
// contact or shot damage of 0 from the other one.
void writeCombat(EnemyRecord& e, const EnemyKind& kind) {
    e.life = kind.life;
    e.contactDamage = kind.contactDamage;
    e.shotDamage = kind.shotDamage;
    e.weakness = kind.weakness;
    e.bossNumber = kind.bossNumber;
    e.burstCount = kind.burstCount;
    e.fireInterval = kind.fireInterval;
    e.aimMode = kind.aimMode;
    e.spreadCount = kind.spreadCount;
    e.spreadDivisor = kind.spreadDivisor;
    e.shotSpeed = kind.shotSpeed;
    e.shotColour = kind.shotColour;
    e.shotSize = kind.shotSize;
    e.shotOffsetX = kind.shotOffsetX;
    e.shotOffsetY = kind.shotOffsetY;
    e.dropChance = kind.dropChance;
    e.dropTable = kind.dropTable;
}

// Scale, the shared damage and the gauge's full life, once the kinds are in.
void finishRosterSlot(EnemyRecord& e) {
    e.fireDelay = e.fireInterval;
    // The boss slime, 64x64 at scale 4, becomes 256x256, and its box 12, 28, 52, 64 becomes 48,
    // 112, 208, 256. A second run on the same slot would multiply again, so each load must be
    // followed by one run. Shot offsets are kept as written.
    if (e.scale != 1) {
        e.width *= e.scale;
        e.height *= e.scale;
        e.hitLeft *= e.scale;
        e.hitTop *= e.scale;
        e.hitRight *= e.scale;
        e.hitBottom *= e.scale;
    }
    // With contact 10 and shot 0 both become 10. Two zeros stay 0.
    if (e.contactDamage == 0) e.contactDamage = e.shotDamage;
    if (e.shotDamage == 0) e.shotDamage = e.contactDamage;
    e.maxLife = e.life;
}

void emptyEnemyPool() {
    // The counts have to go to 0 along with the slots, because updateEnemies stops by enemyCount
    // and the spawner by spawnedCount. The spawn timer is left as it is.
    for (EnemyRecord& e : enemies) {
        e.life = 0;
        e.fromSpawner = 0;
    }
    spawner.spawnedCount = 0;
    enemyCount = 0;
}

} // namespace

std::span<const EnemyKind> enemyKinds() {
    return catalogue;
}

// Name and colour must both match, as several kinds share a name. The pointer leads into the
// constant table, so it stays valid and must not be freed; null means there is no such kind.
const EnemyKind* findEnemyKind(const char* name, int colour) {
    for (const EnemyKind& kind : catalogue)
        if (kind.colour == colour && compare(kind.name, name) == 0) return &kind;
    return nullptr;
}

// Null for an area without a roster; loadAreaRoster then leaves all nine kind slots empty.
const AreaRoster* findAreaRoster(const char* areaName) {
    for (const AreaRoster& roster : areaRosters)
        if (compare(roster.areaName, areaName) == 0) return &roster;
    return nullptr;
}

void loadEnemyKind(const TextBuffer& name, int colour, int slot) {
    if (slot < 0 || slot >= rosterSlotCount) return;
    const EnemyKind* kind = findEnemyKind(name.text(), colour);
    // The slot keeps whatever it held, which is why loadAreaRoster resets it beforehand.
    if (kind == nullptr) return;
    EnemyRecord& e = areaRoster[slot];
    writeAnimation(e, *kind);
    // A frames-only kind lends its animation and pictures and nothing else: life stays 0 from the
    // reset, so no enemy can be made from it.
    if (!kind->framesOnly) {
        writeBody(e, *kind);
        writeCombat(e, *kind);
    }
    // Names the row of enemyFrames this kind is drawn from.
    e.rosterSlot = slot;
    // enemyFrames has ten rows and the traps share row 9, so a sheet loaded for slot 9 would
    // replace their picture and one for slot 10 or above would write past the array.
    if (slot >= areaKindSlots) return;
    // Capped at 16, the length of a row in enemyFrames.
    int count = kind->frameCount < enemyFramesPerRow ? kind->frameCount : enemyFramesPerRow;
    kit::loadSheet(gamePath("\\data\\", TextBuffer(kind->file)).text(), count, count, 1, kind->frameWidth,
                   kind->frameHeight, enemyFrames[slot]);
}

// The order matters. Live enemies go first, since they draw from the rows about to change; then
// old images are deleted and templates reset, then the new kinds are loaded, and last the
// templates are scaled.
void loadAreaRoster() {
    emptyEnemyPool();
    for (int slot = 0; slot < areaKindSlots; ++slot) {
        for (int frame = 0; frame < framesDeletedPerSlot; ++frame) {
            kit::deleteImage(enemyFrames[slot][frame]);
            // The next kind may fill fewer frames than the last, so a handle left here would be
            // deleted a second time at the next area change.
            enemyFrames[slot][frame] = 0;
        }
        resetRosterSlot(areaRoster[slot]);
    }
    if (const AreaRoster* roster = findAreaRoster(area.areaName.text())) {
        for (int slot = 0; slot < areaKindSlots; ++slot) {
            const RosterEntry& entry = roster->slots[slot];
            if (entry.name != nullptr) loadEnemyKind(TextBuffer(entry.name), entry.colour, slot);
        }
    }
    for (int slot = 0; slot < areaKindSlots; ++slot) finishRosterSlot(areaRoster[slot]);
}

// Copies the roster template over the pool record and restarts its timers. enemyCount is left
// alone: updateSpawner raises it once it sees life above 0. A roster slot out of range leaves the
// pool slot free.
void initEnemy(int slot, int rosterSlot) {
    if (slot < 0 || slot >= enemyCapacity) return;
    EnemyRecord& e = enemies[slot];
    if (rosterSlot < 0 || rosterSlot >= rosterSlotCount) {
        e.life = 0;
        return;
    }
    // Position and the spawner mark are the caller's; the rest comes from the
    // template and a fresh start.
    const int x = e.x, y = e.y, fromSpawner = e.fromSpawner;
    const double posX = e.posX, posY = e.posY;
    // A full copy, so later changes, such as rush raising speed and switching behaviour, stay with
    // this enemy.
    e = areaRoster[rosterSlot];
    e.x = x;
    e.y = y;
    e.posX = posX;
    e.posY = posY;
    e.fromSpawner = fromSpawner;
    e.stateTimer = 0;
    e.velX = e.velY = 0;
    // -1 means no warp yet; a 0 would make currentImage show arrival pictures at once and
    // warpSpotTaken treat spot 0 as occupied.
    e.warpSpot = -1;
    e.hurtTimer = 0;
    e.animTimer = e.animStep = 0;
    e.fallSpeed = 0;
    // Flyers need this, because moveFlyerVertically does nothing unless airborne is 1. Walkers use
    // it to fall from their starting height until they land.
    e.airborne = 1;
    e.facing = e.x > player.x ? -1 : 1;
    // A defeated boss comes out with life 0, so the slot counts as free and the caller can see
    // that nothing was made. Ordinary kinds have boss number -1 and skip the test.
    if (e.bossNumber >= 0 && e.bossNumber < bossCount && worldFlags.bossDefeated[e.bossNumber] == 1)
        e.life = 0;
    // freeEnemySlot looks for exactly 0, while updateEnemies skips life at or below 0; a negative
    // life would hold the slot for an enemy that does not act.
    if (e.life < 0) e.life = 0;
}

// The traps have no catalogue row and do not pass through finishRosterSlot, so maxLife, fireDelay
// and the size as drawn are written here directly.
void initNeedleTraps() {
    for (int i = 0; i < static_cast<int>(std::size(needleTraps)); ++i) {
        EnemyRecord& e = areaRoster[firstNeedleTrapSlot + i];
        e = EnemyRecord{};
        clearAnimation(e);
        e.rosterSlot = needleTrapRow;
        e.width = e.height = needleTrapSize;
        e.hitLeft = needleTrapHitBox.left;
        e.hitTop = needleTrapHitBox.top;
        e.hitRight = needleTrapHitBox.right;
        e.hitBottom = needleTrapHitBox.bottom;
        e.scale = 1;
        e.life = e.maxLife = needleTrapLife;
        e.contactDamage = needleTrapContactDamage;
        e.shotDamage = 0;
        e.weakness = immuneToEverything;
        e.bossNumber = noBoss;
        e.burstCount = 0;
        e.fireInterval = defaultFireInterval;
        e.fireDelay = defaultFireInterval;
        e.dropChance = 0;
        // Flying makes riseSpeed a steady vertical speed without gravity.
        e.flying = 1;
        // Not a ghost, so walls stop it; behaviours 0 and 1 return true from runBehaviour, which
        // turns the patrol round there.
        e.ghost = 0;
        e.behaviour = needleTraps[i].behaviour;
        e.speed = needleTraps[i].speed;
        e.riseSpeed = needleTraps[i].riseSpeed;
    }
}
