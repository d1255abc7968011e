// Shots, the shield and the effects. Shots face right (the game mirrors
// or rotates them); effects are drawn additively, so they sit on black and
// fade by growing darker.
#include "art.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace art {
namespace {

constexpr double pi = std::numbers::pi;

// A glowing pixel-art blob: dark rim, colour, bright core.
void orb(Canvas& c, double cx, double cy, double r, Rgba colour) {
    // Painted from the outside in, because each later circle covers part of the one before. The
    // white core sits up and to the left as a highlight, and its radius never goes under 0.7 so
    // that it still shows on small orbs: for r = 2.4, r * 0.28 is 0.67 and the floor takes over.
    c.fillCircle(cx, cy, r, colour);
    c.fillCircle(cx, cy, r * 0.62, mix(colour, pal("white"), 0.55));
    c.fillCircle(cx - r * 0.2, cy - r * 0.2, std::max(0.7, r * 0.28), pal("white"));
}

// A plus sign that reaches r to each side of its centre.
void sparkle(Canvas& c, double cx, double cy, double r, Rgba colour) {
    c.line(cx - r, cy, cx + r, cy, colour);
    c.line(cx, cy - r, cx, cy + r, colour);
}

// ---- the hero's shots: 12x12 sprite pixels, frames kind*6 + size*3 + step
Canvas playerShot(int kind, bool large, int step) {
    // Positions below are in sprite pixels of this small grid; the enlargement comes last.
    Canvas c(12, 12);
    double grow = large ? 1.5 : 1.0;
    switch (kind) {
    case 0: { // normal: a bright magic orb with a short trail
        Rgba col = pal("cyan");
        c.fillEllipse(4, 6, 3 * grow, 1.2 * grow, pal("magic_deep"));
        orb(c, 7, 6, 2.4 * grow, col);
        // Over the three steps the sparkle runs down a diagonal through the trail: (2, 4), (3, 6),
        // (4, 8).
        sparkle(c, 2 + step, 6 + (step - 1) * 2, 1, pal("white"));
        break;
    }
    case 1: { // wide: pink four-pointed stars that spin
        // The star looks the same after a quarter turn, so three steps of 30 degrees close the
        // loop without a jump.
        double a = step * pi / 6;
        double r = 3.5 * grow;
        for (int k = 0; k < 4; ++k) {
            double t = a + k * pi / 2;
            // Each ray is a kite from the centre to a tip at r, with two shoulders 1.3 out at 45
            // degrees to either side. Neighbouring rays share a shoulder. The shoulders ignore
            // grow, so a large star gets longer points, not a wider middle.
            c.fillPolygon({{6 + r * std::cos(t), 6 + r * std::sin(t)},
                           {6 + 1.3 * std::cos(t + pi / 4), 6 + 1.3 * std::sin(t + pi / 4)},
                           {6, 6},
                           {6 + 1.3 * std::cos(t - pi / 4), 6 + 1.3 * std::sin(t - pi / 4)}},
                          pal("pink"));
        }
        c.fillCircle(6, 6, 1.3 * grow, pal("white"));
        break;
    }
    case 2: { // laser: a long beam segment
        double h = large ? 2.2 : 1.2;
        // A half-width of 6.5 around x = 6 spans -0.5 to 12.5, so the beam runs off both sides of
        // the cell instead of ending in a tip inside it.
        c.fillEllipse(6, 6, 6.5, h + 0.8, pal("gold"));
        c.fillEllipse(6, 6, 6.5, h, pal("yellow"));
        c.fillRect(0, 6, 12, 1, pal("white"));
        // A glint that travels along the row above the white line, at x = 2, 5 and 8.
        c.put(2 + step * 3, 5, pal("white"));
        break;
    }
    case 3: { // break: a heavy spinning flame rock
        double r = 2.8 * grow;
        c.fillEllipse(3.5, 6, 3.5, 1.5 * grow, pal("red"));
        c.fillCircle(7, 6, r, pal("orange"));
        c.fillCircle(7, 6, r * 0.6, pal("yellow"));
        // The circles look alike at any angle, so only this dark spot shows the spin; three steps
        // of 120 degrees make a full turn.
        double a = step * 2 * pi / 3;
        c.fillCircle(7 + r * 0.5 * std::cos(a), 6 + r * 0.5 * std::sin(a), 0.9, pal("red_dark"));
        break;
    }
    default: { // magical: a violet crystal cube turning
        double r = 3 * grow;
        // At step 0 the corners lie on the diagonals, which gives an upright square. As with the
        // star, 30 degrees a step repeats after three steps.
        double a = pi / 4 + step * pi / 6;
        std::vector<Point> diamond;
        for (int k = 0; k < 4; ++k)
            diamond.push_back({6 + r * std::cos(a + k * pi / 2), 6 + r * std::sin(a + k * pi / 2)});
        c.fillPolygon(diamond, pal("purple"));
        c.fillCircle(6, 6, r * 0.45, pal("pink"));
        sparkle(c, 2, 2 + step * 3, 1, pal("white"));
        break;
    }
    }
    // The outline goes on before enlarging, so that it is scaled together with the picture.
    c.outline(pal("outline"));
    return c.enlarged(pixelScale);
}

// ---- enemy shots: rows of colour, columns size class * 3 + step
Canvas enemyShot(int row, int size, int step) {
    static const char* colours[4] = {"red", "blue", "gold", "purple"};
    // The row is used as an index unchecked and has to be 0 to 3.
    Rgba col = pal(colours[row]);
    Canvas c(12, 12);
    // Only the middle step swells; steps 0 and 2 give the same picture.
    double pulse = (step == 1) ? 0.4 : 0.0;
    switch (size) {
    case 0:
        orb(c, 6, 6, 2.6 + pulse, col);
        break;
    case 1: // a needle of light that flies through walls
        c.fillEllipse(5, 6, 5.5, 1.6 + pulse * 0.5, col);
        c.fillEllipse(7, 6, 2.5, 1, pal("white"));
        break;
    case 2:
        orb(c, 6, 6, 4 + pulse, col);
        break;
    default: // a great comet
        // The tail is darker and comes first, so that the head hides its blunt end: at x = 6 the
        // tail is 3.5 high to each side and the orb about 3.7.
        c.fillPolygon({{0, 6}, {6, 2.5 - pulse}, {6, 9.5 + pulse}}, scaleBrightness(col, 0.7));
        orb(c, 7, 6, 3.8 + pulse, col);
        break;
    }
    c.outline(pal("outline"));
    return c.enlarged(pixelScale);
}

// ---- additive pictures (no outline; darker = fainter) -------------------------
Rgba faded(Rgba c, double strength) {
    // With additive drawing, brightness does the work of opacity. The clamp keeps a fade formula
    // from brightening the colour or going negative.
    return scaleBrightness(c, std::clamp(strength, 0.0, 1.0));
}

// The radius is 13, 16 and 19 for frames 0 to 2; a further step would no longer fit the 40 pixel
// canvas.
Canvas shield(int frame) {
    Canvas c(40, 40);
    double r = 13 + frame * 3;
    c.fillCircle(20, 20, r, faded(pal("magic_deep"), 0.25));
    c.ring(20, 20, r, 1.5, faded(pal("magic"), 0.9));
    c.fillEllipse(14, 13, 3, 2, faded(pal("white"), 0.5));
    return c.enlarged(pixelScale);
}

Canvas muzzleFlash(Rgba colour, int frame) {
    Canvas c(20, 20);
    // Dividing by the last frame number makes t run from exactly 0 to 1 over the eight frames.
    // Strength then ends at 0.1, so the last frame is faint but not black.
    double t = frame / 7.0;
    double r = 2 + 7 * t;
    double strength = 1.0 - t * 0.9;
    c.fillCircle(11, 10, r, faded(colour, strength * 0.5));
    c.fillCircle(11, 10, r * 0.5, faded(pal("white"), strength));
    for (int k = 0; k < 6; ++k) {
        // Adding t turns the six rays by one radian in all while they grow.
        double a = k * pi / 3 + t;
        c.line(11, 10, 11 + (r + 2) * std::cos(a), 10 + (r + 2) * std::sin(a), faded(colour, strength));
    }
    return c.enlarged(pixelScale);
}

Canvas shotChange(int frame) {
    Canvas c(20, 20);
    double t = frame / 15.0;
    // Strength reaches 0 at frame 15, so the last frame is black and the effect ends without a
    // visible cut.
    double strength = 1.0 - t;
    c.ring(10, 10, 2 + 8 * t, 1.2, faded(pal("white"), strength));
    for (int k = 0; k < 4; ++k) {
        double a = k * pi / 2 + t * pi;
        // The sparkles spiral inwards from 9 to 3 through half a turn, while the ring widens from
        // 2 to 10.
        double r = 9 - 6 * t;
        sparkle(c, 10 + r * std::cos(a), 10 + r * std::sin(a), 1, faded(pal("yellow"), strength));
    }
    return c.enlarged(pixelScale);
}

Canvas shieldGlow(int frame) {
    Canvas c(40, 40);
    double t = frame / 23.0;
    // Quick rise, then a slow fade. The two parts meet: frame 3 gives 0.5 + 0.36 = 0.86, and frame
    // 4 gives 1 - 4 / 23 * 0.8, also 0.86. The fade ends at 0.2.
    double strength = frame < 4 ? 0.5 + frame * 0.12 : 1.0 - t * 0.8;
    // The sine is zero at both ends, so the ring swells from 16 to 18 and comes back to 16.
    c.ring(20, 20, 16 + 2 * std::sin(t * pi), 2, faded(pal("magic"), strength * 0.8));
    for (int k = 0; k < 6; ++k) {
        double a = k * pi / 3 + t * 2 * pi;
        sparkle(c, 20 + 16 * std::cos(a), 20 + 16 * std::sin(a), 1.5, faded(pal("white"), strength));
    }
    return c.enlarged(pixelScale);
}

Canvas smallSpark(int frame) {
    Canvas c(12, 12);
    double t = frame / 7.0;
    double strength = 1.0 - t * 0.85;
    // The diagonal rays lengthen from 1.5 to 5.5 while the white core shrinks from 2 to 0.5.
    double r = 1.5 + 4 * t;
    for (int k = 0; k < 4; ++k) {
        double a = k * pi / 2 + pi / 4;
        c.line(6, 6, 6 + r * std::cos(a), 6 + r * std::sin(a), faded(pal("yellow"), strength));
    }
    c.fillCircle(6, 6, 2 - 1.5 * t, faded(pal("white"), strength));
    return c.enlarged(pixelScale);
}

Canvas hurtBurst(int frame) {
    Canvas c(24, 24);
    double t = frame / 15.0;
    double strength = 1.0 - t * 0.9;
    c.ring(12, 12, 3 + 9 * t, 2, faded(pal("red_light"), strength));
    c.fillCircle(12, 12, 3 * (1 - t), faded(pal("white"), strength));
    for (int k = 0; k < 8; ++k) {
        double a = k * pi / 4;
        double r = 4 + 8 * t;
        c.put(int(12 + r * std::cos(a)), int(12 + r * std::sin(a)), faded(pal("orange"), strength));
    }
    return c.enlarged(pixelScale);
}

Canvas enemyHit(int frame) {
    Canvas c(64, 64);
    double t = frame / 11.0;
    double strength = 1.0 - t * 0.85;
    // The square root makes the burst start fast and slow down: at frame 3 r is already 11.3 on
    // its way from 4 to 18.
    double r = 4 + 14 * std::sqrt(t);
    c.fillCircle(32, 32, r * 0.6, faded(pal("orange"), strength * 0.4));
    for (int k = 0; k < 8; ++k) {
        double a = k * pi / 4;
        // Odd rays, the diagonal ones, are shorter, which gives a star with long arms on the axes.
        double len = (k % 2 ? 0.6 : 1.0) * r;
        c.line(32, 32, 32 + len * std::cos(a), 32 + len * std::sin(a), faded(pal("yellow"), strength), 1.5);
    }
    c.fillCircle(32, 32, 3 * (1 - t) + 1, faded(pal("white"), strength));
    return c.enlarged(pixelScale);
}

Canvas explosion(int frame) {
    Canvas c(40, 40);
    // The fixed seed gives every frame the same random numbers, so each piece of debris keeps its
    // direction from frame to frame. This needs the same draws in the same order in each frame.
    Random rng(101);
    double t = frame / 23.0;
    double r = 4 + 13 * std::sqrt(t);
    // Full strength up to frame 11, then from 0.96 at frame 12 down to 0.1 at frame 23.
    double strength = frame < 12 ? 1.0 : 1.0 - (t - 0.5) * 1.8;
    c.fillCircle(20, 20, r, faded(t < 0.4 ? pal("orange") : pal("red"), strength * 0.8));
    // The yellow and white parts take a falling share of the growing radius, 0.7 to 0.2 and 0.35
    // to 0.05, so the fire seems to burn out from the middle.
    c.fillCircle(20, 20, r * (0.7 - 0.5 * t), faded(pal("yellow"), strength));
    c.fillCircle(20, 20, r * (0.35 - 0.3 * t), faded(pal("white"), strength));
    for (int k = 0; k < 10; ++k) { // debris flying out
        double a = rng.unit() * 2 * pi;
        double d = r + 2 + rng.unit() * 4 * t;
        c.fillRect(int(20 + d * std::cos(a)), int(20 + d * std::sin(a)), 1, 1, faded(pal("gold"), strength));
    }
    return c.enlarged(pixelScale);
}

// Draws frames 0 to frames - 1 in order, one cell each; columns * rows must be at least frames.
template <typename F> Canvas effectSheet(int frames, int columns, int rows, F draw) {
    std::vector<Canvas> cells;
    for (int f = 0; f < frames; ++f) cells.push_back(draw(f));
    return makeSheet(cells, columns, rows);
}

} // namespace

