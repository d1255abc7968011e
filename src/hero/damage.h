// What an enemy's body or shot does to the hero.
#pragma once

// The damage rule for a hit by an enemy shot or an enemy body: nothing while
// invulnerable; otherwise at least 1 life is lost after defence, with the
// flash, invulnerability, knock-back and sound. The caller makes the effect.
void hurtPlayer(int attack);

// The life a hit takes from the hero with the damage assist of the options:
// all of it, half (rounded up), or none.
int assistedLoss(int loss);
