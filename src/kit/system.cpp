// Start-up and shut-down of the kit, window messages, the clock, waits and
// random numbers.
#include "kit/system.h"

#include "kit/headless.h"
#include "kit/internal.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <time.h>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace kit {
namespace {

constexpr int64_t nsPerMs = 1'000'000;
// The game's clock counts whole milliseconds, so a frame released anywhere
// inside its deadline's millisecond reads the deadline exactly and the
// cadence cannot drift. Waking in the first half of it leaves room.
constexpr int64_t wakeToleranceNs = nsPerMs / 2;
// Spinning never covers more than this, however late the sleeps wake.
constexpr int64_t longestSpinNs = nsPerMs * 9 / 10;
// The oversleep of the frame waits is averaged over about this many frames;
// a single sample counts at most this much, so a stall of the whole machine
// does not set the game spinning for long.
constexpr int64_t oversleepFrames = 16;
constexpr int64_t largestOversleepNs = 2 * nsPerMs;
// Longest single sleep inside waitMs, so window events stay responsive.
constexpr int64_t waitSliceMs = 5;

struct StartSettings {
    std::string sjisTitle;
    std::string windowClass;
    std::string sjisControllerMappings;
    bool windowed = true;
    bool software = false;
};

struct SystemState {
    StartSettings settings;
    bool started = false;
    bool quit = false;
    int64_t startNs = 0;
    // How late the sleeps of the frame waits woke after their marks, on average.
    int64_t oversleepNs = 0;
    std::mt19937 random{5489u};
};

SystemState& systemState() {
    static SystemState state;
    return state;
}

#if defined(__EMSCRIPTEN__)
int64_t monotonicNs() {
    return static_cast<int64_t>(emscripten_get_now() * 1e6);
}

// In a page every sleep hands the browser its turn (the game's loops run
// on through Asyncify), and the browser's timers decide the wake-up.
void sleepUntil(int64_t markNs) {
    int64_t leftNs = markNs - monotonicNs();
    emscripten_sleep(static_cast<unsigned>(std::max<int64_t>(leftNs / nsPerMs, 0)));
}
#else
int64_t monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Sleeps until the monotonic clock reads markNs; a signal does not cut it short.
void sleepUntil(int64_t markNs) {
    timespec mark{};
    mark.tv_sec = static_cast<time_t>(markNs / 1'000'000'000);
    mark.tv_nsec = static_cast<long>(markNs % 1'000'000'000);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &mark, nullptr) == EINTR) {
    }
}
#endif

// How long before a deadline the sleep must end so that, with the
// oversleep seen lately, the frame still wakes early in its millisecond.
int64_t spinNeededNs(const SystemState& state) {
    return std::clamp(state.oversleepNs - wakeToleranceNs, int64_t{0}, longestSpinNs);
}

[[maybe_unused]] void rememberOversleep(SystemState& state, int64_t oversleepNs) {
    int64_t sample = std::min(oversleepNs, largestOversleepNs);
    state.oversleepNs += (sample - state.oversleepNs) / oversleepFrames;
}

uint32_t timeBasedSeed() {
    auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    return static_cast<uint32_t>(now ^ (now >> 32));
}

// SDL falls back on drivers that draw nowhere when it finds no display; a
// game nobody can see would run on unnoticed. A driver the player chose
// by SDL_VIDEODRIVER is left as chosen.
bool drawsNowhere() {
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if (chosen != nullptr && chosen[0] != '\0') return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver == nullptr || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

void nameTheWindowClass(const std::string& name) {
    if (name.empty()) return;
    // SDL reads these from the environment when it makes the window.
    setenv("SDL_VIDEO_X11_WMCLASS", name.c_str(), 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", name.c_str(), 0);
}

void useDummyDrivers() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// Pads SDL does not know: the player's own mappings. SDL has already read
// SDL_GAMECONTROLLERCONFIG when its controller support started.
void addControllerMappings(const std::string& sjisPath) {
    if (sjisPath.empty() || !fileIsRegular(sjisPath.c_str())) return;
    std::string path = nativePath(sjisPath.c_str());
    SDL_RWops* stream = detail::openRegularStream(path);
    if (stream == nullptr || SDL_GameControllerAddMappingsFromRW(stream, 1) < 0)
        std::fprintf(stderr, "porukane: cannot use the controller mappings in %s (%s)\n", path.c_str(),
                     SDL_GetError());
}

// The parts that may be missing without stopping the game.
void startOptionalSubsystems() {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "porukane: no game controller support (%s)\n", SDL_GetError());
        return;
    }
    addControllerMappings(systemState().settings.sjisControllerMappings);
}

// SDL works out the processor's features the first time anything asks,
// and two threads asking at once can leave them wrong for good: SSE2
// missing, after which no sound can be converted to the mixer's format and
// start-up fails for want of every sound. The picture decoder thread and
// the audio thread both ask, so this thread asks first, before either runs.
void settleProcessorFeatures() {
    SDL_HasSSE2();
}

} // namespace

void setWindowTitle(const char* sjisTitle) {
    systemState().settings.sjisTitle = sjisTitle ? sjisTitle : "";
}
void setWindowMode(bool windowed) {
    systemState().settings.windowed = windowed;
}
void setWindowClass(const char* name) {
    systemState().settings.windowClass = name ? name : "";
}
void setControllerMappingFile(const char* sjisPath) {
    systemState().settings.sjisControllerMappings = sjisPath ? sjisPath : "";
}
void setNoAccelerator(bool software) {
    systemState().settings.software = software;
}

void showErrorBox(const char* sjisTitle, const char* sjisText) {
    if (headless::enabled()) return;
    std::string title = utf8FromSjis(sjisTitle), text = utf8FromSjis(sjisText);
    // Without a display SDL says so and shows nothing: stderr has told already.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr);
}

int start() {
    SystemState& state = systemState();
    if (state.started) return 0;
    settleProcessorFeatures();
    bool headless = headless::enabled();
    if (headless)
        useDummyDrivers();
    else
        detail::choosePresentation(state.settings.software);

    nameTheWindowClass(state.settings.windowClass);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "porukane: cannot start SDL: %s\n", SDL_GetError());
        return -1;
    }
    if (!headless && drawsNowhere()) {
        std::fprintf(stderr,
                     "porukane: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY "
                     "names one): start the game in a desktop session; porukane-headless runs it "
                     "without a display\n");
        SDL_Quit();
        return -1;
    }
    startOptionalSubsystems();
    if (!detail::textStart()) {
        SDL_Quit();
        return -1;
    }
    std::string title = detail::sjisToUtf8(state.settings.sjisTitle);
    if (!detail::videoStart(title.c_str(), state.settings.windowed, headless)) {
        std::fprintf(stderr, "porukane: cannot open the window: %s\n", SDL_GetError());
        detail::textShutdown();
        SDL_Quit();
        return -1;
    }
    detail::inputStart();
    detail::soundStart(headless);

    // A recorded or replayed run uses the headless runner's default seed.
    state.random.seed(headless ? detail::headlessSeed() : (detail::inputScripted() ? 0 : timeBasedSeed()));
    state.startNs = monotonicNs();
    state.oversleepNs = 0;
    state.quit = false;
    state.started = true;
    return 0;
}

