// The field events that are not owned by the shop or the home: the message
// page, the recovery flash, the return point's question and the map moves.
#pragma once

enum MoveMode { moveScript = 0, moveReturnToSurface = 1 };

// Where every return to the surface lands.
constexpr const char* surfaceMapName = "Home_01";
constexpr int surfaceColumn = 15;
constexpr int surfaceRow = 11;

// The recovery point: a white flash that refills life and magic.
void recoveryFlash();
// The return point: asks whether to go back to the surface.
void promptReturnToSurface();
// A map move by the script of the hero's cell, or back to the surface.
void runMove(int mode);
