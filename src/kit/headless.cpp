// Headless mode: the virtual clock, the scripted input, the shown picture and
// the list of started effects that the runner and the tests read.
#include "kit/headless.h"

#include "kit/internal.h"
#include "kit/screen.h"
#include "kit/system.h"

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace kit {
namespace {

// Longest sound file name the trace keeps whole.
constexpr size_t soundNameRoom = 128;
// Effects the trace holds when nobody takes it (a long run without a sound
// trace): the latest ones, so memory stays flat however long the run.
constexpr size_t startedSoundsKept = 1024;

// The latest effects started, oldest first, in a ring made once: noting one
// inside a frame allocates nothing.
struct StartedSounds {
    std::vector<std::array<char, soundNameRoom>> names;
    size_t first = 0;
    size_t count = 0;

    void note(const char* fileName) {
        if (names.empty()) names.resize(startedSoundsKept);
        size_t slot = (first + count) % names.size();
        if (count == names.size())
            first = (first + 1) % names.size();
        else
            ++count;
        std::snprintf(names[slot].data(), soundNameRoom, "%s", fileName);
    }
    std::vector<std::string> take() {
        std::vector<std::string> taken;
        for (size_t i = 0; i < count; ++i) taken.emplace_back(names[(first + i) % names.size()].data());
        first = count = 0;
        return taken;
    }
};

struct HeadlessState {
    bool enabled = false;
    uint32_t seed = 0;
    int64_t clock = 0;
    std::function<void()> frameHook;
    int padBits = 0;
    bool escape = false;
    bool closeRequested = false;
    bool keepShown = true;
    bool drawNothing = false;
    bool shownBehind = false; // a flip went by without a copy
    std::vector<uint32_t> shown = std::vector<uint32_t>(screenWidth * screenHeight, 0);
    StartedSounds startedSounds;
};

HeadlessState& state() {
    static HeadlessState headless;
    return headless;
}

void copyShown(pixman_image_t* back) {
    HeadlessState& headless = state();
    headless.shownBehind = false;
    if (back == nullptr) return;
    const auto* row = reinterpret_cast<const unsigned char*>(pixman_image_get_data(back));
    int strideBytes = pixman_image_get_stride(back);
    for (int y = 0; y < screenHeight; ++y, row += strideBytes) {
        const auto* source = reinterpret_cast<const uint32_t*>(row);
        uint32_t* target = headless.shown.data() + y * screenWidth;
        for (int x = 0; x < screenWidth; ++x) target[x] = source[x] & 0x00FFFFFFu;
    }
}

} // namespace

namespace headless {

void enable(uint32_t seed) {
    HeadlessState& headless = state();
    headless.enabled = true;
    headless.seed = seed;
    headless.clock = 0;
    seedRandom(seed);
}

bool enabled() {
    return state().enabled;
}

void setFrameHook(std::function<void()> hook) {
    state().frameHook = std::move(hook);
}

void setInput(int padBits, bool escape) {
    state().padBits = padBits;
    state().escape = escape;
}

void requestClose() {
    state().closeRequested = true;
}

void keepShownPictures(bool keep) {
    state().keepShown = keep;
}

void drawNothing(bool skip) {
    state().drawNothing = skip;
}

const uint32_t* shownPicture() {
    HeadlessState& headless = state();
    if (headless.shownBehind) copyShown(detail::backBuffer());
    return headless.shown.data();
}

bool saveShownPicture(const std::string& nativePngPath) {
    std::vector<uint32_t>& shown = state().shown;
    shownPicture();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(shown.data(), screenWidth, screenHeight, 32,
                                                              screenWidth * 4, SDL_PIXELFORMAT_RGB888);
    if (surface == nullptr) return false;
    bool saved = IMG_SavePNG(surface, nativePngPath.c_str()) == 0;
    SDL_FreeSurface(surface);
    return saved;
}

std::vector<std::string> takeStartedSounds() {
    return state().startedSounds.take();
}

std::string playingMusic() {
    return detail::playingMusicFile();
}

int forkGame() {
    // Only the forking thread lives on in the copy, so no other thread may be
    // inside the allocator then: the picture decodes of start-up are finished
    // first (a copy made while they ran could wait for ever on a memory lock
    // the decoding thread held). The audio thread is kept out of its mixing by
    // holding its lock, which each side lets go of after the split.
    detail::picturesAheadFinish();
    SDL_LockAudio();
    pid_t pid = fork();
    SDL_UnlockAudio();
    return static_cast<int>(pid);
}

} // namespace headless

namespace detail {

bool headlessActive() {
    return state().enabled;
}

bool headlessDrawsNothing() {
    return state().drawNothing;
}

void headlessStoreShown(pixman_image_t* back) {
    HeadlessState& headless = state();
    if (headless.keepShown)
        copyShown(back);
    else
        headless.shownBehind = true;
}

void noteSoundStarted(const char* fileName) {
    if (!state().enabled || fileName == nullptr) return;
    state().startedSounds.note(fileName);
}

int64_t headlessClock() {
    return state().clock;
}

void headlessAdvanceClock(int64_t ms) {
    if (ms > 0) state().clock += ms;
}

int headlessPadBits() {
    return state().padBits;
}
bool headlessEscape() {
    return state().escape;
}

bool headlessTakeCloseRequest() {
    bool requested = state().closeRequested;
    state().closeRequested = false;
    return requested;
}

uint32_t headlessSeed() {
    return state().seed;
}

void headlessRunFrameHook() {
    // A copy, so a hook may replace itself.
    std::function<void()> hook = state().frameHook;
    if (hook) hook();
}

} // namespace detail
} // namespace kit
