// Pixel tests of the kit's picture side, in headless mode: what a flip shows
// after images are drawn with the colour key, the blend modes and transforms.
#include "kit/headless.h"
#include "kit/internal.h"
#include "kit/kit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <numbers>
#include <string>
#include <vector>

namespace {

using kit::Blend;
using kit::Color;
using kit::rgb;

// Pure colours with channels of 0 or 255, so a swapped channel or a wrong pixel shows up as a
// plain mismatch. Black is also what a cleared screen shows, so tests use it to mean that nothing
// was drawn.
constexpr Color red = rgb(255, 0, 0);
constexpr Color green = rgb(0, 255, 0); // the colour key
constexpr Color blue = rgb(0, 0, 255);
constexpr Color white = rgb(255, 255, 255);
constexpr Color black = rgb(0, 0, 0);
constexpr Color yellow = rgb(255, 255, 0);
constexpr Color cyan = rgb(0, 255, 255);

// A small picture given row by row.
struct Picture {
    int w;
    int h;
    // Holds w * h colours, top row first. The index is not checked: in a picture 3 wide, at(2, 1)
    // reads element 5.
    std::vector<Color> pixels;
    Color at(int x, int y) const { return pixels[y * w + x]; }
};

// 3x2, no symmetry: every transform shows which way it went.
const Picture asymmetric{3, 2, {red, green, blue, yellow, cyan, white}};

// Writes the lowest byte first: 54 in 4 bytes becomes 54, 0, 0, 0. Bytes of value beyond the given
// count are dropped.
void putLE(std::ofstream& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(char((value >> (8 * i)) & 255));
}

// Writes an uncompressed 24-bit BMP (rows bottom-up, padded to 4 bytes).
void writeBmp(const std::filesystem::path& path, const Picture& picture) {
    std::ofstream out(path, std::ios::binary);
    // Rounds up to a multiple of 4: 3 pixels take 9 bytes and give 12, 1 pixel takes 3 and gives
    // 4, 4 pixels take exactly 12.
    int rowBytes = (picture.w * 3 + 3) / 4 * 4;
    uint32_t dataSize = uint32_t(rowBytes * picture.h);
    out.write("BM", 2);
    // The 54 is the 14-byte file header plus the 40-byte info header. It counts towards the file
    // size here and is the offset of the pixels two fields on; a 3x2 picture makes a file of 54 +
    // 24 = 78 bytes.
    putLE(out, 54 + dataSize, 4);
    putLE(out, 0, 4);
    putLE(out, 54, 4);
    putLE(out, 40, 4);
    putLE(out, uint32_t(picture.w), 4);
    // A positive height tells readers that the bottom row comes first, which is why the loop below
    // runs from the last row up.
    putLE(out, uint32_t(picture.h), 4);
    putLE(out, 1, 2);
    putLE(out, 24, 2);
    // The rest of the info header, 24 bytes. A zero in the first of these fields means
    // uncompressed pixels.
    for (int i = 0; i < 6; ++i) putLE(out, 0, 4);
    for (int y = picture.h - 1; y >= 0; --y) {
        // The low three bytes go out as blue, green, red, the order a 24-bit BMP uses.
        for (int x = 0; x < picture.w; ++x) putLE(out, picture.at(x, y), 3);
        for (int pad = picture.w * 3; pad < rowBytes; ++pad) out.put(0);
    }
}

class KitScreen : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the path, so tests run side by side in separate processes do
        // not overwrite each other's pictures.
        folder = std::filesystem::temp_directory_path() /
                 ("kit_screen_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                  "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        // Headless mode has to be on before the kit starts. Each test then begins with a black
        // screen and no blending.
        kit::headless::enable(1);
        ASSERT_EQ(kit::start(), 0);
        kit::setBlend(Blend::None, 0);
        kit::clearScreen();
    }
    void TearDown() override {
        // Turned off here as well, in case a test ended while draws were being skipped.
        kit::headless::drawNothing(false);
        kit::shutdown();
        std::filesystem::remove_all(folder);
    }

    // A test that loads several pictures gives each its own name; with the default name the later
    // file would replace the earlier one on disk.
    int load(const Picture& picture, const std::string& name = "picture.bmp") {
        std::filesystem::path path = folder / name;
        writeBmp(path, picture);
        return kit::loadImage(path.string().c_str());
    }

    // What the screen shows after a flip.
    Color shown(int x, int y) {
        // Flips on every call, so a test can draw once and then look at several pixels. That works
        // because a flip leaves the drawn picture in place, which ScreenPictureSurvivesAFlip
        // checks.
        kit::flip();
        return kit::headless::shownPicture()[y * kit::screenWidth + x];
    }
    // The w x h block at (x, y) as shown, row by row.
    std::vector<Color> shownBlock(int x, int y, int w, int h) {
        // One flip serves the whole block. The coordinates are not checked, so the block must lie
        // inside the screen.
        kit::flip();
        std::vector<Color> block;
        for (int row = y; row < y + h; ++row)
            for (int column = x; column < x + w; ++column)
                block.push_back(kit::headless::shownPicture()[row * kit::screenWidth + column]);
        return block;
    }

    // Goes through drawBox and so obeys the current blend mode; call it while the mode is
    // Blend::None to get exactly this colour.
    void fillScreen(Color color) { kit::drawBox(0, 0, kit::screenWidth, kit::screenHeight, color, true); }

    std::filesystem::path folder;
};

// A shift of 16 gives red, 8 green and 0 blue.
int channel(Color color, int shift) {
    return int((color >> shift) & 255);
}

// Compares the channels one by one, because an error of one step in red or green would be a large
// difference between whole colour values. The fourth byte is not looked at. The default tolerance
// of 1 leaves room for rounding in the blends.
void expectNear(Color actual, Color expected, int tolerance = 1) {
    for (int shift : {16, 8, 0})
        EXPECT_NEAR(channel(actual, shift), channel(expected, shift), tolerance)
            << std::hex << "actual " << actual << " expected " << expected;
}