void writeShotAndEffectPictures(Output& out) {
    // Frame 16, for example, is kind 2, large (16 % 6 = 4) and step 1.
    out.png("pat_bullet01.png",
            effectSheet(30, 6, 5, [](int f) { return playerShot(f / 6, f % 6 >= 3, f % 3); }));
    // Frame 43, for example, is row 3, size 2 (43 % 12 = 7, 7 / 3 = 2) and step 1.
    out.png("pat_bullet02.png",
            effectSheet(48, 12, 4, [](int f) { return enemyShot(f / 12, (f % 12) / 3, f % 3); }));
    // The shield is drawn additively: black adds nothing.
    out.png("pat_shield.png", effectSheet(3, 3, 1, shield), black);

    // The order follows the kinds in playerShot, so that each flash has the main colour of its
    // shot.
    const char* flashColours[5] = {"cyan", "pink", "yellow", "orange", "purple"};
    for (int k = 0; k < 5; ++k) {
        Rgba colour = pal(flashColours[k]);
        out.bmp("ef_shot" + std::to_string(k + 1) + ".bmp",
                effectSheet(8, 8, 1, [colour](int f) { return muzzleFlash(colour, f); }));
    }
    out.bmp("ef_bullet_change.bmp", effectSheet(16, 16, 1, shotChange));
    out.bmp("ef_shield.bmp", effectSheet(24, 8, 3, shieldGlow));
    out.bmp("ef_hit01.bmp", effectSheet(8, 8, 1, smallSpark));
    // Sixteen frames on a 13 by 2 grid leave ten cells over.
    out.bmp("ef_hit02.bmp", effectSheet(16, 13, 2, hurtBurst));
    out.bmp("ef_hit03.bmp", effectSheet(12, 5, 3, enemyHit));
    out.bmp("ef_bom01.bmp", effectSheet(24, 8, 3, explosion));
}

} // namespace art
