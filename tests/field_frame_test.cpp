// The field frame: the pictures and music a map names, the view that follows
// the hero, the cubes, and the field picture of fixture maps.
#include "field/field.h"
#include "field/map_entry.h"
#include "frame/assets.h"
#include "frame/sound.h"
#include "hero/camera.h"
#include "hero/player_state.h"
#include "kit/screen.h"
#include "kit/sound.h"
#include "player/demo_play.h"
#include "support/bmp_writer.h"
#include "support/field_harness.h"
#include "support/golden_picture.h"
#include "support/map_fixture.h"
#include "support/temp_folder.h"
#include "support/wav_writer.h"
#include "support/world_fixture.h"
#include "world/area.h"
#include "world/tile_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace world_fixture;

namespace {

// ---- files named by the map ----------------------------------------------------------

class MapFilesTest : public WorldTest {
protected:
    // The pictures go into data and the tunes into sound under harness::gameFolder(), where the
    // names a layout gives are looked up. The pixel values are computed from the position, so a
    // test can work out the colour it expects at a screen point without reading the file back.
    void SetUp() override {
        WorldTest::SetUp();
        fs::path data = fs::path(harness::gameFolder()) / "data";
        fs::path sound = fs::path(harness::gameFolder()) / "sound";
        // A sheet pixel holds its own position, x << 8 | y, which chipPixel() recomputes later.
        // From x 256 on the value reaches into red, so the chips in the left half of the sheet
        // have no red at all.
        writeBmp((data / "chips_a.bmp").string(), 512, 512,
                 [](int x, int y) { return uint32_t(x << 8 | y); });
        writeBmp((data / "chips_b.bmp").string(), 512, 512, [](int x, int) { return uint32_t(x); });
        // Dividing by 3 keeps 639 / 3 = 213 within the eight bits of red. Three neighbouring
        // columns share a colour, so this picture shows a scroll error only to within three
        // pixels.
        writeBmp((data / "back_a.bmp").string(), 640, 480, [](int x, int) { return uint32_t(x / 3) << 16; });
        writeBmp((data / "back_b.bmp").string(), 640, 480, [](int, int y) { return uint32_t(y / 2); });
        // Four box frames of 32 pixels side by side, with the red value equal to x: frame 0 begins
        // at red 0 and frame 3 at red 96.
        writeBmp((data / "boxes_a.bmp").string(), 128, 32, [](int x, int) { return uint32_t(x) << 16; });
        writeSquareWav((sound / "tune_a.wav").string(), 200);
        writeSquareWav((sound / "tune_b.wav").string(), 200, 8000, 220);
    }
    // The map is 30 columns wide, ten more than the 20 that fill the 640 pixel screen, so it can
    // scroll. Leaving out boxes gives an empty box picture name.
    MapLayout withFiles(const char* chips, const char* back, const char* music, const char* boxes = "") {
        MapLayout layout = floorMap(30);
        layout.chipFile = chips;
        layout.backgroundFile = back;
        layout.bgmFile = music;
        layout.itemBoxChipFile = boxes;
        return layout;
    }
};

// A reload shows itself by a changed handle. The first entry must give handles above 0, since two
// failed loads would both hold -1 and compare as equal.
TEST_F(MapFilesTest, SameNamedFilesAreNotReloaded) {
    enter("Main_01", withFiles("chips_a.bmp", "back_a.bmp", "tune_a.wav", "boxes_a.bmp"));
    int chip = assets.chipImage[1];
    int background = assets.backgroundImage;
    int box = assets.itemBoxChip[0];
    int music = assets.bgmSound;
    EXPECT_GT(chip, 0);
    EXPECT_GT(background, 0);
    EXPECT_GT(box, 0);
    enter("Main_02", withFiles("chips_a.bmp", "back_a.bmp", "tune_a.wav", "boxes_a.bmp"));
    EXPECT_EQ(assets.chipImage[1], chip);
    EXPECT_EQ(assets.backgroundImage, background);
    EXPECT_EQ(assets.itemBoxChip[0], box);
    EXPECT_EQ(assets.bgmSound, music);
    // The music name stays the same here while the three picture names change. The box name
    // becomes empty, which must replace the old box handle and clear the name kept in area.
    enter("Main_03", withFiles("chips_b.bmp", "back_b.bmp", "tune_a.wav", ""));
    EXPECT_NE(assets.chipImage[1], chip);
    EXPECT_NE(assets.backgroundImage, background);
    EXPECT_NE(assets.itemBoxChip[0], box);
    EXPECT_STREQ(area.itemBoxChipFile.text(), "");
}

TEST_F(MapFilesTest, EmptyNamesMeanNoPicturesAndNoMusic) {
    // This entry fills the handles and starts the music, so the checks below show that the second
    // entry clears them and not that they were empty from the start.
    enter("Main_01", withFiles("chips_a.bmp", "back_a.bmp", "tune_a.wav"));
    enter("Main_02", withFiles("", "", ""));
    // The two kinds of picture differ when no name is given: chip handles become 0, the background
    // becomes -1. A chip sheet that is named but cannot be read gives -1 instead.
    EXPECT_EQ(assets.chipImage[1], 0);
    EXPECT_EQ(assets.backgroundImage, -1);
    EXPECT_STREQ(areaMusic.text(), "");
    EXPECT_EQ(kit::soundPlaying(assets.bgmSound), 0);
}

TEST_F(MapFilesTest, MusicContinuesOrRestarts) {
    enter("Main_01", withFiles("", "", "tune_a.wav"));
    int first = assets.bgmSound;
    EXPECT_STREQ(areaMusic.text(), "tune_a.wav");
    enter("Main_02", withFiles("", "", "tune_a.wav"));
    EXPECT_EQ(assets.bgmSound, first) << "the same music keeps playing";
    enter("Main_03", withFiles("", "", "tune_b.wav"));
    EXPECT_NE(assets.bgmSound, first) << "other music restarts";
    EXPECT_STREQ(areaMusic.text(), "tune_b.wav");
    // The handle is kept across the silent map. Main_05 names the same file as Main_03, yet the
    // empty areaMusic in between means it no longer counts as the current music, so a new handle
    // is expected.
    int second = assets.bgmSound;
    enter("Main_04", withFiles("", "", ""));
    EXPECT_STREQ(areaMusic.text(), "");
    enter("Main_05", withFiles("", "", "tune_b.wav"));
    EXPECT_NE(assets.bgmSound, second) << "after a silent map the music starts again";
}

// The missing music is named once on stderr, however often a map asks.
TEST_F(MapFilesTest, MissingMusicFallsBackToTheMainTheme) {
    // One capture spans all four entries, because the count of messages is taken over the whole
    // run and not per map.
    testing::internal::CaptureStderr();
    enter("Main_01", withFiles("", "", "no_such_tune.mp3"));
    EXPECT_STREQ(areaMusic.text(), "BGM_Main.mp3");
    int fallback = assets.bgmSound;
    enter("Main_02", withFiles("", "", "another_missing.mp3"));
    EXPECT_EQ(assets.bgmSound, fallback) << "both fall back to the same music, which continues";
    // Playing a real tune in between ends the fallback music, so the fourth entry has to deal with
    // the missing file afresh and must still not name it a second time.
    enter("Main_03", withFiles("", "", "tune_a.wav"));
    enter("Main_04", withFiles("", "", "no_such_tune.mp3"));
    EXPECT_STREQ(areaMusic.text(), "BGM_Main.mp3");
    std::string said = testing::internal::GetCapturedStderr();
    for (const std::string name : {"sound/no_such_tune.mp3", "sound/another_missing.mp3"}) {
        size_t at = said.find(name);
        // This has to stop the test when the name is absent: npos + 1 wraps round to 0, and the
        // second search would then find nothing and pass.
        ASSERT_NE(at, std::string::npos) << said;
        EXPECT_EQ(said.find(name, at + 1), std::string::npos) << "named once: " << said;
    }
}

// A picture the map names cannot be read: the map is entered all the same,
// that picture shows nothing (handles -1), the others are the map's own, and
// the player's log names the file once, however often a map asks for it.
TEST_F(MapFilesTest, AMapWhosePictureCannotBeReadIsEnteredWithoutIt) {
    // The file exists and begins with the letters BM but holds no bitmap, so it covers a failed
    // decode, where the other cases cover a missing file.
    writeWholeFile(fs::path(harness::gameFolder()) / "data" / "broken.bmp", "BM not a picture");
    struct Unread {
        MapLayout layout;
        const char* named;
        // Points into the global asset table, so reading it after the entry gives the value that
        // entry left there.
        const int* handle; // the handle the picture would have filled
    };
    // Each row spoils one name and leaves the rest readable, so the failure can be tied to a
    // single handle while the other pictures and the music must still arrive.
    const Unread cases[] = {
        {withFiles("no_chips.bmp", "back_b.bmp", "tune_b.wav", "boxes_a.bmp"), "no_chips.bmp",
         &assets.chipImage[1]},
        {withFiles("chips_b.bmp", "no_back.bmp", "tune_b.wav", "boxes_a.bmp"), "no_back.bmp",
         &assets.backgroundImage},
        {withFiles("chips_b.bmp", "back_b.bmp", "tune_b.wav", "no_boxes.bmp"), "no_boxes.bmp",
         &assets.itemBoxChip[0]},
        {withFiles("chips_b.bmp", "broken.bmp", "tune_b.wav", "boxes_a.bmp"), "broken.bmp",
         &assets.backgroundImage},
    };
    for (const Unread& unread : cases) {
        // Round 0 expects the file to be named in the log, round 1 expects silence about it,
        // although the same map is entered again.
        for (int round = 0; round < 2; ++round) {
            // Going through a map with readable pictures first puts valid handles in place, so a
            // -1 afterwards was set by the entry under test. It happens before the capture starts,
            // which keeps its messages out of the text searched.
            enter("Main_01", withFiles("chips_a.bmp", "back_a.bmp", "tune_a.wav", "boxes_a.bmp"));
            testing::internal::CaptureStderr();
            enter("Main_02", unread.layout);
            std::string said = testing::internal::GetCapturedStderr();
            size_t named = said.find(std::string("data/") + unread.named);
            if (round == 0)
                EXPECT_NE(named, std::string::npos) << said;
            else
                EXPECT_EQ(named, std::string::npos) << "named once: " << said;
            EXPECT_EQ(mapName(), "Main_02");
            // The first index is the column and the second the row: this is column 3 of the floor
            // row, and it shows that the map's tiles were loaded despite the bad picture.
            EXPECT_EQ(map.tiles[3][14], floorTile);
            EXPECT_EQ(*unread.handle, -1) << unread.named;
            EXPECT_STREQ(areaMusic.text(), "tune_b.wav");
            // Each comparison adds 1 for a usable handle and 0 for -1, so one failed picture out
            // of three leaves a sum of 2.
            int shownPictures =
                (assets.chipImage[1] > 0) + (assets.backgroundImage > 0) + (assets.itemBoxChip[0] > 0);
            EXPECT_EQ(shownPictures, 2) << unread.named;
            harness::runFrames(2); // drawing -1 shows nothing
        }
    }
}

// Map pictures decoded ahead at start-up enter as they read, and one that
// is listed but broken is named and shows nothing.
TEST_F(MapFilesTest, MapPicturesDecodedAheadEnterAndABrokenOneIsNamed) {
    fs::path data = fs::path(harness::gameFolder()) / "data";
    writeBmp((data / "map_chips_c.bmp").string(), 512, 512, [](int x, int y) { return uint32_t(x ^ y); });
    writeBmp((data / "map_back_c.bmp").string(), 640, 480, [](int x, int y) { return uint32_t(x + y); });
    writeWholeFile(data / "map_broken.bmp", "BM not a picture");
    // The files must be on disk before this call, and the call must come before the first map that
    // names them, or the entries below would not use pictures decoded ahead.
    decodeMapPicturesAhead();
    enter("Main_01", withFiles("map_chips_c.bmp", "map_back_c.bmp", "tune_a.wav"));
    int chipW = 0, backgroundW = 0;
    // imageSize returns 0 on success. The chip handle is a single tile cut from the 512 pixel
    // sheet, hence a width of 32, while the background is one image of the full 640.
    EXPECT_EQ(kit::imageSize(assets.chipImage[1], &chipW, nullptr), 0);
    EXPECT_EQ(kit::imageSize(assets.backgroundImage, &backgroundW, nullptr), 0);
    EXPECT_EQ(chipW, 32);
    EXPECT_EQ(backgroundW, 640);
    // The map is written and entered by hand here instead of through enter(), so that the result
    // of enterMap() can be checked: a broken picture must not make it fail.
    harness::writeMap("Main_02", withFiles("map_chips_c.bmp", "map_broken.bmp", "tune_a.wav"));
    area.mapName.assign("Main_02");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(enterMap());
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("data/map_broken.bmp"), std::string::npos) << said;
    EXPECT_EQ(mapName(), "Main_02");
    EXPECT_EQ(assets.backgroundImage, -1);
    EXPECT_EQ(kit::imageSize(assets.chipImage[1], &chipW, nullptr), 0);
}

