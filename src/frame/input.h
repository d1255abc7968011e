// The keyboard and first pad as PadBits, and the action flags of a frame.
#pragma once

// PadBits: directions, then button b as buttonBit(b).
constexpr int padDown = 1;
constexpr int padLeft = 2;
constexpr int padRight = 4;
constexpr int padUp = 8;
constexpr int padButtonCount = 10;
constexpr int buttonBit(int button) {
    return 16 << button;
}

// The raw bits of the current frame; scenes read directions from here.
extern int padBits;

struct InputState {
    // Held: 1 while a button assigned to the action is down.
    int jump, shot, shotChange, shield, upHold, downHold, menu;
    // Pressed: 1 only in the frame the assigned button went down.
    int decide, cancel;
    // 1 while the decide (cancel) button has been down since an earlier frame.
    int decideLatch, cancelLatch;
};
extern InputState input;

// Reads the kit's pad bits and turns them into this frame's flags.
void readInput();
// The same from given bits (readInput without the kit).
void applyPadBits(int bits);
