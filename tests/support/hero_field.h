// A small in-memory field for exact-state tests of the hero: a map drawn as
// text, the new-game hero placed on it, and frames driven by pad bits.
#pragma once

#include <string>
#include <vector>

namespace hero_field {

// Map legend, one character per cell:
//   .  empty              #  solid (attribute 13)
//   =  one-way floor (10)  B  breakable block (11)
//   ^  spikes (12)         M  message icon (1)
// Rows missing at the bottom are empty; the map is as wide as the longest row
// (at least 20 columns).
constexpr int solidTile = 16;
constexpr int oneWayTile = 17;
constexpr int breakableTile = 18;
constexpr int spikeTile = 19;
constexpr int messageTile = 20;

void loadMap(const std::vector<std::string>& rows);

// The new-game world (pools empty, hero at full life and magic) with the
// built-in buttons, then the hero at map pixel (x, y).
void resetHero(int x, int y);
// Puts the hero's feet on top of row (sprite top = 32 * row - 64) at pixel x.
void standHeroOn(int x, int row);

// Pad bits for the built-in buttons.
constexpr int down = 1, left = 2, right = 4, up = 8;
constexpr int jump = 16, shot = 32, shotChange = 64, shield = 128, upHold = 256, downHold = 512;

// One field step of the hero: input from bits, updatePlayer, then the
// drawing step's timers (drawPlayer draws nothing without pictures).
void frame(int bits);
void frames(int count, int bits);

} // namespace hero_field