// ---- the field frame ------------------------------------------------------------------

TEST_F(WorldTest, ViewFollowsTheHero) {
    // Fifty columns with 20 visible leave 30 as the last view column.
    enter("Main_01", floorMap(50));
    struct Case {
        // The view's left edge is hero x - 288, held within the map, and column and shift are its
        // quotient and remainder by 32. For x = 1000: 712 = 22 * 32 + 8. The background moves at
        // half speed, 1000 / 2 = 500, and is held to 144 at the left end and 624 at the right.
        int x, column, shift, background;
    };
    // The left edge of column 49, the last one. The view has already stopped by then, since 1248 -
    // 288 = 960 = 30 * 32.
    const int rightEnd = 32 * 49;
    const Case cases[] = {
        {0, 0, 0, 144},      {287, 0, 0, 144},       {300, 0, 12, 150}, // scrolls by single pixels
        {319, 0, 31, 159},   {320, 1, 0, 160},       {1000, 22, 8, 500},
        {1247, 29, 31, 623}, // last scrolling position
        {1248, 30, 0, 624},  {rightEnd, 30, 0, 624}, {-500, 0, 0, 144},
    };
    for (const Case& c : cases) {
        FieldView view = fieldViewFor(c.x);
        EXPECT_EQ(view.viewColumn, c.column) << c.x;
        EXPECT_EQ(view.viewShift, c.shift) << c.x;
        EXPECT_EQ(backgroundScrollFor(c.x), c.background) << c.x;
    }
    // A position far past the map, though still within int, must be held at the last view column
    // too.
    EXPECT_EQ(fieldViewFor(2000000000).viewColumn, 30);
}

