// The generated pictures: every picture the game loads at start-up, every
// enemy sheet of the catalogue and every message window (read from the
// game's own tables), and the pictures the screens open by names of their
// own, must be in the data folder, loadable by the kit, and cut into frames
// of the sizes and counts the game asks for. Sprites drawn with the colour
// key must really be transparent around the figure.
#include "enemies/enemy_catalogue.h"
#include "frame/assets.h"
#include "kit/headless.h"
#include "kit/kit.h"
#include "ui/message_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct Picture {
    std::string file; // as the game names it (Shift-JIS at run time)
    int frames;       // 1 for a single picture
    int columns, rows;
    int frameW, frameH;
    bool keyedCorner; // the first frame's top-left pixel is the colour key
};

// Pictures the screens open by names of their own, at the size they draw
// them; also the size of each single picture of the start-up table.
const Picture screenPictures[] = {
    {"st_cursor1.png", 1, 1, 1, 40, 20, true},
    {"st_cursor2.png", 1, 1, 1, 48, 48, false}, // its brackets reach the corner
    {"enemy_ニードルトラップ.png", 1, 1, 1, 32, 32, true},
    // pop-up windows: border over backing, two frames stacked in one column
    {"st_config_window.png", 2, 1, 2, 480, 296, true},
    {"circle_logo.png", 1, 1, 1, 640, 480, false},
    {"bg_sky.png", 1, 1, 1, 640, 480, false},
    {"bg_title01.png", 1, 1, 1, 640, 480, true},
    {"bg_title03.png", 1, 1, 1, 496, 240, true},
    {"st_title_window01.png", 1, 1, 1, 288, 168, true},
    {"st_title_window02.png", 1, 1, 1, 288, 168, false}, // a full backing
    {"st_home_window01.png", 1, 1, 1, 608, 416, true},
    {"st_home_window02.png", 1, 1, 1, 608, 416, true},
    {"st_shop_window01.png", 1, 1, 1, 608, 416, true},
    {"st_shop_window02.png", 1, 1, 1, 608, 416, true},
    {"st_menu_window01.png", 1, 1, 1, 608, 416, true},
    {"st_menu_window02.png", 1, 1, 1, 608, 416, true},
    {"st_gameover.png", 1, 1, 1, 340, 112, true},
    {"bg_opening.png", 1, 1, 1, 640, 480, false},
    {"bg_ending_01.png", 1, 1, 1, 640, 480, false},
    {"bg_ending_02.png", 1, 1, 1, 640, 480, false},
    {"bg_ending_03.png", 1, 1, 1, 640, 480, false},
    {"bg_ending_04.png", 1, 1, 1, 640, 480, false},
    {"bg_ending_05.png", 1, 1, 1, 640, 480, false},
    {"bg_ending_06.png", 1, 1, 1, 640, 480, false},
    {"bg_ending_07.png", 1, 1, 1, 640, 480, false},
    {"ev_shop02.jpg", 1, 1, 1, 640, 480, false},
};

// The start-up table names files as the game's paths do: \data\name.
std::string dataFileName(const char* gameFile) {
    const std::string folder = "\\data\\", name = gameFile;
    return name.rfind(folder, 0) == 0 ? name.substr(folder.size()) : name;
}

// Effects are drawn additively and the shield over the hero: no colour key.
bool drawnWithKey(const std::string& file) {
    return file.rfind("ef_", 0) != 0 && file != "pat_shield.png";
}

bool listed(const std::vector<Picture>& pictures, const std::string& file) {
    return std::any_of(pictures.begin(), pictures.end(), [&](const Picture& p) { return p.file == file; });
}

// Every picture the game opens by name: the sheets of the start-up table,
// the catalogue's enemy sheets (one row of frames each), the message
// windows (border over backing), then the screens' own pictures.
std::vector<Picture> everyPicture() {
    std::vector<Picture> pictures;
    for (const StartupPicture& p : startupPictures()) {
        std::string file = dataFileName(p.file);
        if (p.count > 0) pictures.push_back({file, p.count, p.columns, p.rows, p.w, p.h, drawnWithKey(file)});
    }
    for (const EnemyKind& kind : enemyKinds())
        if (!listed(pictures, kind.file))
            pictures.push_back(
                {kind.file, kind.frameCount, kind.frameCount, 1, kind.frameWidth, kind.frameHeight, true});
    for (const WindowLook& look : windowLooks())
        pictures.push_back({look.file, 2, 1, 2, look.width, look.height, true});
    pictures.insert(pictures.end(), std::begin(screenPictures), std::end(screenPictures));
    return pictures;
}

void PrintTo(const Picture& p, std::ostream* os) {
    *os << p.file << " (" << p.frames << " frames of " << p.frameW << "x" << p.frameH << ")";
}

std::string dataPath(const std::string& file) {
    return std::string(PORUKANE_GAME_DIR) + "/data/" + file;
}

