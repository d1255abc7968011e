// Shared by the real-window tests: whether a program is installed, the exit
// status of a shell command, the virtual display to run one on, and a
// screenshot read back as RGB pixels.
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace window_capture {

inline bool installed(const char* program) {
    return std::system(("command -v " + std::string(program) + " > /dev/null 2>&1").c_str()) == 0;
}

inline int statusOf(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// xvfb-run with a display of its own. "-a" alone starts every search at the
// same number, and window tests started at once by ctest -j then race for
// it: the loser's Xvfb fails and its game finds no display. Each test
// process starts its search elsewhere.
inline std::string xvfbRun() {
    constexpr int firstServer = 100, spread = 2000;
    return "xvfb-run -a -n " + std::to_string(firstServer + int(getpid() % spread) * 4);
}

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// An empty picture when the file cannot be read.
inline Picture loadPicture(const std::string& png) {
    Picture picture;
    SDL_Surface* loaded = IMG_Load(png.c_str());
    if (loaded == nullptr) return picture;
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(loaded);
    if (rgb == nullptr) return picture;
    picture.width = rgb->w;
    picture.height = rgb->h;
    for (int y = 0; y < rgb->h; ++y)
        for (int x = 0; x < rgb->w; ++x)
            picture.pixels.push_back(static_cast<const uint32_t*>(rgb->pixels)[y * rgb->pitch / 4 + x] &
                                     0xFFFFFF);
    SDL_FreeSurface(rgb);
    return picture;
}

} // namespace window_capture
