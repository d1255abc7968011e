// The field scene.
#pragma once

// The field event waiting to run at the end of the field frame; 0 = none.
enum FieldEvent {
    fieldEventNone = 0,
    fieldEventMessage = 1,
    fieldEventRecovery = 2,
    fieldEventReturnPoint = 3,
    fieldEventReturnCrystal = 4,
    fieldEventShop = 5,
    fieldEventMapMove = 6,
    fieldEventHome = 7,
};
extern int fieldEvent;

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

// The part of the map on screen, from the hero's x.
struct FieldView {
    int viewColumn; // map column at the screen's left edge
    int viewShift;  // pixels of that column left of the screen, 0..31
    int left() const { return viewColumn * 32 + viewShift; }
};
FieldView fieldViewFor(int playerX);
// Horizontal offset into the wrapping background for the hero's x.
int backgroundScrollFor(int playerX);

// The frame function of the field scene.
void fieldFrame();
