// Sound effects and music over SDL2_mixer.
//
// A decoded sound owns one mixer channel per voice, so the same effect can
// overlap itself; one play more restarts its oldest voice. A streamed sound
// is mixer music: only one plays at a time, as the game has one music
// channel. In headless mode nothing is heard: the mixer (on SDL's dummy
// driver) only decodes, and voices play on the virtual clock, so runs stay
// repeatable.
//
// The mixer works in floating point, so sums over full scale are kept until
// the limiter on the output turns them down.
#include "kit/sound.h"

#include "kit/internal.h"
#include "kit/limiter.h"
#include "kit/system.h"

#include <SDL_mixer.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

namespace kit {
namespace {

constexpr int mixRate = 44100;
constexpr int mixChannels = 2;
constexpr int mixChunkFrames = 1024;
constexpr int maxVoices = 32;
constexpr int maxGameVolume = 255;
// How often a play-and-wait looks at the window and the sound.
constexpr Uint32 waitPollMs = 2;
constexpr int64_t forever = std::numeric_limits<int64_t>::max();

// The level plan at full volume: the music is rendered about as loud as the
// effects, so it is lowered here until the hits, shots and pickups of play
// stand 4-6 dB above its loud passages; the limiter below catches the
// moments when several loud sounds meet.
constexpr double musicHeadroom = 0.71; // -3 dB
constexpr double effectHeadroom = 1.0;
// The output limiter: its ceiling, look-ahead (1.5 ms) and release (80 ms).
constexpr double limiterCeiling = 0.944; // -0.5 dBFS
constexpr size_t limiterLookahead = 64;
constexpr double limiterRelease = 0.08 * mixRate;

struct Voice {
    int channel = -1;       // mixer channel (decoded sounds, real output)
    uint64_t startedAs = 0; // play counter at its start: lower is older
    int64_t endsAt = 0;     // virtual clock at its end (headless)
};

struct Sound {
    SoundLoad load = SoundLoad::Decoded; // streamed = music, decoded = effect
    std::string fileName;                // without folder, for the headless trace
    Mix_Chunk* chunk = nullptr;
    Mix_Music* music = nullptr;
    std::vector<Voice> voices;
    int64_t lengthMs = 0;
    int volume = maxGameVolume;
};

struct Mixer {
    bool open = false;     // the mixer decodes (and, unless headless, plays)
    bool headless = false; // voices run on the virtual clock
    SoundLoad loadMode = SoundLoad::Decoded;
    std::map<int, Sound> sounds;
    int lastHandle = 0; // handles are never reused
    uint64_t playCounter = 0;
    int channelsAllocated = 0;
    std::vector<int> freeChannels;
    int musicHandle = 0;     // the streamed sound playing now
    int64_t musicEndsAt = 0; // headless
    int transientHandle = 0; // the sound of the last playSoundFile
    double musicGain = 1.0;  // the groups' gain stages
    double effectGain = 1.0;
};

Mixer mixer;

Sound* soundFor(int handle) {
    auto found = mixer.sounds.find(handle);
    return found == mixer.sounds.end() ? nullptr : &found->second;
}

bool playsOut() {
    return mixer.open && !mixer.headless;
}

// The mixer's volume for a sound: its own volume, its group's gain stage and
// the level plan.
int mixerVolume(const Sound& sound) {
    bool music = sound.load == SoundLoad::Streamed;
    double plan = music ? musicHeadroom * mixer.musicGain : effectHeadroom * mixer.effectGain;
    double share = double(std::clamp(sound.volume, 0, maxGameVolume)) / maxGameVolume * plan;
    return std::clamp(int(std::lround(share * MIX_MAX_VOLUME)), 0, MIX_MAX_VOLUME);
}

void applyVolume(int handle, const Sound& sound) {
    if (!playsOut()) return;
    if (sound.chunk != nullptr) Mix_VolumeChunk(sound.chunk, mixerVolume(sound));
    if (sound.music != nullptr && mixer.musicHandle == handle) Mix_VolumeMusic(mixerVolume(sound));
}

PeakLimiter* outputLimiter = nullptr;

void limitOutput(void*, Uint8* stream, int bytes) {
    if (outputLimiter == nullptr) return;
    outputLimiter->process(reinterpret_cast<float*>(stream), size_t(bytes) / sizeof(float) / mixChannels);
}

int takeChannel() {
    if (!mixer.freeChannels.empty()) {
        int channel = mixer.freeChannels.back();
        mixer.freeChannels.pop_back();
        return channel;
    }
    int channel = mixer.channelsAllocated++;
    Mix_AllocateChannels(mixer.channelsAllocated);
    return channel;
}

std::string fileNameOf(const std::string& nativePath) {
    size_t slash = nativePath.rfind('/');
    return slash == std::string::npos ? nativePath : nativePath.substr(slash + 1);
}

int64_t chunkLengthMs(const Mix_Chunk* chunk) {
    int frequency = 0;
    int channels = 0;
    Uint16 format = 0;
    if (chunk == nullptr || Mix_QuerySpec(&frequency, &format, &channels) == 0) return 0;
    int64_t bytesPerFrame = int64_t(SDL_AUDIO_BITSIZE(format) / 8) * channels;
    if (bytesPerFrame <= 0 || frequency <= 0) return 0;
    int64_t frames = chunk->alen / bytesPerFrame;
    return (frames * 1000 + frequency - 1) / frequency;
}

int64_t musicLengthMs(Mix_Music* music) {
    double seconds = music == nullptr ? -1.0 : Mix_MusicDuration(music);
    return seconds > 0.0 ? static_cast<int64_t>(std::ceil(seconds * 1000.0)) : 0;
}

bool isReadableFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), R_OK) == 0;
}

