// Loudness as a listener hears it: K-weighted, gated programme loudness (LUFS),
// its range over a piece (LU), the peak between samples, and silent runs.
#pragma once

#include <cstddef>
#include <vector>

namespace audio {

struct Loudness {
    double integrated = -70.0;       // LUFS, gated over the whole sound
    double range = 0.0;              // LU between the quiet (10 %) and loud (95 %) short-term levels
    double loudestShortTerm = -70.0; // LUFS of the loudest 3 s
    double loudestMomentary = -70.0; // LUFS of the loudest 400 ms
    double samplePeak = 0.0;         // largest absolute sample, 0..1
    double truePeak = 0.0;           // peak of the waveform between samples (4x oversampled)
    double longestSilence = 0.0;     // seconds of the longest run below the silence floor
};

// `interleaved` holds `channels` channels at `rate` Hz. A looping sound is
// measured as it plays round: its windows wrap from the end into the start.
Loudness measureLoudness(const std::vector<float>& interleaved, int channels, int rate, bool loops);

// Short-term loudness (3 s windows) every `stepSeconds`, LUFS.
std::vector<double> shortTermLoudness(const std::vector<float>& interleaved, int channels, int rate,
                                      bool loops, double stepSeconds);

} // namespace audio
