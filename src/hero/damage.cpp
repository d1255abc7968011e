// What an enemy's body or shot does to the hero.
#include "hero/damage.h"

#include "frame/assets.h"
#include "frame/sound.h"
#include "hero/player_state.h"

namespace {

constexpr int hitInvulnerableFrames = 24;
constexpr int lifeFlashFrames = 24;
constexpr double knockBackSpeed = 2.5;

} // namespace

void hurtPlayer(int attack) {
    if (player.invulnerableTimer >= 1) return;
    int loss = attack - player.defenceLevel;
    // Attack 5 against defence 2 costs 3 life; attack 1 against defence 4 gives -3 and still costs
    // 1.
    player.life -= loss < 1 ? 1 : loss;
    player.lifeFlashTimer = lifeFlashFrames;
    player.invulnerableTimer = hitInvulnerableFrames;
    playEffect(assets.seHit1);
    // The push is against the hero's facing, whichever side the hit came from.
    player.vx = -knockBackSpeed * player.facing;
    if (player.life < 0) player.life = 0;
}