// Twenty columns are 640 pixels, exactly the screen, so there is no room to scroll. 300 and above
// are the telling positions, since a wider map would have begun to move there.
TEST_F(WorldTest, AOneScreenMapNeverScrolls) {
    enter("Main_01", floorMap(20));
    for (int x : {0, 300, 600, 639}) {
        FieldView view = fieldViewFor(x);
        EXPECT_EQ(view.viewColumn, 0) << x;
        EXPECT_EQ(view.viewShift, 0) << x;
    }
}

TEST_F(WorldTest, CubesChangeEverySixFramesAndBob) {
    enter("Main_01", floorMap());
    std::vector<CubeAnimation> seen;
    // 120 frames give 20 changes, enough for the bob to climb to 9, fall back to 0 and start
    // again, so both ends are seen.
    for (int i = 0; i < 6 * 20; ++i) {
        harness::runFrames(1);
        seen.push_back(cubeAnimation);
    }
    // seen[i] is the state after i + 1 frames: index 4 is the last frame before the first change,
    // index 5 the sixth frame, where it happens. After 36 frames, six changes, the picture is back
    // at 0.
    EXPECT_EQ(seen[4].overlayFrame, 0);
    EXPECT_EQ(seen[5].overlayFrame, 1);
    EXPECT_EQ(seen[5].overlayBob, 1);
    EXPECT_EQ(seen[6 * 6 - 1].overlayFrame, 0);
    int low = 99, high = -99;
    for (const CubeAnimation& cube : seen) {
        low = std::min(low, cube.overlayBob);
        high = std::max(high, cube.overlayBob);
    }
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 9);
    // The bob gains one per change, so nine changes, 54 frames, bring it to 9. The next change
    // already turns it down to 8, so it does not stay at the top for two changes.
    EXPECT_EQ(seen[6 * 9 - 1].overlayBob, 9);
    EXPECT_EQ(seen[6 * 10 - 1].overlayBob, 8);
}

