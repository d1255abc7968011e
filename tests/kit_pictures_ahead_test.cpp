// Pictures decoded ahead on the kit's own thread load as the same pixels as
// pictures decoded when loaded: few colours, many, more than indices hold,
// partial alpha and the colour key, the game's own map and enemy pictures;
// a listed file that is missing, broken or written again since behaves as
// it would unlisted.
#include "kit/headless.h"
#include "kit/kit.h"
#include "support/bmp_writer.h"
#include "support/temp_folder.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kit::rgb;

constexpr kit::Color backdrop = rgb(200, 30, 90);

// Writes a 32-bit PNG; argbAt(x, y) gives 0xAARRGGBB.
bool writePng(const std::string& path, int w, int h, const std::function<uint32_t(int, int)>& argbAt) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return false;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < w; ++x) row[x] = argbAt(x, y);
    }
    bool written = IMG_SavePNG(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    return written;
}

// Every pixel of image as the screen shows it drawn plainly and with the
// colour key over the backdrop, a screen at a time.
std::vector<uint32_t> shownPixels(int image) {
    int w = 0, h = 0;
    if (kit::imageSize(image, &w, &h) != 0) return {};
    std::vector<uint32_t> pixels;
    for (bool transparent : {false, true})
        for (int top = 0; top < h; top += kit::screenHeight)
            for (int left = 0; left < w; left += kit::screenWidth) {
                kit::setBlend(kit::Blend::None, 0);
                kit::drawBox(0, 0, kit::screenWidth, kit::screenHeight, backdrop, true);
                kit::drawImagePart(0, 0, left, top, kit::screenWidth, kit::screenHeight, image, transparent);
                kit::flip();
                const uint32_t* shown = kit::headless::shownPicture();
                for (int y = 0; y < std::min(kit::screenHeight, h - top); ++y)
                    pixels.insert(pixels.end(), shown + y * kit::screenWidth,
                                  shown + y * kit::screenWidth + std::min(kit::screenWidth, w - left));
            }
    return pixels;
}

class PicturesAhead : public ::testing::Test {
protected:
    TempFolder temp;

    void SetUp() override { startKit(); }
    void TearDown() override { kit::shutdown(); }

    void startKit() {
        kit::headless::enable(1);
        ASSERT_EQ(kit::start(), 0);
    }
    // A fresh kit: nothing decoded, nothing listed.
    void restartKit() {
        kit::shutdown();
        startKit();
    }

    // The pixels of each file loaded as usual, then loaded again from what
    // the thread decoded ahead (right after listing them: some are still
    // being decoded, some not yet begun).
    void expectSamePixelsAhead(const std::vector<std::string>& files) {
        std::vector<std::vector<uint32_t>> usual;
        for (const std::string& file : files) {
            int image = kit::loadImage(file.c_str());
            ASSERT_GT(image, 0) << file;
            usual.push_back(shownPixels(image));
        }
        restartKit();
        kit::decodePicturesAhead(files);
        for (size_t i = 0; i < files.size(); ++i) {
            int image = kit::loadImage(files[i].c_str());
            ASSERT_GT(image, 0) << files[i];
            EXPECT_TRUE(shownPixels(image) == usual[i]) << files[i];
        }
    }
};

TEST_F(PicturesAhead, EveryKindOfPictureLoadsAsTheSamePixels) {
    struct Case {
        const char* name;
        int w, h;
        std::function<uint32_t(int, int)> argbAt;
    };
    const Case cases[] = {
        // A few colours and the colour key: one byte a pixel.
        {"few.png", 37, 21,
         [](int x, int y) { return (x + y) % 5 == 0 ? 0xFF00FF00u : 0xFF000000u | uint32_t(x * 7 + y * 3); }},
        // Several hundred colours: two bytes a pixel.
        {"hundreds.png", 50, 40, [](int x, int y) { return 0xFF000000u | uint32_t((y * 50 + x) * 97); }},
        // More colours than two bytes can number: kept as decoded, wider
        // and taller than the screen.
        {"many.png", 700, 500, [](int x, int y) { return 0xFF000000u | uint32_t(y * 700 + x); }},
        // Partial alpha, and the key under an alpha that is not full.
        {"alpha.png", 64, 16,
         [](int x, int y) { return uint32_t(x * 4) << 24 | (y % 2 ? 0x00FF00u : uint32_t(0x3080C0 + x)); }},
    };
    std::vector<std::string> files;
    for (const Case& c : cases) {
        files.push_back(temp.native(c.name));
        ASSERT_TRUE(writePng(files.back(), c.w, c.h, c.argbAt)) << c.name;
    }
    files.push_back(temp.native("plain.bmp"));
    ASSERT_TRUE(writeBmp(files.back(), 9, 7,
                         [](int x, int y) { return x == y ? 0x00FF00u : rgb(x * 20, y * 30, 5); }));
    expectSamePixelsAhead(files);
}