// ---- colour key ----------------------------------------------------------------

TEST_F(KitScreen, ColourKeyIsTransparentOnlyInDrawsWithTransparency) {
    int image = load({4, 1, {green, red, green, blue}});
    ASSERT_GT(image, 0);
    fillScreen(white);
    // The two draws differ only in the last argument, so the green pixels show what that argument
    // alone decides.
    kit::drawImage(10, 10, image, true);
    kit::drawImage(10, 11, image, false);
    EXPECT_EQ(shownBlock(10, 10, 4, 1), (std::vector<Color>{white, red, white, blue}));
    EXPECT_EQ(shownBlock(10, 11, 4, 1), (std::vector<Color>{green, red, green, blue}));
}

TEST_F(KitScreen, ColourKeyHoldsInEveryKindOfDraw) {
    int image = load({2, 2, {green, green, green, green}});
    fillScreen(white);
    kit::drawImageMirrored(0, 0, image, true);
    kit::drawImageStretched(10, 0, 20, 10, image, true);
    kit::drawImagePart(30, 0, 0, 0, 2, 2, image, true);
    kit::drawImageRotated(50, 5, 3.0, 0.7, image, true);
    kit::setBlend(Blend::Add, 255);
    kit::drawImage(60, 0, image, true);
    kit::setBlend(Blend::Alpha, 128);
    kit::drawImage(70, 0, image, true);
    // The block takes in all the draws. The turned one reaches furthest from its position: 2x2
    // pixels at scale 3 stay within about 4.3 of (50, 5).
    for (Color color : shownBlock(0, 0, 80, 12)) ASSERT_EQ(color, white);
}

TEST_F(KitScreen, NearlyGreenIsNotTheKey) {
    // Each pixel is one step away from the key in a single channel, so the key has to match
    // exactly and not within a tolerance.
    int image = load({2, 1, {rgb(0, 254, 0), rgb(1, 255, 0)}});
    fillScreen(white);
    kit::drawImage(0, 0, image, true);
    EXPECT_EQ(shownBlock(0, 0, 2, 1), (std::vector<Color>{rgb(0, 254, 0), rgb(1, 255, 0)}));
}

// ---- plain, mirrored, part ---------------------------------------------------------

TEST_F(KitScreen, PlainDrawPlacesEveryPixel) {
    int image = load(asymmetric);
    kit::drawImage(100, 50, image, false);
    EXPECT_EQ(shownBlock(100, 50, 3, 2), asymmetric.pixels);
    // The columns just outside the picture, which covers x 100 to 102, must be untouched.
    EXPECT_EQ(shown(99, 50), black);
    EXPECT_EQ(shown(103, 51), black);
}

TEST_F(KitScreen, MirroredDrawReversesEachRow) {
    int image = load(asymmetric);
    kit::drawImageMirrored(100, 50, image, false);
    EXPECT_EQ(shownBlock(100, 50, 3, 2), (std::vector<Color>{blue, green, red, white, cyan, yellow}));
    // Cleared in between, so that the key pixel shows black and not the green left by the first
    // draw.
    kit::clearScreen();
    kit::drawImageMirrored(100, 50, image, true);
    EXPECT_EQ(shownBlock(100, 50, 3, 2), (std::vector<Color>{blue, black, red, white, cyan, yellow}));
    EXPECT_EQ(shown(99, 50), black);
    EXPECT_EQ(shown(103, 50), black);
}

TEST_F(KitScreen, DrawPartClipsTheSourceToTheImage) {
    int image = load(asymmetric);
    struct Case {
        // The part asked for, in image coordinates; it may reach outside the image. The
        // destination is (20, 20) in every case.
        int srcX, srcY, w, h;
        int x, y;                   // where the part's first visible pixel lands
        std::vector<Color> visible; // 3x2 block at (x, y) afterwards
    };
    const Case cases[] = {
        {1, 0, 2, 1, 20, 20, {green, blue, black, black, black, black}},
        // Starting left of and above the image: the cut-off part moves the picture.
        {-1, -1, 3, 3, 21, 21, {red, green, black, yellow, cyan, black}},
        // Reaching past the right and bottom edges.
        {2, 1, 10, 10, 20, 20, {white, black, black, black, black, black}},
    };
    for (const Case& c : cases) {
        kit::clearScreen();
        // In the second case the part starts one pixel left of and above the image, so image pixel
        // (0, 0) lands at (21, 21) and not at (20, 20): clipping must move the destination by as
        // much as the source.
        kit::drawImagePart(20, 20, c.srcX, c.srcY, c.w, c.h, image, false);
        EXPECT_EQ(shownBlock(c.x, c.y, 3, 2), c.visible) << "part " << c.srcX << "," << c.srcY;
    }
    kit::clearScreen();
    kit::drawImagePart(20, 20, 5, 0, 2, 2, image, false); // wholly outside the image
    kit::drawImagePart(20, 20, 0, 0, 0, 2, image, false); // empty
    for (Color color : shownBlock(18, 18, 8, 8)) ASSERT_EQ(color, black);
}

TEST_F(KitScreen, DrawsAreClippedToTheScreen) {
    int image = load(asymmetric);
    // Leaves only image pixel (2, 1), which is white, on screen at (0, 0). The draw at the
    // opposite corner leaves only pixel (0, 0), which is red.
    kit::drawImage(-2, -1, image, false);
    kit::drawImage(kit::screenWidth - 1, kit::screenHeight - 1, image, false);
    kit::drawImageMirrored(-2, 10, image, false);
    // Far off screen on both axes, yet still small enough that adding the image's size does not
    // overflow an int.
    kit::drawImage(1 << 30, -(1 << 30), image, false);
    EXPECT_EQ(shown(0, 0), white);
    EXPECT_EQ(shown(kit::screenWidth - 1, kit::screenHeight - 1), red);
    // A huge stretch puts the screen just past the image's centre: pixel (1, 1).
    kit::clearScreen();
    // The rectangle is 200000 pixels each way. Screen (320, 100) is 100320 across and 100100 down,
    // which gives 100320 * 3 / 200000 = 1.50 and 100100 * 2 / 200000 = 1.001, so image pixel (1,
    // 1).
    kit::drawImageStretched(-100000, -100000, 100000, 100000, image, false);
    EXPECT_EQ(shown(320, 100), cyan);
    EXPECT_EQ(shown(0, 0), cyan);
}