// ---- the field picture ----------------------------------------------------------------

// Pictures of fixture maps drawn with fixture pictures only: everything that
// is not a world layer (hero, status, effects) is switched off, so the
// picture shows background, tiles, cubes, boxes and switches alone.
class FieldPictureTest : public MapFilesTest {
protected:
    void SetUp() override {
        MapFilesTest::SetUp();
        fs::path data = fs::path(harness::gameFolder()) / "data";
        // Twelve cells in two rows. A green edge four pixels wide runs along the left and top of
        // each cell; inside, red is 192 plus 8 per column, and the lower row adds blue 128, so
        // every cell has a colour of its own.
        writeBmp((data / "cubes_a.bmp").string(), 192, 64, [](int x, int y) {
            bool edge = x % 32 < 4 || y % 32 < 4;
            return edge ? 0x00FF00u : uint32_t(0xC0 + (x / 32) * 8) << 16 | uint32_t(y / 32) * 0x80;
        });
        // Green diagonals over a plain colour whose red rises by 0x30 per picture. At cell point
        // (3, 3) the sum is 6, not a multiple of 8, so the tests read the plain 0x2040E0 of
        // picture 0 there.
        writeBmp((data / "switches_a.bmp").string(), 128, 32, [](int x, int y) {
            return (x % 32 + y) % 8 == 0 ? 0x00FF00u : 0x2040E0u + uint32_t(x / 32) * 0x300000u;
        });
        // The copy must be taken before the table is blanked, as it is the source for both
        // keepWorkAndMapEntries() and TearDown().
        saved = assets;
        static_assert(sizeof(AssetTable) % sizeof(int) == 0, "the asset table holds handles only");
        // The table is walked as one run of ints and filled with -1, which draws nothing. This is
        // how the hero, the status and the effects disappear without a switch of their own.
        int* handle = reinterpret_cast<int*>(&assets);
        for (size_t i = 0; i < sizeof(AssetTable) / sizeof(int); ++i) handle[i] = -1;
        // Comes after the blanking, which would otherwise wipe these entries again, and before the
        // two sheets below fill the cube and switch pictures.
        keepWorkAndMapEntries(saved);
        kit::loadSheet((data / "cubes_a.bmp").c_str(), 12, 6, 2, 32, 32, assets.cubeFrames);
        // The four switch pictures go into itemIcon 32 to 35; the other icons remain -1.
        kit::loadSheet((data / "switches_a.bmp").c_str(), 4, 4, 1, 32, 32, assets.itemIcon + 32);
    }
    void TearDown() override {
        // The table as the test left it is kept first, because the next line overwrites it with
        // the copy from SetUp(). The entries that a map entry may have replaced during the test
        // are then taken from it again.
        AssetTable now = assets;
        assets = saved;
        // Map entry owns these; they must stay what the last entry loaded.
        std::copy(std::begin(now.chipImage), std::end(now.chipImage), assets.chipImage);
        std::copy(std::begin(now.itemBoxChip), std::end(now.itemBoxChip), assets.itemBoxChip);
        assets.backgroundImage = now.backgroundImage;
        assets.bgmSound = now.bgmSound;
    }
    // Brings back the entries that have to survive the blanking: the shots and the menu
    // background, and the handles filled by map entry. A picture handle added to map entry belongs
    // both here and in TearDown().
    void keepWorkAndMapEntries(const AssetTable& from) {
        assets.screenShot = from.screenShot;
        assets.transitionShot = from.transitionShot;
        assets.spareShot = from.spareShot;
        assets.menuBackground = from.menuBackground;
        std::copy(std::begin(from.chipImage), std::end(from.chipImage), assets.chipImage);
        std::copy(std::begin(from.itemBoxChip), std::end(from.itemBoxChip), assets.itemBoxChip);
        assets.backgroundImage = from.backgroundImage;
        assets.bgmSound = from.bgmSound;
    }