// What went wrong with a sound file that would not load: the file system's
// answer first, else the decoder's.
std::string whyUnreadable(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return std::strerror(errno);
    if (!S_ISREG(info.st_mode)) return "not a file";
    if (access(path.c_str(), R_OK) != 0) return std::strerror(errno);
    return mixer.open ? Mix_GetError() : "unreadable";
}

// The decoder a music file's extension names, as SDL_mixer guesses it from
// a file name; anything else is told by its first bytes.
Mix_MusicType musicTypeOf(const std::string& path) {
    size_t dot = path.rfind('.');
    std::string extension = dot == std::string::npos ? "" : path.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == "mp3") return MUS_MP3;
    if (extension == "wav") return MUS_WAV;
    if (extension == "ogg") return MUS_OGG;
    if (extension == "flac") return MUS_FLAC;
    return MUS_NONE;
}

// Loads the data; false when the file cannot be used.
bool loadData(Sound& sound, const std::string& path) {
    if (!mixer.open) return isReadableFile(path); // silent, but the same handles
    SDL_RWops* stream = detail::openRegularStream(path);
    if (stream == nullptr) return false;
    if (sound.load == SoundLoad::Streamed) {
        sound.music = Mix_LoadMUSType_RW(stream, musicTypeOf(path), 1);
        sound.lengthMs = musicLengthMs(sound.music);
        return sound.music != nullptr;
    }
    sound.chunk = Mix_LoadWAV_RW(stream, 1);
    sound.lengthMs = chunkLengthMs(sound.chunk);
    return sound.chunk != nullptr;
}

bool voicePlaying(const Sound& sound, const Voice& voice) {
    if (mixer.headless) return voice.endsAt > detail::headlessClock();
    return playsOut() && voice.channel >= 0 && Mix_Playing(voice.channel) != 0 && sound.chunk != nullptr;
}

bool musicPlaying(int handle) {
    if (mixer.musicHandle != handle || handle == 0) return false;
    if (mixer.headless) return mixer.musicEndsAt > detail::headlessClock();
    return playsOut() && Mix_PlayingMusic() != 0;
}

bool isPlaying(int handle, const Sound& sound) {
    if (sound.load == SoundLoad::Streamed) return musicPlaying(handle);
    return std::any_of(sound.voices.begin(), sound.voices.end(),
                       [&](const Voice& voice) { return voicePlaying(sound, voice); });
}

// A free voice, or else the one started longest ago.
Voice& voiceToStart(Sound& sound) {
    for (Voice& voice : sound.voices)
        if (!voicePlaying(sound, voice)) return voice;
    return *std::min_element(sound.voices.begin(), sound.voices.end(),
                             [](const Voice& a, const Voice& b) { return a.startedAs < b.startedAs; });
}

