// The generated sound folder: every effect the game loads and every music track
// the maps and scenes name must be there and be sound files the game can play;
// the pieces are long, shaped, loop without a seam and never clip.
#include "loudness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// File names without folder or extension: the tests append ".wav" and look in soundFolder(). An
// effect added here is at once checked for format, length, level and likeness to the others.
const char* const kEffectNames[] = {
    "se_ok",         "se_cansel",      "se_select",    "se_shot01",       "se_shot02",    "se_shot03",
    "se_shot04",     "se_shot05",      "se_change",    "se_shield",       "se_jump01",    "se_jump02",
    "se_nodamage",   "se_hit01",       "se_hit02",     "se_enemy_shot01", "se_boxopen01", "se_boxopen02",
    "se_itemget01",  "se_itemget02",   "se_fieldicon", "se_warp",         "se_recovery",  "se_shoping",
    "se_windowopen", "se_windowclose", "se_bom01"};

// One row serves both the encoded MP3 and the rendered WAV of a track. Both length limits are
// inclusive.
struct MusicExpectation {
    const char* name;
    double shortestSeconds;
    double longestSeconds;
    bool formed; // a piece heard for long: 90 s or more, in sections, with a loudness range
};

constexpr double kFormedShortest = 90.0;
constexpr double kFormedLongest = 180.0;
// Besides driving the file tests, these names are the pieces a map may name, and they become the
// test names of the Pieces suite, so each must be unique and hold just letters, digits and
// underscores.
const MusicExpectation kMusic[] = {
    {"BGM_Main", kFormedShortest, kFormedLongest, true},
    {"BGM_Title", kFormedShortest, kFormedLongest, true},
    {"BGM_Shop", kFormedShortest, kFormedLongest, true},
    {"BGM_Home", kFormedShortest, kFormedLongest, true},
    {"BGM_Surface", kFormedShortest, kFormedLongest, true},
    {"BGM_Practice", kFormedShortest, kFormedLongest, true},
    {"BGM_Slime", kFormedShortest, kFormedLongest, true},
    {"BGM_Stone", kFormedShortest, kFormedLongest, true},
    {"BGM_Fantasy", kFormedShortest, kFormedLongest, true},
    {"BGM_Temple", kFormedShortest, kFormedLongest, true},
    {"BGM_Earth", kFormedShortest, kFormedLongest, true},
    {"BGM_Demo", kFormedShortest, kFormedLongest, true},
    {"BGM_StoneDeep", kFormedShortest, kFormedLongest, true},
    {"BGM_Town", kFormedShortest, kFormedLongest, true},
    {"BGM_TempleDepths", kFormedShortest, kFormedLongest, true},
    {"BGM_EarthMarch", kFormedShortest, kFormedLongest, true},
    {"BGM_Boss", kFormedShortest, kFormedLongest, true},
    {"BGM_LastBoss", kFormedShortest, kFormedLongest, true},
    {"BGM_FantasyGarden", kFormedShortest, kFormedLongest, true},
    {"BGM_Shrine", kFormedShortest, kFormedLongest, true},
    {"BGM_Ending", 59.0, 91.0, false},
    {"BGM_StoneGet", 2.5, 5.0, false},
};

// Dividing by 32768 turns the lowest sample, -32768, into a level of exactly 1.0, while the
// highest, 32767, stays just below it.
constexpr double kFullScale = 32768.0;

// A file that cannot be opened gives an empty vector, which readWav and readMp3 both turn away by
// their size checks.
std::vector<uint8_t> readBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Starts at the highest byte and shifts down to the lowest: the bytes 44 AC 00 00 give 0x0000AC44,
// which is 44100. The caller must make sure that count bytes exist from at on, and count may be at
// most 4.
uint32_t littleEndian(const std::vector<uint8_t>& bytes, size_t at, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[at + i];
    return value;
}

struct Wav {
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    int format = 0;
    std::vector<int16_t> samples; // interleaved
    // The samples of all channels are counted together, so they are divided by the channels first:
    // 176400 values in 2 channels at 44100 Hz last 2 s. A Wav that was never filled has 0 channels
    // and lasts 0 s.
    double seconds() const { return channels ? double(samples.size()) / channels / sampleRate : 0.0; }
};