void shutdown() {
    SystemState& state = systemState();
    if (!state.started) return;
    detail::soundShutdown();
    detail::textShutdown();
    detail::inputShutdown();
    detail::videoShutdown();
    SDL_Quit();
    state.started = false;
}

namespace detail {

void pumpEvents() {
    if (!systemState().started) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT ||
            (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE))
            systemState().quit = true;
        inputHandleEvent(event);
        videoHandleEvent(event);
    }
}

bool quitSignalled() {
    return systemState().quit;
}

void pause(int ms) {
#if defined(__EMSCRIPTEN__)
    double before = emscripten_get_now();
    emscripten_sleep(static_cast<unsigned>(std::max(ms, 0)));
    pagePaused(emscripten_get_now() - before);
#else
    SDL_Delay(static_cast<Uint32>(std::max(ms, 0)));
#endif
}

} // namespace detail

int processMessages() {
    detail::pumpEvents();
    if (detail::headlessActive() && detail::headlessTakeCloseRequest()) systemState().quit = true;
    detail::soundCollectFinished();
    return systemState().quit ? -1 : 0;
}

int64_t clockMs() {
    if (detail::headlessActive()) return detail::headlessClock();
    SystemState& state = systemState();
    // Before start() the clock still runs, so a wait can never hang.
    return (monotonicNs() - (state.started ? state.startNs : 0)) / nsPerMs;
}

void waitMs(int ms) {
    if (ms <= 0) return;
    if (detail::headlessActive()) {
        detail::headlessAdvanceClock(ms);
        return;
    }
    int64_t deadline = clockMs() + ms;
    for (;;) {
        detail::pumpEvents();
        int64_t left = deadline - clockMs();
        if (left <= 0 || detail::quitSignalled()) return;
        detail::pause(static_cast<int>(std::min(left, waitSliceMs)));
    }
}

void waitFrame(int64_t deadline) {
    if (detail::headlessActive()) {
        detail::headlessAdvanceClock(deadline - detail::headlessClock());
        detail::headlessRunFrameHook();
        return;
    }
    SystemState& state = systemState();
    int64_t deadlineNs = (state.started ? state.startNs : 0) + deadline * nsPerMs;
    int64_t markNs = deadlineNs - spinNeededNs(state);
#if defined(__EMSCRIPTEN__)
    // Spinning would hold the page; the frame always yields once, so the
    // browser draws the canvas and delivers input even when the game is late.
    (void)markNs;
    detail::pageFrameWaitBegins(deadlineNs / nsPerMs);
    sleepUntil(deadlineNs);
    detail::pageFrameWaitEnds();
#else
    if (monotonicNs() < markNs) {
        sleepUntil(markNs);
        rememberOversleep(state, monotonicNs() - markNs);
    }
    while (monotonicNs() < deadlineNs) {
    }
#endif
    // Once a frame: the window's events for the frame about to run.
    detail::pumpEvents();
    detail::inputFrameBegins();
}

void seedRandom(uint32_t seed) {
    systemState().random.seed(seed);
}

int random(int n) {
    if (n <= 0) return 0;
    std::uniform_int_distribution<int> range(0, n);
    return range(systemState().random);
}

} // namespace kit
