// Frame pacing on the real clock: frames of 16 ms paced as the main loop
// paces them (wait for the deadline, take a fresh clock reading). Prints the
// CPU share of the waiting, a histogram of frame lengths and the drift.
// Goal: at most 1 % of a core; 95 % of frames within 1 ms of 16 ms; no drift
// over 10,000 frames.
//
//   bench_frame_pacing_bench [FRAMES] [--reference]
//
// FRAMES defaults to 10,000 (160 s). --reference paces the way the game
// did before: sleep to 2 ms before the deadline, then poll events in a loop.
#include "kit/system.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr int defaultFrames = 10'000;
constexpr int frameMs = 16;
constexpr int referenceMarginMs = 2;
// Histogram buckets of a quarter millisecond from 14 ms to 18 ms.
constexpr double bucketMs = 0.25;
constexpr double lowestMs = 14.0;
constexpr int buckets = 16;

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// The old way: a coarse sleep, then events polled until the clock moves on.
void referenceWait(int64_t deadline) {
    int64_t left = deadline - kit::clockMs();
    if (left > referenceMarginMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(left - referenceMarginMs));
    kit::processMessages();
    while (kit::clockMs() < deadline) kit::processMessages();
}

} // namespace

int main(int argc, char** argv) {
    int frames = defaultFrames;
    bool reference = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--reference") == 0)
            reference = true;
        else
            frames = std::max(1, std::atoi(argv[i]));
    }
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (kit::start() != 0) return 1;

    std::vector<double> lengths;
    lengths.reserve(frames);
    int64_t last = kit::clockMs();
    int64_t firstClock = last;
    int late = 0;
    double firstRelease = nowMs(), previousRelease = firstRelease;
    double startCpu = cpuSeconds();
    for (int i = 0; i < frames; ++i) {
        int64_t deadline = last + frameMs;
        if (reference)
            referenceWait(deadline);
        else
            kit::waitFrame(deadline);
        last = kit::clockMs();
        if (last > deadline) ++late;
        double release = nowMs();
        lengths.push_back(release - previousRelease);
        previousRelease = release;
    }
    double cpu = cpuSeconds() - startCpu;
    double wallMs = previousRelease - firstRelease;
    kit::shutdown();

    int histogram[buckets] = {};
    int below = 0, above = 0, within = 0;
    for (double length : lengths) {
        if (length >= frameMs - 1.0 && length <= frameMs + 1.0) ++within;
        int bucket = static_cast<int>((length - lowestMs) / bucketMs);
        if (length < lowestMs)
            ++below;
        else if (bucket >= buckets)
            ++above;
        else
            ++histogram[bucket];
    }
    std::sort(lengths.begin(), lengths.end());
    std::printf("frame pacing (%s): %d frames of %d ms\n", reference ? "reference: sleep, then poll" : "game",
                frames, frameMs);
    std::printf("  CPU %.2f%% of one core while waiting\n", 100.0 * cpu * 1000.0 / wallMs);
    std::printf(
        "  within 1 ms of %d ms: %.2f%% of frames; median %.3f ms, shortest %.3f ms, longest %.3f ms\n",
        frameMs, 100.0 * within / frames, lengths[lengths.size() / 2], lengths.front(), lengths.back());
    // A frame released in a later millisecond than its deadline moves every
    // later frame: that is the drift. Only a stall of the machine should.
    std::printf("  drift after %d frames: %+lld ms on the game's clock (%+.3f ms on the wall clock), "
                "from %d frames released late\n",
                frames, static_cast<long long>(last - firstClock - static_cast<int64_t>(frames) * frameMs),
                wallMs - static_cast<double>(frames) * frameMs, late);
    std::printf("  frame lengths (ms):  < %.2f: %d\n", lowestMs, below);
    for (int i = 0; i < buckets; ++i)
        if (histogram[i] > 0)
            std::printf("    %.2f .. %.2f: %d\n", lowestMs + i * bucketMs, lowestMs + (i + 1) * bucketMs,
                        histogram[i]);
    std::printf("    >= %.2f: %d\n", lowestMs + buckets * bucketMs, above);
    return 0;
}