// Reads a RIFF WAVE file chunk by chunk; nothing when the layout is broken.
std::optional<Wav> readWav(const fs::path& path) {
    std::vector<uint8_t> bytes = readBytes(path);
    // The size test comes first, so the two tags are only cut out of bytes that exist. The RIFF
    // length in bytes 4 to 7 is not looked at.
    if (bytes.size() < 12 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF" ||
        std::string(bytes.begin() + 8, bytes.begin() + 12) != "WAVE")
        return std::nullopt;
    Wav wav;
    bool haveFormat = false, haveData = false;
    size_t at = 12;
    // Every chunk starts with a four-letter id and a 32-bit size. Fewer than 8 bytes left over at
    // the end cannot hold that header and are ignored.
    while (at + 8 <= bytes.size()) {
        std::string id(bytes.begin() + at, bytes.begin() + at + 4);
        uint32_t size = littleEndian(bytes, at + 4, 4);
        size_t body = at + 8;
        // A chunk that claims more bytes than the file has left makes the whole file count as
        // broken, so the reads below stay inside bytes.
        if (body + size > bytes.size()) return std::nullopt;
        // Within the chunk the format tag is at offset 0, the channels at 2, the rate at 4 and the
        // bits per sample at 14. The byte rate and block size between them are skipped.
        if (id == "fmt " && size >= 16) {
            wav.format = int(littleEndian(bytes, body, 2));
            wav.channels = int(littleEndian(bytes, body + 2, 2));
            wav.sampleRate = int(littleEndian(bytes, body + 4, 4));
            wav.bitsPerSample = int(littleEndian(bytes, body + 14, 2));
            haveFormat = true;
        } else if (id == "data") {
            wav.samples.reserve(size / 2);
            // The data is always decoded as 16-bit values, whatever the format chunk says, so
            // callers that depend on it check bitsPerSample themselves. An odd last byte is
            // dropped. The cast brings back the sign: 0xFFFF becomes -1.
            for (size_t i = body; i + 1 < body + size; i += 2)
                wav.samples.push_back(int16_t(littleEndian(bytes, i, 2)));
            haveData = true;
        }
        // RIFF pads chunks to an even length without counting the pad byte in the size: after a
        // body of 5 bytes the next chunk starts 6 bytes on.
        at = body + size + (size & 1);
    }
    // The two chunks may come in either order and among others, which are skipped, but both must
    // have been seen.
    if (!haveFormat || !haveData) return std::nullopt;
    return wav;
}

std::vector<float> asFloats(const std::vector<int16_t>& samples) {
    std::vector<float> out(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) out[i] = float(samples[i] / 32768.0);
    return out;
}

fs::path soundFolder() {
    return fs::path(PORUKANE_GAME_DIR) / "sound";
}
// The music is rendered to WAV here before it is encoded.
fs::path renderedMusicFolder() {
    return fs::path(PORUKANE_BINARY_DIR) / "tools/content/audio/wav";
}

double peakOf(const std::vector<int16_t>& samples) {
    // The peak is kept as an int because the magnitude of -32768 does not fit in 16 bits. With no
    // samples the peak is 0.
    int peak = 0;
    for (int16_t s : samples) peak = std::max(peak, std::abs(int(s)));
    return peak / kFullScale;
}

// Level of the loudest 50 ms, the part of a sound the ear judges it by.
double loudestWindowRms(const Wav& wav) {
    // A twentieth of a second in interleaved values: 2205 for mono at 44100 Hz, 4410 for stereo. A
    // shorter sound is measured as one window of its whole length.
    size_t window = std::min(wav.samples.size(), size_t(wav.sampleRate / 20) * wav.channels);
    double sum = 0.0, loudest = 0.0;
    for (size_t i = 0; i < wav.samples.size(); ++i) {
        double s = wav.samples[i] / kFullScale;
        sum += s * s;
        // The sum of squares slides along: each step adds the new sample and takes off the one
        // that has just left the window, so the cost does not grow with the window's length.
        if (i >= window) {
            double old = wav.samples[i - window] / kFullScale;
            sum -= old * old;
        }
        // Nothing is compared until the window is full. Repeated adding and subtracting can leave
        // the sum a hair below zero, and the clamp keeps the square root from giving NaN.
        if (i + 1 >= window) loudest = std::max(loudest, std::sqrt(std::max(sum, 0.0) / window));
    }
    return loudest;
}

double decibels(double level) {
    // The floor of 1e-9 makes pure silence -180 dB instead of minus infinity. A level of 0.5 gives
    // about -6 dB.
    return 20.0 * std::log10(std::max(level, 1e-9));
}

