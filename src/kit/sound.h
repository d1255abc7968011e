// Sound effects and music.
#pragma once

namespace kit {

enum class SoundLoad { Decoded, Streamed };
enum class Play { Wait, Background, Loop };

// How later loadSound calls keep their data.
void setSoundLoadMode(SoundLoad mode);
// Loads a WAV, MP3 or OGG with `voices` simultaneous voices (a play beyond
// them restarts the oldest). Returns a handle > 0, or -1 on failure.
int loadSound(const char* sjisPath, int voices);
// Plays from the start. Wait blocks until the sound ends (processing window
// events; ends early when the window is closed).
void playSound(int sound, Play how);
void stopSound(int sound);
int soundPlaying(int sound); // 1 while any voice of it plays
void deleteSound(int sound);
void setSoundVolume(int sound, int volume); // 0..255
int soundVolume(int sound);                 // as set; -1 for no such sound
// Plays a file without keeping a handle.
void playSoundFile(const char* sjisPath, Play how);

// The mix: streamed sounds are the music, decoded ones the effects. Each
// group passes a gain stage (0..1, default 1) on top of every sound's own
// volume, under the kit's fixed level plan that keeps the effects a few dB
// above the music; the output then passes a limiter, so several loud
// effects at once over the music never clip.
enum class SoundGroup { Music, Effects };
void setGroupGain(SoundGroup group, double gain);
double groupGain(SoundGroup group);

} // namespace kit
