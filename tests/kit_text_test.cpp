// The kit's text: the Japanese font, widths, and edged drawing into the
// back buffer (headless).
#include "kit/headless.h"
#include "kit/screen.h"
#include "kit/system.h"
#include "kit/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr kit::Color white = 0xFFFFFF;
constexpr kit::Color red = 0xFF0000;
constexpr int gameFontSize = 18;

class Text : public ::testing::Test {
protected:
    void SetUp() override {
        kit::headless::enable(1);
        ASSERT_EQ(kit::start(), 0);
        ASSERT_EQ(kit::setFont("ＭＳ ゴシック", gameFontSize, true), 0);
        kit::setBlend(kit::Blend::None, 255);
        kit::clearScreen();
    }
    void TearDown() override { kit::shutdown(); }

    // A pixel of the picture shown by the last flip.
    static uint32_t shownAt(int x, int y) { return kit::headless::shownPicture()[y * kit::screenWidth + x]; }

    // The bounding box of every pixel that is not black, after a flip.
    struct Box {
        int left = kit::screenWidth, top = kit::screenHeight, right = -1, bottom = -1;
    };
    static Box inkBox() {
        kit::flip();
        const uint32_t* shown = kit::headless::shownPicture();
        Box box;
        for (int y = 0; y < kit::screenHeight; ++y)
            for (int x = 0; x < kit::screenWidth; ++x)
                if (shown[y * kit::screenWidth + x] != 0) {
                    box.left = std::min(box.left, x);
                    box.right = std::max(box.right, x);
                    box.top = std::min(box.top, y);
                    box.bottom = std::max(box.bottom, y);
                }
        return box;
    }
};

TEST_F(Text, MonospacedWidths) {
    int one = kit::textWidth("A");
    ASSERT_GT(one, 0);
    EXPECT_EQ(kit::textWidth("ABC"), 3 * one);
    EXPECT_EQ(kit::textWidth("あ"), 2 * one) << "a full-width character is two half-width ones";
    EXPECT_EQ(kit::textWidth("セーブ完了しました。"), 20 * one);
    EXPECT_EQ(kit::textWidth(""), 0);
}

TEST_F(Text, WidthOfTheFirstBytes) {
    int one = kit::textWidth("A");
    EXPECT_EQ(kit::textWidth("ABCあい", 3), 3 * one);
    EXPECT_EQ(kit::textWidth("ABCあい", 5), 5 * one);
    EXPECT_EQ(kit::textWidth("ABCあい", 0), 7 * one);
    EXPECT_EQ(kit::textWidth("ABCあい", -1), 7 * one);
    EXPECT_EQ(kit::textWidth("AB", 10), 2 * one);
}

TEST_F(Text, SizeFollowsTheFont) {
    int atGameSize = kit::textWidth("A");
    ASSERT_EQ(kit::setFont("ＭＳ ゴシック", 2 * gameFontSize, false), 0);
    EXPECT_NEAR(kit::textWidth("A"), 2 * atGameSize, 1);
}

TEST_F(Text, EdgedTextHasAnOutlineOutsideTheText) {
    // ■ fills most of its cell, so its outline is a frame around it: the
    // outermost pixels on every side are of the edge colour (smoothed, so
    // any strength of pure red), the middle is the text colour.
    kit::drawText(100, 100, "■", white, red);
    Box box = inkBox();
    ASSERT_LT(box.left + 4, box.right);
    int middleX = (box.left + box.right) / 2;
    int middleY = (box.top + box.bottom) / 2;
    auto isRed = [](uint32_t pixel) { return (pixel & 0x00FFFF) == 0 && pixel != 0; };
    EXPECT_TRUE(isRed(shownAt(box.left, middleY)));
    EXPECT_TRUE(isRed(shownAt(box.right, middleY)));
    EXPECT_TRUE(isRed(shownAt(middleX, box.top)));
    EXPECT_TRUE(isRed(shownAt(middleX, box.bottom)));
    EXPECT_EQ(shownAt(middleX, middleY), white);
    // The outline reaches one pixel before the text's position at most.
    EXPECT_GE(box.left, 99);
    EXPECT_GE(box.top, 99);
}

TEST_F(Text, PlainTextHasNoOutline) {
    ASSERT_EQ(kit::setFont("ＭＳ ゴシック", gameFontSize, false), 0);
    kit::drawText(100, 100, "■", white, red);
    Box box = inkBox();
    ASSERT_LT(box.left, box.right);
    EXPECT_GE(box.left, 100);
    auto isGrey = [](uint32_t pixel) {
        return (pixel >> 16) == (pixel & 0xFF) && ((pixel >> 8) & 0xFF) == (pixel & 0xFF);
    };
    for (int y = box.top; y <= box.bottom; ++y)
        for (int x = box.left; x <= box.right; ++x) ASSERT_TRUE(isGrey(shownAt(x, y))) << x << "," << y;
}

TEST_F(Text, TheSameTextAgainDrawsTheSame) {
    kit::drawText(10, 10, "ぽるかね！", white, red);
    kit::flip();
    std::vector<uint32_t> first(kit::headless::shownPicture(),
                                kit::headless::shownPicture() + kit::screenWidth * kit::screenHeight);
    // Push it out of any cache, then draw it again.
    for (int i = 0; i < 600; ++i) kit::drawText(0, 300, std::to_string(i).c_str(), white, red);
    kit::clearScreen();
    kit::drawText(10, 10, "ぽるかね！", white, red);
    kit::flip();
    std::vector<uint32_t> second(kit::headless::shownPicture(),
                                 kit::headless::shownPicture() + kit::screenWidth * kit::screenHeight);
    EXPECT_EQ(first, second);
    EXPECT_NE(std::count(first.begin(), first.end(), white), 0);
}

TEST_F(Text, InvalidShiftJisDrawsAReplacementAndNeverCrashes) {
    int one = kit::textWidth("A");
    EXPECT_GT(kit::textWidth("\xFD"), 0);
    EXPECT_EQ(kit::textWidth("A\x81"), kit::textWidth("A") + kit::textWidth("\xFD"));
    EXPECT_GE(kit::textWidth("\x81\x20\xFF\xA0"), one);
    kit::drawText(50, 50, "\x81", white, red);
    kit::drawText(50, 50, "\xFD\xFE\xFF", white, red);
    EXPECT_GT(inkBox().right, 50);
}

TEST_F(Text, ColourOfAnEmptyTextIsNothing) {
    kit::drawText(10, 10, "", white, red);
    kit::drawText(10, 10, nullptr, white, red);
    EXPECT_EQ(inkBox().right, -1);
}

} // namespace
