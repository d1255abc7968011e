// The kit blends eight pixels at a time where the processor can (AVX2) and
// four or one elsewhere: thousands of random draws of every kind, blend
// mode and size, over pictures with the colour key and partial alpha, give
// the same picture to the bit either way.
#include "kit/headless.h"
#include "kit/internal.h"
#include "kit/kit.h"
#include "support/temp_folder.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// A PNG of w x h random pixels: a quarter the colour key, a quarter clear,
// a quarter partly clear, the rest opaque.
bool writeRandomPng(const std::string& path, int w, int h, std::mt19937& random) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return false;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < w; ++x) {
            uint32_t colour = random() & 0xFFFFFF;
            switch (random() % 4) {
            case 0:
                row[x] = 0xFF00FF00u;
                break;
            case 1:
                row[x] = colour;
                break;
            case 2:
                row[x] = (random() % 255) << 24 | colour;
                break;
            default:
                row[x] = 0xFF000000u | colour;
                break;
            }
        }
    }
    bool written = IMG_SavePNG(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    return written;
}

struct Draws {
    std::vector<int> images;
    uint32_t seed;

    // The picture after a fixed series of random draws.
    std::vector<uint32_t> picture() const {
        std::mt19937 random(seed);
        auto upTo = [&random](int limit) { return int(random() % unsigned(limit)); };
        const kit::Blend modes[] = {kit::Blend::None, kit::Blend::Alpha, kit::Blend::Add};
        kit::setBlend(kit::Blend::None, 255);
        for (int y = 0; y < kit::screenHeight; y += 8)
            kit::drawBox(0, y, kit::screenWidth, y + 8, random() & 0xFFFFFF, true);
        for (int i = 0; i < 1500; ++i) {
            int image = images[size_t(upTo(int(images.size())))];
            kit::Blend mode = modes[upTo(3)];
            kit::setBlend(mode, upTo(4) == 0 ? 255 : upTo(256));
            bool transparent = upTo(3) != 0;
            int x = upTo(700) - 40, y = upTo(540) - 40;
            switch (upTo(5)) {
            case 0:
                kit::drawImage(x, y, image, transparent);
                break;
            case 1:
                kit::drawImageMirrored(x, y, image, transparent);
                break;
            case 2:
                kit::drawImageStretched(x, y, x + upTo(120) - 20, y + upTo(120) - 20, image, transparent);
                break;
            default:
                kit::drawImageRotated(x + upTo(1000) / 1000.0, y + upTo(1000) / 1000.0,
                                      upTo(3) == 0 ? 1.0 : 0.3 + upTo(300) / 100.0,
                                      upTo(4) == 0 ? 0.0 : upTo(6283) / 1000.0, image, transparent,
                                      upTo(2) == 0);
                break;
            }
        }
        kit::flip();
        const uint32_t* shown = kit::headless::shownPicture();
        return std::vector<uint32_t>(shown, shown + kit::screenWidth * kit::screenHeight);
    }
};

TEST(KitDrawForms, EightFourAndOnePixelFormsGiveTheSamePicture) {
    kit::headless::enable(1);
    ASSERT_EQ(kit::start(), 0);
    if (!kit::detail::useWideVectors(true)) {
        kit::shutdown();
        GTEST_SKIP() << "no AVX2 here: the kit draws four pixels at a time only";
    }
    TempFolder temp;
    std::mt19937 random(7);
    Draws draws{{}, 20261214};
    // Sizes around the widths of each form (1..3, 4, 7, 8, 9, 16...) and the game's own.
    const int sizes[][2] = {{1, 1}, {3, 2},   {4, 5},   {7, 7},   {8, 3},
                            {9, 9}, {16, 16}, {17, 13}, {24, 24}, {64, 64}};
    for (const auto& size : sizes) {
        std::string file =
            temp.native("p" + std::to_string(size[0]) + "x" + std::to_string(size[1]) + ".png");
        ASSERT_TRUE(writeRandomPng(file, size[0], size[1], random));
        draws.images.push_back(kit::loadImage(file.c_str()));
        ASSERT_GT(draws.images.back(), 0) << file;
    }
    std::vector<uint32_t> wide = draws.picture();
    kit::detail::useWideVectors(false);
    std::vector<uint32_t> narrow = draws.picture();
    kit::detail::useWideVectors(true);
    int differing = 0;
    for (size_t i = 0; i < wide.size(); ++i) differing += wide[i] != narrow[i];
    EXPECT_EQ(differing, 0) << "pixels differing between the forms";
    kit::shutdown();
}

} // namespace
