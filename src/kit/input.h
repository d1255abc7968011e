// Keyboard and first game controller as one set of bits.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace kit {

// Bits: 1 down, 2 left, 4 right, 8 up, then 16 << b for button b 0..9.
// Keyboard: cursor keys and keypad 2/4/6/8; Z X C A S D Q W Esc Space for
// buttons 0..9. Controller: A B X Y LB RB Back Start LS RS for buttons 0..9,
// d-pad and left stick (dead zone) for the directions.
int padState();
int escapeDown(); // 1 while Escape is held

// The inputs the keyboard can be remapped to: four directions, ten buttons.
constexpr int keyboardInputCount = 14;
constexpr const char* keyboardInputNames[keyboardInputCount] = {
    "Up",      "Down",    "Left",    "Right",   "Button1", "Button2", "Button3",
    "Button4", "Button5", "Button6", "Button7", "Button8", "Button9", "Button10",
};
// Gives the inputs the keys named (SDL key names, comma-separated; empty =
// the usual keys). An input naming an unknown key or a key another input
// already has keeps its usual keys; a usual key some other input took is
// dropped from the input left alone. Returns one report per such mistake.
std::vector<std::string> setKeyboardMap(const std::array<std::string, keyboardInputCount>& keys);
void useDefaultKeyboardMap();

// The window's input recorded to, or replayed from, an input script (the
// headless runner's --input format; native paths). Both fix the random seed
// at 0 when the kit starts, as the runner does by default, so a recording
// replays the same there. A replay hands over to the keyboard after its last
// frame. Call before start(); false with a message when the file fails.
bool recordInput(const char* nativePath, std::string& error);
bool replayInput(const char* nativePath, std::string& error);

} // namespace kit
