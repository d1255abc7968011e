/*
 * Runs the pool of small items lying on the field: touched ones give their gain to the hero, the
 * others are drawn, animated and aged. updatePickups walks the slots and hands each active one to
 * collectPickup, which changes the hero's record and leaves the slot to its caller to free.
 * pickupCount has to match the number of active slots, because the walk stops once it has met that
 * many.
 */
#include "items/pickups.h"

#include "frame/assets.h"
#include "frame/game_state.h"
#include "frame/sound.h"
#include "hero/camera.h"
#include "hero/player_state.h"
#include "items/item_catalogue.h"
#include "kit/screen.h"
#include "world/tile_map.h"

#include <algorithm>

Pickup pickups[pickupCapacity]{};

int freePickupSlot() {
    return lowestFreeSlot(pickups, [](const Pickup& p) { return p.active == 0; });
}
int pickupCount = 0;

namespace {

constexpr int pickupSize = 32;
constexpr int frameTicks = 5; // a new picture after 6 frames

// The hero's pickup box, relative to the sprite's top-left.
constexpr int reachLeft = 22;
constexpr int reachRight = 42;
constexpr int reachTop = 4;
constexpr int reachTopCrouching = 16; // a crouching hero reaches less high
constexpr int reachBottom = 56;

struct PickupEffect {
    int coins;
    int life;
    int magic;
    int keys;
    bool coinSound; // seItemGet1 for coins, seItemGet2 for the rest
};

// Indexed by Pickup::kind, so the rows keep the order of PickupKind: row 4 is pickupLifeLarge and
// gives 48 life.
constexpr PickupEffect pickupEffects[] = {
    {1, 0, 0, 0, true},   {5, 0, 0, 0, true},   {10, 0, 0, 0, true}, {0, 16, 0, 0, false},
    {0, 48, 0, 0, false}, {0, 0, 48, 0, false}, {0, 0, 0, 1, false},
};
constexpr int pickupKindCount = sizeof(pickupEffects) / sizeof(pickupEffects[0]);

bool touchesHero(const Pickup& p) {
    int top = player.y + reachTop + reachTopCrouching * player.crouching;
    // Edges that only meet do not count: with player.x at 100 the reach is 122 to 142, so a pickup
    // touches at x 91 to 141.
    return p.x < player.x + reachRight && player.x + reachLeft < p.x + pickupSize &&
           p.y < player.y + reachBottom && top < p.y + pickupSize;
}

void removePickup(Pickup& p) {
    p.active = 0;
    pickupCount -= 1;
}

void drawAndAge(Pickup& p) {
    // A kind or frame outside the sheet draws nothing rather than a stranger.
    int picture = p.kind * pickupFrameCount + p.frame;
    bool onSheet = p.kind >= 0 && p.kind < pickupKindCount && p.frame >= 0 && p.frame < pickupFrameCount;
    if (onSheet) kit::drawImage(fieldScreenX(p.x), p.y, assets.itemFrames[picture], true);
    if (++p.frameTick > frameTicks) {
        p.frameTick = 0;
        p.frame = (p.frame + 1) % pickupFrameCount;
    }
    if (--p.life < 0) removePickup(p);
}

} // namespace

int collectPickup(int index) {
    if (game.pendingTransition > 0) return 0;
    if (index < 0 || index >= pickupCapacity) return 0;
    const Pickup& p = pickups[index];
    if (p.kind < 0 || p.kind >= pickupKindCount || !touchesHero(p)) return 0;
    const PickupEffect& effect = pickupEffects[p.kind];
    player.coins = addSaturated(player.coins, effect.coins);
    player.life = addSaturated(player.life, effect.life);
    player.magic += effect.magic;
    player.keys = addSaturated(player.keys, effect.keys);
    playEffect(effect.coinSound ? assets.seItemGet1 : assets.seItemGet2);
    // The limits come after the gain, so 9995 coins and a coin of 10 end at 9999.
    player.coins = std::min(player.coins, coinLimit);
    player.life = std::min(player.life, player.maxLife);
    player.magic = std::min(player.magic, double(player.maxMagic));
    player.keys = std::min(player.keys, keyLimit);
    return 1;
}

void updatePickups() {
    if (pickupCount < 1) return;
    // Taken before the loop, because removePickup lowers pickupCount while the loop runs.
    int left = pickupCount;
    for (int i = 0; i < pickupCapacity && left > 0; ++i) {
        Pickup& p = pickups[i];
        if (p.active == 0) continue;
        left -= 1;
        if (collectPickup(i) == 1) {
            removePickup(p);
            continue;
        }
        drawAndAge(p);
    }
}
