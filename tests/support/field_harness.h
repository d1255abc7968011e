// Drives the real field scene in headless mode: the kit starts once per test
// program in a temporary game folder (its own map/, text/, save/; data/ and
// sound/ of the built game), fixture maps are written there and entered, and
// field frames run with scripted pad bits.
#pragma once

#include "support/map_fixture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace harness {

// Starts the kit and loads the shared assets on the first call, then puts the
// world into its new-game state (every call). Returns the game folder.
const std::string& start(uint32_t seed = 1);
const std::string& gameFolder();

// Writes a fixture map into the game folder.
void writeMap(const std::string& name, const fixture::MapLayout& layout);

// Puts the hero at map pixel (x, y), exact and integer copies alike.
void placeHero(int x, int y);
// Sets mapName, enters the map and places the hero; the scene becomes the
// field. Returns what enterMap returned.
bool enterMap(const std::string& name, int x, int y);

// Main-loop passes in the field: each frame holds padBits (PadBits of the
// frame's input module), then reads input, clears, runs the scene frame,
// plays a due transition and flips.
void runFrames(int count, int padBits = 0);
void runFrames(const std::vector<int>& padBitsPerFrame);

// The picture shown by the last flip, 640x480 0x00RRGGBB.
const uint32_t* shownPicture();
uint32_t shownPixel(int x, int y);
// Saves the shown picture as PNG; true on success.
bool saveShownPicture(const std::string& path);

} // namespace harness
