// The page around the web build: what the game tells it (a file written,
// the cost of each frame) and the one thing it may ask (hold at a frame, so
// a test reads that frame's picture). In the native game these do nothing.
#include "kit/internal.h"

#include "kit/screen.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include <array>
#include <cstring>

namespace kit::detail {

#if defined(__EMSCRIPTEN__)

namespace {

constexpr int heldSleepMs = 50;

// Counted as the headless runner counts: frame k begins with the k-th frame
// wait, and the picture of frame k is the one shown when frame k + 1 begins.
struct PageFrames {
    int waits = 0;
    double workStartedMs = 0;
    double pausedMs = 0; // in the game's own waits since the frame began
};

PageFrames pageFrames;

// The canvas's picture as the page wants it (RGBA bytes), and which rows of
// it the last present changed.
struct PageCanvas {
    std::array<uint32_t, screenWidth * screenHeight> rgba{};
    std::array<uint32_t, screenWidth * screenHeight> shown{};
    bool everShown = false;
};

PageCanvas pageCanvas;

// xRGB in a little-endian word to the bytes R, G, B, A.
uint32_t canvasPixel(uint32_t xrgb) {
    return 0xFF000000u | ((xrgb & 0xFFu) << 16) | (xrgb & 0xFF00u) | ((xrgb >> 16) & 0xFFu);
}

} // namespace

// clang-format off
void pageFrameWaitBegins(int64_t deadlineMs) {
    // The frame that began with the last wait has done its work: its cost,
    // and how late it is for its deadline (a dropped frame when above 0).
    double now = emscripten_get_now();
    if (pageFrames.waits > 0)
        EM_ASM({ if (Module.porukaneFrameCost) Module.porukaneFrameCost($0, $1, $2, $3); },
               pageFrames.waits, now - pageFrames.workStartedMs - pageFrames.pausedMs,
               now - static_cast<double>(deadlineMs), pageFrames.pausedMs);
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
    pageFrames.pausedMs = 0;
}

void pagePaused(double ms) {
    pageFrames.pausedMs += ms;
}

void pagePresent(const uint32_t* pixels, int stride) {
    int first = -1, last = -1;
    for (int y = 0; y < screenHeight; ++y) {
        const uint32_t* row = pixels + ptrdiff_t(y) * (stride / 4);
        uint32_t* shownRow = pageCanvas.shown.data() + ptrdiff_t(y) * screenWidth;
        if (pageCanvas.everShown && std::memcmp(row, shownRow, screenWidth * 4) == 0) continue;
        std::memcpy(shownRow, row, screenWidth * 4);
        uint32_t* out = pageCanvas.rgba.data() + ptrdiff_t(y) * screenWidth;
        for (int x = 0; x < screenWidth; ++x) out[x] = canvasPixel(row[x]);
        if (first < 0) first = y;
        last = y;
    }
    pageCanvas.everShown = true;
    if (first < 0) return;
    EM_ASM({
        var canvas = Module.canvas;
        if (!canvas) return;
        if (!Module.porukanePicture) {
            Module.porukaneContext = canvas.getContext('2d');
            Module.porukanePicture = Module.porukaneContext.createImageData($3, $4);
        }
        var picture = Module.porukanePicture;
        picture.data.set(HEAPU8.subarray($0 + $1 * $3 * 4, $0 + ($2 + 1) * $3 * 4), $1 * $3 * 4);
        Module.porukaneContext.putImageData(picture, 0, 0, 0, $1, $3, $2 - $1 + 1);
    }, pageCanvas.rgba.data(), first, last, screenWidth, screenHeight);
}

void pageFileWritten() {
    EM_ASM({ if (Module.porukaneFilesWritten) Module.porukaneFilesWritten(); });
}
// clang-format on

#else

void pageFrameWaitBegins(int64_t) {}
void pageFrameWaitEnds() {}
void pagePaused(double) {}
void pageFileWritten() {}
void pagePresent(const uint32_t*, int) {}

#endif

} // namespace kit::detail
