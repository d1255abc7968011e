// The kit in its normal (not headless) mode, on SDL's dummy video driver:
// the real clock and waits, and what the mixer really outputs, captured by
// SDL's disk audio driver (no sound card needed): music and effects sound
// at the game's volume 204 and are silent at 0, and the loudest moments of
// the game's own sounds stay under full scale.
#include "kit/sound.h"
#include "kit/system.h"
#include "loudness.h"
#include "support/temp_folder.h"
#include "support/wav_writer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <vector>

namespace {

// Long enough to put a good stretch of the looped tone into the capture; the wait is real time, so
// four cases cost well over a second.
constexpr int playMs = 400;
// About 0.03 as a float sample, compared with the result of loudestOf, which is on the same scale.
constexpr int audibleLevel = 1000; // of 32767

// The mixer writes 32-bit float samples (-1..1); the levels here are on the
// 16-bit scale.
std::vector<float> captured(const std::string& capture) {
    std::string raw = readWholeFile(capture);
    // The division drops a trailing part of a sample, and an empty file gives an empty vector. The
    // bytes are copied with memcpy because the string's buffer need not be aligned for floats.
    std::vector<float> samples(raw.size() / sizeof(float));
    std::memcpy(samples.data(), raw.data(), samples.size() * sizeof(float));
    return samples;
}

// Gives the peak of either sign; 0.5 or -0.5 becomes 16384. An empty vector also gives 0, just
// like silence, so callers check the size of the capture themselves. Samples beyond 1.0 come out
// above 32767, because nothing is clamped here.
int loudestOf(const std::vector<float>& samples) {
    float loudest = 0.0f;
    for (float s : samples) loudest = std::max(loudest, std::abs(s));
    return static_cast<int>(std::lround(loudest * 32767.0f));
}

// Must run before kit::start, since SDL reads these variables when it opens its drivers. They stay
// set for the rest of the process, so each test in this file sets its own drivers before starting
// the kit.
void useDiskAudio(const std::string& capture) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
}

// One way of loading and one volume, with audible as the expected outcome.
struct OutputCase {
    kit::SoundLoad load;
    int volume;
    bool audible;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// OutputCase.
void PrintTo(const OutputCase& which, std::ostream* out) {
    *out << (which.load == kit::SoundLoad::Streamed ? "music" : "effect") << " at volume " << which.volume;
}

// Builds the suffix of the test name, such as MusicAtVolume204. GoogleTest wants these unique and
// made of letters, digits and underscores, so a new case needs its own pair of load mode and
// volume.
std::string describe(const ::testing::TestParamInfo<OutputCase>& info) {
    return std::string(info.param.load == kit::SoundLoad::Streamed ? "Music" : "Effect") + "AtVolume" +
           std::to_string(info.param.volume);
}

class SoundOutput : public ::testing::TestWithParam<OutputCase> {
protected:
    TempFolder temp;