    MapLayout pictureMap() {
        MapLayout layout = withFiles("chips_a.bmp", "back_a.bmp", "", "boxes_a.bmp");
        // The layout was built for 30 columns, so with the new width the floor row is rewritten as
        // 40 characters, and the two rows below it in this function are 40 long as well.
        layout.width = 40;
        layout.rows[14] = std::string(40, '#');
        layout.rows[13] = ".....c....r.....b.........##......c.....";
        layout.rows[6] = "......####........d.........####....####";
        // A letter in the rows becomes the tile number given in the legend, and attributes is
        // indexed by that tile number, not by the letter.
        layout.legend['r'] = 4;
        layout.legend['d'] = 20;
        layout.attributes[4] = 4; // return cube
        layout.attributes[20] = 10;
        // Each entry starts with column and row. The second box shares its cell with the block at
        // column 16 of row 13, and the last has column 0, which keeps it from being drawn.
        layout.boxes = {{3, 12, 0}, {16, 13, 0}, {30, 12, 0}, {0, 5, 0}};
        layout.switches = {{{1, 8, 5}, {1, 22, 10}, {1, 38, 12}, {2, 12, 12}}};
        return layout;
    }

    // Returns a copy, so that a picture taken before a frame can be compared with the one shown
    // after it.
    std::vector<uint32_t> shown() const {
        const uint32_t* picture = harness::shownPicture();
        return std::vector<uint32_t>(picture, picture + kit::screenWidth * kit::screenHeight);
    }

