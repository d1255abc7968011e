// The new-game state of the hero and the world.
#pragma once

// Puts the hero and the world into the new-game state.
void resetWorld();