// ---- blending --------------------------------------------------------------------

TEST_F(KitScreen, AlphaHalfBlendsSourceAndScreen) {
    int image = load({1, 1, {rgb(0, 100, 200)}});
    fillScreen(rgb(200, 100, 0));
    kit::setBlend(Blend::Alpha, 128);
    // An image without the key, an image with it and a filled box, side by side, must all blend to
    // the same colour.
    kit::drawImage(5, 5, image, false);
    kit::drawImage(6, 5, image, true);
    kit::drawBox(7, 5, 8, 6, rgb(0, 100, 200), true);
    // 200·127/255 + 0 ≈ 100; 100·127/255 + 100·128/255 = 100; 0 + 200·128/255 ≈ 100.
    for (Color color : shownBlock(5, 5, 3, 1)) expectNear(color, rgb(100, 100, 100));
    EXPECT_EQ(shown(4, 5), rgb(200, 100, 0));
}

TEST_F(KitScreen, AlphaExtremesAndClamping) {
    int image = load({1, 1, {blue}});
    fillScreen(red);
    kit::setBlend(Blend::Alpha, 0);
    kit::drawImage(0, 0, image, false);
    kit::setBlend(Blend::Alpha, 300); // clamped to fully opaque
    kit::drawImage(1, 0, image, false);
    kit::setBlend(Blend::Alpha, -5);
    kit::drawImage(2, 0, image, false);
    // At 0 the image is invisible, 300 counts as 255, and -5 counts as 0 and does not wrap round
    // to something opaque.
    EXPECT_EQ(shownBlock(0, 0, 3, 1), (std::vector<Color>{red, blue, red}));
}

TEST_F(KitScreen, AdditiveBlendSaturates) {
    int image = load({2, 1, {rgb(100, 100, 100), green}});
    fillScreen(rgb(200, 100, 50));
    kit::setBlend(Blend::Add, 255);
    kit::drawImage(0, 0, image, true);
    kit::setBlend(Blend::Add, 256); // the effects ask for 256: the same as 255
    kit::drawImage(0, 1, image, true);
    kit::setBlend(Blend::Add, 128);
    kit::drawImage(0, 2, image, true);
    kit::setBlend(Blend::Add, 255);
    kit::drawImage(0, 3, image, false); // without transparency the key adds too
    // Each channel adds separately and stops at 255: 200 + 100 gives 255, 100 + 100 gives 200, 50
    // + 100 gives 150.
    EXPECT_EQ(shown(0, 0), rgb(255, 200, 150));
    EXPECT_EQ(shown(1, 0), rgb(200, 100, 50));
    EXPECT_EQ(shown(0, 1), rgb(255, 200, 150));
    // At 128 about half of the image is added: 100 * 128 / 255 is about 50, so 200, 100, 50 become
    // 250, 150, 100.
    expectNear(shown(0, 2), rgb(250, 150, 100));
    EXPECT_EQ(shown(1, 3), rgb(200, 255, 50));
}

TEST_F(KitScreen, BlendModeAppliesToBoxesAndLastsUntilChanged) {
    fillScreen(rgb(100, 100, 100));
    kit::setBlend(Blend::Add, 255);
    // Box ends are exclusive, so (0, 0) to (1, 1) is a single pixel. The second box has no
    // setBlend of its own and must still add.
    kit::drawBox(0, 0, 1, 1, rgb(100, 0, 200), true);
    kit::drawBox(1, 0, 2, 1, rgb(100, 0, 200), true);
    // Without blending the value has no effect, so the third box shows its plain colour.
    kit::setBlend(Blend::None, 77);
    kit::drawBox(2, 0, 3, 1, rgb(100, 0, 200), true);
    EXPECT_EQ(shownBlock(0, 0, 3, 1),
              (std::vector<Color>{rgb(200, 100, 255), rgb(200, 100, 255), rgb(100, 0, 200)}));
}

TEST_F(KitScreen, OutlinedBoxBlendsEachPixelOnce) {
    fillScreen(black);
    kit::setBlend(Blend::Add, 255);
    // The corners belong to two sides each. Sides drawn at full length would add to them twice and
    // give 100 where 50 is expected.
    kit::drawBox(10, 10, 15, 14, rgb(50, 50, 50), false);
    std::vector<Color> block = shownBlock(10, 10, 5, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            bool edge = x == 0 || x == 4 || y == 0 || y == 3;
            EXPECT_EQ(block[y * 5 + x], edge ? rgb(50, 50, 50) : black) << x << "," << y;
        }
}

// ---- transforms ---------------------------------------------------------------------

TEST_F(KitScreen, RotationByPiTurnsTheImageUpsideDown) {
    int image = load(asymmetric);
    // The position is the centre of the picture: half of 3x2 is (1.5, 1), so the turned picture
    // covers the same pixels as a plain draw at (100, 50). A turn by pi then shows the six pixels
    // in reverse order.
    kit::drawImageRotated(100 + 1.5, 50 + 1.0, 1.0, std::numbers::pi, image, false);
    EXPECT_EQ(shownBlock(100, 50, 3, 2), (std::vector<Color>{white, cyan, yellow, blue, green, red}));
    // Nothing lands outside the image's place.
    for (Color color : shownBlock(98, 48, 7, 1)) EXPECT_EQ(color, black);
    for (Color color : shownBlock(98, 52, 7, 1)) EXPECT_EQ(color, black);
    EXPECT_EQ(shown(99, 50), black);
    EXPECT_EQ(shown(103, 51), black);
}

