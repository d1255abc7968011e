// The music score's sections: a piece is its sections' bars, a copy repeats
// an earlier part (moved in pitch, without the dropped voices), a section's
// gain sets its level, and scores that break the form are refused.
#include "music.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Frames a second that the tests expect of a rendered track; at 2 s a bar this makes 88200 frames,
// or 176400 interleaved stereo samples.
constexpr int kRate = 44100;

// Two plain voices a fifth apart, one bar each, at 120 beats a minute (2 s a
// bar), no echo.
const std::string kVoices = "tempo 120\nmeter 4\nloop yes\n"
                            "voice low  wave=sine a=0.01 r=0.01 vol=0.5 gate=1\n"
                            "voice high wave=sine a=0.01 r=0.01 vol=0.5 gate=1\n";

// What one render gave back; a test asserts ok, printing error, before it measures the track.
struct Rendered {
    bool ok = false;
    std::string error;
    audio::MusicTrack track;
};

// Goes through a real file because renderMusic takes a path. A refused score is not a test failure
// here: it comes back with ok false, so the same helper serves the refusal cases.
Rendered render(const std::string& score) {
    TempFolder temp;
    writeWholeFile(temp.path() / "score.txt", score);
    Rendered out;
    out.ok = audio::renderMusic(temp.native("score.txt"), out.track, out.error);
    return out;
}

// The left channel of one bar (2 s), leaving out its edges.
std::vector<float> bar(const audio::MusicTrack& track, int index) {
    std::vector<float> out;
    // Counted in frames: a tenth of a second (4410) is cut at both ends, so the 0.01 s attack and
    // release stay out of the measurements. Bar 1 runs from frame 92610 up to 171990, which is
    // 79380 frames or 1.8 s.
    size_t first = size_t(index) * 2 * kRate + kRate / 10, last = size_t(index + 1) * 2 * kRate - kRate / 10;
    // Index 2 * i picks the left sample of frame i. A track that ends early gives a shorter or
    // empty result rather than a read past the end.
    for (size_t i = first; i < last && 2 * i < track.samples.size(); ++i) out.push_back(track.samples[2 * i]);
    return out;
}

double rms(const std::vector<float>& samples) {
    double sum = 0.0;
    for (float s : samples) sum += double(s) * s;
    return samples.empty() ? 0.0 : std::sqrt(sum / samples.size());
}

// The frequency of a plain sine, from its upward zero crossings.
double frequency(const std::vector<float>& samples) {
    int crossings = 0;
    for (size_t i = 1; i < samples.size(); ++i)
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f) ++crossings;
    // Crossings divided by the seconds measured: 792 crossings in 79380 frames give 440 Hz. One
    // crossing more or less moves the result by about 0.56 Hz, well within the tolerance of 5.
    return crossings * double(kRate) / samples.size();
}

TEST(MusicSections, APieceIsItsSectionsBars) {
    Rendered piece =
        render(kVoices + "section A bars=2\nnotes low A3:1 | A3:1 |\nsection B bars=1\nnotes low E4:1 |\n");
    ASSERT_TRUE(piece.ok) << piece.error;
    // Three bars of 2 s in two channels, 529200 samples exactly, so a tail after the last bar
    // would fail here.
    EXPECT_EQ(piece.track.samples.size(), size_t(3 * 2 * kRate * 2));
    ASSERT_EQ(piece.track.sections.size(), 2u);
    EXPECT_EQ(piece.track.sections[1].name, "B");
    EXPECT_DOUBLE_EQ(piece.track.sections[1].startSeconds, 4.0);
}

TEST(MusicSections, ACopyMovesInPitchAndLeavesOutDroppedVoices) {
    Rendered piece = render(kVoices + "section A bars=1\nnotes low A3:1 |\nnotes high E5:1 |\n"
                                      "section B bars=1 copy=A shift=12 drop=high\n"
                                      "section C bars=1 copy=A drop=low\n");
    ASSERT_TRUE(piece.ok) << piece.error;
    // Bar 0 is not measured: both voices sound in it, and counting crossings needs a single sine.
    double a = frequency(bar(piece.track, 1)), c = frequency(bar(piece.track, 2));
    EXPECT_NEAR(a, 440.0, 5.0) << "A3 an octave up, alone";
    EXPECT_NEAR(c, 659.3, 5.0) << "E5 alone";
}

TEST(MusicSections, ASectionsGainSetsItsLevel) {
    Rendered piece = render(kVoices + "section A bars=1\nnotes low A3:1 |\n"
                                      "section B bars=1 copy=A gain=-12\n");
    ASSERT_TRUE(piece.ok) << piece.error;
    // Level ratio in decibels: a gain of -12 should leave about a quarter (0.251) of the
    // amplitude.
    double drop = 20.0 * std::log10(rms(bar(piece.track, 1)) / rms(bar(piece.track, 0)));
    EXPECT_NEAR(drop, -12.0, 0.5);
}

TEST(MusicSections, GroovesCountBarsFromTheirSection) {
    Rendered piece =
        render(kVoices + "section A bars=1\nchords A |\ngroove low oct=3 1---------------\n"
                         "section B bars=2\nchords A | A |\ngroove low bars=2 oct=3 1---------------\n");
    ASSERT_TRUE(piece.ok) << piece.error;
    // Counted from the start of the piece, the groove's bar 2 would be this one, and both
    // expectations would turn round. The check on the next bar also shows that the track reaches
    // that far, since rms gives 0 for an empty bar too.
    EXPECT_LT(rms(bar(piece.track, 1)), 0.001) << "the groove's bar 2 is the piece's bar 3";
    EXPECT_GT(rms(bar(piece.track, 2)), 0.05);
}

// The body follows kVoices, and reason needs to be only a part of the error message.
struct BadScore {
    const char* what;
    std::string body;
    const char* reason;
};

TEST(MusicSections, ScoresThatBreakTheFormAreRefused) {
    const BadScore cases[] = {
        {"notes past the end", "section A bars=1\nnotes low A3:1 A3:1\nsection B bars=1\n",
         "past the end of section A"},
        {"copy of a later part", "section A bars=1 copy=B\nsection B bars=1\n", "no earlier section"},
        {"bars and sections", "bars 4\nsection A bars=1\n", "either bars or sections"},
        {"sections and bars", "section A bars=1\nbars 4\n", "takes its length from them"},
        {"a name twice", "section A bars=1\nsection A bars=1\n", "given twice"},
        {"groove outside", "section A bars=1\ngroove low bars=2 1---\n", "out of range"},
        {"no bars", "section A\n", "needs a name and bars"},
        {"too loud", "section A bars=1 gain=40\n", "gain out of range"},
    };
    for (const BadScore& bad : cases) {
        SCOPED_TRACE(bad.what);
        Rendered piece = render(kVoices + bad.body);
        EXPECT_FALSE(piece.ok);
        EXPECT_NE(piece.error.find(bad.reason), std::string::npos) << piece.error;
    }
}

} // namespace
