// The output limiter: quiet sound passes untouched (only delayed), loud sums
// are held under the ceiling, and the gain glides instead of jumping.
#include "kit/limiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kCeiling = 0.944;
constexpr size_t kLookahead = 64;
constexpr double kRelease = 3528; // 80 ms

// A stereo sine of `frames` frames at `level`, both channels alike.
std::vector<float> sine(size_t frames, double level, double hz = 440.0) {
    std::vector<float> out(frames * 2);
    for (size_t i = 0; i < frames; ++i)
        out[2 * i] = out[2 * i + 1] =
            float(level * std::sin(2.0 * 3.14159265358979 * hz * double(i) / 44100.0));
    return out;
}

std::vector<float> limited(std::vector<float> samples, size_t block = 1024) {
    kit::PeakLimiter limiter(2, kCeiling, kLookahead, kRelease);
    for (size_t at = 0; at < samples.size() / 2; at += block)
        limiter.process(samples.data() + 2 * at, std::min(block, samples.size() / 2 - at));
    return samples;
}

TEST(PeakLimiter, QuietSoundPassesUnchangedOnlyLate) {
    std::vector<float> in = sine(8192, 0.5);
    std::vector<float> out = limited(in);
    for (size_t i = 0; i < kLookahead * 2; ++i) EXPECT_EQ(out[i], 0.0f);
    for (size_t i = kLookahead * 2; i < in.size(); ++i) ASSERT_FLOAT_EQ(out[i], in[i - kLookahead * 2]);
}

// Three loud sounds at once sum to twice full scale.
TEST(PeakLimiter, HoldsALoudSumUnderTheCeiling) {
    std::vector<float> in = sine(4000, 0.3);
    std::vector<float> burst = sine(4000, 1.8, 97.0);
    for (size_t i = 0; i < burst.size(); ++i) in.push_back(in[i % 2000] + burst[i]);
    std::vector<float> out = limited(in, 333);
    float loudest = 0.0f;
    for (float s : out) loudest = std::max(loudest, std::abs(s));
    EXPECT_LE(loudest, float(kCeiling) + 1e-6f);
    EXPECT_GT(loudest, float(kCeiling) * 0.95f) << "turned down only as far as needed";
}

// The gain falls over the look-ahead before a sudden peak instead of
// jumping (a jump in the gain is a click).
TEST(PeakLimiter, GainGlidesBeforeASuddenPeak) {
    // A steady level of 0.8 that steps up to 3.0 at frame 3000.
    std::vector<float> in(2 * 6000, 0.8f);
    for (size_t i = 3000; i < 6000; ++i) in[2 * i] = in[2 * i + 1] = 3.0f;
    std::vector<float> out = limited(in);
    double previous = 1.0, largestChange = 0.0;
    for (size_t frame = kLookahead; frame < 6000; ++frame) {
        double gain = out[2 * frame] / in[2 * (frame - kLookahead)];
        largestChange = std::max(largestChange, std::abs(gain - previous));
        previous = gain;
    }
    EXPECT_LT(largestChange, 0.02) << "the gain jumped";
    EXPECT_NEAR(out.back(), kCeiling, 1e-3);
    EXPECT_NEAR(out[2 * 2900], 0.8, 1e-6) << "untouched until the peak comes near";
}

} // namespace