TEST_F(KitScreen, PositiveAngleTurnsClockwise) {
    int image = load({2, 1, {red, blue}});
    // A quarter turn clockwise: the left end goes up, the right end down.
    kit::drawImageRotated(50.5, 50.0, 1.0, std::numbers::pi / 2, image, false);
    // A 2x1 picture turned by a quarter is 1 wide and 2 high. About the centre (50.5, 50) it fills
    // x 50 and y 49 to 50, exactly on whole pixels.
    EXPECT_EQ(shownBlock(50, 49, 1, 2), (std::vector<Color>{red, blue}));
    kit::clearScreen();
    kit::drawImageRotated(50.5, 50.0, 1.0, -std::numbers::pi / 2, image, false);
    EXPECT_EQ(shownBlock(50, 49, 1, 2), (std::vector<Color>{blue, red}));
}

TEST_F(KitScreen, RotatedDrawScalesAndMirrorsAboutTheCentre) {
    int image = load({2, 1, {red, blue}});
    kit::drawImageRotated(20.0, 20.0, 2.0, 0.0, image, false);
    // At scale 2 the 2x1 picture becomes 4x2 about (20, 20), covering x 18 to 21 and y 19 to 20.
    // The checks below look at the columns on either side.
    EXPECT_EQ(shownBlock(18, 19, 4, 2), (std::vector<Color>{red, red, blue, blue, red, red, blue, blue}));
    EXPECT_EQ(shown(17, 19), black);
    EXPECT_EQ(shown(22, 19), black);
    kit::clearScreen();
    kit::drawImageRotated(20.0, 20.0, 2.0, 0.0, image, false, true);
    EXPECT_EQ(shownBlock(18, 19, 4, 2), (std::vector<Color>{blue, blue, red, red, blue, blue, red, red}));
    // Mirrored first, then turned by pi: back to the original order, upside down.
    kit::clearScreen();
    // Mirroring reverses each row, and the turn by pi reverses the rows and the order within them.
    // The two reversals within the rows cancel out, and only the swapped rows remain.
    kit::drawImageRotated(100 + 1.5, 50 + 1.0, 1.0, std::numbers::pi, load(asymmetric, "a.bmp"), false, true);
    EXPECT_EQ(shownBlock(100, 50, 3, 2), (std::vector<Color>{yellow, cyan, white, red, green, blue}));
}

// A picture that looks the same turned by a quarter, so a turned draw must
// give exactly what a plain draw gives, in every blend mode. Rows of 7 pixels
// run through both the four-at-a-time and the one-at-a-time blending.
TEST_F(KitScreen, TurnedDrawsBlendLikePlainDraws) {
    Picture symmetric{7, 7, {}};
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x) {
            // Corners, cross and rings all look the same with x and y swapped or counted from the
            // other side. Any change here has to keep that, or the turned picture no longer equals
            // the plain one.
            bool corner = (x == 0 || x == 6) && (y == 0 || y == 6);
            bool cross = (x == 3 && (y == 1 || y == 3 || y == 5)) || (y == 3 && (x == 1 || x == 5));
            // Distance from the centre pixel, 0 to 3, giving each ring its own colour: ring 3 is
            // rgb(200, 180, 180).
            int ring = std::max(std::abs(x - 3), std::abs(y - 3));
            symmetric.pixels.push_back(corner || cross ? green : rgb(200, 60 * ring, 30 + 50 * ring));
        }
    int image = load(symmetric);
    struct Case {
        Blend mode;
        int value;
        bool transparent;
    };
    const Case cases[] = {{Blend::None, 255, false}, {Blend::None, 255, true},  {Blend::Alpha, 128, false},
                          {Blend::Alpha, 216, true}, {Blend::Alpha, 255, true}, {Blend::Add, 255, false},
                          {Blend::Add, 255, true},   {Blend::Add, 100, true}};
    for (const Case& c : cases) {
        // The backdrop is painted without blending, so leftovers of the previous case are covered
        // completely.
        kit::setBlend(Blend::None, 0);
        // The colour changes from row to row but not along a row, so the plain and the turned
        // picture, drawn at the same height, blend with identical backdrops. With 12 rows every
        // channel stays within 0 to 255.
        for (int y = 0; y < 12; ++y)
            kit::drawBox(0, y, 40, y + 1, rgb(100 + 10 * y, 255 - 12 * y, 150 + 8 * y), true);
        kit::setBlend(c.mode, c.value);
        kit::drawImage(2, 2, image, c.transparent);
        kit::drawImageRotated(20 + 3.5, 2 + 3.5, 1.0, std::numbers::pi / 2, image, c.transparent);
        std::vector<Color> plain = shownBlock(2, 2, 7, 7), turned = shownBlock(20, 2, 7, 7);
        // Tolerance 0: both ways of drawing must round identically.
        for (size_t i = 0; i < plain.size(); ++i) expectNear(turned[i], plain[i], 0);
        // Columns 19 and 1 lie just left of the two pictures, 27 and 9 just right of them. The
        // backdrop is equal along each row, so any difference was drawn by the turned picture.
        EXPECT_EQ(shown(19, 2), shown(1, 2)) << "nothing drawn beside the picture";
        EXPECT_EQ(shown(27, 8), shown(9, 8));
    }
}