class ContentArt : public ::testing::TestWithParam<Picture> {
protected:
    static void SetUpTestSuite() {
        kit::headless::enable(1);
        ASSERT_EQ(kit::start(), 0);
    }
    static void TearDownTestSuite() { kit::shutdown(); }
    void TearDown() override { kit::deleteAllImages(); }
};

TEST_P(ContentArt, WholePictureHasTheSizeOfItsFrameGrid) {
    const Picture& p = GetParam();
    std::string path = dataPath(p.file);
    ASSERT_EQ(kit::fileIsRegular(path.c_str()), 1) << "missing";
    int image = kit::loadImage(path.c_str());
    ASSERT_GT(image, 0) << "the kit cannot load it";
    int w = 0, h = 0;
    ASSERT_EQ(kit::imageSize(image, &w, &h), 0);
    EXPECT_EQ(w, p.frameW * p.columns);
    EXPECT_EQ(h, p.frameH * p.rows);
}

TEST_P(ContentArt, CutsIntoTheFramesTheGameAsksFor) {
    const Picture& p = GetParam();
    std::vector<int> handles(size_t(p.frames), 0);
    ASSERT_EQ(kit::loadSheet(dataPath(p.file).c_str(), p.frames, p.columns, p.rows, p.frameW, p.frameH,
                             handles.data()),
              0);
    for (int handle : handles) {
        int w = 0, h = 0;
        ASSERT_EQ(kit::imageSize(handle, &w, &h), 0);
        EXPECT_EQ(w, p.frameW);
        EXPECT_EQ(h, p.frameH);
    }
}

// Drawn with transparency the corner shows the black screen beneath;
// drawn without it the corner is the key itself, pure green.
TEST_P(ContentArt, KeyedPicturesAreTransparentAtTheCorner) {
    const Picture& p = GetParam();
    if (!p.keyedCorner) GTEST_SKIP() << "drawn opaque or additively";
    int image = kit::loadImage(dataPath(p.file).c_str());
    ASSERT_GT(image, 0);
    kit::setBlend(kit::Blend::None, 0);
    kit::clearScreen();
    kit::drawImage(0, 0, image, false);
    kit::flip();
    EXPECT_EQ(kit::headless::shownPicture()[0] & 0xFFFFFF, kit::rgb(0, 255, 0));
    kit::clearScreen();
    kit::drawImage(0, 0, image, true);
    kit::flip();
    EXPECT_EQ(kit::headless::shownPicture()[0] & 0xFFFFFF, 0u);
}

INSTANTIATE_TEST_SUITE_P(EveryPictureTheGameOpens, ContentArt, ::testing::ValuesIn(everyPicture()),
                         [](const ::testing::TestParamInfo<Picture>& info) {
                             // test names are ASCII: keep the ASCII part of the file name
                             std::string name = std::to_string(info.index) + "_";
                             for (char c : info.param.file)
                                 if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                     (c >= '0' && c <= '9'))
                                     name += c;
                             return name;
                         });

// A single picture of the start-up table is checked at the size the
// screens draw it, so each must have one.
TEST(ContentArtTables, EverySinglePictureOfTheStartUpHasItsSize) {
    const std::vector<Picture> screens(std::begin(screenPictures), std::end(screenPictures));
    for (const StartupPicture& p : startupPictures()) {
        if (p.count == 0) {
            EXPECT_TRUE(listed(screens, dataFileName(p.file))) << p.file;
        }
    }
}

// The home draws its entries from screen x 180 over its window, placed at
// (16, 48). The menu panel's frame must stay clear of the longest entry,
// or the text runs over the frame.
TEST_F(ContentArt, HomeMenuPanelHoldsItsLongestEntry) {
    ASSERT_EQ(kit::setFont("ＭＳ ゴシック", 18, true), 0);
    const int textLeft = 180, textRight = textLeft + kit::textWidth("操作説明ダンジョンに入る");
    const int windowX = 16, windowY = 48, entryTop = 200, entryBottom = 218;
    int border = kit::loadImage(dataPath("st_home_window01.png").c_str());
    int backing = kit::loadImage(dataPath("st_home_window02.png").c_str());
    ASSERT_GT(border, 0);
    ASSERT_GT(backing, 0);
    kit::setBlend(kit::Blend::None, 0);

    kit::clearScreen();
    kit::drawImage(windowX, windowY, border, true);
    kit::flip();
    const uint32_t* picture = kit::headless::shownPicture();
    for (int y = entryTop; y <= entryBottom; ++y)
        for (int x = textLeft; x <= textRight + 4; ++x)
            ASSERT_EQ(picture[y * 640 + x] & 0xFFFFFF, 0u)
                << "frame under the entry at (" << x << ", " << y << ")";

    kit::clearScreen();
    kit::drawImage(windowX, windowY, backing, true);
    kit::flip();
    picture = kit::headless::shownPicture();
    EXPECT_NE(picture[entryTop * 640 + textRight + 4] & 0xFFFFFF, 0u) << "no panel behind the entry's end";
}

} // namespace
