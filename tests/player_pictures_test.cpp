// The hero's pictures: the status display and every pose, drawn with test
// pictures whose colours tell which picture shows where.
#include "enemies/enemies.h"
#include "field/reset_world.h"
#include "frame/assets.h"
#include "frame/input.h"
#include "hero/player_state.h"
#include "kit/headless.h"
#include "kit/screen.h"
#include "player/player.h"
#include "player/status.h"
#include "support/field_harness.h"
#include "support/golden_picture.h"
#include "support/hero_field.h"
#include "support/hero_fixture.h"
#include "world/tile_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

using namespace hero_fixture;

namespace {

// ---- pictures: the status display and the hero's poses ------------------------

// Solid or patterned pictures of the test's own, so that every pixel of the
// screen tells which picture was drawn there.
class Pictures : public ::testing::Test {
protected:
    static constexpr kit::Color background = kit::rgb(0, 0, 0);
    static constexpr kit::Color key = kit::rgb(0, 255, 0);
    // Out of 255. A channel of 200 drawn this way over black shows as 200 * 224 / 255 = 175.
    static constexpr int statusOpacity = 224;

    void SetUp() override {
        harness::start();
        // The tests overwrite the picture handles in the global table, so it is copied here and
        // put back in TearDown.
        saved = assets;
        nextColour = 0;
    }
    void TearDown() override { assets = saved; }

    // Draws a picture on the back buffer and keeps it as an image.
    static int capture(int w, int h, const std::function<void()>& paint) {
        int image = kit::makeImage(w, h);
        // Blending is switched off and the screen cleared before painting, so that neither an
        // earlier blend mode nor earlier drawing gets into the picture. The capture starts at the
        // top left corner, so paint must draw from (0, 0).
        kit::setBlend(kit::Blend::None, 0);
        kit::clearScreen();
        paint();
        kit::captureScreen(0, 0, w, h, image);
        return image;
    }
    // Neighbouring colours differ by 5, 4 and 6 in their channels, which stays above the tolerance
    // of near() even after fading. The first is (45, 196, 6). The channels stay within a byte up
    // to the 42nd, (250, 32, 252); a test needing more pictures needs other steps.
    kit::Color freshColour() {
        ++nextColour;
        return kit::rgb(40 + 5 * nextColour, 200 - 4 * nextColour, 6 * nextColour);
    }
    // A solid picture of its own colour; the colour is remembered by handle.
    int solid(int w, int h) {
        kit::Color c = freshColour();
        int image = capture(w, h, [&] { kit::drawBox(0, 0, w, h, c, true); });
        colours[image] = c;
        return image;
    }
    // The array length is deduced from the sheet, so a sheet that gains frames is still filled
    // completely.
    template <int N> void solidSheet(int (&sheet)[N], int w, int h) {
        for (int& image : sheet) image = solid(w, h);
    }
    void useStatusPictures() {
        solidSheet(assets.shotIcon, 32, 32);
        solidSheet(assets.lifeBarFrames, 8, 18);
        solidSheet(assets.magicBarFrames, 8, 14);
        solidSheet(assets.enemyBarFrames, 8, 16);
        solidSheet(assets.levelBarFrames, 16, 24);
        solidSheet(assets.itemSlotFrames, 24, 24);
        solidSheet(assets.digitFrames, 12, 18);
    }

    // Reads the picture last flipped to the screen, stored row by row; drawing that has not been
    // flipped does not show up here.
    static kit::Color shown(int x, int y) { return kit::headless::shownPicture()[y * kit::screenWidth + x]; }
    // The expected colour of see-through drawing over black: the ground adds nothing, so fading
    // each channel is enough.
    static kit::Color faded(kit::Color c, int opacity) {
        auto part = [&](int shift) { return int((c >> shift) & 255) * opacity / 255; };
        return kit::rgb(part(16), part(8), part(0));
    }
    // Sums what two see-through layers contribute, each channel held at 255 so that it cannot
    // spill into the next.
    static kit::Color add(kit::Color a, kit::Color b) {
        auto part = [&](int shift) {
            return std::min(255, int((a >> shift) & 255) + int((b >> shift) & 255));
        };
        return kit::rgb(part(16), part(8), part(0));
    }
    // Allows a difference of 2 in each channel for the rounding of blended drawing.
    static bool near(kit::Color a, kit::Color b) {
        for (int shift : {0, 8, 16})
            if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > 2) return false;
        return true;
    }

