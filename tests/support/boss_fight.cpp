// The shipped world played in-process, and a player who fights bosses by
// sight (see boss_fight.h).
#include "support/boss_fight.h"

#include "support/field_harness.h"
#include "support/screen_driver.h"

#include "enemies/enemies.h"
#include "field/reset_world.h"
#include "frame/config.h"
#include "frame/input.h"
#include "hero/player_state.h"
#include "world/area.h"
#include "world/tile_map.h"
#include "world/world_flags.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace boss_fight {

namespace {

constexpr int shotSpeed = 10;     // the normal shot's pixels a frame
constexpr int shotReach = 6;      // how deep inside the box a shot must pass to count
constexpr int standTolerance = 6; // close enough to where the hero wants to stand

void copyShippedWorld() {
    static bool copied = false;
    if (copied) return;
    copied = true;
    fs::path game = PORUKANE_GAME_DIR;
    fs::path folder = harness::gameFolder();
    for (const char* own : {"map", "text"})
        for (const fs::directory_entry& entry : fs::directory_iterator(game / own))
            fs::copy_file(entry.path(), folder / own / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
}

void frame(int bits) {
    screen_driver::hold(bits, 1);
    screen_driver::runPass();
}

const EnemyRecord* liveBoss() {
    for (const EnemyRecord& e : enemies)
        if (e.life > 0 && e.bossNumber >= 0) return &e;
    return nullptr;
}

struct Box {
    double left, top, right, bottom;
};

Box hitBoxOf(const EnemyRecord& e) {
    return {static_cast<double>(e.x + e.hitLeft), static_cast<double>(e.y + e.hitTop),
            static_cast<double>(e.x + e.hitRight), static_cast<double>(e.y + e.hitBottom)};
}

// Where a normal shot fired now would fly (the muzzle of the hero's standing
// or walking pose), tested against a box the boss keeps for the shot's life.
bool shotWouldHit(int aim, int facing, const Box& box) {
    double dx = facing > 0 ? 56 : -16;
    double dy = 7 + 18 * aim;
    dx += 8 * aim * facing;
    double angle = std::atan2(static_cast<double>(aim), static_cast<double>(facing));
    double x = player.x + dx + 12, y = player.y + dy + 12;
    double vx = std::cos(angle) * shotSpeed, vy = std::sin(angle) * shotSpeed;
    int life = 18 + player.shotLevel[0];
    for (int f = 0; f < life; ++f) {
        x += vx;
        y += vy;
        if (x >= box.left + shotReach && x <= box.right - shotReach && y >= box.top + shotReach &&
            y <= box.bottom - shotReach)
            return true;
    }
    return false;
}

// A place to shoot from: the hero's x, and whether a jump is needed.
struct Stand {
    int x;
    bool jump;
};

// The stands on the hero's floor from which a level or a rising shot meets
// the box, on both sides; the nearest free one wins.
bool chooseStand(const Box& box, Stand& stand) {
    const int reach = (18 + player.shotLevel[0]) * shotSpeed;
    const int diagonal = static_cast<int>(reach * 0.7);
    const int mapRight = map.width * tileSize - tileSize - 64;
    std::vector<Stand> stands;
    double muzzleY = player.y + 19;
    double centreX = (box.left + box.right) / 2, centreY = (box.top + box.bottom) / 2;
    if (muzzleY > box.top + 8 && muzzleY < box.bottom - 8) {
        stands.push_back({static_cast<int>(box.left) - 68 - reach / 2, false});
        stands.push_back({static_cast<int>(box.right) + 4 + reach / 2, false});
    }
    double rise = player.y + 1 - centreY;
    if (rise > 0) {
        bool jumpNeeded = rise > diagonal - 10;
        double climb = jumpNeeded ? rise - 60 : rise;
        if (climb < diagonal) {
            stands.push_back({static_cast<int>(centreX - 60 - climb), jumpNeeded});
            stands.push_back({static_cast<int>(centreX - 4 + climb), jumpNeeded});
        }
    }
    bool found = false;
    for (const Stand& s : stands) {
        if (s.x < tileSize || s.x > mapRight) continue;
        // never under or inside the boss's body
        if (s.x + 44 > box.left - 8 && s.x + 20 < box.right + 8 && box.bottom > player.y - 40) continue;
        if (!found || std::abs(s.x - player.x) < std::abs(stand.x - player.x)) stand = s;
        found = true;
    }
    return found;
}

} // namespace

bool startOnShippedMap(const std::string& name, int column, int row, const HeroLevels& levels) {
    harness::start();
    copyShippedWorld();
    screen_driver::clearQueue();
    player.maxLife = levels.maxLife;
    player.maxMagic = levels.maxMagic;
    player.defenceLevel = levels.defence;
    player.speedLevel = levels.speed;
    player.jumpLevel = levels.jump;
    player.shieldLevel = levels.shield;
    player.magicRecoveryLevel = levels.magicRecovery;
    player.shotLevel[0] = levels.normalShot;
    player.keys = levels.keys;
    player.life = player.shownLife = player.maxLife;
    player.magic = player.maxMagic;
    return harness::enterMap(name, column * tileSize, row * tileSize);
}

int jumpBit() {
    return buttonBit(config.buttonFor[actionJump]);
}
int shotBit() {
    return buttonBit(config.buttonFor[actionShot]);
}
int upHoldBit() {
    return buttonBit(config.buttonFor[actionUpHold]);
}
int decideBit() {
    return buttonBit(config.buttonFor[actionDecide]);
}

int fightBoss(int boss, int frames) {
    int jumpHeld = 0;
    for (int played = 0; played < frames; ++played) {
        if (worldFlags.bossDefeated[boss] == 1) return played;
        const EnemyRecord* e = liveBoss();
        int bits = 0;
        if (e) {
            Box box = hitBoxOf(*e);
            int toward = (box.left + box.right) / 2 > player.x + 32 ? 1 : -1;
            Stand stand{player.x, false};
            bool canStand = chooseStand(box, stand);
            if (canStand && std::abs(stand.x - player.x) > standTolerance) {
                bits |= stand.x > player.x ? padRight : padLeft;
            } else if (player.facing != toward) {
                bits |= toward > 0 ? padRight : padLeft;
            } else if (canStand && stand.jump && player.airborne == 0 && jumpHeld == 0) {
                jumpHeld = 16;
            }
            if (jumpHeld > 0) {
                bits |= jumpBit();
                --jumpHeld;
            }
            if (played % 2 == 0) {
                if (shotWouldHit(0, player.facing, box))
                    bits |= shotBit();
                else if (shotWouldHit(-1, player.facing, box))
                    bits |= shotBit() | upHoldBit();
            }
        }
        frame(bits);
    }
    return worldFlags.bossDefeated[boss] == 1 ? frames : -1;
}

void sitOutFinale() {
    screen_driver::idle(320);
    for (int i = 0; i < 12; ++i) {
        screen_driver::idle(20);
        screen_driver::press(decideBit());
    }
    screen_driver::runQueued();
    screen_driver::idle(60);
    screen_driver::runQueued();
}

void walkTo(int x, int frames) {
    for (int i = 0; i < frames && std::abs(player.x - x) > 3; ++i) frame(player.x < x ? padRight : padLeft);
    for (int i = 0; i < 20; ++i) frame(0);
}

void jump(int direction, int holdFrames) {
    int pad = direction > 0 ? padRight : direction < 0 ? padLeft : 0;
    for (int i = 0; i < holdFrames; ++i) frame(pad | jumpBit());
    for (int i = 0; i < 120 && player.airborne != 0; ++i) frame(pad);
    frame(0);
}

void pressUp(int waitFrames) {
    // Up is let go as soon as the map changes: the hero lands on the door
    // back, and up still held would take him through it again.
    std::string before = area.mapName.text();
    for (int i = 0; i < 16 && before == area.mapName.text(); ++i) frame(padUp);
    for (int i = 0; i < waitFrames; ++i) frame(0);
}

void openedBox() {
    screen_driver::idle(400); // the fanfare plays to its end (at most five seconds)
    for (int i = 0; i < 6; ++i) screen_driver::press(decideBit());
    screen_driver::runQueued();
}

} // namespace boss_fight
