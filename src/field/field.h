// The field scene.
#pragma once

// The cubes that bob over recovery and return tiles; map entry restarts them.
struct CubeAnimation {
    int overlayFrame;    // 0..5
    int overlayTick;     // 0..5
    int overlayBob;      // pixels below the cell, 0..9
    int overlayBobStep;  // +1 or -1
    int overlayBobCount; // 0..8
};
extern CubeAnimation cubeAnimation;
void restartCubeAnimation();

// Horizontal offset into the wrapping background for the hero's x.
int backgroundScrollFor(int playerX);

// One frame of the field: the hero, the map, its objects and enemies, the
// pickups, the shots, the boss finale, the status and the effects, then the
// item box, switch or icon the hero touches.
void fieldFrame();

// A pending field event waits while a transition is held or a boss finale
// runs.
bool fieldEventDue();
// Runs the pending field event that belongs to the field itself: a message
// page, the recovery flash, the return point or crystal, a map move. The
// shop and the home are scenes of their own, started by the game.
void runFieldEvent();
// The caption shown over the field while the demo plays.
void drawDemoCaption();
