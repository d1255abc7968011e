// The player's options: the second page of the configuration pop-up, kept
// in the [Options] section of \save\config.ini beside [Config].
#pragma once

#include "frame/language.h"

// Damage=100|50|0: how much of a hit's damage the hero takes, in percent.
enum DamageTaken { damageFull = 100, damageHalf = 50, damageNone = 0 };
// Speed=100|80|60: the game's frame rate, in percent of the usual one.
enum GameSpeed { speedFull = 100, speedEighty = 80, speedSixty = 60 };

// Left as they are, the options change nothing: the game plays as it
// always has.
struct PlayerOptions {
    int effectsVolume = -1;    // EffectsVolume=0..100; -1 = the music volume
    int damage = damageFull;   // Damage
    int speed = speedFull;     // Speed
    int retryFromEntrance = 0; // RetryFromEntrance=0|1: a death tries again at the map's entrance
    Language language = Language::japanese; // Language=ja|en: the language of the texts
    bool stored = false;                    // [Options] is in the file, or the page changed something
};
extern PlayerOptions options;

// The volume 0..100 the sound effects play at.
int effectsVolume();
// True while any assist changes the play (each then shows on screen).
bool anyAssistOn();

// The options of the file's [Options] section (path: Shift-JIS); a missing
// section or key, or a value the option does not have, leaves the default.
void readOptions(const char* path);
// Writes [Options] when it is stored (the [Config] keys stay as they are);
// the effects volume only once it is set apart from the music.
void writeOptions(const char* path);
// Back to the defaults, as without a file.
void resetOptions();
