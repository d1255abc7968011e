// Start-up, main loop and shut-down.
#pragma once

// Runs the whole game; returns 0 after a normal end, -1 when the kit could
// not start.
int runGame();
