/*
 * Fades one full-screen picture into another. The caller fills screenShot and transitionShot
 * first; each step then draws the first opaque and the second over it at rising opacity, pacing
 * itself and reading input without returning to the main loop.
 */
#include "frame/transition.h"

#include "frame/assets.h"
#include "frame/input.h"
#include "frame/loop.h"
#include "kit/screen.h"

namespace {

constexpr int opaque = 255;

// One shown step of a transition, paced like a frame of the main loop.
void showTransitionFrame() {
    kit::flip();
    waitNextFrame();
    readInput();
}

void replaceWorkImages() {
    kit::deleteImage(assets.screenShot);
    kit::deleteImage(assets.transitionShot);
    assets.screenShot = kit::makeImage(kit::screenWidth, kit::screenHeight);
    assets.transitionShot = kit::makeImage(kit::screenWidth, kit::screenHeight);
}

} // namespace

int transitionStep(int kind) {
    switch (kind) {
    case transitionFade:
        return 8;
    case transitionRecovery:
        return 32;
    default:
        return 16;
    }
}

void runTransition(int kind) {
    int step = transitionStep(kind);
    for (int alpha = 0; alpha <= opaque; alpha += step) {
        // The previous step left alpha blending on; without this reset the old picture would be
        // drawn translucent.
        kit::setBlend(kit::Blend::None, 0);
        kit::clearScreen();
        kit::drawImage(0, 0, assets.screenShot, false);
        kit::setBlend(kit::Blend::Alpha, alpha);
        kit::drawImage(0, 0, assets.transitionShot, false);
        showTransitionFrame();
    }
    // The loop stops short of opaque: with step 16 the last alpha is 240. This extra frame shows
    // the target at full strength.
    kit::setBlend(kit::Blend::None, 0);
    kit::drawImage(0, 0, assets.transitionShot, false);
    showTransitionFrame();
    replaceWorkImages();
}

void captureWholeScreen(int image) {
    kit::captureScreen(0, 0, kit::screenWidth, kit::screenHeight, image);
}