// The effects are read once for the whole suite and shared, so tests must not change them. A file
// that cannot be read is left out here without a failure; the first test below reports it.
class EffectFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        effects_ = new std::vector<std::pair<std::string, Wav>>;
        for (const char* name : kEffectNames) {
            std::optional<Wav> wav = readWav(soundFolder() / (std::string(name) + ".wav"));
            if (wav) effects_->emplace_back(name, *wav);
        }
    }
    static void TearDownTestSuite() {
        delete effects_;
        effects_ = nullptr;
    }
    static std::vector<std::pair<std::string, Wav>>* effects_;
};
std::vector<std::pair<std::string, Wav>>* EffectFiles::effects_ = nullptr;

TEST_F(EffectFiles, EveryEffectOfTheTableIsASixteenBitPcmWav) {
    for (const char* name : kEffectNames) {
        SCOPED_TRACE(name);
        std::optional<Wav> wav = readWav(soundFolder() / (std::string(name) + ".wav"));
        ASSERT_TRUE(wav.has_value()) << "missing or not a RIFF WAVE file";
        // Format tag 1 is plain integer PCM.
        EXPECT_EQ(wav->format, 1);
        EXPECT_EQ(wav->bitsPerSample, 16);
        EXPECT_TRUE(wav->channels == 1 || wav->channels == 2);
        EXPECT_TRUE(wav->sampleRate == 44100 || wav->sampleRate == 22050);
    }
    EXPECT_EQ(effects_->size(), std::size(kEffectNames));
}

TEST_F(EffectFiles, EffectsAreShortAudibleAndNeverClip) {
    for (const auto& [name, wav] : *effects_) {
        SCOPED_TRACE(name);
        EXPECT_GT(wav.seconds(), 0.02);
        EXPECT_LT(wav.seconds(), 2.0);
        double peak = peakOf(wav.samples);
        // -24 dB is about 0.063 of full scale, a peak sample of roughly 2070.
        EXPECT_GT(decibels(peak), -24.0) << "too quiet to hear in play";
        EXPECT_LT(peak, 32767.0 / kFullScale) << "reaches full scale: clipped";
    }
}

TEST_F(EffectFiles, EffectsStartAndEndInSilenceSoTheyNeverClick) {
    // Counted in interleaved values, so in a stereo effect it covers four moments in time.
    constexpr size_t kEdge = 8;         // samples looked at at each end
    constexpr double kFirstLast = 0.01; // the outermost sample
    constexpr double kEdgeLimit = 0.06; // anything in the first and last few samples
    for (const auto& [name, wav] : *effects_) {
        SCOPED_TRACE(name);
        const std::vector<int16_t>& s = wav.samples;
        // Keeps the two edges from overlapping and every index below in range.
        ASSERT_GT(s.size(), 2 * kEdge);
        EXPECT_LE(std::abs(s.front()) / kFullScale, kFirstLast);
        EXPECT_LE(std::abs(s.back()) / kFullScale, kFirstLast);
        for (size_t i = 0; i < kEdge; ++i) {
            EXPECT_LE(std::abs(s[i]) / kFullScale, kEdgeLimit) << "sample " << i;
            EXPECT_LE(std::abs(s[s.size() - 1 - i]) / kFullScale, kEdgeLimit) << "sample -" << i + 1;
        }
    }
}

TEST_F(EffectFiles, NoEffectIsMuchLouderOrQuieterThanTheOthers) {
    ASSERT_FALSE(effects_->empty());
    std::vector<double> levels;
    for (const auto& effect : *effects_) levels.push_back(decibels(loudestWindowRms(effect.second)));
    std::vector<double> sorted = levels;
    std::sort(sorted.begin(), sorted.end());
    // The median is the yardstick because one stray effect hardly moves it, whereas it would pull
    // an average towards itself. With an even number of effects this is the upper of the two
    // middle ones.
    double median = sorted[sorted.size() / 2];
    for (size_t i = 0; i < levels.size(); ++i) EXPECT_NEAR(levels[i], median, 8.0) << (*effects_)[i].first;
}

TEST_F(EffectFiles, EveryEffectSoundsDifferent) {
    // Each pair is compared once, sample by sample, so only exact copies fail.
    for (size_t a = 0; a < effects_->size(); ++a)
        for (size_t b = a + 1; b < effects_->size(); ++b)
            EXPECT_NE((*effects_)[a].second.samples, (*effects_)[b].second.samples)
                << (*effects_)[a].first << " and " << (*effects_)[b].first << " are the same sound";
}

// ---- music --------------------------------------------------------------------