// Scaled and mirrored draws (the kit samples those itself) give exactly
// what plain draws of the picture scaled or mirrored beforehand give.
TEST_F(KitScreen, ScaledAndMirroredDrawsBlendLikePlainDraws) {
    const Picture small{3, 2, {red, green, rgb(10, 200, 90), yellow, rgb(120, 30, 250), white}};
    Picture doubled{6, 4, {}}, mirrored{3, 2, {}};
    // Halving the coordinates repeats each pixel in a 2x2 block: (4, 2) and (5, 3) both read pixel
    // (2, 1).
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) doubled.pixels.push_back(small.at(x / 2, y / 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) mirrored.pixels.push_back(small.at(2 - x, y));
    // Three file names, because the pictures are all written to the same folder.
    int image = load(small), twice = load(doubled, "doubled.bmp"), backwards = load(mirrored, "mirrored.bmp");
    struct Case {
        Blend mode;
        int value;
        bool transparent;
    };
    const Case cases[] = {{Blend::None, 255, false}, {Blend::None, 255, true}, {Blend::Alpha, 100, false},
                          {Blend::Alpha, 216, true}, {Blend::Add, 255, true},  {Blend::Add, 255, false},
                          {Blend::Add, 77, true}};
    for (const Case& c : cases) {
        kit::setBlend(Blend::None, 0);
        for (int y = 0; y < 8; ++y)
            kit::drawBox(0, y, 80, y + 1, rgb(100 + 15 * y, 250 - 20 * y, 40 + 25 * y), true);
        kit::setBlend(c.mode, c.value);
        kit::drawImage(2, 2, twice, c.transparent);
        // The centre is half of the scaled size, 3 and 2, from the corner (20, 2), so the result
        // covers 6x4 pixels, as the doubled picture does at (2, 2).
        kit::drawImageRotated(20 + 3, 2 + 2, 2.0, 0.0, image, c.transparent);
        kit::drawImage(40, 2, backwards, c.transparent);
        kit::drawImageMirrored(50, 2, image, c.transparent);
        EXPECT_EQ(shownBlock(20, 2, 6, 4), shownBlock(2, 2, 6, 4)) << "scaled, blend " << int(c.mode);
        EXPECT_EQ(shownBlock(50, 2, 3, 2), shownBlock(40, 2, 3, 2)) << "mirrored, blend " << int(c.mode);
        // The rows just above and just below the picture, one pixel wider on each side than its 6
        // columns.
        EXPECT_EQ(shownBlock(19, 1, 8, 1), shownBlock(1, 1, 8, 1)) << "nothing drawn around the picture";
        EXPECT_EQ(shownBlock(19, 6, 8, 1), shownBlock(1, 6, 8, 1));
    }
}

TEST_F(KitScreen, TurnedDrawsAreClippedAtTheScreenEdges) {
    int image = load(asymmetric);
    // Turned by pi, the picture covers x -1..1 and y -1..0: on screen its
    // first row shows image pixels (1, 0) and (0, 0).
    kit::drawImageRotated(0.5, 0.0, 1.0, std::numbers::pi, image, false);
    // Covering x 639..641 and y 479..480: only image pixel (2, 1) is on screen.
    kit::drawImageRotated(kit::screenWidth + 0.5, kit::screenHeight, 1.0, std::numbers::pi, image, false);
    // Of the picture's lower row on screen, blue would fall at x -1 and is cut off, leaving green
    // and red.
    EXPECT_EQ(shownBlock(0, 0, 3, 2), (std::vector<Color>{green, red, black, black, black, black}));
    EXPECT_EQ(shownBlock(kit::screenWidth - 2, kit::screenHeight - 2, 2, 2),
              (std::vector<Color>{black, black, black, white}));
}

TEST_F(KitScreen, DegenerateRotatedDrawsShowNothing) {
    int image = load(asymmetric);
    // Four draws without a usable result: a scale of 0, an angle that is not a number, a centre
    // that does not fit an int, and a scale that makes the picture 3e9 pixels wide, also more than
    // an int holds. Converting such values to int is undefined in C++, so they have to be caught
    // before that.
    kit::drawImageRotated(100, 100, 0.0, 0.0, image, false);
    kit::drawImageRotated(100, 100, 1.0, std::nan(""), image, false);
    kit::drawImageRotated(1e12, 100, 1.0, 0.0, image, false);
    kit::drawImageRotated(100, 100, 1e9, 0.0, image, false);
    for (Color color : shownBlock(90, 90, 20, 20)) ASSERT_EQ(color, black);
}

// A search that never looks at the pictures skips the draws: every kind of
// draw then leaves the screen as it was, until drawing is switched back on.
TEST_F(KitScreen, SkippedDrawsLeaveTheScreenAsItWas) {
    int image = load(asymmetric);
    fillScreen(white);
    kit::headless::drawNothing(true);
    kit::drawImage(10, 10, image, false);
    kit::drawImagePart(20, 10, 1, 0, 2, 2, image, true);
    kit::drawImageMirrored(30, 10, image, false);
    kit::drawImageStretched(40, 10, 52, 18, image, false);
    kit::drawImageRotated(60, 12, 2.0, 0.5, image, false);
    kit::drawBox(70, 10, 80, 20, red, true);
    kit::drawBox(82, 10, 92, 20, blue, false);
    // The clear is skipped too; otherwise the white would be gone.
    kit::clearScreen();
    // Read while draws are still skipped, then switched back on before the first assertion, so a
    // failure cannot leave the switch set.
    std::vector<Color> block = shownBlock(0, 0, 100, 30);
    kit::headless::drawNothing(false);
    for (Color color : block) ASSERT_EQ(color, white);
    kit::drawImage(10, 10, image, false);
    EXPECT_EQ(shownBlock(10, 10, 3, 2), asymmetric.pixels);
}

