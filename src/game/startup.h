// Start-up, the main loop, the scene switch and shut-down: the only code
// that knows every scene.
#pragma once

// Runs the whole game from baseFolder (Shift-JIS; null = the working
// folder); returns 0 after a normal end, -1 when the kit could not start or
// no Japanese font exists.
int runGame(const char* baseFolder = nullptr);

// The parts of runGame, for the headless runner.
// Prepares everything up to the first title frame; 0, or -1 on failure
// (the kit is then already shut down).
// The save root is chosen here from the base folder.
int startGame(const char* baseFolder = nullptr);
// Runs main-loop passes until a quit.
void runMainLoop();
// One pass: pacing, input, the scene frame, a due transition, flip.
void runMainLoopPass();
// Deletes every image and stops the kit; returns 0.
int shutDownGame();

// Runs the frame function of the current scene.
void runSceneFrame();
// Connects the links by which the code below the scenes reaches the title
// and the map entry; startGame does it first.
void connectSceneLinks();
