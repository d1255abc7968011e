#include "frame/input.h"

#include "frame/config.h"
#include "kit/input.h"

int padBits = 0;
InputState input{};

namespace {

// The held actions in the order they are offered a button: only the first
// action assigned to a button gets it.
struct HeldAction {
    int action;
    int InputState::*flag;
};
constexpr HeldAction heldActions[] = {
    {actionJump, &InputState::jump},
    {actionShot, &InputState::shot},
    {actionShotChange, &InputState::shotChange},
    {actionShield, &InputState::shield},
    {actionUpHold, &InputState::upHold},
    {actionDownHold, &InputState::downHold},
    {actionMenu, &InputState::menu},
};

void applyButton(int button) {
    if (button == config.buttonFor[actionDecide]) input.decide = 1;
    if (button == config.buttonFor[actionCancel]) input.cancel = 1;
    for (const HeldAction& held : heldActions) {
        if (config.buttonFor[held.action] == button) {
            input.*held.flag = 1;
            break;
        }
    }
}

// A press counts once: it stays latched while the button is held.
void keepFirstFrameOnly(int& pressed, int& latch) {
    if (!pressed)
        latch = 0;
    else if (latch)
        pressed = 0;
    else
        latch = 1;
}

} // namespace

void applyPadBits(int bits) {
    padBits = bits;
    input.jump = input.shot = input.shotChange = input.shield = 0;
    input.upHold = input.downHold = input.menu = 0;
    input.decide = input.cancel = 0;
    for (int button = 0; button < padButtonCount; ++button)
        if (padBits & buttonBit(button)) applyButton(button);
    keepFirstFrameOnly(input.decide, input.decideLatch);
    keepFirstFrameOnly(input.cancel, input.cancelLatch);
}

void readInput() {
    applyPadBits(kit::padState());
}
