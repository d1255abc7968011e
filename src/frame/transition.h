// Cross-fades from screenShot to transitionShot.
#pragma once

enum TransitionKind {
    transitionFade = 0,     // to and from black, 33 frames
    transitionEnter = 1,    // into the field and white flashes, 17 frames
    transitionRecovery = 3, // the recovery flash, 9 frames
};

// Opacity step of a kind; kinds without a step of their own fade as kind 1.
int transitionStep(int kind);

// Plays the transition inside the caller's frame. Leaves the target picture
// in the back buffer and fresh, empty screenShot and transitionShot images.
void runTransition(int kind);

// Copies the whole back buffer into an image.
void captureWholeScreen(int image);
