// The frame state shared by every scene.
#include "frame/game_state.h"

GameState game;
