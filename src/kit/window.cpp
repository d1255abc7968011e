// The window: the finished back buffer is shown scaled to the window, by the
// cheapest way there is: uploaded into one streaming texture of a GPU
// renderer, or, where the only "accelerated" renderer rasterises on the CPU
// itself (or the player asked for software), composed straight into the
// window's own surface. In headless mode there is no window and flip hands
// the picture to the headless side instead.
#include "kit/internal.h"
#include "kit/screen.h"
#include "kit/system.h"

#include <SDL_image.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace kit {
namespace {

enum class Presenter {
    renderer, // SDL's accelerated renderer and a streaming texture
    surface,  // the window's surface, composed into by pixman
    software, // SDL's software renderer (when the surface cannot be had)
    page,     // the web build: the page's canvas, drawn by the page (web_page.cpp)
};

struct Video {
    bool started = false;
    bool headless = false;
    bool ownsVideoSubsystem = false;
    Presenter presenter = Presenter::renderer;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    bool textureHoldsPicture = false; // something has been flipped into it
    // The window surface as pixman sees it, made again when SDL replaces it.
    SDL_Surface* surface = nullptr;
    pixman_image_t* surfaceImage = nullptr;
    void* surfacePixels = nullptr;
    int surfaceW = 0, surfaceH = 0, surfacePitch = 0;
    // The surface was made anew (or resized) and shows nothing of ours yet.
    bool surfaceFresh = true;
    // Where the window was before Alt+Enter made it full screen.
    SDL_Rect windowed{0, 0, 0, 0};
    bool windowedKnown = false;
};

Video video;

// The picture the window shows as its icon, kept across restarts of the kit.
struct WindowIcon {
    std::string sjisPath;
    int frameSize = 0;
};
WindowIcon windowIcon;
constexpr uint32_t iconKeyColour = 0x00FF00; // the sheets' transparent green

// What the accelerated renderer turned out to be.
enum class Acceleration : char { gpu = 'g', cpuRasteriser = 's', none = 'n' };

constexpr int probeTimeoutMs = 5000;
constexpr unsigned glRendererName = 0x1F01; // GL_RENDERER

// Mesa's (and others') GL drivers that draw on the CPU.
bool rasterisesOnCpu(const char* glRenderer) {
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SwiftShader"})
        if (std::strstr(glRenderer, name) != nullptr) return true;
    return false;
}

// Runs in a child process: opens a hidden window with the accelerated
// renderer and reads its driver's name. The answer is one byte on fd.
[[noreturn]] void probeInChild(int fd) {
    Acceleration answer = Acceleration::none;
    if (SDL_Init(SDL_INIT_VIDEO) == 0) {
        SDL_Window* window = SDL_CreateWindow("", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
        SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
        SDL_RendererInfo info{};
        if (renderer && SDL_GetRendererInfo(renderer, &info) == 0) {
            answer = Acceleration::gpu;
            using GetString = const unsigned char* (*)(unsigned);
            auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
            const unsigned char* name =
                std::strncmp(info.name, "opengl", 6) == 0 && getString ? getString(glRendererName) : nullptr;
            if (name && rasterisesOnCpu(reinterpret_cast<const char*>(name)))
                answer = Acceleration::cpuRasteriser;
        }
    }
    char byte = static_cast<char>(answer);
    if (write(fd, &byte, 1) != 1) _exit(1);
    _exit(0);
}

// Asks a child process what the accelerated renderer is, so that a GL
// driver that is not used never stays loaded here (Mesa's llvmpipe alone
// holds some 75 MB). Called before SDL's video starts in this process.
Acceleration probeAcceleration() {
    int fds[2];
    if (pipe(fds) != 0) return Acceleration::none;
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        probeInChild(fds[1]);
    }
    close(fds[1]);
    Acceleration answer = Acceleration::none;
    if (child > 0) {
        pollfd ready{fds[0], POLLIN, 0};
        char byte = 0;
        if (poll(&ready, 1, probeTimeoutMs) == 1 && read(fds[0], &byte, 1) == 1)
            answer = static_cast<Acceleration>(byte);
        else
            kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    close(fds[0]);
    return answer;
}

// PORUKANE_PRESENTER=renderer|surface|software picks the way for measuring
// and for drivers that misreport themselves.
bool presenterFromEnvironment(Presenter& presenter) {
    const char* chosen = std::getenv("PORUKANE_PRESENTER");
    if (chosen == nullptr) return false;
    if (std::strcmp(chosen, "renderer") == 0)
        presenter = Presenter::renderer;
    else if (std::strcmp(chosen, "surface") == 0)
        presenter = Presenter::surface;
    else if (std::strcmp(chosen, "software") == 0)
        presenter = Presenter::software;
    else
        return false;
    return true;
}

Presenter choosePresenter(bool software) {
#if defined(__EMSCRIPTEN__)
    (void)software;
    return Presenter::page;
#endif
    Presenter presenter = Presenter::surface;
    if (presenterFromEnvironment(presenter)) return presenter;
    if (software) return Presenter::surface;
    return probeAcceleration() == Acceleration::gpu ? Presenter::renderer : Presenter::surface;
}

bool createTexture() {
    if (video.texture) SDL_DestroyTexture(video.texture);
    video.texture = SDL_CreateTexture(video.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                      screenWidth, screenHeight);
    video.textureHoldsPicture = false;
    return video.texture != nullptr;
}

bool createRenderer(bool software) {
    if (!software) video.renderer = SDL_CreateRenderer(video.window, -1, SDL_RENDERER_ACCELERATED);
    if (!video.renderer) video.renderer = SDL_CreateRenderer(video.window, -1, SDL_RENDERER_SOFTWARE);
    return video.renderer != nullptr;
}

void forgetSurface() {
    if (video.surfaceImage) pixman_image_unref(video.surfaceImage);
    video.surfaceImage = nullptr;
    video.surface = nullptr;
    video.surfacePixels = nullptr;
}

// The window surface wrapped for pixman; null when SDL has none or its
// pixels are not 32-bit xRGB.
pixman_image_t* windowSurfaceImage() {
    SDL_Surface* surface = SDL_GetWindowSurface(video.window);
    if (surface == nullptr) {
        forgetSurface();
        return nullptr;
    }
    if (surface == video.surface && surface->pixels == video.surfacePixels && surface->w == video.surfaceW &&
        surface->h == video.surfaceH && surface->pitch == video.surfacePitch)
        return video.surfaceImage;
    forgetSurface();
    Uint32 format = surface->format->format;
    if (format != SDL_PIXELFORMAT_RGB888 && format != SDL_PIXELFORMAT_ARGB8888) return nullptr;
    video.surfaceImage = pixman_image_create_bits(PIXMAN_x8r8g8b8, surface->w, surface->h,
                                                  static_cast<uint32_t*>(surface->pixels), surface->pitch);
    video.surface = surface;
    video.surfacePixels = surface->pixels;
    video.surfaceW = surface->w;
    video.surfaceH = surface->h;
    video.surfacePitch = surface->pitch;
    video.surfaceFresh = true;
    return video.surfaceImage;
}

// Where the picture goes in the window's pixels: the largest integer scale
// that fits, or (for a window smaller than the picture) the largest
// picture of the same shape; centred, the rest black.
SDL_Rect presentationRect(int outputW, int outputH, bool& integerScale) {
    int scale = std::min(outputW / screenWidth, outputH / screenHeight);
    integerScale = scale >= 1;
    if (integerScale) {
        int w = screenWidth * scale, h = screenHeight * scale;
        return {(outputW - w) / 2, (outputH - h) / 2, w, h};
    }
    int w = outputW, h = outputW * screenHeight / screenWidth;
    if (h > outputH) {
        h = outputH;
        w = outputH * screenWidth / screenHeight;
    }
    return {(outputW - w) / 2, (outputH - h) / 2, std::max(w, 1), std::max(h, 1)};
}

// Black bars around the picture's place.
void fillLetterbox(pixman_image_t* target, int width, int height, const SDL_Rect& picture) {
    pixman_box32_t bars[4];
    int count = 0;
    auto bar = [&](int x1, int y1, int x2, int y2) {
        if (x2 > x1 && y2 > y1) bars[count++] = {x1, y1, x2, y2};
    };
    bar(0, 0, width, picture.y);
    bar(0, picture.y + picture.h, width, height);
    bar(0, picture.y, picture.x, picture.y + picture.h);
    bar(picture.x + picture.w, picture.y, width, picture.y + picture.h);
    pixman_color_t black{0, 0, 0, 0xFFFF};
    if (count > 0) pixman_image_fill_boxes(PIXMAN_OP_SRC, target, &black, count, bars);
}

// At its own size the window surface keeps the picture last shown: the rows
// of the back buffer that differ from it are copied, and only the band they
// span is sent to the display; an unchanged picture (an idle menu) costs a
// comparison and no copy, upload or wait for the display.
void presentChangedRows(pixman_image_t* back, const SDL_Rect& picture) {
    auto* target = static_cast<uint8_t*>(video.surfacePixels) + ptrdiff_t(picture.y) * video.surfacePitch +
                   ptrdiff_t(picture.x) * 4;
    detail::RowBand band = detail::copyChangedRows(pixman_image_get_data(back), pixman_image_get_stride(back),
                                                   reinterpret_cast<uint32_t*>(target), video.surfacePitch);
    if (band.first < 0) return;
    SDL_Rect rect{picture.x, picture.y + band.first, screenWidth, band.last - band.first + 1};
    SDL_UpdateWindowSurfaceRects(video.window, &rect, 1);
}

// The back buffer, scaled, into the window surface: one pass of pixman.
// onlyChanges: a flip, which may send only what changed since the last one.
void presentThroughSurface(bool onlyChanges) {
    pixman_image_t* back = detail::backBuffer();
    pixman_image_t* target = back ? windowSurfaceImage() : nullptr;
    if (target == nullptr) return;
    bool integerScale = false;
    SDL_Rect picture = presentationRect(video.surfaceW, video.surfaceH, integerScale);
    bool scaled = picture.w != screenWidth || picture.h != screenHeight;
    if (onlyChanges && !scaled && !video.surfaceFresh) {
        presentChangedRows(back, picture);
        return;
    }
    fillLetterbox(target, video.surfaceW, video.surfaceH, picture);
    if (scaled) {
        pixman_transform_t toSource;
        pixman_transform_init_scale(&toSource, pixman_int_to_fixed(screenWidth) / picture.w,
                                    pixman_int_to_fixed(screenHeight) / picture.h);
        pixman_image_set_transform(back, &toSource);
        // Sharp pixels at whole multiples; smooth when shrinking to fit.
        pixman_image_set_filter(back, integerScale ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR, nullptr,
                                0);
        pixman_image_set_repeat(back, PIXMAN_REPEAT_PAD);
    }
    pixman_image_composite32(PIXMAN_OP_SRC, back, nullptr, target, 0, 0, 0, 0, picture.x, picture.y,
                             picture.w, picture.h);
    if (scaled) {
        pixman_image_set_transform(back, nullptr);
        pixman_image_set_filter(back, PIXMAN_FILTER_NEAREST, nullptr, 0);
        pixman_image_set_repeat(back, PIXMAN_REPEAT_NONE);
    }
    SDL_UpdateWindowSurface(video.window);
    video.surfaceFresh = false;
}

void present() {
    if (video.presenter == Presenter::page) {
        pixman_image_t* back = detail::backBuffer();
        if (back) detail::pagePresent(pixman_image_get_data(back), pixman_image_get_stride(back));
        return;
    }
    if (video.presenter == Presenter::surface) {
        presentThroughSurface(false);
        return;
    }
    if (!video.renderer || !video.texture) return;
    int outputW = 0, outputH = 0;
    if (SDL_GetRendererOutputSize(video.renderer, &outputW, &outputH) != 0 || outputW <= 0 || outputH <= 0)
        return;
    bool integerScale = false;
    SDL_Rect target = presentationRect(outputW, outputH, integerScale);
    // Sharp pixels at whole multiples; smooth when shrinking to fit.
    SDL_SetTextureScaleMode(video.texture, integerScale ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    SDL_SetRenderDrawColor(video.renderer, 0, 0, 0, 255);
    SDL_RenderClear(video.renderer);
    if (video.textureHoldsPicture) SDL_RenderCopy(video.renderer, video.texture, nullptr, &target);
    SDL_RenderPresent(video.renderer);
}

// Full screen on the desktop is a request to the window manager, and on a
// bare X server (no window manager) nothing would honour it: the window is
// first laid over the whole display by the game itself, and put back where
// it was on the way out.
void toggleFullScreen() {
    if (!video.window) return;
    bool full = (SDL_GetWindowFlags(video.window) & SDL_WINDOW_FULLSCREEN) != 0;
    if (full) {
        SDL_SetWindowFullscreen(video.window, 0);
        if (video.windowedKnown) {
            SDL_SetWindowSize(video.window, video.windowed.w, video.windowed.h);
            SDL_SetWindowPosition(video.window, video.windowed.x, video.windowed.y);
            video.windowedKnown = false;
        }
        present();
        return;
    }
    SDL_Rect display;
    int index = SDL_GetWindowDisplayIndex(video.window);
    if (index >= 0 && SDL_GetDisplayBounds(index, &display) == 0) {
        SDL_GetWindowPosition(video.window, &video.windowed.x, &video.windowed.y);
        SDL_GetWindowSize(video.window, &video.windowed.w, &video.windowed.h);
        video.windowedKnown = true;
        SDL_SetWindowPosition(video.window, display.x, display.y);
        SDL_SetWindowSize(video.window, display.w, display.h);
    }
    SDL_SetWindowFullscreen(video.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    present();
}

// The first frame of the icon's sheet, with the colour key see-through.
void applyWindowIcon() {
    if (windowIcon.sjisPath.empty() || windowIcon.frameSize <= 0) return;
    std::string path = nativePath(windowIcon.sjisPath.c_str());
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (loaded == nullptr) return;
    SDL_Surface* sheet = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    int size = windowIcon.frameSize;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
    if (sheet != nullptr && icon != nullptr && sheet->w >= size && sheet->h >= size) {
        for (int y = 0; y < size; ++y) {
            const auto* from = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(sheet->pixels) +
                                                                 y * sheet->pitch);
            auto* to = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(icon->pixels) + y * icon->pitch);
            for (int x = 0; x < size; ++x) {
                uint32_t rgb = from[x] & 0xFFFFFF;
                to[x] = rgb == iconKeyColour ? 0 : (0xFF000000u | rgb);
            }
        }
        SDL_SetWindowIcon(video.window, icon);
    }
    if (icon != nullptr) SDL_FreeSurface(icon);
    if (sheet != nullptr) SDL_FreeSurface(sheet);
}

// Full screen from the start: the window is made over the whole display, as
// Alt+Enter lays it, so that a bare X server (no window manager to honour
// the request) shows all of it; Alt+Enter gives it the usual window.
[[maybe_unused]] SDL_Rect fullScreenPlace() {
    SDL_Rect display{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, screenWidth, screenHeight};
    if (SDL_GetDisplayBounds(0, &display) != 0)
        display = {SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, screenWidth, screenHeight};
    else {
        video.windowed = {display.x + (display.w - screenWidth) / 2,
                          display.y + (display.h - screenHeight) / 2, screenWidth, screenHeight};
        video.windowedKnown = true;
    }
    return display;
}

void destroyWindow() {
    forgetSurface();
    if (video.texture) SDL_DestroyTexture(video.texture);
    if (video.renderer) SDL_DestroyRenderer(video.renderer);
    if (video.window) SDL_DestroyWindow(video.window);
    video.texture = nullptr;
    video.renderer = nullptr;
    video.window = nullptr;
}

bool openWindow(const char* utf8Title, bool windowed) {
    // The window's own surface drawn by X itself, never through a GL texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "porukane: cannot start the video system: %s\n", SDL_GetError());
            return false;
        }
        video.ownsVideoSubsystem = true;
    }
    SDL_Rect place{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, screenWidth, screenHeight};
#if defined(__EMSCRIPTEN__)
    // The page's canvas keeps the picture's own size; the page scales it.
    (void)windowed;
    Uint32 flags = 0;
#else
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (!windowed) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        place = fullScreenPlace();
    }
