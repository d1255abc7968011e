// The generated pictures: every file the game opens by name must be in the
// data folder, loadable by the kit, and cut into frames of the sizes and
// counts the game asks for. Sprites drawn with the colour key must really
// be transparent around the figure.
#include "kit/headless.h"
#include "kit/kit.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct Picture {
    const char* file; // as the game names it (Shift-JIS at run time)
    int frames;       // 1 for a single picture
    int columns, rows;
    int frameW, frameH;
    bool keyedCorner; // the first frame's top-left pixel is the colour key
};

// Sheets as the game loads them, then single pictures at the size the
// screens draw them.
const Picture kPictures[] = {
    {"pat_player.png", 19, 5, 4, 64, 64, true},
    {"pat_player_shot1a.png", 19, 5, 4, 64, 64, true},
    {"pat_player_shot1b.png", 19, 5, 4, 64, 64, true},
    {"pat_player_shot2a.png", 19, 5, 4, 64, 64, true},
    {"pat_player_shot2b.png", 19, 5, 4, 64, 64, true},
    {"pat_player_shot3a.png", 19, 5, 4, 64, 64, true},
    {"pat_player_shot3b.png", 19, 5, 4, 64, 64, true},
    {"pat_bullet01.png", 30, 6, 5, 24, 24, true},
    {"pat_bullet02.png", 48, 12, 4, 24, 24, true},
    {"pat_shield.png", 3, 3, 1, 80, 80, false},
    {"chip_itembox.png", 4, 4, 1, 32, 32, true},
    {"chip_cube.png", 12, 6, 2, 32, 32, true},
    {"pat_item.png", 42, 6, 7, 32, 32, true},
    {"st_bullet.png", 5, 5, 1, 32, 32, true},
    {"st_life_bar.png", 6, 6, 1, 8, 18, true},
    {"st_magic_bar.png", 5, 5, 1, 8, 14, true},
    {"st_enemy_bar.png", 6, 6, 1, 8, 16, true},
    {"st_level_bar.png", 2, 2, 1, 16, 24, true},
    {"st_item.png", 2, 2, 1, 24, 24, true},
    {"st_itemicon.png", 36, 16, 3, 32, 32, true},
    {"st_field_icon.png", 6, 6, 1, 32, 32, true},
    {"st_font.png", 11, 11, 1, 12, 18, true},
    {"st_star.png", 6, 6, 1, 32, 32, true},
    {"ef_shot1.bmp", 8, 8, 1, 40, 40, false},
    {"ef_shot2.bmp", 8, 8, 1, 40, 40, false},
    {"ef_shot3.bmp", 8, 8, 1, 40, 40, false},
    {"ef_shot4.bmp", 8, 8, 1, 40, 40, false},
    {"ef_shot5.bmp", 8, 8, 1, 40, 40, false},
    {"ef_bullet_change.bmp", 16, 16, 1, 40, 40, false},
    {"ef_shield.bmp", 24, 8, 3, 80, 80, false},
    {"ef_hit01.bmp", 8, 8, 1, 24, 24, false},
    {"ef_hit02.bmp", 16, 13, 2, 48, 48, false},
    {"ef_hit03.bmp", 12, 5, 3, 128, 128, false},
    {"ef_bom01.bmp", 24, 8, 3, 80, 80, false},
    // enemy sheets: one row, as many columns as frames
    {"enemy_スライム_青.png", 5, 5, 1, 64, 64, true},
    {"enemy_スライム_緑.png", 5, 5, 1, 64, 64, true},
    {"enemy_スライム_赤.png", 5, 5, 1, 64, 64, true},
    {"enemy_スライム_金.png", 5, 5, 1, 64, 64, true},
    {"enemy_スライムボス.png", 5, 5, 1, 64, 64, true},
    {"enemy_スライム_黒.png", 5, 5, 1, 64, 64, true},
    {"enemy_スライム_紫.png", 5, 5, 1, 64, 64, true},
    {"enemy_ビー_黄.png", 2, 2, 1, 32, 32, true},
    {"enemy_ビー_青.png", 2, 2, 1, 32, 32, true},
    {"enemy_ビー_赤.png", 2, 2, 1, 32, 32, true},
    {"enemy_ビー_黒.png", 2, 2, 1, 32, 32, true},
    {"enemy_キャットバット_茶.png", 5, 5, 1, 64, 64, true},
    {"enemy_ラット_茶.png", 5, 5, 1, 64, 64, true},
    {"enemy_ラット_紫.png", 5, 5, 1, 64, 64, true},
    {"enemy_ラット_青.png", 5, 5, 1, 64, 64, true},
    {"enemy_ウィッチ_白.png", 5, 5, 1, 64, 64, true},
    {"enemy_ウィッチワープ_白.png", 4, 4, 1, 64, 64, true},
    {"enemy_ウィスプ_緑.png", 2, 2, 1, 64, 64, true},
    {"enemy_ウィスプ_赤.png", 2, 2, 1, 64, 64, true},
    {"enemy_ウィスプ_青.png", 2, 2, 1, 64, 64, true},
    {"enemy_ウィスプボス.png", 3, 3, 1, 64, 64, true},
    {"enemy_バット_灰.png", 3, 3, 1, 32, 32, true},
    {"enemy_バット_青.png", 3, 3, 1, 32, 32, true},
    {"enemy_バット_茶.png", 3, 3, 1, 32, 32, true},
    {"enemy_スネーク_青.png", 3, 3, 1, 64, 64, true},
    {"enemy_スネーク_茶.png", 3, 3, 1, 64, 64, true},
    {"enemy_スネーク_紫.png", 3, 3, 1, 64, 64, true},
    {"enemy_スケルトン_白.png", 5, 5, 1, 64, 64, true},
    {"enemy_スケルトン_青.png", 5, 5, 1, 64, 64, true},
    {"enemy_スケルトン_赤.png", 5, 5, 1, 64, 64, true},
    {"enemy_モノリス_赤.png", 6, 6, 1, 64, 64, true},
    {"enemy_モノリス_緑.png", 6, 6, 1, 64, 64, true},
    {"enemy_モノリス_青.png", 6, 6, 1, 64, 64, true},
    {"enemy_火の玉_赤.png", 4, 4, 1, 32, 32, true},
    {"enemy_火の玉_緑.png", 4, 4, 1, 32, 32, true},
    {"enemy_火の玉_青.png", 4, 4, 1, 32, 32, true},
    {"enemy_きのこ_茶.png", 5, 5, 1, 64, 64, true},
    {"enemy_きのこ_青.png", 5, 5, 1, 64, 64, true},
    {"enemy_きのこ_緑.png", 5, 5, 1, 64, 64, true},
    {"enemy_透明.png", 1, 1, 1, 32, 32, true},
    {"enemy_シャワー.png", 3, 3, 1, 32, 160, true},
    {"enemy_ドラゴンヘッド.png", 9, 9, 1, 64, 64, true},
    {"enemy_ニードルトラップ.png", 1, 1, 1, 32, 32, true},
    // windows: border over backing, two frames stacked in one column
    {"st_msg_window01.png", 2, 1, 2, 544, 160, true},
    {"st_msg_window02.png", 2, 1, 2, 480, 104, true},
    {"st_msg_window03.png", 2, 1, 2, 480, 104, true},
    {"st_config_window.png", 2, 1, 2, 480, 296, true},
    // single pictures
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
    {"st_cursor1.png", 1, 1, 1, 40, 20, true},
    {"st_cursor2.png", 1, 1, 1, 48, 48, false}, // its brackets reach the corner
    {"st_gameover.png", 1, 1, 1, 340, 80, true},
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

void PrintTo(const Picture& p, std::ostream* os) {
    *os << p.file << " (" << p.frames << " frames of " << p.frameW << "x" << p.frameH << ")";
}

std::string dataPath(const char* file) {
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

INSTANTIATE_TEST_SUITE_P(EveryPictureTheGameOpens, ContentArt, ::testing::ValuesIn(kPictures),
                         [](const ::testing::TestParamInfo<Picture>& info) {
                             // test names are ASCII: keep the ASCII part of the file name
                             std::string name = std::to_string(info.index) + "_";
                             for (const char* c = info.param.file; *c; ++c)
                                 if ((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') ||
                                     (*c >= '0' && *c <= '9'))
                                     name += *c;
                             return name;
                         });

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