TEST_F(KitScreen, StretchedDrawFillsTheRectangle) {
    int image = load({2, 2, {red, blue, yellow, white}});
    kit::drawImageStretched(10, 10, 14, 16, image, false); // each pixel becomes 2x3
    std::vector<Color> block = shownBlock(10, 10, 4, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 4; ++x) {
            Color expected = (y < 3 ? (x < 2 ? red : blue) : (x < 2 ? yellow : white));
            EXPECT_EQ(block[y * 4 + x], expected) << x << "," << y;
        }
    // The right and bottom ends are exclusive: columns 10 to 13 and rows 10 to 15 are filled, 14
    // and 16 are not.
    EXPECT_EQ(shown(14, 10), black);
    EXPECT_EQ(shown(10, 16), black);
    // Given bottom to top, the same rectangle shows the image upside down.
    kit::clearScreen();
    kit::drawImageStretched(10, 16, 14, 10, image, false);
    EXPECT_EQ(shownBlock(10, 10, 4, 1), (std::vector<Color>{yellow, yellow, white, white}));
    EXPECT_EQ(shownBlock(10, 15, 4, 1), (std::vector<Color>{red, red, blue, blue}));
    // Shrinking to a single pixel, and an empty rectangle drawing nothing.
    kit::clearScreen();
    kit::drawImageStretched(30, 30, 31, 31, image, false);
    kit::drawImageStretched(40, 40, 40, 50, image, false);
    // Which of the four image pixels survives is left open; none of them is black, so any colour
    // shows that something was drawn.
    EXPECT_NE(shown(30, 30), black);
    EXPECT_EQ(shown(40, 40), black);
}

TEST_F(KitScreen, StretchedDrawWithAlphaBlends) {
    int image = load({1, 1, {white}});
    kit::setBlend(Blend::Alpha, 128);
    kit::drawImageStretched(0, 0, 3, 3, image, false);
    // White over the cleared black screen: 255 * 128 / 255 = 128 in each channel.
    for (Color color : shownBlock(0, 0, 3, 3)) expectNear(color, rgb(128, 128, 128));
    EXPECT_EQ(shown(3, 0), black);
}

// ---- images --------------------------------------------------------------------

TEST_F(KitScreen, CaptureCopiesTheBackBufferIntoAnImage) {
    int image = load(asymmetric);
    kit::drawImage(10, 20, image, false);
    // One column and one row larger than the captured 3x2 rectangle, so there are pixels that the
    // capture must leave alone.
    int copy = kit::makeImage(4, 3);
    ASSERT_GT(copy, 0);
    kit::captureScreen(10, 20, 13, 22, copy);
    // Cleared so that what shows afterwards can only come from the copy.
    kit::clearScreen();
    kit::drawImage(200, 100, copy, false);
    EXPECT_EQ(shownBlock(200, 100, 3, 2), asymmetric.pixels);
    EXPECT_EQ(shown(203, 100), black) << "outside the captured rectangle the new image stays black";
    // The captured green is the colour key again when drawn with transparency.
    fillScreen(white);
    kit::drawImage(200, 100, copy, true);
    EXPECT_EQ(shownBlock(200, 100, 3, 1), (std::vector<Color>{red, white, blue}));
}

TEST_F(KitScreen, CaptureClipsToScreenAndImage) {
    fillScreen(cyan);
    int copy = kit::makeImage(kit::screenWidth, kit::screenHeight);
    // The rectangle starts 10 pixels off screen, so screen pixel (0, 0) belongs at image pixel
    // (10, 10), and the first 10 columns and rows of the image are not written. The far end is cut
    // off at the edge of the image.
    kit::captureScreen(-10, -10, 5000, 5000, copy);
    // A handle that names no image must be ignored and not written to.
    kit::captureScreen(0, 0, kit::screenWidth, kit::screenHeight, -1);
    kit::clearScreen();
    kit::drawImage(0, 0, copy, false);
    EXPECT_EQ(shown(0, 0), black) << "the rectangle began off screen";
    EXPECT_EQ(shown(10, 10), cyan);
    EXPECT_EQ(shown(kit::screenWidth - 1, kit::screenHeight - 1), cyan);
}

TEST_F(KitScreen, ScreenPictureSurvivesAFlip) {
    fillScreen(yellow);
    kit::flip();
    // The helper flips a second time with nothing drawn in between, so a flip that swapped in
    // another buffer or cleared this one would show here.
    EXPECT_EQ(shown(300, 200), yellow);
}

TEST_F(KitScreen, SheetFramesAreNumberedRowByRow) {
    // 3 columns x 2 rows of 2x1 frames, each frame a colour of its own.
    const Color colours[] = {red, blue, yellow, cyan, white, rgb(9, 9, 9)};
    Picture sheet{6, 2, {}};
    // Each frame takes two columns of one row: x 4 in row 1 gives 3 + 2 = 5, the last colour.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x) sheet.pixels.push_back(colours[y * 3 + x / 2]);
    writeBmp(folder / "sheet.bmp", sheet);
    std::string path = (folder / "sheet.bmp").string();

    int frames[5];
    // Asks for 5 frames from a grid of 6 cells; fewer than the grid holds is allowed.
    ASSERT_EQ(kit::loadSheet(path.c_str(), 5, 3, 2, 2, 1, frames), 0);
    for (int i = 0; i < 5; ++i) {
        int w = 0, h = 0;
        ASSERT_EQ(kit::imageSize(frames[i], &w, &h), 0);
        EXPECT_EQ(w, 2);
        EXPECT_EQ(h, 1);
        kit::drawImage(10 * i, 0, frames[i], false);
        EXPECT_EQ(shownBlock(10 * i, 0, 2, 1), (std::vector<Color>{colours[i], colours[i]})) << "frame " << i;
    }
    // A frame turned about its centre shows only its own pixels.
    kit::clearScreen();
    // Frame 1 is blue, with red and yellow beside it in the sheet. Enlarged and turned, its edges
    // must not pick up either neighbour.
    kit::drawImageRotated(101.0, 100.5, 3.0, 0.3, frames[1], false);
    for (Color color : shownBlock(90, 90, 20, 20)) EXPECT_TRUE(color == blue || color == black);
    // Deleting one frame leaves the others intact.
    kit::deleteImage(frames[0]);
    kit::drawImage(0, 50, frames[4], false);
    // Frames cut from one sheet must not lose their pixels when another frame of it is deleted.
    EXPECT_EQ(shown(0, 50), white);
}