    AssetTable saved{};
    int nextColour = 0;
    // Filled by solid(). The pictures made directly with capture() are not entered here.
    std::map<int, kit::Color> colours;
};

// Which picture a probe expects at a screen point; -1 = nothing drawn.
struct Probe {
    int x, y;
    // A null sheet is what marks a point where nothing is drawn: check() then expects the
    // background and does not read frame.
    int* sheet;
    int frame;
    bool blended; // drawn with the status opacity
};

struct StatusCase {
    const char* name;
    // Runs after the world is reset, so an empty setup shows the hero's starting values.
    std::function<void()> setup;
    std::vector<Probe> probes;
};

class StatusDisplay : public Pictures {
protected:
    // Drawing the status also moves its timers and the shown life on, so one call counts as one
    // frame.
    void drawOnce() {
        kit::clearScreen();
        drawStatus();
        kit::flip();
    }
    void check(const StatusCase& c) {
        resetWorld();
        // Cleared separately so that an enemy's gauge from the case before does not stay on the
        // screen.
        enemyGauge = EnemyGauge{};
        c.setup();
        drawOnce();
        for (const Probe& p : c.probes) {
            kit::Color expected = background;
            if (p.sheet) {
                expected = colours[p.sheet[p.frame]];
                if (p.blended) expected = faded(expected, statusOpacity);
            }
            EXPECT_TRUE(near(shown(p.x, p.y), expected))
                << c.name << " at (" << p.x << ", " << p.y << "): shown " << std::hex << shown(p.x, p.y)
                << ", expected " << expected;
        }
    }
};

