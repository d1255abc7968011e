// Picture files loaded again (the next map's sheets) reuse what was decoded
// before, yet every image still behaves as its own copy of the file: writing
// a screen capture into one changes no other image and no later load.
#include "kit/headless.h"
#include "kit/kit.h"
#include "support/bmp_writer.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kit::rgb;

constexpr kit::Color red = rgb(255, 0, 0);
constexpr kit::Color blue = rgb(0, 0, 255);
constexpr kit::Color white = rgb(255, 255, 255);
constexpr int size = 4;

class PictureReuse : public ::testing::Test {
protected:
    TempFolder temp;
    std::string file = temp.native("blue.bmp");
    std::string sheet = temp.native("sheet.bmp");

    void SetUp() override {
        kit::headless::enable(1);
        ASSERT_EQ(kit::start(), 0);
        ASSERT_TRUE(writeBmp(file, size, size, [](int, int) { return blue; }));
        // Two frames side by side: white, then blue.
        ASSERT_TRUE(writeBmp(sheet, 2 * size, size, [](int x, int) { return x < size ? white : blue; }));
    }
    void TearDown() override { kit::shutdown(); }

    kit::Color shownAfterDrawing(int image) {
        kit::setBlend(kit::Blend::None, 0);
        kit::clearScreen();
        kit::drawImage(0, 0, image, false);
        kit::flip();
        return kit::headless::shownPicture()[0];
    }

    // Paints the screen red and captures it into image.
    void captureRedInto(int image) {
        kit::drawBox(0, 0, kit::screenWidth, kit::screenHeight, red, true);
        kit::captureScreen(0, 0, size, size, image);
    }
};

TEST_F(PictureReuse, CapturingIntoOneLoadLeavesTheOtherAndLaterLoadsAsTheFile) {
    int first = kit::loadImage(file.c_str());
    int second = kit::loadImage(file.c_str());
    ASSERT_GT(first, 0);
    ASSERT_GT(second, first);
    captureRedInto(first);
    EXPECT_EQ(shownAfterDrawing(first), red);
    EXPECT_EQ(shownAfterDrawing(second), blue);
    kit::deleteImage(first);
    kit::deleteImage(second);
    int again = kit::loadImage(file.c_str());
    EXPECT_GT(again, second) << "handles are never reused";
    EXPECT_EQ(shownAfterDrawing(again), blue);
    // The file written anew while an image of the old one is still shown.
    ASSERT_TRUE(writeBmp(file, size + 1, size + 1, [](int, int) { return white; }));
    int rewritten = kit::loadImage(file.c_str());
    EXPECT_EQ(shownAfterDrawing(rewritten), white);
    EXPECT_EQ(shownAfterDrawing(again), blue);
}

TEST_F(PictureReuse, SheetLoadedAgainAfterDeletionShowsItsFrames) {
    int frames[2];
    ASSERT_EQ(kit::loadSheet(sheet.c_str(), 2, 2, 1, size, size, frames), 0);
    captureRedInto(frames[1]);
    EXPECT_EQ(shownAfterDrawing(frames[1]), red);
    EXPECT_EQ(shownAfterDrawing(frames[0]), white);
    kit::deleteImage(frames[0]);
    kit::deleteImage(frames[1]);
    int again[2];
    ASSERT_EQ(kit::loadSheet(sheet.c_str(), 2, 2, 1, size, size, again), 0);
    EXPECT_EQ(shownAfterDrawing(again[0]), white);
    EXPECT_EQ(shownAfterDrawing(again[1]), blue) << "the capture reached a later load";
    // Many frames later, with the file no longer kept, it loads as before.
    kit::deleteImage(again[0]);
    kit::deleteImage(again[1]);
    for (int i = 0; i < 10; ++i) kit::flip();
    ASSERT_EQ(kit::loadSheet(sheet.c_str(), 2, 2, 1, size, size, again), 0);
    EXPECT_EQ(shownAfterDrawing(again[1]), blue);
    EXPECT_EQ(kit::liveImageCount(), 2);
}

// Kept decoded for good (a fuzz run), a file is still read anew once it is
// written anew, and a capture into an image never reaches a later load.
TEST_F(PictureReuse, PicturesKeptForGoodStillFollowTheirFiles) {
    kit::keepDecodedPictures(true);
    int first = kit::loadImage(file.c_str());
    captureRedInto(first);
    kit::deleteImage(first);
    for (int i = 0; i < 10; ++i) kit::flip();
    int kept = kit::loadImage(file.c_str());
    EXPECT_EQ(shownAfterDrawing(kept), blue);
    kit::deleteImage(kept);
    ASSERT_TRUE(writeBmp(file, size + 1, size + 1, [](int, int) { return white; }));
    for (int i = 0; i < 10; ++i) kit::flip();
    int rewritten = kit::loadImage(file.c_str());
    EXPECT_EQ(shownAfterDrawing(rewritten), white);
    kit::keepDecodedPictures(false);
}

} // namespace
