/*
 * Keeps one music track looping in assets.bgmSound and sets the volumes of the music and the
 * effects. playMusic deletes the old sound before startMusic loads the next one into the same
 * handle. Volumes stay on the game's 0..100 scale and pass through kitVolume just before they
 * reach the kit.
 */
#include "frame/sound.h"

#include "frame/assets.h"
#include "frame/config.h"
#include "frame/files.h"
#include "frame/options.h"
#include "frame/text_buffer.h"
#include "kit/sound.h"

namespace {

constexpr int maxGameVolume = 100;
constexpr int maxKitVolume = 255;
constexpr int musicVoices = 3;
constexpr const char* fallbackMusic = "BGM_Main.mp3";

void stopMusic() {
    if (kit::soundPlaying(assets.bgmSound)) kit::stopSound(assets.bgmSound);
    kit::deleteSound(assets.bgmSound);
}

void startMusic(const TextBuffer& file) {
    kit::setSoundLoadMode(kit::SoundLoad::Streamed);
    assets.bgmSound = kit::loadSound(gamePath("\\sound\\", file).text(), musicVoices);
    kit::setSoundVolume(assets.bgmSound, kitVolume(config.bgmVolume));
    kit::playSound(assets.bgmSound, kit::Play::Loop);
}

} // namespace

TextBuffer areaMusic;

int kitVolume(int volume) {
    if (volume < 0) volume = 0;
    if (volume > maxGameVolume) volume = maxGameVolume;
    // Multiplying first keeps the precision that integer division would lose: 50 gives 12750 / 100
    // = 127, and 100 gives exactly 255.
    return volume * maxKitVolume / maxGameVolume;
}

void playMusic(int mode, const char* name) {
    stopMusic();
    if (mode == musicStop) {
        areaMusic.assign("");
        return;
    }
    TextBuffer file(mode == musicArea ? areaMusic.text() : name);
    // Area music skips this check and goes to the kit as it stands, with no fallback when its file
    // is missing.
    if (mode != musicArea && !fileExists(gamePath("\\sound\\", file))) file.assign(fallbackMusic);
    startMusic(file);
}

void setSoundVolume(int volume, int all) {
    kit::setSoundVolume(assets.bgmSound, kitVolume(volume));
    // The effects follow the music's volume unless the player set their own.
    int v = kitVolume(options.effectsVolume < 0 ? volume : options.effectsVolume);
    if (all == 0) {
        kit::setSoundVolume(assets.seOk, v);
        kit::setSoundVolume(assets.seCancel, v);
        kit::setSoundVolume(assets.seSelect, v);
        return;
    }
    for (int i = 0; i < soundEffectCount(); ++i) kit::setSoundVolume(soundEffectHandle(i), v);
}

void playEffect(int handle) {
    kit::playSound(handle, kit::Play::Background);
}
