// The music channel and the sound effects.
#pragma once

enum MusicMode {
    musicNamed = 0, // \sound\ + name, or BGM_Main.mp3 when that file is missing
    musicArea = 1,  // \sound\ + areaMusic
    musicStop = 2,  // stop, and forget the area music
};

class TextBuffer;
// The area music now loaded, under \sound\; empty = none. Map entry sets it,
// so that a map of the same area keeps its music playing.
extern TextBuffer areaMusic;

// The kit's volume 0..255 for a game volume 0..100 (outside values are
// taken as the nearest end).
int kitVolume(int volume);

// Replaces the music; it always starts from the beginning.
void playMusic(int mode, const char* name);
// Applies a volume 0..100 to the music and, when all is 0, the three menu
// sounds only; otherwise to every sound effect. The effects take the
// effects volume of the options instead when the player has set one.
void setSoundVolume(int volume, int all);
// Plays an effect from its start in the background.
void playEffect(int handle);