    // The loudest sample the mixer wrote while the sound played.
    int loudestSample(const OutputCase& which) {
        std::string tone = temp.native("tone.wav");
        std::string capture = temp.native("capture.raw");
        EXPECT_TRUE(writeSquareWav(tone, 2000));
        useDiskAudio(capture);
        // A function that returns a value cannot use the ASSERT macros, so a failed start is
        // passed back as -1, which no real peak can be.
        if (kit::start() != 0) return -1;
        kit::setSoundLoadMode(which.load);
        int sound = kit::loadSound(tone.c_str(), 3);
        EXPECT_GT(sound, 0);
        kit::setSoundVolume(sound, which.volume);
        // Looped, so the tone cannot run out before the wait ends.
        kit::playSound(sound, kit::Play::Loop);
        kit::waitMs(playMs);
        // The kit is shut down before the capture is read, so that the audio device is closed and
        // the file is complete.
        kit::shutdown();

        std::vector<float> samples = captured(capture);
        // Without this check an empty capture would count as a peak of 0 and the cases at volume 0
        // would pass without having measured anything.
        EXPECT_GT(samples.size(), 0u) << "the disk driver wrote nothing";
        int loudest = loudestOf(samples);
        return loudest;
    }
};

TEST_P(SoundOutput, VolumeDecidesWhetherItSounds) {
    const OutputCase& which = GetParam();
    int loudest = loudestSample(which);
    ASSERT_GE(loudest, 0) << "the kit did not start";
    if (which.audible) {
        EXPECT_GT(loudest, audibleLevel);
    } else {
        // Exact after rounding: a sample below about 0.000015 (half a step of 32767) still counts
        // as silence.
        EXPECT_EQ(loudest, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Volumes, SoundOutput,
                         ::testing::Values(OutputCase{kit::SoundLoad::Streamed, 204, true},
                                           OutputCase{kit::SoundLoad::Streamed, 0, false},
                                           OutputCase{kit::SoundLoad::Decoded, 204, true},
                                           OutputCase{kit::SoundLoad::Decoded, 0, false}),
                         describe);

// The game's loudest sounds at full volume: a stretch of the music with three
// explosions, a hit and a shot started in the same frame over it.
TEST(SoundMix, SeveralLoudEffectsOverTheMusicStayUnderFullScale) {
    namespace fs = std::filesystem;
    fs::path sounds = fs::path(PORUKANE_GAME_DIR) / "sound";
    if (!fs::exists(sounds / "se_bom01.wav")) GTEST_SKIP() << "the game's sounds are not built";
    TempFolder temp;
    std::string capture = temp.native("capture.raw");
    useDiskAudio(capture);
    ASSERT_EQ(kit::start(), 0);
    // The load mode is switched between the loads, so the music is streamed while the effects are
    // decoded whole.
    kit::setSoundLoadMode(kit::SoundLoad::Streamed);
    int music = kit::loadSound((sounds / "BGM_Boss.mp3").c_str(), 1);
    ASSERT_GT(music, 0);
    kit::setSoundLoadMode(kit::SoundLoad::Decoded);
    int explosion = kit::loadSound((sounds / "se_bom01.wav").c_str(), 3);
    int hit = kit::loadSound((sounds / "se_hit02.wav").c_str(), 1);
    int shot = kit::loadSound((sounds / "se_shot02.wav").c_str(), 1);
    ASSERT_GT(explosion, 0);
    kit::playSound(music, kit::Play::Loop);
    // Lets the music get going first, so the effects start over it.
    kit::waitMs(300);
    // No wait between these plays, nor before the hit and the shot, so all five effects overlap
    // and their peaks can add up.
    for (int i = 0; i < 3; ++i) kit::playSound(explosion, kit::Play::Background);
    kit::playSound(hit, kit::Play::Background);
    kit::playSound(shot, kit::Play::Background);
    kit::waitMs(900);
    kit::shutdown();

    std::vector<float> samples = captured(capture);
    // At 44100 Hz in stereo the 1.2 seconds of waiting come to about 105,800 samples; half a
    // second's worth is enough to show that the capture is real.
    ASSERT_GT(samples.size(), 44100u);
    int loudest = loudestOf(samples);
    EXPECT_LT(loudest, 32767) << "the mix clipped";
    EXPECT_GT(loudest, 16000) << "the explosions should be loud";
    // Slightly stricter than the peak check above: 0.999 is about 32734, so a peak of 32740 passes
    // there but is counted here.
    size_t atFullScale =
        std::count_if(samples.begin(), samples.end(), [](float s) { return std::abs(s) >= 0.999f; });
    EXPECT_EQ(atFullScale, 0u);
}

// What the mixer wrote while one sound played at full volume for `ms`.
std::vector<float> playedAlone(const std::string& path, kit::SoundLoad load, int ms) {
    // The folder lives until the function returns, and the return expression reads the capture
    // before the folder goes.
    TempFolder temp;
    std::string capture = temp.native("capture.raw");
    useDiskAudio(capture);
    if (kit::start() != 0) return {};
    kit::setSoundLoadMode(load);
    int sound = kit::loadSound(path.c_str(), 1);
    // Music loops to fill the whole time; an effect plays once, so its loudness is that of a
    // single pass.
    kit::playSound(sound, load == kit::SoundLoad::Streamed ? kit::Play::Loop : kit::Play::Background);
    kit::waitMs(ms);
    kit::shutdown();
    return captured(capture);
}

// During play the hits, shots and pickups stand a few dB above the music:
// each effect's loudness over its own length against the music's.
TEST(SoundMix, EffectsStandAboveTheMusic) {
    namespace fs = std::filesystem;
    fs::path sounds = fs::path(PORUKANE_GAME_DIR) / "sound";
    if (!fs::exists(sounds / "BGM_Main.mp3")) GTEST_SKIP() << "the game's sounds are not built";
    std::vector<float> music =
        playedAlone((sounds / "BGM_Main.mp3").string(), kit::SoundLoad::Streamed, 4000);
    // More than one second of stereo samples; this also stops the test when playedAlone returned
    // nothing because the kit did not start.
    ASSERT_GT(music.size(), 44100u * 2);
    double musicLevel = audio::measureLoudness(music, 2, 44100, false).integrated;
    std::vector<double> above;
    for (const char* effect :
         {"se_shot01", "se_hit01", "se_hit02", "se_itemget01", "se_bom01", "se_nodamage"}) {
        std::vector<float> alone =
            playedAlone((sounds / (std::string(effect) + ".wav")).string(), kit::SoundLoad::Decoded, 800);
        // Only where it sounds: the capture holds silence before and after it.
        std::vector<float> sounding;
        // Steps over left and right pairs and keeps both when either is above the threshold, so
        // the channels stay interleaved. The threshold is about 3 on the 16-bit scale.
        for (size_t i = 0; i + 1 < alone.size(); i += 2)
            if (std::abs(alone[i]) > 1e-4f || std::abs(alone[i + 1]) > 1e-4f)
                sounding.insert(sounding.end(), {alone[i], alone[i + 1]});
        ASSERT_FALSE(sounding.empty()) << effect;
        // A difference of two levels: an effect at -15 over music at -20 stands 5 above it.
        above.push_back(audio::measureLoudness(sounding, 2, 44100, false).integrated - musicLevel);
    }
    std::sort(above.begin(), above.end());
    // With six effects this is index 3, the upper of the two middle values: sorted 2, 3, 4, 5, 6,
    // 9 gives 5. One effect far off the others does not move it.
    double median = above[above.size() / 2];
    EXPECT_GE(median, 4.0);
    EXPECT_LE(median, 7.0);
}

TEST(RealClock, WaitsReachTheirDeadlines) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(kit::start(), 0);
    int64_t start = kit::clockMs();
    kit::waitMs(30);
    // Only waking early is a failure; there is no upper limit, because a busy machine may wake the
    // test late.
    EXPECT_GE(kit::clockMs(), start + 30);
    int64_t deadline = kit::clockMs();
    for (int frame = 0; frame < 5; ++frame) {
        // Each deadline follows from the previous deadline and not from the clock, so a late frame
        // does not push the later ones back: five frames end at 80 ms.
        deadline += 16;
        kit::waitFrame(deadline);
        EXPECT_GE(kit::clockMs(), deadline);
    }
    EXPECT_EQ(kit::processMessages(), 0);
    kit::shutdown();
}

// Closing the window ends a play-and-wait and a timed wait early.
TEST(RealClock, ClosingTheWindowEndsWaits) {
    TempFolder temp;
    std::string tone = temp.native("tone.wav");
    ASSERT_TRUE(writeSquareWav(tone, 3000));
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(kit::start(), 0);
    kit::setSoundLoadMode(kit::SoundLoad::Decoded);
    int sound = kit::loadSound(tone.c_str(), 1);
    ASSERT_GT(sound, 0);
    // SDL calls this on its timer thread while the test is blocked in the wait; SDL_PushEvent may
    // be called from there. Returning 0 keeps the timer from firing again.
    auto closeWindow = [](Uint32, void*) -> Uint32 {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
        return 0;
    };
    // Set before the play, because Play::Wait holds this thread until the sound or the wait ends.
    SDL_TimerID timer = SDL_AddTimer(200, closeWindow, nullptr);
    int64_t before = kit::clockMs();
    kit::playSound(sound, kit::Play::Wait);
    EXPECT_LT(kit::clockMs() - before, 2000);
    // The one quit event has ended the wait above, yet the closed state still has to be reported.
    // The timed wait below depends on that too, since no second event is sent.
    EXPECT_EQ(kit::processMessages(), -1);
    before = kit::clockMs();
    kit::waitMs(2000);
    EXPECT_LT(kit::clockMs() - before, 1000);
    SDL_RemoveTimer(timer);
    kit::shutdown();
}

TEST(NoAudioDevice, TheGameRunsSilentAndSaysSoOnce) {
    TempFolder temp;
    std::string tone = temp.native("tone.wav");
    ASSERT_TRUE(writeSquareWav(tone, 2000));
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    ::testing::internal::CaptureStderr();
    // The captured text is taken before anything is asserted, so a failed start cannot leave
    // stderr redirected.
    int started = kit::start();
    std::string said = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(started, 0);
    // Counts line ends, so exactly one line may be printed.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("silent"), std::string::npos) << said;

    int sound = kit::loadSound(tone.c_str(), 3);
    EXPECT_GT(sound, 0) << "handles as usual";
    // Running silent does not hide a missing file.
    EXPECT_EQ(kit::loadSound(temp.native("missing.wav").c_str(), 3), -1);
    int64_t before = kit::clockMs();
    kit::playSound(sound, kit::Play::Wait);
    EXPECT_LT(kit::clockMs() - before, 1000) << "a wait for a silent sound returns at once";
    EXPECT_EQ(kit::soundPlaying(sound), 0);
    // Nothing to compare here: the call and the shutdown after it just have to come back.
    kit::playSoundFile(tone.c_str(), kit::Play::Background);
    kit::shutdown();
}

} // namespace
