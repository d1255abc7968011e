/*
 * Plays out the hero's death in two stages. startGameOver silences the music, pauses, marks the
 * player as dead, loads the picture and gives every star a position and speed; drawGameOver then
 * runs once per frame, moving the stars and counting the timer that decides when the picture shows
 * and when decide is accepted. The star array and the timer live in gameOverState, while the
 * picture borrows an image slot of the title screen.
 */
#include "player/game_over.h"

#include "frame/assets.h"
#include "frame/files.h"
#include "frame/input.h"
#include "frame/language.h"
#include "frame/options.h"
#include "frame/scene_links.h"
#include "frame/sound.h"
#include "hero/camera.h"
#include "hero/player_state.h"
#include "kit/screen.h"
#include "kit/system.h"
#include "kit/text.h"
#include "ui/message_window.h"
#include "ui/screen_state.h"

#include <cmath>

GameOverState gameOverState{};

namespace {

constexpr int deathPauseMs = 800;
constexpr const char* gameOverPicture = "\\data\\st_gameover.png";
constexpr int pictureX = 150, pictureY = 200, pictureWidth = 340;
constexpr int starSize = 32;
constexpr int starFrameCount = 6;
constexpr int ticksPerStarFrame = 2;
constexpr int timerLimit = 9999, timerWrap = 200;
constexpr int burstOriginOffsetX = 16;
constexpr double speedUnit = 0.1;
constexpr double minimumSpeed = 0.2;
constexpr int speedRange = 32;
// With the retry assist only the picture's "GAME OVER" shows (its top
// part), and under it what decide does instead.
constexpr int pictureTitleHeight = 72;
constexpr const char* retryHint = "Zキー(決定)でマップの入口からやり直し";
constexpr int retryHintY = pictureY + 80;

// The game-over picture lives in the title's first picture slot.
int& gameOverImage() {
    return titleScreen.titleImage[titleSky];
}

// Resets the whole array, so stars left from an earlier death start afresh. The angle points at a
// random spot in a screen-sized box around its centre, and only the angle is kept: the distance
// has no effect on the speed.
void burstStars(double originX, double originY) {
    for (GameOverStar& star : gameOverState.gameOverStars) {
        star.x = originX;
        star.y = originY;
        star.frame = kit::random(starFrameCount - 1);
        star.frameTick = 0;
        int dy = kit::random(kit::screenHeight) - kit::screenHeight / 2;
        int dx = kit::random(kit::screenWidth) - kit::screenWidth / 2;
        double direction = std::atan2(static_cast<double>(dy), static_cast<double>(dx));
        double speed = speedUnit * kit::random(speedRange);
        // A draw of 20 gives 2.0 pixels per frame; draws of 0 and 1 are raised to 0.2, so that no
        // star hangs at the origin.
        if (speed < minimumSpeed) speed = minimumSpeed;
        star.vx = std::cos(direction) * speed;
        star.vy = std::sin(direction) * speed;
        star.active = 1;
    }
}

void drawStar(GameOverStar& star) {
    kit::drawImage(static_cast<int>(star.x), static_cast<int>(star.y), assets.starFrames[star.frame], true);
    // Each picture lasts two draws, so the six of them repeat every 12.
    if (++star.frameTick >= ticksPerStarFrame) {
        star.frameTick = 0;
        star.frame = (star.frame + 1) % starFrameCount;
    }
    star.x += star.vx;
    star.y += star.vy;
    // The left and top limits allow for the star's own 32 pixels, so it is dropped only once
    // wholly outside. It then stays inactive until the next burst.
    if (star.x < -starSize || star.x > kit::screenWidth || star.y < -starSize || star.y > kit::screenHeight)
        star.active = 0;
}

} // namespace

void startGameOver() {
    // Nothing may resume the area music after death.
    playMusic(musicStop, "");
    kit::waitMs(deathPauseMs);
    player.life = 0;
    // From here on updatePlayer returns at once and drawPlayer hands over to drawGameOver.
    player.gameOver = 1;
    gameOverState.gameOverTimer = 0;
    // The slot may still hold a title picture; it is released before its handle is overwritten,
    // since nothing could release it afterwards.
    kit::deleteImage(gameOverImage());
    gameOverImage() = kit::loadImage(gamePath(gameOverPicture).text());
    burstStars(playerScreenX() + burstOriginOffsetX, player.y);
}

void drawGameOver() {
    for (GameOverStar& star : gameOverState.gameOverStars)
        if (star.active == 1) drawStar(star);
    // Wraps to 200 and not to 0: that is above both delays, so the picture stays up and decide
    // keeps working however long the screen is left open.
    if (++gameOverState.gameOverTimer > timerLimit) gameOverState.gameOverTimer = timerWrap;
    bool retry = options.retryFromEntrance == 1;
    if (gameOverState.gameOverTimer > gameOverPictureDelay) {
        if (retry) {
            kit::drawImagePart(pictureX, pictureY, 0, 0, pictureWidth, pictureTitleHeight, gameOverImage(),
                               true);
            const char* hint = localized(retryHint);
            drawShadowText(kit::screenWidth / 2 - kit::textWidth(hint) / 2, retryHintY, hint, colourYellow);
        } else {
            kit::drawImage(pictureX, pictureY, gameOverImage(), true);
        }
    }
    // During frames 101 to 120 the picture is already visible but decide is still ignored.
    if (gameOverState.gameOverTimer <= gameOverDecideDelay || input.decide != 1) return;
    if (retry)
        retryFromLinkedEntrance();
    else
        showTitle();
}
