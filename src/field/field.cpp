/*
 * Runs one frame of play on the map and holds the field's drawing of background, tiles, boxes and
 * switches. fieldFrame moves the hero first, derives one view from the new position and hands it
 * to the drawing steps, so the picture scrolls as one. Later steps paint over earlier ones. The
 * bobbing cubes share cubeAnimation, which advances once a frame whatever number of cubes is on
 * screen. Pending field events are tested and run by separate functions that fieldFrame does not
 * call.
 */
#include "field/field.h"

#include "enemies/effects.h"
#include "enemies/enemies.h"
#include "events/scripts.h"
#include "field/area_events.h"
#include "field/boss_finale.h"
#include "field/field_events.h"
#include "field/platforms.h"
#include "field/retry.h"
#include "frame/assets.h"
#include "frame/game_state.h"
#include "frame/language.h"
#include "hero/camera.h"
#include "hero/field_event.h"
#include "hero/player_state.h"
#include "items/item_boxes.h"
#include "items/pickups.h"
#include "kit/screen.h"
#include "player/demo_play.h"
#include "player/player.h"
#include "player/player_shots.h"
#include "player/status.h"
#include "ui/message_window.h"
#include "world/tile_map.h"

CubeAnimation cubeAnimation{0, 0, 0, 1, 0};

namespace {

constexpr int screenColumns = 20;

constexpr int backgroundWidth = 640;
constexpr int backgroundScrollAtLeftEnd = 144;
constexpr int cubeFramesPerKind = 6;
constexpr int cubeFrameTicks = 5; // a new picture after 6 frames
constexpr int cubeBobSteps = 8;   // the bob turns after 9 steps
constexpr int cubeAlphaSingleScreen = 200;
constexpr int cubeAlphaScrolling = 216;
constexpr int openBoxFrame = 3;
constexpr int switchIconBase = 32;
constexpr int demoCaptionX = 58;
constexpr int demoCaptionY = 452;
constexpr const char* demoCaption = "デモプレイ中につき主人公はランダムな動きしてますｗ";

bool singleScreen() {
    return map.width == screenColumns;
}

// Draws the wrapping background, half as fast as the tiles.
void drawBackground() {
    if (assets.backgroundImage == -1) return;
    int s = singleScreen() ? 0 : backgroundScrollFor(player.x);
    // Without scroll one draw covers the screen. Otherwise the picture is cut at s: with s = 350,
    // its right 290 pixels go to x 0 and its left 350 pixels follow at x 290.
    if (s == 0) {
        kit::drawImage(0, 0, assets.backgroundImage, false);
        return;
    }
    kit::drawImagePart(0, 0, s, 0, backgroundWidth - s, kit::screenHeight, assets.backgroundImage, false);
    kit::drawImagePart(backgroundWidth - s, 0, 0, 0, s, kit::screenHeight, assets.backgroundImage, false);
}

void drawCell(int column, int row, int screenX) {
    int tile = map.tiles[column][row];
    int screenY = row * tileSize;
    if (tile != 0) kit::drawImage(screenX, screenY, assets.chipImage[tile], true);
    int attribute = map.tileAttr[tile];
    if (attribute != tileIconRecovery && attribute != tileIconReturn) return;
    // Each cube kind has six pictures in a row. Recovery starts at 0; an attribute one above it
    // starts at 6, so overlayFrame 2 gives picture 8.
    int cube = (attribute - tileIconRecovery) * cubeFramesPerKind + cubeAnimation.overlayFrame;
    kit::setBlend(kit::Blend::Alpha, singleScreen() ? cubeAlphaSingleScreen : cubeAlphaScrolling);
    kit::drawImage(screenX, screenY + cubeAnimation.overlayBob, assets.cubeFrames[cube], true);
    // Blending stays set between draws, so it is reset here before the next tile is drawn.
    kit::setBlend(kit::Blend::None, 0);
}

void drawTiles(const FieldView& view) {
    for (int row = 0; row < mapRows; ++row) {
        if (singleScreen()) {
            for (int column = 0; column < screenColumns; ++column) drawCell(column, row, column * tileSize);
        } else {
            // One column more than the screen holds, because viewShift pushes part of the first
            // column off the left edge and opens a gap at the right.
            for (int i = 0; i <= screenColumns; ++i)
                drawCell(view.viewColumn + i, row, i * tileSize - view.viewShift);
        }
    }
}

void stepCubeAnimation() {
    CubeAnimation& cube = cubeAnimation;
    if (++cube.overlayTick <= cubeFrameTicks) return;
    cube.overlayTick = 0;
    if (++cube.overlayFrame >= cubeFramesPerKind) cube.overlayFrame = 0;
    cube.overlayBob += cube.overlayBobStep;
    // With a step of 1 the bob climbs from 0 to 9, then the sign flips and nine more steps bring
    // it back to 0. A step comes every sixth frame, so each way takes 54 frames.
    if (++cube.overlayBobCount > cubeBobSteps) {
        cube.overlayBobCount = 0;
        cube.overlayBobStep = -cube.overlayBobStep;
    }
}

// A box or switch is drawn while its column is on screen and no solid
// tile covers its cell.
bool cellObjectVisible(const FieldView& view, int column, int row) {
    // The right bound is inclusive to match the extra column that drawTiles draws when scrolling.
    return view.viewColumn <= column && column <= view.viewColumn + screenColumns &&
           tileAttributeAtCell(column, row) < firstSolidAttribute;
}

void drawCellObject(const FieldView& view, int column, int row, int image) {
    kit::drawImage((column - view.viewColumn) * tileSize - view.viewShift, tileToPixel(row), image, true);
}

void drawItemBoxes(const FieldView& view) {
    if (itemBoxCount <= 0) return;
    for (const ItemBox& box : itemBoxes) {
        // The loop walks the whole array, not just itemBoxCount entries, so column 0 or row 0
        // marks a slot to skip. A box placed in either would not be drawn.
        if (box.column == 0 || box.row == 0 || !cellObjectVisible(view, box.column, box.row)) continue;
        drawCellObject(view, box.column, box.row, assets.itemBoxChip[box.closed == 1 ? 0 : openBoxFrame]);
    }
}

void drawMapSwitches(const FieldView& view) {
    for (int i = 0; i < mapSwitchCount; ++i) {
        const MapSwitch& mapSwitch = mapSwitches[i];
        if (mapSwitch.present != 1 || !cellObjectVisible(view, mapSwitch.column, mapSwitch.row)) continue;
        // The switch's index picks its icon: switch 2 uses itemIcon[34].
        drawCellObject(view, mapSwitch.column, mapSwitch.row, assets.itemIcon[switchIconBase + i]);
    }
}

} // namespace