TEST_F(StatusDisplay, BarsGaugeAndCountersShowTheRightPictures) {
    useStatusPictures();
    // The bar starts at x 48 with one pixel for each point of life. Life 31 fills 48 to 78, so x
    // 80 shows the missing part, frame 1. The filled part is frame 4 at 31 and frame 2 from 32 on.
    // The end cap, frame 5, follows the maximum: 48 + 128 = 176, or 248 with a maximum of 200.
    int* life = assets.lifeBarFrames;
    // Filled magic is frame 3 below the shield's cost and frame 2 once the cost is reached, which
    // is 44 at the starting level and 52 at level 2.
    int* magic = assets.magicBarFrames;
    // A short gauge starts at x 16 with a pixel a point: 50 of 100 fills up to 65, and the cap
    // follows at 116. A gauge with maximum 1000 is scaled to the screen instead, so 300 fills 182
    // pixels, up to 197. Its filled part is frame 3, the short one's frame 2, and both turn to
    // frame 4 when low.
    int* enemy = assets.enemyBarFrames;
    // The digits stand 12 pixels apart. Keys are padded to two places and coins to four; a longer
    // number goes on to the right, and a negative one shows its digits without sign or padding.
    int* digit = assets.digitFrames;
    const std::vector<StatusCase> cases = {
        {"LowLife31",
         [] { player.life = player.shownLife = 31; },
         {{50, 16, life, 4, true},
          {78, 16, life, 4, true},
          {80, 16, life, 1, true},
          {177, 16, life, 5, true}}},
        {"Life32",
         [] { player.life = player.shownLife = 32; },
         {{50, 16, life, 2, true}, {81, 16, life, 1, true}}},
        {"FullLifeNoMissingPart",
         [] {},
         {{175, 16, life, 2, true}, {177, 16, life, 5, true}, {44, 16, life, 0, true}}},
        {"MagicBelowBareCost",
         [] { player.magic = 43.9; },
         {{50, 30, magic, 3, true}, {92, 30, magic, 1, true}, {177, 30, magic, 4, true}}},
        {"MagicAtBareCost", [] { player.magic = 44; }, {{50, 30, magic, 2, true}}},
        {"MagicBelowLevel2Cost",
         [] {
             player.shieldLevel = 2;
             // Just under the cost of 52. Rounding the magic before comparing would wrongly show
             // it as enough.
             player.magic = 51.5;
         },
         {{50, 30, magic, 3, true}}},
        {"MagicAtLevel2Cost",
         [] {
             player.shieldLevel = 2;
             player.magic = 52;
         },
         {{50, 30, magic, 2, true}}},
        {"LongerBarsWithMoreMaximum",
         [] { player.maxLife = player.life = player.shownLife = 200; },
         {{240, 16, life, 2, true}, {249, 16, life, 5, true}}},
        {"GaugeScaledFull",
         [] {
             enemyGauge = EnemyGauge{1000, 1000, 10};
         },
         {{12, 460, enemy, 0, true}, {620, 460, enemy, 3, true}, {626, 460, enemy, 5, true}}},
        {"GaugeScaled300",
         [] {
             enemyGauge = EnemyGauge{300, 1000, 10};
         },
         {{197, 460, enemy, 3, true}, {198, 460, enemy, 1, true}, {620, 460, enemy, 1, true}}},
        {"GaugeScaledLow",
         [] {
             enemyGauge = EnemyGauge{100, 1000, 10};
         },
         {{20, 460, enemy, 4, true}}},
        {"GaugeShort",
         [] {
             enemyGauge = EnemyGauge{50, 100, 10};
         },
         {{65, 460, enemy, 2, true}, {66, 460, enemy, 1, true}, {117, 460, enemy, 5, true}}},
        {"GaugeShortLow",
         [] {
             enemyGauge = EnemyGauge{10, 100, 10};
         },
         {{20, 460, enemy, 4, true}}},
        {"GaugeHiddenWhenTimeIsUp",
         [] {
             // With its timer at 0 the gauge is not drawn at all, though the enemy still has life.
             enemyGauge = EnemyGauge{50, 100, 0};
         },
         {{20, 460, nullptr, 0, false}}},
        {"SevenKeys", [] { player.keys = 7; }, {{529, 13, digit, 0, false}, {541, 13, digit, 7, false}}},
        {"TwelveCoins",
         [] { player.coins = 12; },
         {{585, 13, digit, 0, false},
          {597, 13, digit, 0, false},
          {609, 13, digit, 1, false},
          {621, 13, digit, 2, false}}},
        {"HundredKeysShowAllDigits",
         [] { player.keys = 100; },
         {{529, 13, digit, 1, false}, {541, 13, digit, 0, false}, {553, 13, digit, 0, false}}},
        {"NegativeCountShowsItsDigitsOnly",
         [] { player.keys = -5; },
         {{529, 13, nullptr, 0, false}, {541, 13, digit, 5, false}}},
        {"ShotIconOfTheKind", [] { player.shotKind = 3; }, {{20, 20, assets.shotIcon, 3, true}}},
        {"KeyAndCoinSlots",
         [] {},
         {{510, 30, assets.itemSlotFrames, 0, false}, {566, 30, assets.itemSlotFrames, 1, false}}},
    };
    for (const StatusCase& c : cases) check(c);
}

TEST_F(StatusDisplay, LostLifeStaysVisible24FramesThenDrainsAPixelAFrame) {
    useStatusPictures();
    resetWorld();
    // The reset left the shown life at 128, so life and shown life now differ by 20.
    player.life = 108; // a hit of 20
    player.lifeFlashTimer = 24;
    for (int f = 1; f <= 24; ++f) drawOnce();
    EXPECT_EQ(player.shownLife, 128);
    // The drain part lies over the missing part, both see-through.
    kit::Color missing = faded(colours[assets.lifeBarFrames[1]], statusOpacity);
    kit::Color drain = faded(colours[assets.lifeBarFrames[3]], statusOpacity);
    // The probed column, x 175, is the last one of the lost life. The drain lets 255 - 224 = 31
    // parts of the missing part below shine through, and that part is itself already faded.
    EXPECT_TRUE(near(shown(48 + 108 + 19, 16), add(drain, faded(missing, 255 - statusOpacity))));
    // The flash time is used up, so each drawing now takes one off: 19 of them bring 128 to 109,
    // and the next ends the drain at the real life.
    for (int f = 1; f <= 19; ++f) drawOnce();
    EXPECT_EQ(player.shownLife, 109);
    drawOnce();
    EXPECT_EQ(player.shownLife, 108);
}

