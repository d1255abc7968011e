/*
 * Defines the hero's shared state objects, value-initialised at program start.
 */
#include "player/player_state.h"

PlayerState player{};
PlayerLatches playerLatches{};
FieldIcon fieldIcon{};