// Events wait until both the transition hold and the boss finale are over. runFieldEvent does not
// test this itself.
bool fieldEventDue() {
    return game.transitionHold == 0 && bossFinale.bossFinaleTimer == 0;
}

// Does not clear fieldEvent here; for a message, showMessageScript does it.
void runFieldEvent() {
    switch (fieldEvent) {
    case fieldEventMessage:
        showMessageScript(scriptMessage, 0);
        break;
    case fieldEventRecovery:
        recoveryFlash();
        break;
    case fieldEventReturnPoint:
        promptReturnToSurface();
        break;
    case fieldEventReturnCrystal:
        runMove(moveReturnToSurface);
        break;
    case fieldEventMapMove:
        runMove(moveScript);
        break;
    default:
        break;
    }
}

void drawDemoCaption() {
    if (demoPlay == 1) drawShadowText(demoCaptionX, demoCaptionY, localized(demoCaption), 0);
}

// Repeats the values cubeAnimation is defined with, so the two must be changed together.
void restartCubeAnimation() {
    cubeAnimation = CubeAnimation{0, 0, 0, 1, 0};
}

int backgroundScrollFor(int playerX) {
    // Beyond this x the scroll stands still. With 32-pixel tiles and a map 60 columns wide it is
    // 1568; half of that, 784, wraps at 640 to a scroll of 144.
    int rightStop = tileSize * (map.width - 11);
    if (playerX < heroScreenX) return backgroundScrollAtLeftEnd;
    if (playerX > rightStop) return (rightStop / 2) % backgroundWidth;
    return (playerX / 2) % backgroundWidth;
}

void fieldFrame() {
    rememberEntrance();
    updatePlayer();
    // Taken after updatePlayer, since a view from the old position would lag the hero by a frame.
    FieldView view = fieldViewFor(player.x);
    drawBackground();
    drawTiles(view);
    stepCubeAnimation();
    drawItemBoxes(view);
    drawMapSwitches(view);
    updateSpawner(view.left());
    updatePlatforms();
    updateEnemies();
    updatePickups();
    updatePlayerShots();
    // Runs after the player's shots, so a boss felled by one starts its finale in the same frame.
    runBossFinale();
    drawPlayer();
    drawStatus();
    drawEffects();
    openItemBox();
    // Tiles changed by a switch show from the next frame, as drawTiles has already run.
    touchSwitches();
}
