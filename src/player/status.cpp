/*
 * Draws the status over the field from the shared player and enemyGauge state, and also steps part
 * of that state: each drawStatus call advances the life drain and counts the enemy gauge's timer
 * down, so it must run once per displayed frame. The bars and caps go down first at reduced
 * opacity, with the drain strip painted over the missing part of the life bar. Blending is then
 * switched off for the item slots, the counters and the assist marker. The level pips and the
 * numbers can also be drawn alone, at whatever blending the caller has set.
 */
#include "player/status.h"

#include "enemies/enemies.h"
#include "frame/assets.h"
#include "frame/language.h"
#include "frame/options.h"
#include "hero/player_state.h"
#include "kit/screen.h"
#include "kit/text.h"
#include "player/player.h"
#include "ui/message_window.h"

#include <climits>
#include <string>

namespace {

constexpr int statusOpacity = 224;

// Bar pictures.
enum LifeBarPart {
    lifeLeftCap = 0,
    lifeMissing = 1,
    lifeFill = 2,
    lifeDrain = 3,
    lifeLowFill = 4,
    lifeRightCap = 5
};
enum MagicBarPart {
    magicLeftCap = 0,
    magicMissing = 1,
    magicFill = 2,
    magicShortFill = 3,
    magicRightCap = 4
};
enum EnemyBarPart {
    enemyLeftCap = 0,
    enemyMissing = 1,
    enemyFill = 2,
    enemyLongFill = 3,
    enemyLowFill = 4,
    enemyRightCap = 5
};

// Layout: one pixel of bar per point.
constexpr int shotIconX = 8, shotIconY = 8;
constexpr int capX = 40;
constexpr int barX = 48;
constexpr int lifeTop = 8, lifeBottom = 26;
constexpr int magicTop = 26, magicBottom = 40;
constexpr int lowLifeDivisor = 4;

constexpr int gaugeCapX = 8, gaugeX = 16;
constexpr int gaugeTop = 456, gaugeBottom = 472;
constexpr int gaugeMaxWidth = 592;    // longer gauges are scaled
constexpr int gaugeScaledWidth = 608; // to this many pixels
constexpr int lowGaugeDivisor = 6;

constexpr int keySlotX = 502, coinSlotX = 558, slotY = 8;

constexpr int pipCount = 5;
constexpr int pipSpacing = 16;

constexpr int digitWidth = 12;
constexpr int slashPicture = 10;

struct NumberPlace {
    int digits; // zero-padded to this many
    int x, y;
    int slashX; // 0 = no slash after it
};
// Indexed by StatusNumber, so the rows must keep the order of that enum. Life and its maximum
// share a line without gaps: three digits from 96 end at 132, where the slash stands, and the
// maximum starts at 144.
constexpr NumberPlace numberPlaces[] = {
    {2, 527, 11, 0},   // keys
    {4, 583, 11, 0},   // coins
    {3, 96, 135, 132}, // life
    {3, 144, 135, 0},  // max life
    {3, 96, 183, 132}, // magic
    {3, 144, 183, 0},  // max magic
};

// The magic points as the status shows them: truncated, and held only at
// the limits of int (a save may give the hero any maximum).
int shownMagic() {
    double magic = player.magic;
    // True only for NaN. NaN would pass both limit tests below, and casting it to int is
    // undefined, as is casting a value beyond int's range.
    if (magic != magic) return 0;
    if (magic <= static_cast<double>(INT_MIN)) return INT_MIN;
    if (magic >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(magic);
}

// The default case serves statusMaxMagic; drawStatusNumber has turned away numbers outside the
// enum before asking.
int statusValue(int which) {
    switch (which) {
    case statusKeys:
        return player.keys;
    case statusCoins:
        return player.coins;
    case statusLife:
        return player.life;
    case statusMaxLife:
        return player.maxLife;
    case statusMagic:
        return shownMagic();
    default:
        return player.maxMagic;
    }
}

// A bar's end: start plus a length in points, held near the screen so that
// no value from a save or settings file can overflow the sum.
int barEnd(int start, int length) {
    constexpr long long farOff = 100000;
    // Widening before the addition is what prevents the overflow: 48 + 2147483647 is summed as
    // long long and comes back as 100000.
    long long end = static_cast<long long>(start) + length;
    return static_cast<int>(end < -farOff ? -farOff : end > farOff ? farOff : end);
}

void stretch(int x1, int y1, int x2, int y2, int image) {
    kit::drawImageStretched(x1, y1, x2, y2, image, true);
}

void drawLifeBar() {
    const int* bar = assets.lifeBarFrames;
    // Whole-number division sets the limit: with a maximum of 50 it is 12, so 11 points show the
    // low fill and 12 do not.
    int fill = player.life < player.maxLife / lowLifeDivisor ? lifeLowFill : lifeFill;
    stretch(barX, lifeTop, barEnd(barX, player.life), lifeBottom, bar[fill]);
    // The missing part starts where the fill ends. At or above the maximum there is nothing left
    // to cover.
    if (player.life < player.maxLife)
        stretch(barEnd(barX, player.life), lifeTop, barEnd(barX, player.maxLife), lifeBottom,
                bar[lifeMissing]);
}

void drawMagicBar(int m) {
    const int* bar = assets.magicBarFrames;
    // The warning fill: too little magic left to raise the shield.
    int fill = m < shieldCost() ? magicShortFill : magicFill;
    stretch(barX, magicTop, barEnd(barX, m), magicBottom, bar[fill]);
    if (m < player.maxMagic)
        stretch(barEnd(barX, m), magicTop, barEnd(barX, player.maxMagic), magicBottom, bar[magicMissing]);
}

// The part just lost stays visible for a moment, then shrinks a pixel a frame.
void drawLifeDrain() {
    // shownLife trails behind life. When healing brings life level with it or past it, it catches
    // up at once and no strip is drawn.
    if (player.shownLife <= player.life) {
        player.shownLife = player.life;
        return;
    }
    stretch(barEnd(barX, player.life), lifeTop, barEnd(barX, player.shownLife), lifeBottom,
            assets.lifeBarFrames[lifeDrain]);
    // The strip stands still while the flash timer runs and shrinks only afterwards. A loss of 20
    // points with the timer at 30 is visible for 30 still frames and then 20 shrinking ones.
    if (player.lifeFlashTimer > 0)
        --player.lifeFlashTimer;
    else
        --player.shownLife;
    if (player.shownLife <= player.life) player.shownLife = player.life;
}

void drawEnemyGauge() {
    // The timer is counted down at the end of this function, so a value of n shows the gauge for n
    // calls; setting it to 0 hides the gauge at once.
    if (enemyGauge.gaugeTimer <= 0) return;
    const int* bar = assets.enemyBarFrames;
    kit::drawImage(gaugeCapX, gaugeTop, bar[enemyLeftCap], true);
    int l = enemyGauge.gaugeLife, m = enemyGauge.gaugeMaxLife;
    // Below a sixth of the maximum, rounded down: with 60 points the low fill starts at 9.
    bool low = l < m / lowGaugeDivisor;
    // One pixel per point as long as the gauge fits. A maximum of zero or less also lands here, so
    // the division in the other branch always has a divisor above 592.
    if (m <= gaugeMaxWidth) {
        stretch(gaugeX, gaugeTop, barEnd(gaugeX, l), gaugeBottom, bar[low ? enemyLowFill : enemyFill]);
        if (l < m) stretch(barEnd(gaugeX, l), gaugeTop, barEnd(gaugeX, m), gaugeBottom, bar[enemyMissing]);
        kit::drawImage(barEnd(gaugeX, m), gaugeTop, bar[enemyRightCap], true);
    } else {
        // Scales the life to the fixed width, in long long because the product can exceed int: 300
        // of 1200 points gives 300 * 608 / 1200 = 152 pixels.
        int w = static_cast<int>(static_cast<long long>(l) * gaugeScaledWidth / m);
        int end = gaugeX + gaugeScaledWidth;
        stretch(gaugeX, gaugeTop, barEnd(gaugeX, w), gaugeBottom, bar[low ? enemyLowFill : enemyLongFill]);
        if (l < m) stretch(barEnd(gaugeX, w), gaugeTop, end, gaugeBottom, bar[enemyMissing]);
        kit::drawImage(end, gaugeTop, bar[enemyRightCap], true);
    }
    --enemyGauge.gaugeTimer;
}

// Under the keys and coins, right-aligned: which assists are on.
constexpr int assistMarkerRight = 632, assistMarkerY = 40;

std::string assistMarkerText() {
    std::string text;
    // The first part gets the heading in front of it, later parts the separator, judged by whether
    // text is still empty. Half damage with 80% speed reads "アシスト ダメージ半分・速度80%" in Japanese.
    auto add = [&text](const char* part) {
        text += localized(text.empty() ? "アシスト " : "・");
        text += localized(part);
    };
    if (options.damage == damageHalf) add("ダメージ半分");
    if (options.damage == damageNone) add("ダメージなし");
    if (options.speed == speedEighty) add("速度80%");
    if (options.speed == speedSixty) add("速度60%");
    if (options.retryFromEntrance == 1) add("入口から再開");
    return text;
}

void drawAssistMarker() {
    if (!anyAssistOn()) return;
    std::string text = assistMarkerText();
    // The width is measured on the finished, localized text, so the right edge stays put in each
    // language: a text 152 pixels wide starts at 480.
    drawShadowText(assistMarkerRight - kit::textWidth(text.c_str()), assistMarkerY, text.c_str(), colourCyan);
}

} // namespace

void drawStatus() {
    int m = shownMagic();
    kit::setBlend(kit::Blend::Alpha, statusOpacity);
    // A shot kind outside the table draws no icon, which keeps the index within shotIcon.
    if (player.shotKind >= 0 && player.shotKind < shotKindCount)
        kit::drawImage(shotIconX, shotIconY, assets.shotIcon[player.shotKind], true);
    kit::drawImage(capX, lifeTop, assets.lifeBarFrames[lifeLeftCap], true);
    kit::drawImage(capX, magicTop, assets.magicBarFrames[magicLeftCap], true);
    drawLifeBar();
    drawMagicBar(m);
    // Must follow drawLifeBar, whose missing part would otherwise cover the strip.
    drawLifeDrain();
    kit::drawImage(barEnd(barX, player.maxLife), lifeTop, assets.lifeBarFrames[lifeRightCap], true);
    kit::drawImage(barEnd(barX, player.maxMagic), magicTop, assets.magicBarFrames[magicRightCap], true);
    drawEnemyGauge();
    kit::setBlend(kit::Blend::None, 0);
    kit::drawImage(keySlotX, slotY, assets.itemSlotFrames[0], true);
    kit::drawImage(coinSlotX, slotY, assets.itemSlotFrames[1], true);
    drawStatusNumber(statusKeys);
    drawStatusNumber(statusCoins);
    drawAssistMarker();
}

// Frame 0 is the lit pip, frame 1 the unlit one. Level 3 lights the pips at x, x + 16 and x + 32;
// a level above 5 lights all five and 0 or less none.
void drawLevelPips(int x, int y, int level) {
    for (int i = 1; i <= pipCount; ++i)
        kit::drawImage(x + pipSpacing * (i - 1), y, assets.levelBarFrames[level >= i ? 0 : 1], true);
}

void drawStatusNumber(int which) {
    // The number indexes numberPlaces, so values outside the enum are dropped here.
    if (which < statusKeys || which > statusMaxMagic) return;
    const NumberPlace& place = numberPlaces[which];
    std::string text = std::to_string(statusValue(which));
    // Padding only lengthens: 7 life points become "007", while a number with more digits than its
    // place is drawn in full and runs on to the right.
    if (static_cast<int>(text.size()) < place.digits) text.insert(0, place.digits - text.size(), '0');
    // Only digits have pictures; a minus sign leaves its place empty.
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c < '0' || c > '9') continue;
        kit::drawImage(place.x + digitWidth * static_cast<int>(i), place.y, assets.digitFrames[c - '0'],
                       true);
    }
    if (place.slashX != 0) kit::drawImage(place.slashX, place.y, assets.digitFrames[slashPicture], true);
}
