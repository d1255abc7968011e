// The page around the web build: what the game tells it (a file written,
// the cost of each frame) and the one thing it may ask (hold at a frame, so
// a test reads that frame's picture). In the native game these do nothing.
#include "kit/internal.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace kit::detail {

#if defined(__EMSCRIPTEN__)

namespace {

constexpr int heldSleepMs = 50;

// Counted as the headless runner counts: frame k begins with the k-th frame
// wait, and the picture of frame k is the one shown when frame k + 1 begins.
struct PageFrames {
    int waits = 0;
    double workStartedMs = 0;
};

PageFrames pageFrames;

} // namespace

// clang-format off
void pageFrameWaitBegins() {
    // The frame that began with the last wait has done its work.
    if (pageFrames.waits > 0)
        EM_ASM({ if (Module.porukaneFrameCost) Module.porukaneFrameCost($0, $1); },
               pageFrames.waits, emscripten_get_now() - pageFrames.workStartedMs);
}

void pageFrameWaitEnds() {
    int shownFrame = ++pageFrames.waits - 1;
    // The page's tests name a frame in Module.porukaneHoldAtFrame; the game
    // stays there, still answering the browser, until the page lets it go.
    while (EM_ASM_INT({
               if (Module.porukaneHoldAtFrame != $0) return 0;
               Module.porukaneHeldAt = $0;
               return 1;
           }, shownFrame))
        emscripten_sleep(heldSleepMs);
    pageFrames.workStartedMs = emscripten_get_now();
}

void pageFileWritten() {
    EM_ASM({ if (Module.porukaneFilesWritten) Module.porukaneFilesWritten(); });
}
// clang-format on

#else

void pageFrameWaitBegins() {}
void pageFrameWaitEnds() {}
void pageFileWritten() {}

#endif

} // namespace kit::detail