TEST_F(KitScreen, SheetLoadFailuresGiveMinusOneHandles) {
    writeBmp(folder / "small.bmp", {4, 2, std::vector<Color>(8, red)});
    std::string path = (folder / "small.bmp").string();
    // Filled with a value that is not -1, so the check shows that a failed load really writes the
    // handles.
    int frames[4] = {7, 7, 7, 7};
    // Two rows of 2-pixel frames need a height of 4, but the image is 2 high.
    EXPECT_EQ(kit::loadSheet(path.c_str(), 4, 2, 2, 2, 2, frames), -1) << "the grid is taller than the image";
    for (int handle : frames) EXPECT_EQ(handle, -1);
    // Here the grid fits the image, but 2 columns by 1 row give 2 cells for 4 frames.
    EXPECT_EQ(kit::loadSheet(path.c_str(), 4, 2, 1, 2, 2, frames), -1) << "more frames than cells";
    EXPECT_EQ(kit::loadSheet((folder / "missing.bmp").string().c_str(), 2, 2, 1, 2, 2, frames), -1);
    for (int handle : frames) EXPECT_EQ(handle, -1);
}

TEST_F(KitScreen, BadFilesFailToLoad) {
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // load.
    std::ofstream(folder / "broken.png") << "not a picture";
    testing::internal::CaptureStderr();
    EXPECT_EQ(kit::loadImage((folder / "broken.png").string().c_str()), -1);
    EXPECT_EQ(kit::loadImage((folder / "missing.png").string().c_str()), -1);
    std::string said = testing::internal::GetCapturedStderr();
    // Both file names must be in the captured text, so a failed load can be traced to its file.
    EXPECT_NE(said.find((folder / "broken.png").string()), std::string::npos) << said;
    EXPECT_NE(said.find((folder / "missing.png").string()), std::string::npos) << said;
    EXPECT_EQ(kit::loadImage(nullptr), -1);
    EXPECT_EQ(kit::makeImage(0, 10), -1);
}

TEST_F(KitScreen, PngPicturesLoad) {
    int image = load(asymmetric);
    kit::drawImage(0, 0, image, false);
    // The picture saved is the one last shown, so the draw needs a flip first. It was drawn
    // without transparency so that the green pixel gets into the file.
    kit::flip();
    std::string png = (folder / "shot.png").string();
    ASSERT_TRUE(kit::headless::saveShownPicture(png));
    int whole = kit::loadImage(png.c_str());
    int w = 0, h = 0;
    ASSERT_EQ(kit::imageSize(whole, &w, &h), 0);
    EXPECT_EQ(w, kit::screenWidth);
    EXPECT_EQ(h, kit::screenHeight);
    fillScreen(white);
    kit::drawImage(0, 0, whole, true);
    // The green pixel has to come back from the PNG as exactly the key, or it would cover the
    // white.
    EXPECT_EQ(shownBlock(0, 0, 3, 1), (std::vector<Color>{red, white, blue}));
}

TEST_F(KitScreen, HandleRules) {
    int first = load(asymmetric);
    int second = kit::makeImage(8, 8);
    ASSERT_GT(first, 0);
    EXPECT_GT(second, first);
    // Values no image here has, so that a failed query which wrote to them would be noticed.
    int w = 5, h = 5;
    // A negative handle, zero, and a number not handed out yet: each call must ignore them.
    for (int invalid : {-1, 0, 12345}) {
        EXPECT_EQ(kit::imageSize(invalid, &w, &h), -1);
        kit::drawImage(0, 0, invalid, false);
        kit::drawImageRotated(10, 10, 1, 1, invalid, true);
        kit::deleteImage(invalid);
    }
    kit::deleteImage(first);
    EXPECT_EQ(kit::imageSize(first, &w, &h), -1);
    kit::drawImage(0, 0, first, false);
    // Deleting the same handle twice must be harmless as well.
    kit::deleteImage(first);
    EXPECT_EQ(shown(0, 0), black);
    EXPECT_EQ(w, 5) << "a failed size query leaves the outputs alone";

    int third = kit::makeImage(8, 8);
    EXPECT_GT(third, second) << "handle numbers are never reused";
    kit::deleteAllImages();
    EXPECT_EQ(kit::imageSize(second, &w, &h), -1);
    EXPECT_EQ(kit::imageSize(third, &w, &h), -1);
    // Numbering goes on even after all images are deleted, so a handle kept from before can never
    // name a newer image.
    EXPECT_GT(kit::makeImage(8, 8), third);
}

TEST_F(KitScreen, NewImagesAreBlackAndOpaque) {
    int image = kit::makeImage(2, 2);
    fillScreen(white);
    // Drawn with transparency on purpose: black is not the key, so the image covers the white
    // completely.
    kit::drawImage(0, 0, image, true);
    EXPECT_EQ(shownBlock(0, 0, 2, 2), std::vector<Color>(4, black));
}

