// The hero's movement and actions.
#pragma once

enum ActionState { actionStand = 0, actionWalk = 1, actionRise = 2, actionFall = 3, actionCrouch = 4 };

// Sides of the hero's tile probes.
enum ProbeSide {
    probeLeft = 0,      // left wall
    probeRight = 1,     // right wall
    probeHead = 2,      // ceiling
    probeFeet = 3,      // ground; also passes one-way floors and hurts on spikes
    probeDropFloor = 4, // nothing but one-way floors or empty cells below
    probeFieldIcon = 5, // a field icon at the hero's chest; arms the icon above the head
};

// One frame of the hero: input, movement, shots, shield, magic and the
// hand-off to game over or to the neighbouring map. Called first in every
// field frame.
void updatePlayer();

// Switches to an action state (0..4), loading its animation unless it is
// already the current one.
void setActionState(int state);

// The magic one raise of the shield costs at the hero's shield level; the
// magic bar warns below it.
double shieldCost();

// Tests the tiles on one side of the hero (ProbeSide); returns 1 or 0.
int probePlayer(int side);

// Draws the hero, the shield and the field icon, steps the animation and the
// pose and invulnerability timers, and arms the field event of an icon.
void drawPlayer();
