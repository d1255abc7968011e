// The hero's global record.
#include "hero/player_state.h"

// Starts zeroed, so facing is 0 and passRow is 0, not noPassRow.
PlayerState player{};
PlayerLatches playerLatches{};
FieldIcon fieldIcon{};
int ridingPlatform = noPlatform;

void latchHeroButtons() {
    playerLatches.fireLatch = 1;
    playerLatches.jumpLatch = 1;
    playerLatches.shotChangeLatch = 1;
    // The shield's latch lives in player, apart from the other three.
    player.shieldLatch = 1;
}