struct Mp3Summary {
    bool startsWithSyncOrTag = false;
    // The encoder's header frame is counted as well, which adds 1152 samples, about 26 ms at 44100
    // Hz, to seconds.
    int frames = 0;
    double seconds = 0.0;
    bool hasGaplessHeader = false; // the encoder's Xing/Info frame with the LAME tag
};

// Walks the MPEG-1 layer III frames of a file.
Mp3Summary readMp3(const fs::path& path) {
    // Kilobits per second by the four-bit field of the frame header. The 0 at either end stands
    // for the free and the forbidden value; neither gives a usable frame length, so the walk stops
    // there.
    static const int kBitrates[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const int kRates[] = {44100, 48000, 32000, 0};
    std::vector<uint8_t> bytes = readBytes(path);
    Mp3Summary summary;
    if (bytes.size() < 4) return summary;
    size_t at = 0;
    if (std::string(bytes.begin(), bytes.begin() + 3) == "ID3") {
        summary.startsWithSyncOrTag = true;
        if (bytes.size() < 10) return summary;
        // An ID3v2 size holds seven bits in each byte and leaves out the tag's own 10-byte header:
        // the bytes 0 0 2 1 mean 257, so the first frame is at 267.
        size_t size = (bytes[6] << 21) | (bytes[7] << 14) | (bytes[8] << 7) | bytes[9];
        at = 10 + size;
    } else {
        summary.startsWithSyncOrTag = bytes[0] == 0xff && (bytes[1] & 0xe0) == 0xe0;
    }
    // The mask ignores the lowest bit, which only says whether a checksum follows, so both FA and
    // FB pass as MPEG-1 layer III. Anything else, such as a tag after the music, ends the walk and
    // adds nothing to the length.
    while (at + 4 <= bytes.size() && bytes[at] == 0xff && (bytes[at + 1] & 0xfe) == 0xfa) {
        int bitrate = kBitrates[bytes[at + 2] >> 4];
        int rate = kRates[(bytes[at + 2] >> 2) & 3];
        if (bitrate == 0 || rate == 0) break;
        // A frame holds 1152 samples, hence 144 bytes for each bit per second over the rate, plus
        // one byte when the padding bit is set. At 128 kbit/s and 44100 Hz that is 417 or 418
        // bytes.
        size_t length = 144000 * bitrate / rate + ((bytes[at + 2] >> 1) & 1);
        if (summary.frames == 0) {
            std::string first(bytes.begin() + at, bytes.begin() + std::min(bytes.size(), at + length));
            summary.hasGaplessHeader =
                (first.find("Info") != std::string::npos || first.find("Xing") != std::string::npos) &&
                first.find("LAME") != std::string::npos;
        }
        ++summary.frames;
        // Worked out afresh from the frame count with the current frame's rate, so it holds for
        // files that keep one rate throughout.
        summary.seconds = summary.frames * 1152.0 / rate;
        at += length;
    }
    return summary;
}

TEST(MusicFiles, EveryTrackIsAnMp3OfItsLength) {
    constexpr uintmax_t kSmallestTrack = 16 * 1024;
    for (const MusicExpectation& track : kMusic) {
        SCOPED_TRACE(track.name);
        fs::path path = soundFolder() / (std::string(track.name) + ".mp3");
        ASSERT_TRUE(fs::exists(path));
        EXPECT_GT(fs::file_size(path), kSmallestTrack);
        Mp3Summary mp3 = readMp3(path);
        EXPECT_TRUE(mp3.startsWithSyncOrTag);
        EXPECT_TRUE(mp3.hasGaplessHeader) << "without it the decoder pads the loop with silence";
        EXPECT_GE(mp3.seconds, track.shortestSeconds);
        EXPECT_LE(mp3.seconds, track.longestSeconds);
    }
}

// Looking at the rendered music before encoding: the end of a loop must run
// into its start like any other moment of the tune, with no jump that clicks.
TEST(MusicFiles, LoopingTracksJoinTheirEndToTheirStartWithoutAJump) {
    for (const MusicExpectation& track : kMusic) {
        // This one is played once, so its end never meets its start.
        if (std::string(track.name) == "BGM_StoneGet") continue;
        SCOPED_TRACE(track.name);
        std::optional<Wav> wav = readWav(renderedMusicFolder() / (std::string(track.name) + ".wav"));
        ASSERT_TRUE(wav.has_value());
        ASSERT_EQ(wav->channels, 2);
        const std::vector<int16_t>& s = wav->samples;
        std::vector<int> steps;
        // Neighbouring values belong to different channels, so each sample is compared with the
        // one two places back, its own channel's previous one.
        for (size_t i = 2; i < s.size(); ++i) steps.push_back(std::abs(s[i] - s[i - 2]));
        // The step that 99.9 % of all steps do not exceed: of 1,000,000 steps, the one at index
        // 999,000 in sorted order. Taking the largest step instead would let a single click inside
        // the tune excuse one at the seam.
        auto rank = steps.begin() + steps.size() * 999 / 1000;
        std::nth_element(steps.begin(), rank, steps.end());
        int usualLargeStep = *rank;
        for (int channel = 0; channel < 2; ++channel) {
            // From the last sample of this channel to its first, the step heard when the loop
            // starts again.
            int seam = std::abs(s[channel] - s[s.size() - 2 + channel]);
            // The floor of 64, about 0.2 % of full scale, keeps very soft tracks from failing over
            // a step nobody hears.
            EXPECT_LE(seam, std::max(usualLargeStep, 64)) << "channel " << channel;
        }
    }
}

TEST(MusicFiles, TheFanfareEndsInSilence) {
    std::optional<Wav> wav = readWav(renderedMusicFolder() / "BGM_StoneGet.wav");
    ASSERT_TRUE(wav.has_value());
    std::vector<int16_t> tail(wav->samples.end() - 200, wav->samples.end());
    EXPECT_LT(peakOf(tail), 0.01);
}

// The mixer sets the music under the effects; the files themselves are about
// as loud as each other, the effects measured over their own length.
TEST(MusicFiles, MusicIsRenderedAsLoudAsTheEffects) {
    std::vector<double> effectLevels;
    for (const char* name : kEffectNames) {
        std::optional<Wav> wav = readWav(soundFolder() / (std::string(name) + ".wav"));
        if (wav)
            effectLevels.push_back(
                audio::measureLoudness(asFloats(wav->samples), 1, 44100, false).integrated);
    }
    ASSERT_FALSE(effectLevels.empty());
    std::sort(effectLevels.begin(), effectLevels.end());
    double effectMedian = effectLevels[effectLevels.size() / 2];
    for (const MusicExpectation& track : kMusic) {
        SCOPED_TRACE(track.name);
        std::optional<Wav> wav = readWav(renderedMusicFolder() / (std::string(track.name) + ".wav"));
        ASSERT_TRUE(wav.has_value());
        double level = audio::measureLoudness(asFloats(wav->samples), 2, 44100, true).integrated;
        EXPECT_NEAR(level, effectMedian, 3.0);
    }
}

// ---- the shape of the pieces ------------------------------------------------------

struct ScoreOutline {
    double tempo = 0.0;
    int meter = 0;
    int bars = 0;
    int newSections = 0; // sections of their own material (not copies)
};

// What the score file says about length and form.
ScoreOutline readOutline(const std::string& name) {
    // A score that cannot be opened leaves every field at 0; the tempo check in
    // LoopIsItsBarsToTheSample then fails.
    std::ifstream file(fs::path(PORUKANE_SOURCE_DIR) / "content/music" / (name + ".txt"));
    ScoreOutline outline;
    for (std::string line; std::getline(file, line);) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "tempo") words >> outline.tempo;
        if (command == "meter") words >> outline.meter;
        if (command == "bars") words >> outline.bars;
        // Only section lines go on from here. A copied section is heard again, so its bars count,
        // but it brings no new material: an 8-bar section and an 8-bar copy of it give 16 bars and
        // one new section.
        if (command != "section") continue;
        bool copy = line.find("copy=") != std::string::npos;
        size_t at = line.find("bars=");
        if (at != std::string::npos) outline.bars += std::atoi(line.c_str() + at + 5);
        if (!copy) ++outline.newSections;
    }
    return outline;
}

