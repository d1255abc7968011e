// Drives the title, the home, the field menu and the other screens in
// headless mode: input is queued frame by frame and taken by every frame
// wait of the game (main loop, transitions, windows and questions alike).
#pragma once

#include <string>

namespace screen_driver {

// Held together with pad bits: the Escape key.
constexpr int escapeBit = 1 << 30;

// Holds bits for the next frames waits.
void hold(int bits, int frames = 1);
// A press: bits for one frame, then one frame of nothing.
void press(int bits);
// Waits with nothing held.
void idle(int frames);
void clearQueue();
int queuedFrames();

// Compares the picture shown when the queue reaches this point (inside any
// frame loop) with the golden picture of that name; see compareWithGolden.
void compareGoldenHere(const std::string& name);
// What the last compareGoldenHere found: empty when equal.
const std::string& goldenHereResult();

// One main-loop pass followed by the quit check, as the game's loop runs it.
void runPass();
void runPasses(int count);
// Runs passes until every queued frame has been taken (at least one pass).
void runQueued();

// Compares the shown picture with the golden screen picture
// tests/golden/screens/<name>.png (see golden::compareShownPicture).
std::string compareWithGolden(const std::string& name);

} // namespace screen_driver