#endif
    video.window = SDL_CreateWindow(utf8Title ? utf8Title : "", place.x, place.y, place.w, place.h, flags);
    if (!video.window) {
        std::fprintf(stderr, "porukane: cannot open the window: %s\n", SDL_GetError());
        return false;
    }
    applyWindowIcon();
    SDL_SetWindowMinimumSize(video.window, screenWidth / 4, screenHeight / 4);
    if (video.presenter == Presenter::page) {
        present();
        return true;
    }
    if (video.presenter == Presenter::surface) {
        if (windowSurfaceImage() != nullptr) {
            present();
            return true;
        }
        // A surface of another pixel layout: SDL's software renderer copes.
        forgetSurface();
        video.presenter = Presenter::software;
    }
    if (!createRenderer(video.presenter == Presenter::software) || !createTexture()) {
        std::fprintf(stderr, "porukane: cannot draw into the window: %s\n", SDL_GetError());
        destroyWindow();
        return false;
    }
    present();
    return true;
}

} // namespace

void setWindowIcon(const char* sjisPath, int frameSize) {
    windowIcon.sjisPath = sjisPath ? sjisPath : "";
    windowIcon.frameSize = frameSize;
}

void flip() {
    pixman_image_t* back = detail::backBuffer();
    if (!back || !video.started) return;
    detail::screenFrameEnds();
    if (video.headless) {
        detail::headlessStoreShown(back);
        return;
    }
    const uint32_t* pixels = pixman_image_get_data(back);
    int stride = pixman_image_get_stride(back);
    if (video.presenter == Presenter::page) {
        detail::pagePresent(pixels, stride);
        return;
    }
    if (video.presenter == Presenter::surface) {
        presentThroughSurface(true);
        return;
    }
    if (!video.texture) return;
    if (SDL_UpdateTexture(video.texture, nullptr, pixels, stride) == 0) video.textureHoldsPicture = true;
    present();
}

