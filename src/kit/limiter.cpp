// The output limiter: each frame's needed gain is the ceiling over its peak;
// the lowest of these over the look-ahead is averaged over the same span, so
// the gain glides down before a peak and is already low enough when it
// comes, then recovers slowly.
#include "kit/limiter.h"

#include <algorithm>
#include <cmath>

namespace kit {

PeakLimiter::PeakLimiter(int channels, double ceiling, size_t lookahead, double releaseFrames)
    : channels_(std::max(channels, 1)), ceiling_(ceiling), lookahead_(std::max<size_t>(lookahead, 1)),
      releaseStep_(1.0 - std::exp(-1.0 / std::max(releaseFrames, 1.0))),
      delayed_((lookahead_ + 1) * channels_, 0.0f), needed_(lookahead_ + 1, 1.0), heldMin_(lookahead_, 1.0),
      heldSum_(double(lookahead_)) {}

void PeakLimiter::process(float* interleaved, size_t frames) {
    size_t ring = lookahead_ + 1;
    for (size_t f = 0; f < frames; ++f) {
        float* frame = interleaved + f * channels_;
        double peak = 0.0;
        for (int c = 0; c < channels_; ++c) peak = std::max(peak, double(std::abs(frame[c])));
        // The newest frame goes into the ring; the oldest comes out now.
        size_t newest = cursor_;
        size_t oldest = (cursor_ + 1) % ring;
        needed_[newest] = peak > ceiling_ ? ceiling_ / peak : 1.0;
        for (int c = 0; c < channels_; ++c) delayed_[newest * channels_ + c] = frame[c];

        double lowest = 1.0;
        for (double g : needed_) lowest = std::min(lowest, g);
        heldSum_ += lowest - heldMin_[heldCursor_];
        heldMin_[heldCursor_] = lowest;
        heldCursor_ = (heldCursor_ + 1) % lookahead_;
        double glide = std::min(1.0, heldSum_ / double(lookahead_));

        gain_ = glide < gain_ ? glide : gain_ + (glide - gain_) * releaseStep_;
        for (int c = 0; c < channels_; ++c) {
            double out = delayed_[oldest * channels_ + c] * gain_;
            frame[c] = float(std::clamp(out, -ceiling_, ceiling_));
        }
        cursor_ = oldest;
    }
}

} // namespace kit
