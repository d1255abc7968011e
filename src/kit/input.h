// Keyboard and first game controller as one set of bits.
#pragma once

namespace kit {

// Bits: 1 down, 2 left, 4 right, 8 up, then 16 << b for button b 0..9.
// Keyboard: cursor keys and keypad 2/4/6/8; Z X C A S D Q W Esc Space for
// buttons 0..9. Controller: A B X Y LB RB Back Start LS RS for buttons 0..9,
// d-pad and left stick (dead zone) for the directions.
int padState();
int escapeDown(); // 1 while Escape is held

} // namespace kit