// The clear waits for the first draw and is skipped where an opaque
// background covers the screen; wherever a draw leaves the screen
// uncovered, blends with it or reads it, the screen is black there.
TEST_F(KitScreen, ClearedScreenIsBlackUnderEveryKindOfFirstDraw) {
    // A red full-screen picture with a green (colour key) band at x 100..109.
    fillScreen(red);
    kit::drawBox(100, 0, 110, kit::screenHeight, green, true);
    int background = kit::makeImage(kit::screenWidth, kit::screenHeight);
    // The background is made by capturing what was just drawn, so its green band holds exact key
    // pixels.
    kit::captureScreen(0, 0, kit::screenWidth, kit::screenHeight, background);
    int captured = kit::makeImage(4, 4);
    // Being constexpr, these can be used in the lambdas below without a capture. A capturing
    // lambda would not convert to the plain function pointer in Case.
    constexpr int w = kit::screenWidth, h = kit::screenHeight;
    // Half-transparent red over black: 255 * 128 / 255 = 128. Over leftover white the other
    // channels would not be 0.
    constexpr Color faded = rgb(128, 0, 0);
    struct Case {
        const char* name;
        void (*draw)(int background, int captured);
        Color left, band, middle,
            right; // at x 0..3 on the top row; at 100, 300, 639 on the top and bottom rows
    };
    const Case cases[] = {
        {"nothing", [](int, int) {}, black, black, black, black},
        {"whole picture", [](int b, int) { kit::drawImage(0, 0, b, false); }, red, green, red, red},
        {"two parts side by side",
         [](int b, int) {
             // The first part shows image columns 200 to 639 from the left edge, the second shows
             // columns 0 to 199 to the right of it. Together they cover the screen although
             // neither does alone, and the green band moves to x 540 to 549, away from the columns
             // checked.
             kit::drawImagePart(0, 0, 200, 0, w - 200, h, b, false);
             kit::drawImagePart(w - 200, 0, 0, 0, 200, h, b, false);
         },
         red, red, red, red},
        {"left part only", [](int b, int) { kit::drawImagePart(0, 0, 0, 0, 300, h, b, false); }, red, green,
         black, black},
        {"starting past the left edge", [](int b, int) { kit::drawImage(5, 0, b, false); }, black, red, red,
         red},
        {"filled box", [](int, int) { kit::drawBox(0, 0, w, h, red, true); }, red, red, red, red},
        {"with the colour key", [](int b, int) { kit::drawImage(0, 0, b, true); }, red, black, red, red},
        {"faded",
         [](int b, int) {
             kit::setBlend(Blend::Alpha, 128);
             kit::drawImage(0, 0, b, false);
         },
         faded, rgb(0, 128, 0), faded, faded},
        {"captured first",
         [](int b, int c) {
             // The capture reads the screen before anything is drawn on it, so it must get black.
             // Drawn over the background afterwards, it gives the black left corner.
             kit::captureScreen(0, 0, 4, 4, c);
             kit::drawImage(0, 0, b, false);
             kit::drawImage(0, 0, c, false);
         },
         black, green, red, red},
    };
    for (const Case& c : cases) {
        kit::setBlend(Blend::None, 0);
        // White shows through wherever the clear was put off and then forgotten.
        fillScreen(white);
        kit::clearScreen();
        c.draw(background, captured);
        kit::setBlend(Blend::None, 0);
        for (Color color : shownBlock(0, 0, 4, 1)) EXPECT_EQ(color, c.left) << c.name;
        // Top and bottom rows, so that a clear or a cover reaching only part of the height is
        // noticed.
        for (int y : {0, h - 1}) {
            EXPECT_EQ(shown(100, y), c.band) << c.name;
            EXPECT_EQ(shown(300, y), c.middle) << c.name;
            EXPECT_EQ(shown(w - 1, y), c.right) << c.name;
        }
    }
}

TEST_F(KitScreen, ClearIgnoresTheBlendMode) {
    fillScreen(white);
    // A clear that obeyed this mode would leave the white almost unchanged, at about 245 in each
    // channel.
    kit::setBlend(Blend::Alpha, 10);
    kit::clearScreen();
    EXPECT_EQ(shown(5, 5), black);
}

// A flip sends the display only rows whose colours changed: a frame that
// differs from the one shown only in the unused fourth byte (as a fade
// between two black pictures leaves it) sends nothing.
TEST(ChangedRows, OnlyColourChangesAreSent) {
    constexpr int pitch = kit::screenWidth * 4;
    std::vector<uint32_t> shown(size_t(kit::screenWidth) * kit::screenHeight), next(shown.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        // The multiplier is odd and there are fewer pixels than 24-bit values, so every pixel gets
        // a colour of its own and a copy from the wrong place cannot match by chance.
        shown[i] = 0xFF000000u | uint32_t(i * 2654435761u & 0xFFFFFF);
        // Same colours, but a fourth byte of 0, 1 or 2 in place of 255, so every pixel differs as
        // a whole word while none differs in colour.
        next[i] = (shown[i] & 0x00FFFFFFu) | uint32_t(i % 3) << 24;
    }
    kit::detail::RowBand band = kit::detail::copyChangedRows(next.data(), pitch, shown.data(), pitch);
    // A first row of -1 means there is nothing to send.
    EXPECT_EQ(band.first, -1);
    // The lowest bit of blue here and the highest bit of red in the last column below: a
    // comparison that dropped either end of the colour, or the end of a row, would miss one of
    // them. XOR changes the pixel whatever it was.
    next[100 * kit::screenWidth + 7] ^= 0x000001u;
    next[300 * kit::screenWidth + 639] ^= 0x800000u;
    band = kit::detail::copyChangedRows(next.data(), pitch, shown.data(), pitch);
    EXPECT_EQ(band.first, 100);
    // The band is one range from the first changed row to the last, both included, so it also
    // spans the unchanged rows in between.
    EXPECT_EQ(band.last, 300);
    for (int y : {100, 300})
        for (int x = 0; x < kit::screenWidth; ++x) {
            size_t i = size_t(y) * kit::screenWidth + x;
            // Compared without the fourth byte, which the copy may leave either way.
            ASSERT_EQ(shown[i] & 0x00FFFFFFu, next[i] & 0x00FFFFFFu) << x << "," << y;
        }
    // The copy has brought shown up to date, so the same frame again counts as unchanged.
    EXPECT_EQ(kit::detail::copyChangedRows(next.data(), pitch, shown.data(), pitch).first, -1);
}

} // namespace