TEST_F(StatusDisplay, GainedLifeShowsAtOnceAndTheGaugeCountsDown) {
    useStatusPictures();
    resetWorld();
    player.life = 120;
    // Shown life below the real one jumps up in a single drawing; only a loss is drained step by
    // step.
    player.shownLife = 100;
    enemyGauge = EnemyGauge{10, 20, 2};
    drawOnce();
    EXPECT_EQ(player.shownLife, 120);
    EXPECT_EQ(enemyGauge.gaugeTimer, 1);
}

TEST_F(StatusDisplay, LevelPipsLightUpToTheLevel) {
    useStatusPictures();
    // Pairs of level and lit pips. A level of 7 lights the five pips there are.
    const int levels[][2] = {{0, 0}, {3, 3}, {7, 5}};
    for (const auto& [level, lit] : levels) {
        kit::clearScreen();
        // The pips are 16 pixels wide, so the probe at 16 * i + 8 falls in the middle of pip i.
        drawLevelPips(100, 300, level);
        kit::flip();
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(shown(100 + 16 * i + 8, 310), colours[assets.levelBarFrames[i < lit ? 0 : 1]])
                << "level " << level << " pip " << i + 1;
    }
}

TEST_F(StatusDisplay, MenuNumbersCarryTheirSlash) {
    useStatusPictures();
    resetWorld();
    // The fraction is cut, not rounded, so the display reads 057 and then the slash, which is
    // frame 10 of the digit sheet.
    player.magic = 57.9;
    kit::clearScreen();
    drawStatusNumber(statusMagic);
    kit::flip();
    int* digit = assets.digitFrames;
    EXPECT_EQ(shown(98, 185), colours[digit[0]]);
    EXPECT_EQ(shown(110, 185), colours[digit[5]]);
    EXPECT_EQ(shown(122, 185), colours[digit[7]]);
    EXPECT_EQ(shown(134, 185), colours[digit[10]]);
}

// The hero's sheets: a body with a nose on the facing side, its colour by
// sheet, and the picture number as five bit marks along the bottom.
class HeroPoses : public Pictures {
protected:
    static int heroPicture(kit::Color body, int number) {
        return capture(64, 64, [&] {
            kit::drawBox(0, 0, 64, 64, key, true);
            kit::drawBox(18, 8, 46, 54, body, true);
            kit::drawBox(46, 16, 56, 24, kit::rgb(255, 255, 255), true);
            // The leftmost mark is the lowest bit, yellow when set and blue when not: picture 5
            // lights the first and third marks. Five marks can tell 32 pictures apart.
            for (int bit = 0; bit < 5; ++bit)
                kit::drawBox(16 + 7 * bit, 56, 21 + 7 * bit, 62,
                             (number >> bit) & 1 ? kit::rgb(255, 255, 0) : kit::rgb(0, 0, 160), true);
        });
    }
    void useHeroPictures() {
        for (int n = 0; n < playerFrameCount; ++n)
            assets.playerFrames[n] = heroPicture(kit::rgb(200, 60, 60), n);
        // Three hues in two shades each, so a pose drawn from the wrong sheet stands out in the
        // golden picture.
        const kit::Color poseColours[playerShotPoseCount] = {kit::rgb(60, 60, 200),  kit::rgb(60, 120, 255),
                                                             kit::rgb(60, 160, 60),  kit::rgb(120, 220, 80),
                                                             kit::rgb(160, 60, 160), kit::rgb(230, 120, 230)};
        for (int s = 0; s < playerShotPoseCount; ++s)
            for (int n = 0; n < playerFrameCount; ++n)
                assets.playerShotFrames[s][n] = heroPicture(poseColours[s], n);
        for (int k = 0; k < 3; ++k) {
            // Half the side of a filled square around the middle (40, 40): 10, 18 and 26, so the
            // size tells the shield frames apart.
            int ring = 10 + 8 * k;
            assets.shieldFrames[k] = capture(80, 80, [&] {
                kit::drawBox(0, 0, 80, 80, key, true);
                kit::drawBox(40 - ring, 40 - ring, 40 + ring, 40 + ring, kit::rgb(0, 60, 120), true);
            });
        }
        for (int i = 0; i < 6; ++i)
            assets.fieldIconFrames[i] =
                capture(32, 32, [&] { kit::drawBox(4, 4, 28, 28, kit::rgb(255, 200, 40 * i), true); });
    }
};