class Pieces : public ::testing::TestWithParam<MusicExpectation> {
protected:
    void SetUp() override {
        std::optional<Wav> wav = readWav(renderedMusicFolder() / (std::string(GetParam().name) + ".wav"));
        // A fatal failure in SetUp keeps the test body from running, so the tests below can rely
        // on wav_ and loudness_ being filled.
        ASSERT_TRUE(wav.has_value());
        wav_ = *wav;
        loops_ = std::string(GetParam().name) != "BGM_StoneGet";
        loudness_ = audio::measureLoudness(asFloats(wav_.samples), wav_.channels, wav_.sampleRate, loops_);
    }
    Wav wav_;
    bool loops_ = true;
    audio::Loudness loudness_;
};

TEST_P(Pieces, LastAsLongAsTheirUseAsks) {
    EXPECT_GE(wav_.seconds(), GetParam().shortestSeconds);
    EXPECT_LE(wav_.seconds(), GetParam().longestSeconds);
}

// The loop is its bars to the sample: the tails are folded into the start.
TEST_P(Pieces, LoopIsItsBarsToTheSample) {
    if (!loops_) GTEST_SKIP() << "played once";
    ScoreOutline outline = readOutline(GetParam().name);
    ASSERT_GT(outline.tempo, 0.0);
    // Bars times beats per bar gives the beats, and 60 / tempo the seconds of each: 48 bars of 4
    // beats at tempo 120 last 96 s, or 4,233,600 stereo sample pairs. One pair too many or too few
    // fails.
    double seconds = outline.bars * outline.meter * 60.0 / outline.tempo;
    EXPECT_EQ(wav_.samples.size() / 2, size_t(std::llround(seconds * 44100)));
}

