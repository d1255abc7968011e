// Screenshots: the picture last shown, as numbered PNG files that never
// overwrite an older one.
#include "kit/internal.h"
#include "kit/screen.h"
#include "kit/system.h"

#include <SDL_image.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace kit {
namespace {

constexpr int largestNumber = 9999;

std::string screenshotFolder; // Shift-JIS; empty = no screenshots

// Claims the first free number by creating its file, so two shots (or two
// running games) never write to the same name.
std::string claimNextFile(const std::string& folder) {
    for (int number = 1; number <= largestNumber; ++number) {
        char name[32];
        std::snprintf(name, sizeof name, "/porukane-%04d.png", number);
        std::string path = folder + name;
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return {};
        }
        close(fd);
        return path;
    }
    return {};
}

} // namespace

void setScreenshotFolder(const char* sjisFolder) {
    screenshotFolder = sjisFolder != nullptr ? sjisFolder : "";
}

std::string takeScreenshot() {
    pixman_image_t* back = detail::backBuffer();
    if (screenshotFolder.empty() || back == nullptr) return {};
    std::string folder = nativePath(screenshotFolder.c_str());
    if (!makeDirectory(screenshotFolder.c_str())) {
        std::fprintf(stderr, "porukane: cannot make the screenshot folder %s\n", folder.c_str());
        return {};
    }
    std::string path = claimNextFile(folder);
    if (path.empty()) {
        std::fprintf(stderr, "porukane: no free screenshot name in %s\n", folder.c_str());
        return {};
    }
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(pixman_image_get_data(back), screenWidth, screenHeight, 32,
                                           pixman_image_get_stride(back), SDL_PIXELFORMAT_RGB888);
    bool saved = surface != nullptr && IMG_SavePNG(surface, path.c_str()) == 0;
    if (surface != nullptr) SDL_FreeSurface(surface);
    if (!saved) {
        unlink(path.c_str());
        std::fprintf(stderr, "porukane: cannot write the screenshot %s\n", path.c_str());
        return {};
    }
    std::fprintf(stderr, "porukane: screenshot %s\n", path.c_str());
    return path;
}

namespace detail {

void screenshotKeyPressed() {
    takeScreenshot();
}

} // namespace detail
} // namespace kit
