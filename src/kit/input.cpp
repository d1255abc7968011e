// The keyboard and the first game controller as the game's pad bits.
#include "kit/input.h"

#include "kit/internal.h"

#include <array>

namespace kit {
namespace {

constexpr int bitDown = 1;
constexpr int bitLeft = 2;
constexpr int bitRight = 4;
constexpr int bitUp = 8;
constexpr int firstButtonBit = 16;
// How far a stick must lean before it counts as a direction.
constexpr int stickDeadZone = 8000;

struct KeyBit {
    SDL_Scancode key;
    int bit;
};

// Scan codes, so the keys sit where the game expects them on any layout.
constexpr std::array<KeyBit, 18> keyTable{{
    {SDL_SCANCODE_DOWN, bitDown},
    {SDL_SCANCODE_KP_2, bitDown},
    {SDL_SCANCODE_LEFT, bitLeft},
    {SDL_SCANCODE_KP_4, bitLeft},
    {SDL_SCANCODE_RIGHT, bitRight},
    {SDL_SCANCODE_KP_6, bitRight},
    {SDL_SCANCODE_UP, bitUp},
    {SDL_SCANCODE_KP_8, bitUp},
    {SDL_SCANCODE_Z, firstButtonBit << 0},
    {SDL_SCANCODE_X, firstButtonBit << 1},
    {SDL_SCANCODE_C, firstButtonBit << 2},
    {SDL_SCANCODE_A, firstButtonBit << 3},
    {SDL_SCANCODE_S, firstButtonBit << 4},
    {SDL_SCANCODE_D, firstButtonBit << 5},
    {SDL_SCANCODE_Q, firstButtonBit << 6},
    {SDL_SCANCODE_W, firstButtonBit << 7},
    {SDL_SCANCODE_ESCAPE, firstButtonBit << 8},
    {SDL_SCANCODE_SPACE, firstButtonBit << 9},
}};

// Controller buttons in the order of the game's buttons 0..9.
constexpr std::array<SDL_GameControllerButton, 10> padButtons{
    SDL_CONTROLLER_BUTTON_A,
    SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_LEFTSTICK,
    SDL_CONTROLLER_BUTTON_RIGHTSTICK,
};

SDL_GameController* controller = nullptr;

void openFirstController() {
    if (controller != nullptr) return;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        controller = SDL_GameControllerOpen(i);
        if (controller != nullptr) return;
    }
}

void closeController() {
    if (controller != nullptr) SDL_GameControllerClose(controller);
    controller = nullptr;
}

bool controllerButton(SDL_GameControllerButton button) {
    return SDL_GameControllerGetButton(controller, button) != 0;
}

// -1, 0 or +1 along one axis: the d-pad when pressed, else the stick.
int padDirection(SDL_GameControllerButton negative, SDL_GameControllerButton positive,
                 SDL_GameControllerAxis axis) {
    int fromButtons = (controllerButton(positive) ? 1 : 0) - (controllerButton(negative) ? 1 : 0);
    if (fromButtons != 0) return fromButtons;
    int lean = SDL_GameControllerGetAxis(controller, axis);
    if (lean > stickDeadZone) return 1;
    if (lean < -stickDeadZone) return -1;
    return 0;
}

int keyboardBits() {
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    if (keys == nullptr) return 0;
    int bits = 0;
    for (const KeyBit& entry : keyTable)
        if (keys[entry.key]) bits |= entry.bit;
    return bits;
}

int controllerBits() {
    if (controller == nullptr) return 0;
    int bits = 0;
    int horizontal = padDirection(SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
                                  SDL_CONTROLLER_AXIS_LEFTX);
    int vertical = padDirection(SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN,
                                SDL_CONTROLLER_AXIS_LEFTY);
    if (horizontal < 0) bits |= bitLeft;
    if (horizontal > 0) bits |= bitRight;
    if (vertical < 0) bits |= bitUp;
    if (vertical > 0) bits |= bitDown;
    for (size_t b = 0; b < padButtons.size(); ++b)
        if (controllerButton(padButtons[b])) bits |= firstButtonBit << b;
    return bits;
}

} // namespace

namespace detail {

void inputStart() {
    if (!headlessActive()) openFirstController();
}

void inputShutdown() {
    closeController();
}

void inputHandleEvent(const SDL_Event& event) {
    if (headlessActive()) return;
    if (event.type == SDL_CONTROLLERDEVICEADDED) {
        openFirstController();
    } else if (event.type == SDL_CONTROLLERDEVICEREMOVED && controller != nullptr &&
               SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller)) == event.cdevice.which) {
        closeController();
        openFirstController(); // another pad may still be plugged in
    }
}

} // namespace detail

int padState() {
    if (detail::headlessActive()) return detail::headlessPadBits();
    return keyboardBits() | controllerBits();
}

int escapeDown() {
    if (detail::headlessActive()) return detail::headlessEscape() ? 1 : 0;
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    return keys != nullptr && keys[SDL_SCANCODE_ESCAPE] ? 1 : 0;
}

} // namespace kit