    AssetTable saved{};
};

// Sheet pixel of chips_a: x << 8 | y.
uint32_t chipPixel(int tile, int dx, int dy) {
    // The sheet has 16 tiles to a row. Tile 18 is column 2, row 1, so its pixel (5, 3) lies at
    // (69, 35) in the sheet and has the value 0x4523.
    return uint32_t((tile % 16) * 32 + dx) << 8 | uint32_t((tile / 16) * 32 + dy);
}

TEST_F(FieldPictureTest, BackgroundAndTilesFollowTheView) {
    enter("Main_01", pictureMap());
    const int rightEnd = 32 * 39;
    for (int x : {0, 300, 700, rightEnd}) {
        harness::placeHero(x, 384);
        harness::runFrames(1);
        // View and scroll are computed from player.x and not from x, so the expectation holds even
        // if the hero moved during the frame.
        FieldView view = fieldViewFor(player.x);
        int s = backgroundScrollFor(player.x);
        // An empty cell shows the background, offset by half the view.
        for (int sx : {0, 5, 320, 639}) {
            // The background repeats after 640 pixels. With the hero at 0 the scroll is 144, so
            // screen column 639 reads source column 783 % 640 = 143, which gives red 47.
            int source = (s + sx) % 640;
            EXPECT_EQ(harness::shownPixel(sx, 100), uint32_t(source / 3) << 16)
                << "hero " << x << " screen " << sx;
        }
        // The floor follows the view pixel by pixel.
        for (int sx : {0, 13, 320, 639}) {
            // Turns the screen column into a map column. Since the floor is the same tile all
            // along, mx % 32 is enough: with the hero at 300 the view starts at 12, and screen
            // column 13 reads chip column 25.
            int mx = sx + view.left();
            EXPECT_EQ(harness::shownPixel(sx, 14 * 32 + 5), chipPixel(floorTile, mx % 32, 5)) << "hero " << x;
        }
    }
}

TEST_F(FieldPictureTest, BoxesAndSwitchesHideUnderSolidTiles) {
    MapLayout layout = pictureMap();
    layout.rows[13][16] = 'b'; // box 1 sits on a breakable block
    enter("Main_01", layout);
    // At hero x 0 the view has column 0 and shift 0, so map and screen positions are the same in
    // the checks below.
    harness::placeHero(0, 384);
    harness::runFrames(1);
    // Box 0 at (3, 12): the closed frame (x from 0 in the sheet).
    EXPECT_EQ(harness::shownPixel(3 * 32 + 10, 12 * 32 + 3), uint32_t(10) << 16);
    // Box 1 under the block: the block's own picture.
    EXPECT_EQ(harness::shownPixel(16 * 32 + 10, 13 * 32 + 3), chipPixel(blockTile, 10, 3));
    // Box 3 has column 0 and is never drawn: the background shows.
    EXPECT_EQ(harness::shownPixel(10, 5 * 32 + 3), uint32_t((144 + 10) / 3) << 16);
    // Switch 0 at (8, 5), blue picture 0.
    EXPECT_EQ(harness::shownPixel(8 * 32 + 3, 5 * 32 + 3), 0x2040E0u);
    // The box is opened directly in the world state. The very next frame must show frame 3, which
    // starts at red 96.
    itemBoxes[0].closed = 0;
    harness::runFrames(1);
    EXPECT_EQ(harness::shownPixel(3 * 32 + 10, 12 * 32 + 3), uint32_t(96 + 10) << 16) << "opened box frame 3";
}