int64_t endOnVirtualClock(const Sound& sound, Play how) {
    return how == Play::Loop ? forever : detail::headlessClock() + sound.lengthMs;
}

void startMusic(int handle, Sound& sound, Play how) {
    mixer.musicHandle = handle;
    if (mixer.headless) {
        mixer.musicEndsAt = endOnVirtualClock(sound, how);
    } else if (playsOut() && sound.music != nullptr) {
        Mix_VolumeMusic(mixerVolume(sound));
        Mix_PlayMusic(sound.music, how == Play::Loop ? -1 : 0);
    }
}

void startEffect(Sound& sound, Play how) {
    Voice& voice = voiceToStart(sound);
    voice.startedAs = ++mixer.playCounter;
    if (mixer.headless) {
        voice.endsAt = endOnVirtualClock(sound, how);
    } else if (playsOut() && sound.chunk != nullptr && voice.channel >= 0) {
        Mix_PlayChannel(voice.channel, sound.chunk, how == Play::Loop ? -1 : 0);
    }
    detail::noteSoundStarted(sound.fileName.c_str());
}

void waitUntilSilent(int handle) {
    Sound* sound = soundFor(handle);
    if (sound == nullptr) return;
    if (mixer.headless) {
        // Only a sound that ends: a looped one would never return.
        int64_t longest = 0;
        if (sound->load == SoundLoad::Streamed) {
            if (musicPlaying(handle) && mixer.musicEndsAt != forever) longest = mixer.musicEndsAt;
        } else {
            for (const Voice& voice : sound->voices)
                if (voice.endsAt != forever) longest = std::max(longest, voice.endsAt);
        }
        detail::headlessAdvanceClock(longest - detail::headlessClock());
        return;
    }
    while (isPlaying(handle, *sound) && !detail::quitSignalled()) {
        detail::pumpEvents();
        detail::pause(waitPollMs);
    }
}

void releaseData(Sound& sound) {
    for (Voice& voice : sound.voices) {
        if (voice.channel < 0) continue;
        Mix_HaltChannel(voice.channel);
        mixer.freeChannels.push_back(voice.channel);
        voice.channel = -1;
    }
    if (sound.chunk != nullptr) Mix_FreeChunk(sound.chunk);
    if (sound.music != nullptr) Mix_FreeMusic(sound.music);
    sound.chunk = nullptr;
    sound.music = nullptr;
}

} // namespace

void setSoundLoadMode(SoundLoad mode) {
    mixer.loadMode = mode;
}

int loadSound(const char* sjisPath, int voices) {
    if (sjisPath == nullptr) return -1;
    std::string path = nativePath(sjisPath);
    Sound sound;
    sound.load = mixer.loadMode;
    sound.fileName = fileNameOf(path);
    if (!loadData(sound, path)) {
        // Otherwise a missing sound or piece of music is simply never heard.
        detail::reportUnreadable("sound", path, whyUnreadable(path));
        return -1;
    }
    int voiceCount = sound.load == SoundLoad::Streamed ? 1 : std::clamp(voices, 1, maxVoices);
    sound.voices.resize(voiceCount);
    if (playsOut() && sound.load == SoundLoad::Decoded)
        for (Voice& voice : sound.voices) voice.channel = takeChannel();
    int handle = ++mixer.lastHandle;
    auto placed = mixer.sounds.emplace(handle, std::move(sound)).first;
    applyVolume(handle, placed->second); // the level plan holds from the first play
    return handle;
}

void playSound(int sound, Play how) {
    Sound* entry = soundFor(sound);
    if (entry == nullptr) return;
    if (entry->load == SoundLoad::Streamed) {
        startMusic(sound, *entry, how);
    } else {
        startEffect(*entry, how);
    }
    if (how == Play::Wait) waitUntilSilent(sound);
}

