// The window: the finished back buffer is uploaded into one streaming texture
// and presented scaled to the window. In headless mode there is no window and
// flip hands the picture to the headless side instead.
#include "kit/internal.h"
#include "kit/screen.h"

#include <SDL_image.h>

#include <algorithm>
#include <cstdio>

namespace kit {
namespace {

struct Video {
    bool started = false;
    bool headless = false;
    bool ownsVideoSubsystem = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    bool textureHoldsPicture = false; // something has been flipped into it
};

Video video;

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

void present() {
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

void toggleFullScreen() {
    if (!video.window) return;
    bool full = (SDL_GetWindowFlags(video.window) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(video.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    present();
}

void destroyWindow() {
    if (video.texture) SDL_DestroyTexture(video.texture);
    if (video.renderer) SDL_DestroyRenderer(video.renderer);
    if (video.window) SDL_DestroyWindow(video.window);
    video.texture = nullptr;
    video.renderer = nullptr;
    video.window = nullptr;
}

bool openWindow(const char* utf8Title, bool windowed, bool software) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "porukane: cannot start the video system: %s\n", SDL_GetError());
            return false;
        }
        video.ownsVideoSubsystem = true;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (!windowed) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    video.window = SDL_CreateWindow(utf8Title ? utf8Title : "", SDL_WINDOWPOS_CENTERED,
                                    SDL_WINDOWPOS_CENTERED, screenWidth, screenHeight, flags);
    if (!video.window) {
        std::fprintf(stderr, "porukane: cannot open the window: %s\n", SDL_GetError());
        return false;
    }
    SDL_SetWindowMinimumSize(video.window, screenWidth / 4, screenHeight / 4);
    if (!createRenderer(software) || !createTexture()) {
        std::fprintf(stderr, "porukane: cannot draw into the window: %s\n", SDL_GetError());
        destroyWindow();
        return false;
    }
    present();
    return true;
}

} // namespace

void flip() {
    pixman_image_t* back = detail::backBuffer();
    if (!back || !video.started) return;
    const uint32_t* pixels = pixman_image_get_data(back);
    int stride = pixman_image_get_stride(back);
    if (video.headless) {
        detail::headlessStoreShown(pixels, stride);
        return;
    }
    if (!video.texture) return;
    if (SDL_UpdateTexture(video.texture, nullptr, pixels, stride) == 0) video.textureHoldsPicture = true;
    present();
}

namespace detail {

bool videoStart(const char* utf8Title, bool windowed, bool software, bool headless) {
    if (video.started) return true;
    if (!screenStart()) {
        std::fprintf(stderr, "porukane: not enough memory for the screen\n");
        screenShutdown();
        return false;
    }
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    video.headless = headless;
    if (!headless && !openWindow(utf8Title, windowed, software)) {
        IMG_Quit();
        screenShutdown();
        if (video.ownsVideoSubsystem) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        video = Video{};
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
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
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
