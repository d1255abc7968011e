// The shipped world played in-process, and a player who fights bosses by
// sight (see boss_fight.h).
#include "support/boss_fight.h"

#include "support/field_harness.h"
#include "support/screen_driver.h"

#include "enemies/enemies.h"
#include "enemies/enemy_shots.h"
#include "field/reset_world.h"
#include "frame/config.h"
#include "frame/input.h"
#include "hero/player_state.h"
#include "world/area.h"
#include "world/tile_map.h"
#include "world/world_flags.h"

#include <algorithm>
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
constexpr int recoveryIcon = 3;   // the tile attribute of a recovery stand

void copyShippedWorld() {
    static bool copied = false;
    if (copied) return;
    copied = true;
    fs::path game = PORUKANE_GAME_DIR;
    fs::path folder = harness::gameFolder();
    for (const char* own : {"map", "text"})
        for (const fs::directory_entry& entry : fs::directory_iterator(game / own))
            if (entry.is_regular_file())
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
    if (aim > 0) {
        dx -= 13 * facing;
        dy += 9;
    } else {
        dx += 8 * aim * facing;
    }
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
// the box, on both sides; the nearest one inside the arena and clear of the
// boss's body wins. A rising shot aims at the box's near lower corner.
bool chooseStand(const Box& box, const Arena& arena, Stand& stand) {
    const int reach = (18 + player.shotLevel[0]) * shotSpeed;
    const int diagonal = static_cast<int>(reach * 0.7);
    constexpr int inset = 24, jumpGain = 60;
    std::vector<Stand> stands;
    double muzzleY = player.y + 19;
    if (muzzleY > box.top + 8 && muzzleY < box.bottom - 8) {
        stands.push_back({static_cast<int>(box.left) - 68 - reach / 2, false});
        stands.push_back({static_cast<int>(box.right) + 4 + reach / 2, false});
    }
    double rise = player.y + 1 - (box.bottom - inset);
    if (rise > 0) {
        bool jumpNeeded = rise > diagonal - 10;
        double climb = jumpNeeded ? rise - jumpGain : rise;
        if (climb < diagonal) {
            stands.push_back({static_cast<int>(box.left + inset - 60 - climb), jumpNeeded});
            stands.push_back({static_cast<int>(box.right - inset - 4 + climb), jumpNeeded});
        }
    }
    double drop = box.top + inset - (player.y + 46);
    if (drop > 0 && drop < diagonal) {
        stands.push_back({static_cast<int>(box.left + inset - 55 - drop), false});
        stands.push_back({static_cast<int>(box.right - inset - 9 + drop), false});
    }
    bool found = false;
    for (const Stand& s : stands) {
        if (s.x < arena.left || s.x > arena.right) continue;
        // never under or inside the boss's body
        if (s.x + 44 > box.left - 8 && s.x + 20 < box.right + 8 && box.bottom > player.y - 40) continue;
        if (!found || std::abs(s.x - player.x) < std::abs(stand.x - player.x)) stand = s;
        found = true;
    }
    return found;
}

// A way the hero may move for the next frames: walking (-1, 0, +1) and
// whether he jumps.
struct Dodge {
    int walk;
    bool jump;
};

// The first frame (1..dodgeLook) in which an enemy shot or the boss's body
// would meet the hero if he moved so; dodgeLook + 1 when none would. A
// rough sketch of his motion is enough: walking at his top speed, a jump
// rising at its start speed under the game's gravity.
constexpr int dodgeLook = 16;
constexpr int shotMargin = 6;

int firstTouch(const Dodge& d, const Box* body) {
    double x = player.x, y = player.y, vy = player.airborne ? player.vy : 0;
    const double walkSpeed = 2.25 + 0.25 * player.speedLevel;
    const double floorY = player.airborne ? 1e9 : player.y;
    if (d.jump && !player.airborne) vy = -(9 + player.jumpLevel);
    for (int t = 1; t <= dodgeLook; ++t) {
        x += d.walk * walkSpeed;
        if (d.jump || player.airborne) {
            y += vy;
            vy = std::min(vy + 0.8, 12.0);
            if (y > floorY) y = floorY;
        }
        for (const EnemyShot& shot : enemyShots) {
            if (!shot.shotActive) continue;
            double cx = shot.shotX + 12 + shot.shotDX * t, cy = shot.shotY + 12 + shot.shotDY * t;
            if (cx > x + 20 - shotMargin && cx < x + 44 + shotMargin && cy > y + 8 - shotMargin &&
                cy < y + 56 + shotMargin)
                return t;
        }
        if (body && body->left < x + 44 && x + 20 < body->right && body->top < y + 54 && y + 8 < body->bottom)
            return t;
    }
    return dodgeLook + 1;
}

// Life or magic so low that a player would go back to the recovery stand.
bool worn(const Arena& arena) {
    return arena.recoveryX >= 0 && (player.life < player.maxLife / 3 || player.magic < 8);
}

int lowestLife = 0;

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
int downHoldBit() {
    return buttonBit(config.buttonFor[actionDownHold]);
}
int decideBit() {
    return buttonBit(config.buttonFor[actionDecide]);
}

int fightBoss(int boss, int frames, Arena arena) {
    lowestLife = player.life;
    if (arena.right < 0) arena.right = map.width * tileSize - tileSize - 64;
    int jumpHeld = 0;
    bool refilling = false;
    for (int played = 0; played < frames; ++played) {
        if (worldFlags.bossDefeated[boss] == 1) return played;
        const EnemyRecord* e = liveBoss();
        int bits = 0;
        bool wasRefilling = refilling;
        refilling = refilling ? player.life < player.maxLife || player.magic < player.maxMagic : worn(arena);
        if (wasRefilling && !refilling && arena.climb) arena.climb();
        if (refilling && player.airborne == 0) {
            // to the stand, then up until the flash refills both
            bool atStand = std::abs(player.x - arena.recoveryX) <= standTolerance;
            bool onStand = fieldIcon.fieldIconKind == recoveryIcon;
            if (!atStand)
                bits = player.x < arena.recoveryX ? padRight : padLeft;
            else if (!onStand)
                bits = played % 4 < 2 ? padDown | jumpBit() : 0; // on a ledge above it: drop down
            else
                bits = played % 4 < 2 ? padUp : 0;
        } else if (e) {
            Box box = hitBoxOf(*e);
            int toward = (box.left + box.right) / 2 > player.x + 32 ? 1 : -1;
            Stand stand{player.x, false};
            bool canStand = chooseStand(box, arena, stand);
            if (canStand && std::abs(stand.x - player.x) > standTolerance) {
                bits |= stand.x > player.x ? padRight : padLeft;
            } else if (player.facing != toward) {
                bits |= toward > 0 ? padRight : padLeft;
            } else if (canStand && stand.jump && player.airborne == 0 && jumpHeld == 0) {
                jumpHeld = 16;
            }
            // Out of the way of shots and the boss's body first, as long as
            // the hero stays in the arena.
            int walk = bits & padRight ? 1 : bits & padLeft ? -1 : 0;
            if (jumpHeld == 0 && firstTouch({walk, false}, &box) <= dodgeLook) {
                const Dodge dodges[] = {{0, false}, {-1, false}, {1, false},
                                        {0, true},  {-1, true},  {1, true}};
                int best = -1, bestTime = 0;
                for (int i = 0; i < 6; ++i) {
                    const Dodge& d = dodges[i];
                    if (d.jump && player.airborne) continue;
                    // on the floor, leaving the arena is the last way out; off
                    // a ledge there is no way back
                    bool leaves = (d.walk < 0 && player.x - 24 < arena.left) ||
                                  (d.walk > 0 && player.x + 24 > arena.right);
                    if (leaves && arena.floorY >= 0) continue;
                    int time = firstTouch(d, &box) - (leaves ? 4 : 0);
                    if (time > bestTime) best = i, bestTime = time;
                }
                if (best >= 0) {
                    bits &= ~(padLeft | padRight);
                    if (dodges[best].walk) bits |= dodges[best].walk > 0 ? padRight : padLeft;
                    if (dodges[best].jump) jumpHeld = 16;
                }
            }
            if (jumpHeld > 0) {
                bits |= jumpBit();
                --jumpHeld;
            } else if (arena.floorY >= 0 && player.airborne == 0 && player.y < arena.floorY &&
                       played % 2 == 0) {
                bits = padDown | jumpBit(); // landed on a ledge above the arena: drop back through it
            }
            if (played % 2 == 0) {
                if (shotWouldHit(0, player.facing, box))
                    bits |= shotBit();
                else if (shotWouldHit(-1, player.facing, box))
                    bits |= shotBit() | upHoldBit();
                else if (shotWouldHit(1, player.facing, box))
                    bits |= shotBit() | downHoldBit();
            }
        }
        frame(bits);
        lowestLife = std::min(lowestLife, player.life);
    }
    return worldFlags.bossDefeated[boss] == 1 ? frames : -1;
}

int lowestLifeInFight() {
    return lowestLife;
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

void openBoxAhead(int direction, bool jumpUp) {
    // One queue for the walk, the fanfare and the message: the box's own
    // loop takes its frames from it as the field did.
    int pad = direction > 0 ? padRight : padLeft;
    if (jumpUp) screen_driver::hold(pad | jumpBit(), 10);
    screen_driver::hold(pad, 40);
    screen_driver::idle(400); // the fanfare plays to its end (at most five seconds)
    for (int i = 0; i < 6; ++i) screen_driver::press(decideBit());
    screen_driver::runQueued();
}

} // namespace boss_fight