TEST_F(PicturesAhead, TheGamesMapAndEnemyPicturesLoadAsTheSamePixels) {
    fs::path data = fs::path(PORUKANE_GAME_DIR) / "data";
    if (!fs::is_directory(data)) GTEST_SKIP() << "no game folder at " << PORUKANE_GAME_DIR;
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(data)) {
        std::string name = entry.path().filename().string();
        if (name.starts_with("map_") || name.starts_with("enemy_"))
            files.push_back(kit::sjisFromUtf8(entry.path().string())); // the kit's paths are Shift-JIS
    }
    std::sort(files.begin(), files.end());
    ASSERT_GT(files.size(), 20u);
    expectSamePixelsAhead(files);
}

// The threads of this process, as the system lists them.
int threadCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& task : fs::directory_iterator("/proc/self/task")) ++count;
    return count;
}

// A fork copies only the forking thread: splitting the game while the
// decoding thread runs could leave the copy waiting on a memory lock that
// thread held. So the split waits until the decodes are done, and the copy
// goes on with every picture.
TEST_F(PicturesAhead, SplittingTheGameWaitsUntilTheDecodesAheadAreDone) {
    fs::path data = fs::path(PORUKANE_GAME_DIR) / "data";
    if (!fs::is_directory(data)) GTEST_SKIP() << "no game folder at " << PORUKANE_GAME_DIR;
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(data))
        if (entry.path().extension() == ".png") files.push_back(kit::sjisFromUtf8(entry.path().string()));
    std::sort(files.begin(), files.end());
    ASSERT_GT(files.size(), 20u);
    int threadsBefore = threadCount();
    kit::decodePicturesAhead(files);
    int pid = kit::headless::forkGame();
    if (pid == 0) {
        // The copy: every listed picture loads at once.
        bool loaded = true;
        for (const std::string& file : files) loaded = loaded && kit::loadImage(file.c_str()) > 0;
        _exit(loaded ? 0 : 1);
    }
    ASSERT_GT(pid, 0);
    EXPECT_EQ(threadCount(), threadsBefore) << "the decoding thread still ran when the game was split";
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the copy could not load the pictures";
}

// Sheets cut from a picture decoded ahead show their frames.
TEST_F(PicturesAhead, SheetsCutFromAPictureDecodedAheadShowTheirFrames) {
    std::string sheet = temp.native("sheet.png");
    ASSERT_TRUE(writePng(sheet, 12, 4, [](int x, int) {
        return x < 4 ? 0xFFFF0000u : x < 8 ? 0xFF0000FFu : 0xFFFFFFFFu;
    }));
    kit::decodePicturesAhead({sheet});
    int frames[3];
    ASSERT_EQ(kit::loadSheet(sheet.c_str(), 3, 3, 1, 4, 4, frames), 0);
    const kit::Color expected[] = {rgb(255, 0, 0), rgb(0, 0, 255), rgb(255, 255, 255)};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(shownPixels(frames[i]), std::vector<uint32_t>(32, expected[i])) << i;
}

// A listed file that is missing or no picture fails to load and is named on
// stderr, as unlisted; one written again after its decode loads as written;
// an unlisted one loads as ever.
TEST_F(PicturesAhead, ListedFilesMissingBrokenOrRewrittenBehaveAsUnlisted) {
    std::string missing = temp.native("gone.png"), broken = temp.native("broken.png");
    std::string rewritten = temp.native("rewritten.bmp"), unlisted = temp.native("unlisted.bmp");
    {
        std::ofstream out(broken, std::ios::binary);
        out << "\x89PNG not a picture";
    }
    ASSERT_TRUE(writeBmp(rewritten, 4, 4, [](int, int) { return rgb(0, 0, 255); }));
    ASSERT_TRUE(writeBmp(unlisted, 4, 4, [](int, int) { return rgb(255, 255, 255); }));
    kit::decodePicturesAhead({missing, broken, rewritten});
    for (const std::string& file : {missing, broken}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(kit::loadImage(file.c_str()), -1) << file;
        int frames[2] = {0, 0};
        EXPECT_EQ(kit::loadSheet(file.c_str(), 2, 2, 1, 2, 2, frames), -1) << file;
        EXPECT_EQ(frames[0], -1);
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(file), std::string::npos) << said;
    }
    // Make sure the first decode is done, then write the file anew (a
    // different size, so the change shows whatever the clock's grain).
    int first = kit::loadImage(rewritten.c_str());
    ASSERT_GT(first, 0);
    kit::deleteImage(first);
    for (int i = 0; i < 10; ++i) kit::flip();
    ASSERT_TRUE(writeBmp(rewritten, 5, 5, [](int, int) { return rgb(255, 0, 0); }));
    int again = kit::loadImage(rewritten.c_str());
    EXPECT_EQ(shownPixels(again), std::vector<uint32_t>(50, rgb(255, 0, 0)));
    EXPECT_EQ(shownPixels(kit::loadImage(unlisted.c_str())), std::vector<uint32_t>(32, rgb(255, 255, 255)));
}

} // namespace