TEST_P(Pieces, NeverClip) {
    EXPECT_LT(loudness_.samplePeak, 32767.0 / 32768.0);
    // The true peak estimates the wave between the samples, which can rise above the highest
    // sample, so it needs a limit of its own.
    EXPECT_LT(loudness_.truePeak, 1.0);
}

// Long pauses of nothing at all sound like the sound has broken off.
TEST_P(Pieces, NeverFallToDigitalSilence) {
    if (!loops_) GTEST_SKIP() << "the fanfare ends in silence";
    EXPECT_LT(loudness_.longestSilence, 0.05);
}

TEST_P(Pieces, FormedPiecesRiseAndFall) {
    if (!GetParam().formed) GTEST_SKIP();
    EXPECT_GE(loudness_.range, 3.0) << "a loudness range of at least 3 LU";
    EXPECT_LE(loudness_.range, 12.0) << "a quiet passage should not vanish under the game";
    EXPECT_GE(readOutline(GetParam().name).newSections, 2) << "at least two contrasting sections";
}

// A long area changes its piece every few maps: in the order of their
// numbers, no more than six maps of an area in a row share one piece, and
// every piece a map names is one of the pieces above.
TEST(MusicOfTheMaps, NoPieceRunsOnForMoreThanSixMapsOfAnArea) {
    constexpr int kLongestRun = 6;
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> areas; // prefix -> (map, music)
    for (const auto& entry : fs::directory_iterator(fs::path(PORUKANE_SOURCE_DIR) / "content/maps")) {
        std::string name = entry.path().stem().string();
        // The last underscore parts the area from the number, so "Slime_02" belongs to "Slime".
        // Names without one are not counted as maps of an area.
        size_t underscore = name.rfind('_');
        if (entry.path().extension() != ".txt" || underscore == std::string::npos) continue;
        std::ifstream file(entry.path());
        std::string music;
        // If a map has several music lines the last one counts; with none the text stays empty,
        // which is allowed below.
        for (std::string line; std::getline(file, line);)
            if (line.rfind("music ", 0) == 0) music = line.substr(6);
        areas[name.substr(0, underscore)].emplace_back(name, music);
    }
    ASSERT_FALSE(areas.empty());
    for (auto& [area, maps] : areas) {
        // The folder is listed in no fixed order. Sorting by name gives the order of the numbers
        // as long as they are written with the same number of digits, as in 02 and 10.
        std::sort(maps.begin(), maps.end());
        int run = 0;
        for (size_t i = 0; i < maps.size(); ++i) {
            SCOPED_TRACE(maps[i].first);
            // The count restarts at 1 whenever the piece changes: the pieces A A B B B give 1 2 1
            // 2 3. Neighbouring maps without music also form a run.
            run = i > 0 && maps[i].second == maps[i - 1].second ? run + 1 : 1;
            EXPECT_LE(run, kLongestRun) << maps[i].second;
            // Takes off the extension, since kMusic holds bare names. A name without a dot is kept
            // whole.
            std::string piece = maps[i].second.substr(0, maps[i].second.rfind('.'));
            bool known = std::any_of(std::begin(kMusic), std::end(kMusic),
                                     [&](const MusicExpectation& m) { return piece == m.name; });
            EXPECT_TRUE(maps[i].second.empty() || known) << maps[i].second;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Music, Pieces, ::testing::ValuesIn(kMusic),
                         [](const ::testing::TestParamInfo<MusicExpectation>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
