// What an enemy's body or shot does to the hero.
#include "hero/damage.h"

#include "frame/assets.h"
#include "frame/options.h"
#include "frame/saturating.h"
#include "frame/sound.h"
#include "hero/player_state.h"

namespace {

constexpr int hitInvulnerableFrames = 24;
constexpr int lifeFlashFrames = 24;
constexpr double knockBackSpeed = 2.5;

} // namespace

int assistedLoss(int loss) {
    if (options.damage == damageNone) return 0;
    if (options.damage == damageHalf) return loss / 2 + loss % 2; // half, rounded up
    return loss;
}

void hurtPlayer(int attack) {
    if (player.invulnerableTimer >= 1) return;
    // The defence and life may be any number a save or the debug settings
    // held: the sums stop at the limits of int.
    int loss = subtractSaturated(attack, player.defenceLevel);
    player.life = subtractSaturated(player.life, assistedLoss(loss < 1 ? 1 : loss));
    player.lifeFlashTimer = lifeFlashFrames;
    player.invulnerableTimer = hitInvulnerableFrames;
    playEffect(assets.seHit1);
    player.vx = -knockBackSpeed * player.facing;
    if (player.life < 0) player.life = 0;
}