void stopSound(int sound) {
    Sound* entry = soundFor(sound);
    if (entry == nullptr) return;
    if (entry->load == SoundLoad::Streamed) {
        if (mixer.musicHandle != sound) return;
        if (playsOut()) Mix_HaltMusic();
        mixer.musicHandle = 0;
        mixer.musicEndsAt = 0;
        return;
    }
    for (Voice& voice : entry->voices) {
        if (playsOut() && voice.channel >= 0) Mix_HaltChannel(voice.channel);
        voice.endsAt = 0;
    }
}

int soundPlaying(int sound) {
    Sound* entry = soundFor(sound);
    return entry != nullptr && isPlaying(sound, *entry) ? 1 : 0;
}

void deleteSound(int sound) {
    Sound* entry = soundFor(sound);
    if (entry == nullptr) return;
    stopSound(sound);
    releaseData(*entry);
    mixer.sounds.erase(sound);
}

void setSoundVolume(int sound, int volume) {
    Sound* entry = soundFor(sound);
    if (entry == nullptr) return;
    entry->volume = std::clamp(volume, 0, maxGameVolume);
    applyVolume(sound, *entry);
}

void setGroupGain(SoundGroup group, double gain) {
    double clamped = std::isfinite(gain) ? std::clamp(gain, 0.0, 1.0) : 1.0;
    (group == SoundGroup::Music ? mixer.musicGain : mixer.effectGain) = clamped;
    for (const auto& [handle, sound] : mixer.sounds) applyVolume(handle, sound);
}

double groupGain(SoundGroup group) {
    return group == SoundGroup::Music ? mixer.musicGain : mixer.effectGain;
}

int soundVolume(int sound) {
    Sound* entry = soundFor(sound);
    return entry == nullptr ? -1 : entry->volume;
}

// The file-played sound replaces the one played before it, so a forgotten
// looped file cannot pile up.
void playSoundFile(const char* sjisPath, Play how) {
    deleteSound(mixer.transientHandle);
    mixer.transientHandle = loadSound(sjisPath, 1);
    playSound(mixer.transientHandle, how);
    if (how == Play::Wait) {
        deleteSound(mixer.transientHandle);
        mixer.transientHandle = 0;
    }
}

namespace detail {

bool soundStart(bool headless) {
    mixer.headless = headless;
    mixer.open = false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "porukane: no audio output (%s); the game runs silent\n", SDL_GetError());
        return false;
    }
    int wanted = MIX_INIT_MP3 | MIX_INIT_OGG;
    if ((Mix_Init(wanted) & wanted) != wanted)
        std::fprintf(stderr, "porukane: some sound formats cannot be decoded (%s)\n", Mix_GetError());
    if (Mix_OpenAudio(mixRate, AUDIO_F32SYS, mixChannels, mixChunkFrames) != 0) {
        std::fprintf(stderr, "porukane: no audio output (%s); the game runs silent\n", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    mixer.open = true;
    mixer.channelsAllocated = 0;
    mixer.freeChannels.clear();
    Mix_AllocateChannels(0);
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (!headless && Mix_QuerySpec(&frequency, &format, &channels) != 0 && format == AUDIO_F32SYS &&
        channels == mixChannels) {
        outputLimiter = new PeakLimiter(mixChannels, limiterCeiling, limiterLookahead, limiterRelease);
        Mix_SetPostMix(limitOutput, nullptr);
    }
    return true;
}

void soundShutdown() {
    for (auto& [handle, sound] : mixer.sounds) releaseData(sound);
    mixer.sounds.clear();
    mixer.musicHandle = 0;
    mixer.transientHandle = 0;
    if (mixer.open) {
        Mix_HaltMusic();
        Mix_SetPostMix(nullptr, nullptr);
        Mix_CloseAudio();
    }
    delete outputLimiter;
    outputLimiter = nullptr;
    Mix_Quit();
    mixer.open = false;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void soundCollectFinished() {
    Sound* transient = soundFor(mixer.transientHandle);
    if (transient != nullptr && !isPlaying(mixer.transientHandle, *transient)) {
        deleteSound(mixer.transientHandle);
        mixer.transientHandle = 0;
    }
}

std::string playingMusicFile() {
    Sound* music = soundFor(mixer.musicHandle);
    if (music == nullptr || !musicPlaying(mixer.musicHandle)) return "";
    return music->fileName;
}

} // namespace detail
} // namespace kit
