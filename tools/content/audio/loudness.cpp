// K-weighted loudness measurement: two filters shape the sound as the ear
// weighs it, 400 ms and 3 s windows are gated and averaged.
#include "loudness.h"

#include <algorithm>
#include <cmath>

namespace audio {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Blocks at or below -70 LUFS count as silence and stay out of the averages. The two relative
// gates are added to the mean level of what is left.
constexpr double kAbsoluteGate = -70.0;
constexpr double kIntegratedRelativeGate = -10.0;
constexpr double kRangeRelativeGate = -20.0;
constexpr double kMomentarySeconds = 0.4;
constexpr double kShortTermSeconds = 3.0;
constexpr double kBlockStepSeconds = 0.1;
// A 16-bit sample this small is a zero or its neighbour: digital silence.
constexpr double kSilenceFloor = 2.0 / 32768.0;

// Second-order filter whose formula takes the leading feedback coefficient to be 1. z1 and z2
// carry its history, so a channel needs a filter of its own and its samples in order. The default
// coefficients pass the input through unchanged.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;
    double run(double x) {
        double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The head's high shelf (+4 dB above about 1.7 kHz) and the low cut under 40 Hz.
Biquad highShelf(int rate) {
    const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    // The tangent bends the corner frequency so that it lands in the right place after the
    // bilinear transform. With the terms below, the gain is 1 at zero frequency and vh, about
    // 1.58, at half the sample rate.
    double k = std::tan(kPi * f0 / rate);
    double vh = std::pow(10.0, gainDb / 20.0);
    double vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1.0 + k / q + k * k;
    Biquad f;
    f.b0 = (vh + vb * k / q + k * k) / a0;
    f.b1 = 2.0 * (k * k - vh) / a0;
    f.b2 = (vh - vb * k / q + k * k) / a0;
    f.a1 = 2.0 * (k * k - 1.0) / a0;
    f.a2 = (1.0 - k / q + k * k) / a0;
    return f;
}

Biquad lowCut(int rate) {
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    double k = std::tan(kPi * f0 / rate);
    double a0 = 1.0 + k / q + k * k;
    Biquad f;
    // The three add up to zero, so a constant offset in the sound gives no output once the filter
    // has settled.
    f.b0 = 1.0;
    f.b1 = -2.0;
    f.b2 = 1.0;
    f.a1 = 2.0 * (k * k - 1.0) / a0;
    f.a2 = (1.0 - k / q + k * k) / a0;
    return f;
}

double toLufs(double meanSquare) {
    // A mean square of 0.01 gives -0.691 - 20 = -20.691. Zero has no logarithm, so it gets -200,
    // well under the absolute gate.
    return meanSquare > 0.0 ? -0.691 + 10.0 * std::log10(meanSquare) : -200.0;
}

// Sum over the channels of the K-weighted square, per frame. A loop is run
// through the filters twice so that they start already settled.
std::vector<double> weightedPower(const std::vector<float>& interleaved, int channels, int rate, bool loops) {
    size_t frames = interleaved.size() / channels;
    std::vector<double> power(frames, 0.0);
    for (int c = 0; c < channels; ++c) {
        Biquad shelf = highShelf(rate), cut = lowCut(rate);
        int passes = loops ? 2 : 1;
        for (int pass = 0; pass < passes; ++pass) {
            // The first pass over a loop just leaves its history in the filters; adding its
            // squares as well would double the power.
            bool keep = pass == passes - 1;
            for (size_t i = 0; i < frames; ++i) {
                double y = cut.run(shelf.run(interleaved[i * channels + c]));
                if (keep) power[i] += y * y;
            }
        }
    }
    return power;
}

// Mean power of windows of `window` frames every `step` frames; a loop's
// windows run on round its start.
std::vector<double> windowPowers(const std::vector<double>& power, size_t window, size_t step, bool loops) {
    std::vector<double> out;
    size_t frames = power.size();
    if (frames == 0 || window == 0) return out;
    // A short one-shot sound becomes one window of its own length, which also keeps the unsigned
    // subtraction for `starts` from going below zero.
    if (!loops && frames < window) window = frames;
    std::vector<double> prefix(frames + 1, 0.0);
    // prefix[i] is the power of the first i frames, so a stretch is summed by one subtraction
    // however long the window is.
    for (size_t i = 0; i < frames; ++i) prefix[i + 1] = prefix[i] + power[i];
    auto sumOf = [&](size_t start, size_t count) {
        double total = 0.0;
        while (count > 0) {
            // Takes the window in pieces that stop at the end of the sound and go on at frame 0.
            // In a 3-frame loop, a 7-frame window from frame 1 is made of 2, 3 and 2 frames.
            size_t from = start % frames;
            size_t take = std::min(count, frames - from);
            total += prefix[from + take] - prefix[from];
            count -= take;
            start += take;
        }
        return total;
    };
    // A loop may start a window at any frame, a one-shot only where the whole window fits: one
    // second at 44100 Hz with 17640-frame windows every 4410 frames gives 7.
    size_t starts = loops ? frames : frames - window + 1;
    for (size_t start = 0; start < starts; start += step) out.push_back(sumOf(start, window) / window);
    return out;
}

// Averages power, not decibels, in two rounds: the mean of the blocks above -70 sets the relative
// gate, and the second mean takes the blocks above both gates. Returns 0 when nothing passes,
// which toLufs turns into -200. `kept`, if given, receives the passing levels in LUFS.
double gatedMean(const std::vector<double>& blocks, double relativeGate, std::vector<double>* kept) {
    double sum = 0.0;
    size_t count = 0;
    for (double p : blocks)
        if (toLufs(p) > kAbsoluteGate) sum += p, ++count;
    if (count == 0) return 0.0;
    double gate = toLufs(sum / count) + relativeGate;
    double gatedSum = 0.0;
    size_t gatedCount = 0;
    for (double p : blocks) {
        // The absolute gate is tested again because the relative one can lie below it: a mean of
        // -65 with a gate of -20 gives -85.
        if (toLufs(p) <= kAbsoluteGate || toLufs(p) <= gate) continue;
        gatedSum += p;
        ++gatedCount;
        if (kept) kept->push_back(toLufs(p));
    }
    return gatedCount ? gatedSum / gatedCount : 0.0;
}

double percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    // The rank may fall between two sorted values: five values at 0.95 give 3.8, so the result
    // lies 80 % of the way from the fourth to the fifth.
    double at = share * (values.size() - 1);
    size_t low = size_t(std::floor(at));
    size_t high = std::min(low + 1, values.size() - 1);
    return values[low] + (values[high] - values[low]) * (at - low);
}

// Peak of the waveform as a converter draws it: a windowed-sinc interpolation
// at three points between samples, looked at only near the loud samples.
double truePeakOf(const std::vector<float>& interleaved, int channels, double samplePeak) {
    constexpr int kTaps = 16; // each side
    constexpr int kPhases = 4;
    double weights[kPhases][2 * kTaps];
    for (int p = 1; p < kPhases; ++p) {
        double frac = double(p) / kPhases;
        for (int t = 0; t < 2 * kTaps; ++t) {
            // Distance in samples from the interpolated point to tap t. The fraction is 0.25, 0.5
            // or 0.75, so x is never 0 and the sinc needs no special case.
            double x = (t - kTaps + 1) - frac;
            double sinc = std::sin(kPi * x) / (kPi * x);
            double window = 0.5 + 0.5 * std::cos(kPi * x / (kTaps + 1));
            weights[p][t] = sinc * window;
        }
    }
    size_t frames = interleaved.size() / channels;
    double peak = samplePeak;
    double threshold = samplePeak * 0.7;
    for (int c = 0; c < channels; ++c) {
        // The taps reach from i - 15 to i + 16, and these bounds keep them inside the sound. With
        // 32 frames or fewer the sample peak is returned as it is.
        for (size_t i = kTaps; i + kTaps < frames; ++i) {
            if (std::abs(interleaved[i * channels + c]) < threshold &&
                std::abs(interleaved[(i + 1) * channels + c]) < threshold)
                continue;
            for (int p = 1; p < kPhases; ++p) {
                double sum = 0.0;
                for (int t = 0; t < 2 * kTaps; ++t)
                    sum += weights[p][t] * interleaved[(i + t - kTaps + 1) * channels + c];
                peak = std::max(peak, std::abs(sum));
            }
        }
    }
    return peak;
}

double longestSilentRun(const std::vector<float>& interleaved, int channels, int rate, bool loops) {
    size_t frames = interleaved.size() / channels;
    auto silent = [&](size_t frame) {
        for (int c = 0; c < channels; ++c)
            if (std::abs(interleaved[frame * channels + c]) >= kSilenceFloor) return false;
        return true;
    };
    size_t longest = 0, run = 0;
    size_t passes = loops ? 2 : 1; // a run may go on over the seam
    for (size_t i = 0; i < frames * passes; ++i) {
        run = silent(i % frames) ? run + 1 : 0;
        // A loop that is silent throughout would be counted twice over; the limit holds it to its
        // own length.
        longest = std::max(longest, std::min(run, frames));
    }
    return double(longest) / rate;
}

} // namespace