TEST_F(FieldPictureTest, CubesAreMoreTransparentOnOneScreenMaps) {
    struct Case {
        int width, alpha;
    };
    for (Case c : {Case{20, 200}, Case{30, 216}}) {
        MapLayout layout = pictureMap();
        // The width is set and all rows are replaced together, so the floor is as long as the map.
        // Twenty columns fill the screen and cannot scroll, thirty can; the cube stays in column 5
        // in both.
        layout.width = c.width;
        layout.rows = {
            "", "", "", "", "", "", "", "", "", "", "", "", "", ".....c", std::string(size_t(c.width), '#')};
        // These boxes were placed for 40 columns, and the one in column 30 lies outside both
        // widths used here.
        layout.boxes.clear();
        enter("Main_01", layout, 0, 384);
        harness::runFrames(1);
        // Cube frame 0 is red 192 over a chip without red.
        int red = int(harness::shownPixel(5 * 32 + 10, 13 * 32 + 10) >> 16);
        // Opacity 200 gives 192 * 200 / 255 = 150, opacity 216 gives 162. The two are 12 apart, so
        // a tolerance of 2 allows for rounding but cannot confuse the cases.
        EXPECT_NEAR(red, 192 * c.alpha / 255, 2) << "width " << c.width;
    }
}

TEST_F(FieldPictureTest, DemoPlayShowsItsCaption) {
    enter("Main_01", pictureMap(), 0, 384);
    harness::runFrames(1);
    std::vector<uint32_t> without = shown();
    // The flag is set between two consecutive frames with nothing else changed, so any differing
    // pixel is put down to the caption.
    demoPlay = 1;
    harness::runFrames(1);
    std::vector<uint32_t> with = shown();
    // Put back before the checks, because the flag is global and would otherwise stay on for later
    // tests.
    demoPlay = 0;
    int changedInCaption = 0, changedElsewhere = 0;
    for (int y = 0; y < kit::screenHeight; ++y)
        for (int x = 0; x < kit::screenWidth; ++x) {
            bool differs =
                with[size_t(y * kit::screenWidth + x)] != without[size_t(y * kit::screenWidth + x)];
            bool inCaption = y >= 450 && y < 476 && x >= 56; // text with its edge and shadow
            (inCaption ? changedInCaption : changedElsewhere) += differs ? 1 : 0;
        }
    // The caption area has 26 lines of 584 pixels. A hundred changed pixels show that text was
    // drawn without fixing its exact shape, while outside the area not one may differ.
    EXPECT_GT(changedInCaption, 100);
    EXPECT_EQ(changedElsewhere, 0);
}

// The whole picture at three hero positions, against golden pictures.
TEST_F(FieldPictureTest, GoldenPicturesAtThreePositions) {
    enter("Main_01", pictureMap());
    // The status display at the top belongs to the hero's side.
    const golden::Region belowStatus{0, 48, 640, 480};
    // The three positions show the view at the left end, shifted by 12 pixels, and stopped at the
    // right end.
    for (int x : {0, 300, 32 * 39}) {
        harness::placeHero(x, 384);
        // The frames add up over the loop to 3, 6 and 9, so the golden pictures also depend on the
        // order of the positions: another order would show the cubes at other stages.
        harness::runFrames(3); // the cubes move on
        // An empty string means the picture matches; otherwise the returned text appears in the
        // failure message.
        EXPECT_EQ(golden::compareShownPicture("field/field_x" + std::to_string(x), belowStatus), "");
    }
}
} // namespace