struct Pose {
    const char* name;
    std::function<void()> setup;
};

TEST_F(HeroPoses, EachPoseMatchesTheGoldenPicture) {
    useHeroPictures();
    loadMap({"", "", "", "", "", "", "", "", "", "", "", "", "", "", ""});
    const std::vector<Pose> poses = {
        {"stand", [] { setActionState(actionStand); }},
        {"stand, second step",
         [] {
             setActionState(actionStand);
             player.animCounter = 8;
         }},
        {"walk", [] { setActionState(actionWalk); }},
        {"rise", [] { setActionState(actionRise); }},
        {"fall", [] { setActionState(actionFall); }},
        {"crouch",
         [] {
             setActionState(actionCrouch);
             player.animStep = 1;
         }},
        {"facing left",
         [] {
             setActionState(actionWalk);
             player.facing = -1;
         }},
        {"aim level, first sheet",
         [] {
             player.aimPose = 1;
             // The remaining aim time chooses between the two sheets of an aim: 21 still shows the
             // first, 10 the second.
             player.aimPoseTimer = 21;
         }},
        {"aim level, second sheet",
         [] {
             player.aimPose = 1;
             player.aimPoseTimer = 10;
         }},
        {"aim up",
         [] {
             player.aimPose = 2;
             player.aimPoseTimer = 10;
         }},
        {"aim down, left",
         [] {
             player.aimPose = 3;
             player.aimPoseTimer = 10;
             player.facing = -1;
         }},
        {"shield",
         [] {
             player.shieldTimer = 50;
             player.shieldFrame = 9;
         }},
        {"blink, hidden", [] { player.invulnerableTimer = 3; }},
        {"blink, shown", [] { player.invulnerableTimer = 4; }},
        {"field icon growing",
         [] {
             map.tileAttr[20] = 5;
             // The tile goes into the cell under the middle of the 64 pixel wide hero, column
             // first. This pose stands at (224, 304), which gives column 8 and row 10. The icon's
             // kind, 5, matches the attribute given to that tile.
             map.tiles[player.x / 32 + 1][(player.y + 16) / 32] = 20;
             fieldIcon = FieldIcon{5, 3};
         }},
        {"field icon grown",
         [] {
             map.tileAttr[20] = 1;
             map.tiles[player.x / 32 + 1][(player.y + 16) / 32] = 20;
             fieldIcon = FieldIcon{1, 8};
         }},
    };
    // No button is held, so input left by an earlier test cannot change a pose.
    applyPadBits(0);
    kit::setBlend(kit::Blend::None, 0);
    kit::clearScreen();
    kit::drawBox(0, 0, 640, 480, kit::rgb(40, 40, 48), true);
    int i = 0;
    for (const Pose& pose : poses) {
        // A fresh state for each pose keeps timers such as the shield's or the blink's from
        // reaching the next one.
        player = PlayerState{};
        player.actionState = -1;
        player.facing = 1;
        setActionState(actionStand);
        // Six poses to a row, 96 pixels apart, with 128 between rows. The whole and fine positions
        // are set together so that they agree.
        player.x = player.fineX = 32 + 96 * (i % 6);
        player.y = player.fineY = 48 + 128 * (i / 6);
        // Removes the tile an icon pose has placed. fieldIcon itself is not reset in this loop, so
        // a pose added after those two would start with their icon.
        for (auto& column : map.tiles)
            for (int& t : column) t = 0;
        // The setup comes after the placing because the icon poses work out their cell from the
        // hero's position.
        pose.setup();
        drawPlayer();
        ++i;
    }
    kit::flip();
    // All poses share one picture, flipped once after the loop. A pose inserted in the middle
    // moves the later ones along the grid, and the golden picture changes with them.
    EXPECT_EQ(golden::compareShownPicture("player/poses"), "");
}
} // namespace