namespace detail {

// The fourth byte of a pixel is no colour (blends leave it as they like, the
// display ignores it): rows that differ only there are the same picture.
bool sameColours(const uint32_t* a, const uint32_t* b) {
    constexpr uint32_t colour = 0x00FFFFFFu;
    uint32_t differ = 0;
    for (int x = 0; x < screenWidth; ++x) differ |= (a[x] ^ b[x]) & colour;
    return differ == 0;
}

RowBand copyChangedRows(const uint32_t* source, int sourcePitch, uint32_t* target, int targetPitch) {
    const auto* from = reinterpret_cast<const uint8_t*>(source);
    auto* to = reinterpret_cast<uint8_t*>(target);
    constexpr size_t rowBytes = size_t(screenWidth) * 4;
    RowBand band;
    for (int y = 0; y < screenHeight; ++y, from += sourcePitch, to += targetPitch) {
        if (sameColours(reinterpret_cast<const uint32_t*>(from), reinterpret_cast<const uint32_t*>(to)))
            continue;
        std::memcpy(to, from, rowBytes);
        if (band.first < 0) band.first = y;
        band.last = y;
    }
    return band;
}

void choosePresentation(bool software) {
    video.presenter = choosePresenter(software);
}

bool videoStart(const char* utf8Title, bool windowed, bool headless) {
    if (video.started) return true;
    if (!screenStart()) {
        std::fprintf(stderr, "porukane: not enough memory for the screen\n");
        screenShutdown();
        return false;
    }
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    video.headless = headless;
    if (!headless && !openWindow(utf8Title, windowed)) {
        IMG_Quit();
        screenShutdown();
        if (video.ownsVideoSubsystem) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        video = Video{.presenter = video.presenter};
        return false;
    }
    video.started = true;
    return true;
}

void videoShutdown() {
    if (!video.started) return;
    destroyWindow();
    screenShutdown();
    IMG_Quit();
    if (video.ownsVideoSubsystem) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    video = Video{};
}

void videoHandleEvent(const SDL_Event& event) {
    if (!video.window) return;
    switch (event.type) {
    case SDL_KEYDOWN:
        if ((event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) &&
            (event.key.keysym.mod & KMOD_ALT) && !event.key.repeat)
            toggleFullScreen();
        if (event.key.keysym.sym == SDLK_F12 && !event.key.repeat) screenshotKeyPressed();
        break;
    case SDL_WINDOWEVENT:
        // The surface keeps the last picture: uncovering it needs no new one.
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED && video.presenter == Presenter::surface &&
            video.surfaceImage != nullptr)
            SDL_UpdateWindowSurface(video.window);
        else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                 event.window.event == SDL_WINDOWEVENT_EXPOSED)
            present();
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        // The texture's contents are lost; the next flip fills it again.
        createTexture();
        present();
        break;
    default:
        break;
    }
}

} // namespace detail
} // namespace kit
