// Short-lived effects: muzzle flashes, the shot change and shield glows,
// hit sparks and explosions. The pool itself lives beside the enemy shots.
#pragma once

#include "enemies/enemy_shots.h"

enum EffectKind {
    effectMuzzleNormal = 0, // 0..4: the muzzle flash of each shot kind
    effectShotChange = 5,
    effectShield = 6,
    effectSpark = 7,  // a shot meets a wall, a no-damage enemy or the shield
    effectHurt = 8,   // the hero is hurt
    effectBigHit = 9, // a player shot damages an enemy
    effectExplosion = 10,
};

// Takes the lowest free effect slot (nothing when the pool is full). Kinds
// 0..4 keep x relative to the hero's x. facing, angle (radians) and size
// matter only to the kinds that use them.
void spawnEffect(int kind, int length, double x, double y, int facing, double angle, double size);

// Draws every live effect additively and advances it; once per field frame.
void drawEffects();
