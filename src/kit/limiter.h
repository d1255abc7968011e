// A look-ahead peak limiter for the mixed output: loud moments (several
// effects at once over the music) are turned down smoothly just before they
// would pass the ceiling, so the output never clips.
#pragma once

#include <cstddef>
#include <vector>

namespace kit {

class PeakLimiter {
public:
    // `ceiling` is the largest output level (0..1), `lookahead` the delay in
    // frames over which the gain falls, `releaseFrames` how long it takes to
    // come back up (a time constant).
    PeakLimiter(int channels, double ceiling, size_t lookahead, double releaseFrames);

    // Limits interleaved float samples in place. The output runs `lookahead`
    // frames behind the input (the first frames of a run are silence).
    void process(float* interleaved, size_t frames);

    double ceiling() const { return ceiling_; }
    size_t latency() const { return lookahead_; }

private:
    int channels_;
    double ceiling_;
    size_t lookahead_;
    double releaseStep_;
    std::vector<float> delayed_;  // lookahead + 1 frames of input, a ring
    std::vector<double> needed_;  // the gain each of them needs, same ring
    std::vector<double> heldMin_; // the lowest needed gain ahead, the last `lookahead` of it
    size_t cursor_ = 0;
    size_t heldCursor_ = 0;
    double heldSum_;
    double gain_ = 1.0;
};

} // namespace kit
