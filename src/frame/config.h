// The player's settings and \save\config.ini.
#pragma once

enum ButtonAction {
    actionDecide = 0,
    actionCancel = 1,
    actionJump = 2,
    actionShot = 3,
    actionShotChange = 4,
    actionShield = 5,
    actionUpHold = 6,
    actionDownHold = 7,
    actionMenu = 8,
    buttonActionCount = 9,
};

struct GameConfig {
    int windowMode;                   // 1 window, 0 full screen
    int bgmVolume;                    // 0..100, every sound
    int buttonFor[buttonActionCount]; // button number 0..9 for each action
    int noAccelerator;                // 1 = software presentation only
};
extern GameConfig config;
// The screen mode the command line chose for this run (1 window, 0 full
// screen), never written to the file; -1 = as configured.
extern int windowModeThisRun;

// The settings without a configuration file: window, silence, the built-in
// buttons, the options left as they are. Then, when \save\config.ini
// exists, its values (the options from its [Options], frame/options.h).
void readConfig();
// Writes all twelve keys to \save\config.ini, then the options once the
// player has set any.
void writeConfig();