std::vector<double> shortTermLoudness(const std::vector<float>& interleaved, int channels, int rate,
                                      bool loops, double stepSeconds) {
    std::vector<double> power = weightedPower(interleaved, channels, rate, loops);
    std::vector<double> out;
    for (double p : windowPowers(power, size_t(kShortTermSeconds * rate), size_t(stepSeconds * rate), loops))
        out.push_back(std::max(toLufs(p), -70.0));
    return out;
}

Loudness measureLoudness(const std::vector<float>& interleaved, int channels, int rate, bool loops) {
    Loudness result;
    if (interleaved.empty() || channels <= 0) return result;
    std::vector<double> power = weightedPower(interleaved, channels, rate, loops);
    size_t step = size_t(kBlockStepSeconds * rate);
    std::vector<double> momentary = windowPowers(power, size_t(kMomentarySeconds * rate), step, loops);
    std::vector<double> shortTerm = windowPowers(power, size_t(kShortTermSeconds * rate), step, loops);

    double mean = gatedMean(momentary, kIntegratedRelativeGate, nullptr);
    // When no block passes the gates the mean is 0, or -200 LUFS; the floor reports that as -70,
    // like the defaults returned for empty input.
    result.integrated = std::max(toLufs(mean), -70.0);
    std::vector<double> kept;
    gatedMean(shortTerm, kRangeRelativeGate, &kept);
    result.range = kept.empty() ? 0.0 : percentile(kept, 0.95) - percentile(kept, 0.10);
    for (double p : momentary) result.loudestMomentary = std::max(result.loudestMomentary, toLufs(p));
    for (double p : shortTerm) result.loudestShortTerm = std::max(result.loudestShortTerm, toLufs(p));

    for (float s : interleaved) result.samplePeak = std::max(result.samplePeak, double(std::abs(s)));
    result.truePeak = truePeakOf(interleaved, channels, result.samplePeak);
    result.longestSilence = longestSilentRun(interleaved, channels, rate, loops);
    return result;
}

} // namespace audio
