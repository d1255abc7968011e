// The kit's sound in headless mode: voices, waits and the playing state on
// the virtual clock, handles, and the started-effect trace.
#include "kit/headless.h"
#include "kit/sound.h"
#include "kit/system.h"
#include "support/temp_folder.h"
#include "support/wav_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Length in milliseconds of the short tone; the long one is twice this. Most expectations are
// computed from it, but OnePlayBeyondTheVoicesRestartsTheOldest counts with fixed instants that
// assume 500.
constexpr int toneMs = 500;

class Sound : public ::testing::Test {
protected:
    // Must stay above the two paths: members are initialised in declaration order, and both call
    // temp.native().
    TempFolder temp;
    std::string tone = temp.native("tone.wav");
    std::string longTone = temp.native("long.wav");

    // A fatal failure here makes gtest skip the test body but still run TearDown.
    void SetUp() override {
        ASSERT_TRUE(writeSquareWav(tone, toneMs));
        ASSERT_TRUE(writeSquareWav(longTone, 2 * toneMs));
        kit::headless::enable(3);
        ASSERT_EQ(kit::start(), 0);
        // StreamedMusicIsOneChannel switches this mode, so it is set for each test and no result
        // depends on the order of the tests.
        kit::setSoundLoadMode(kit::SoundLoad::Decoded);
        // Empties the trace, so that a test sees just the effects it starts itself.
        kit::headless::takeStartedSounds();
    }
    void TearDown() override { kit::shutdown(); }

    // An MP3 made from a WAV by the lame encoder, or "" without one.
    std::string mp3(const std::string& wav) {
        // Cuts the last four characters, so the name must end in an extension like ".wav":
        // "tone.wav" becomes "tone.mp3".
        std::string mp3 = wav.substr(0, wav.size() - 4) + ".mp3";
        std::string command = "lame --quiet '" + wav + "' '" + mp3 + "' 2>/dev/null";
        // A missing encoder gives a nonzero status just as a failed one does, so both end as ""
        // and the caller skips its test.
        return std::system(command.c_str()) == 0 ? mp3 : "";
    }
};

TEST_F(Sound, WaitPlayTakesTheSoundsLength) {
    int sound = kit::loadSound(tone.c_str(), 3);
    ASSERT_GT(sound, 0);
    kit::playSound(sound, kit::Play::Wait);
    // The clock starts at 0, so its reading is the time the play took.
    EXPECT_NEAR(kit::clockMs(), toneMs, 1);
    EXPECT_EQ(kit::soundPlaying(sound), 0);
}

TEST_F(Sound, BackgroundPlayEndsOnTheVirtualClock) {
    int sound = kit::loadSound(tone.c_str(), 3);
    kit::playSound(sound, kit::Play::Background);
    EXPECT_EQ(kit::clockMs(), 0) << "a background play returns at once";
    EXPECT_EQ(kit::soundPlaying(sound), 1);
    // Looks 10 ms before and 10 ms after the end, at 490 and 510.
    kit::waitMs(toneMs - 10);
    EXPECT_EQ(kit::soundPlaying(sound), 1);
    kit::waitMs(20);
    EXPECT_EQ(kit::soundPlaying(sound), 0);
}

TEST_F(Sound, LoopPlaysUntilStopped) {
    int sound = kit::loadSound(tone.c_str(), 3);
    kit::playSound(sound, kit::Play::Loop);
    // At 5000 ms a play that did not loop would have ended long ago, at 500.
    kit::waitMs(10 * toneMs);
    EXPECT_EQ(kit::soundPlaying(sound), 1);
    kit::stopSound(sound);
    EXPECT_EQ(kit::soundPlaying(sound), 0);
}

TEST_F(Sound, OnePlayBeyondTheVoicesRestartsTheOldest) {
    int sound = kit::loadSound(tone.c_str(), 3);
    for (int i = 0; i < 4; ++i) {
        kit::playSound(sound, kit::Play::Background);
        kit::waitMs(100);
    }
    // Plays began at 0, 100, 200 and 300; the fourth took the first voice,
    // so something still sounds after the third voice ended at 700.
    kit::waitMs(750 - 400);
    // The loop leaves the clock at 400, so this is 750. The first three plays end by 700 at the
    // latest; just the one begun at 300 reaches 800. Had the fourth play been dropped, this would
    // be 0.
    EXPECT_EQ(kit::soundPlaying(sound), 1);
    // Moves to 850, past the end of the restarted voice at 800.
    kit::waitMs(100);
    EXPECT_EQ(kit::soundPlaying(sound), 0);
}

TEST_F(Sound, StartedEffectsAreTraced) {
    int sound = kit::loadSound(tone.c_str(), 3);
    kit::playSound(sound, kit::Play::Background);
    kit::playSound(sound, kit::Play::Background);
    kit::playSoundFile(longTone.c_str(), kit::Play::Background);
    // One entry for each start, in order, with the folder stripped; a file played without a handle
    // counts too.
    EXPECT_EQ(kit::headless::takeStartedSounds(),
              (std::vector<std::string>{"tone.wav", "tone.wav", "long.wav"}));
    // Taking the trace also empties it.
    EXPECT_TRUE(kit::headless::takeStartedSounds().empty());
}

