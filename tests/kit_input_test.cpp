// The kit's pad bits from a game controller, played by SDL's virtual
// joystick (no device needed), plugged in while the game runs.
#include "kit/input.h"
#include "kit/system.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr int bitDown = 1, bitLeft = 2, bitRight = 4, bitUp = 8;
constexpr int button(int b) {
    return 16 << b;
}

class Controller : public ::testing::Test {
protected:
    SDL_Joystick* stick = nullptr;
    int deviceIndex = -1;

    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // SDL ignores pads while no window has the focus, as a hidden
        // dummy window never has.
        setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
        ASSERT_EQ(kit::start(), 0);
        EXPECT_EQ(kit::padState(), 0);
        // A virtual game controller: its buttons and axes follow SDL's
        // controller order (A, B, X, Y, Back, Guide, Start, LS, RS, LB, RB,
        // d-pad up, down, left, right; left x, left y, ...).
        deviceIndex = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1, 0);
        ASSERT_GE(deviceIndex, 0) << SDL_GetError();
        stick = SDL_JoystickOpen(deviceIndex);
        ASSERT_NE(stick, nullptr) << SDL_GetError();
        kit::processMessages(); // the kit sees the pad plugged in
    }
    void TearDown() override {
        if (stick != nullptr) SDL_JoystickClose(stick);
        if (deviceIndex >= 0) SDL_JoystickDetachVirtual(deviceIndex);
        kit::shutdown();
    }

    int padWith(SDL_GameControllerButton held) {
        SDL_JoystickSetVirtualButton(stick, held, 1);
        kit::processMessages();
        int bits = kit::padState();
        SDL_JoystickSetVirtualButton(stick, held, 0);
        kit::processMessages();
        return bits;
    }

    int padWithStick(Sint16 x, Sint16 y) {
        SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, x);
        SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, y);
        kit::processMessages();
        return kit::padState();
    }
};

TEST_F(Controller, ButtonsInTheGamesOrder) {
    const SDL_GameControllerButton order[] = {SDL_CONTROLLER_BUTTON_A,
                                              SDL_CONTROLLER_BUTTON_B,
                                              SDL_CONTROLLER_BUTTON_X,
                                              SDL_CONTROLLER_BUTTON_Y,
                                              SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
                                              SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
                                              SDL_CONTROLLER_BUTTON_BACK,
                                              SDL_CONTROLLER_BUTTON_START,
                                              SDL_CONTROLLER_BUTTON_LEFTSTICK,
                                              SDL_CONTROLLER_BUTTON_RIGHTSTICK};
    for (int b = 0; b < 10; ++b) EXPECT_EQ(padWith(order[b]), button(b)) << "button " << b;
    EXPECT_EQ(padWith(SDL_CONTROLLER_BUTTON_GUIDE), 0);
}

TEST_F(Controller, DpadDirections) {
    EXPECT_EQ(padWith(SDL_CONTROLLER_BUTTON_DPAD_UP), bitUp);
    EXPECT_EQ(padWith(SDL_CONTROLLER_BUTTON_DPAD_DOWN), bitDown);
    EXPECT_EQ(padWith(SDL_CONTROLLER_BUTTON_DPAD_LEFT), bitLeft);
    EXPECT_EQ(padWith(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), bitRight);
}

TEST_F(Controller, StickCountsBeyondTheDeadZone) {
    EXPECT_EQ(padWithStick(5000, -5000), 0);
    EXPECT_EQ(padWithStick(20000, 0), bitRight);
    EXPECT_EQ(padWithStick(-20000, 20000), bitLeft | bitDown);
    EXPECT_EQ(padWithStick(0, -32768), bitUp);
    // The d-pad wins over the stick, so left and right never come together.
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
    EXPECT_EQ(padWithStick(20000, 0), bitLeft);
}

TEST_F(Controller, UnpluggedPadGivesNothing) {
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
    kit::processMessages();
    EXPECT_EQ(kit::padState(), button(0));
    SDL_JoystickClose(stick);
    stick = nullptr;
    SDL_JoystickDetachVirtual(deviceIndex);
    deviceIndex = -1;
    kit::processMessages();
    EXPECT_EQ(kit::padState(), 0);

    // A pad plugged in afterwards is taken up.
    deviceIndex = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                            SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1, 0);
    ASSERT_GE(deviceIndex, 0);
    stick = SDL_JoystickOpen(deviceIndex);
    kit::processMessages();
    EXPECT_EQ(padWith(SDL_CONTROLLER_BUTTON_B), button(1));
}

} // namespace
