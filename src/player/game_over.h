// Game over: the star burst, the game-over picture and the way back to the
// title.
#pragma once

constexpr int gameOverStarCount = 320;

struct GameOverStar {
    double x, y; // screen pixels
    double vx, vy;
    int frame; // 0..5
    int frameTick;
    int active;
};

struct GameOverState {
    GameOverStar gameOverStars[gameOverStarCount];
    int gameOverTimer; // frames since the game-over screen began
};
extern GameOverState gameOverState;

// The picture appears after this many frames; decide is taken after
// gameOverDecideDelay.
constexpr int gameOverPictureDelay = 100;
constexpr int gameOverDecideDelay = 120;

// Starts the game-over sequence (life has reached 0): the music stops, the
// last frame stays for 800 ms, then the stars burst from the hero.
void startGameOver();
// Draws the game-over screen in place of the hero; decide after the delay
// returns to the title (with the retry assist: to the map's entrance).
void drawGameOver();
