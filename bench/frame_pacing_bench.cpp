// Frame pacing on the real clock: 250 frames of 16 ms as the main loop paces
// them (wait for the deadline, take a fresh clock reading). Prints how late
// frames were released and how much of a core the waiting used.
// Goal: no frame released more than 1 ms late, and well under half a core.
#include "kit/system.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

constexpr int frames = 250;
constexpr int frameMs = 16;

} // namespace

int main() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (kit::start() != 0) return 1;

    int64_t startMs = kit::clockMs();
    std::clock_t startCpu = std::clock();
    int64_t last = startMs;
    int64_t latest = 0;
    int late = 0;
    for (int i = 0; i < frames; ++i) {
        int64_t deadline = last + frameMs;
        kit::waitFrame(deadline);
        last = kit::clockMs();
        latest = std::max(latest, last - deadline);
        if (last - deadline > 1) ++late;
    }
    double wallMs = static_cast<double>(kit::clockMs() - startMs);
    double cpuMs = 1000.0 * static_cast<double>(std::clock() - startCpu) / CLOCKS_PER_SEC;
    kit::shutdown();

    std::printf("frame pacing: %d frames in %.0f ms (ideal %d), latest release %lld ms after its deadline, "
                "%d frames more than 1 ms late, CPU %.0f%% of one core\n",
                frames, wallMs, frames * frameMs, static_cast<long long>(latest), late,
                100.0 * cpuMs / wallMs);
    return 0;
}