// A long headless run that never reads the trace (a soak, a fuzz run) must
// not grow with it: the trace keeps the latest effects only.
TEST_F(Sound, AnUntakenTraceKeepsTheLatestThousandEffects) {
    // Has to equal the trace limit inside the kit.
    constexpr int kept = 1024;
    int sound = kit::loadSound(tone.c_str(), 3);
    // Starts 5120 tones, and the long tone makes 5121. Keeping the last 1024 leaves 1023 tones and
    // the long one at the back; a trace that stopped when full would end in "tone.wav".
    for (int i = 0; i < 5 * kept; ++i) kit::playSound(sound, kit::Play::Background);
    kit::playSoundFile(longTone.c_str(), kit::Play::Background);
    std::vector<std::string> traced = kit::headless::takeStartedSounds();
    ASSERT_EQ(traced.size(), size_t(kept));
    EXPECT_EQ(traced.front(), "tone.wav");
    EXPECT_EQ(traced.back(), "long.wav") << "the latest is kept";
    // Recording goes on after a full trace was taken.
    kit::playSound(sound, kit::Play::Background);
    EXPECT_EQ(kit::headless::takeStartedSounds(), std::vector<std::string>{"tone.wav"});
}

TEST_F(Sound, BadHandlesAndFilesDoNothing) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(kit::loadSound(temp.native("missing.wav").c_str(), 3), -1);
    // This file exists but has no valid content, so opening it is not enough to make the load
    // succeed.
    writeWholeFile(temp.path() / "broken.wav", "RIFF nonsense");
    EXPECT_EQ(kit::loadSound(temp.native("broken.wav").c_str(), 3), -1);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("missing.wav"), std::string::npos) << said;
    EXPECT_EQ(kit::loadSound(nullptr, 3), -1);

    int sound = kit::loadSound(tone.c_str(), 3);
    kit::deleteSound(sound);
    // Covers a failed load's -1, zero, and a handle that was valid until its deletion.
    for (int bad : {-1, 0, sound}) {
        // With Wait, a bad handle must return without moving the clock, which is checked after the
        // loop.
        kit::playSound(bad, kit::Play::Wait);
        kit::setSoundVolume(bad, 100);
        kit::stopSound(bad);
        EXPECT_EQ(kit::soundPlaying(bad), 0);
        kit::deleteSound(bad);
    }
    EXPECT_EQ(kit::clockMs(), 0);
    EXPECT_TRUE(kit::headless::takeStartedSounds().empty());
    EXPECT_GT(kit::loadSound(tone.c_str(), 3), sound) << "handles are never reused";
}

TEST_F(Sound, DeletingAPlayingSoundSilencesIt) {
    int sound = kit::loadSound(tone.c_str(), 1);
    // A loop does not end by itself, so the silence below has to come from the deletion.
    kit::playSound(sound, kit::Play::Loop);
    kit::deleteSound(sound);
    EXPECT_EQ(kit::soundPlaying(sound), 0);
}

TEST_F(Sound, PlayFileAndWait) {
    kit::playSoundFile(longTone.c_str(), kit::Play::Wait);
    EXPECT_NEAR(kit::clockMs(), 2 * toneMs, 1);
    // A file that cannot be loaded takes no time: the clock stays at 1000.
    kit::playSoundFile(temp.native("missing.wav").c_str(), kit::Play::Wait);
    EXPECT_NEAR(kit::clockMs(), 2 * toneMs, 1);
}

TEST_F(Sound, StreamedMusicIsOneChannel) {
    std::string music = mp3(longTone);
    if (music.empty()) GTEST_SKIP() << "no MP3 encoder (lame) to make a test file";
    // Must come before the loads below, which are meant to be made in this mode.
    kit::setSoundLoadMode(kit::SoundLoad::Streamed);
    int first = kit::loadSound(music.c_str(), 3);
    // A WAV loaded in this mode is music as well, so it competes with the MP3 for the one channel.
    int second = kit::loadSound(longTone.c_str(), 3);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    kit::playSound(first, kit::Play::Loop);
    // Five times the length of the music, so it is sounding because it looped.
    kit::waitMs(10 * toneMs);
    EXPECT_EQ(kit::soundPlaying(first), 1);
    kit::playSound(second, kit::Play::Background);
    EXPECT_EQ(kit::soundPlaying(first), 0) << "new music replaces the old";
    EXPECT_EQ(kit::soundPlaying(second), 1);
    EXPECT_TRUE(kit::headless::takeStartedSounds().empty()) << "music is no effect";
}

TEST_F(Sound, DecodesMp3Effects) {
    std::string effect = mp3(tone);
    if (effect.empty()) GTEST_SKIP() << "no MP3 encoder (lame) to make a test file";
    // SetUp chose the Decoded mode, so this MP3 is loaded as an effect and not as music.
    int sound = kit::loadSound(effect.c_str(), 3);
    ASSERT_GT(sound, 0);
    kit::playSound(sound, kit::Play::Wait);
    // The encoder pads the start and end by a few dozen milliseconds.
    EXPECT_NEAR(kit::clockMs(), toneMs, 100);
}

} // namespace
