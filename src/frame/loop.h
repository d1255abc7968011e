// The pacing and quit checks every loop of the game runs: the main loop and
// each modal loop of a window, a question or a transition.
#pragma once

// Waits until 16 ms have passed since the previous frame was released
// (longer at a slower game speed of the options).
void waitNextFrame();
// Escape: back to the title, or quit from the title. Returns 1 when the
// window was closed (quitRequested is then set).
int checkQuit();
