// Enemy sheets: one drawing per kind, coloured per variant. Sheets are a
// single row of frames facing right (the game mirrors them).
#include "art.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace art {
namespace {

constexpr double pi = std::numbers::pi;

struct Tint {
    Rgba main, shade, light;
};

// Derives three tones from one palette colour, so a variant needs a single name. The shade keeps
// 62% of the brightness, a channel of 200 becoming 124, and the light tone lies halfway to the
// palette's white.
Tint tintOf(Rgba base) {
    return {base, scaleBrightness(base, 0.62), mix(base, pal("white"), 0.5)};
}

// Frames of w x h sprite pixels (half the frame size in the file).
using FrameDrawer = std::function<void(Canvas&, int frame)>;

// Runs draw once per frame on a fresh clear canvas and joins the results in one row. finishSprite
// doubles each cell, so five 32 x 32 frames make a 320 x 64 sheet. Drawers that look up a table by
// frame have no bounds check, so frames must not exceed the table's length.
Canvas sheetOf(int frames, int w, int h, const FrameDrawer& draw) {
    std::vector<Canvas> cells;
    for (int f = 0; f < frames; ++f) {
        Canvas c(w, h);
        draw(c, f);
        // Outlining happens before the cells are joined; on the finished sheet a shape at a cell's
        // edge would draw its border into the neighbouring frame.
        cells.push_back(finishSprite(c));
    }
    return makeSheet(cells, frames, 1);
}

void eyePair(Canvas& c, double x, double y, double gap, Rgba colour = pal("outline")) {
    c.fillRect(int(x), int(y), 1, 2, colour);
    c.fillRect(int(x + gap), int(y), 1, 2, colour);
}

// ---- slimes --------------------------------------------------------------
void drawSlime(Canvas& c, int frame, Tint t, bool crowned) {
    static const double squash[5] = {0, 0.25, 0.5, 0.75, 1};
    double s = squash[frame];
    // Widening and flattening go together: rx runs from 9.5 to 12 while ry drops from 8.5 to 6, so
    // the slime seems to keep its bulk.
    double rx = 9.5 + 2.5 * s, ry = 8.5 - 2.5 * s;
    // Deriving the centre from ry keeps the bottom at y = 32, the canvas edge, in each frame: the
    // centre is 23.5 when round and 26 when flat.
    double cy = 32 - ry;
    c.fillEllipse(16, cy, rx, ry, t.main);
    c.fillRect(int(16 - rx + 1), int(cy), int(2 * rx - 2), int(32 - cy), t.main);
    c.fillEllipse(16, 31, rx - 1, 1.5, t.shade);
    c.fillEllipse(12.5, cy - ry * 0.45, 2.5, 1.6, t.light);
    c.put(11, int(cy - ry * 0.5), pal("white"));
    double eyeY = cy - 1;
    c.fillRect(17, int(eyeY), 2, 3, pal("white"));
    c.fillRect(21, int(eyeY), 2, 3, pal("white"));
    c.fillRect(18, int(eyeY + 1), 1, 2, pal("outline"));
    c.fillRect(22, int(eyeY + 1), 1, 2, pal("outline"));
    c.fillRect(19, int(eyeY + 4), 3, 1, t.shade);
    if (crowned) {
        // Tied to the top of the body, the crown sinks with the squash: top is 11 in frame 0 and
        // 16 in frame 4.
        double top = cy - ry - 4;
        c.fillPolygon({{11, top + 5},
                       {11, top},
                       {13.5, top + 2.5},
                       {16, top - 1},
                       {18.5, top + 2.5},
                       {21, top},
                       {21, top + 5}},
                      pal("gold"));
        c.put(16, int(top + 2), pal("red"));
        c.fillRect(11, int(top + 4), 10, 1, pal("gold_dark"));
    }
}

// ---- bees ------------------------------------------------------------------
void drawBee(Canvas& c, int frame, Tint t) {
    // wings
    if (frame == 0)
        c.fillEllipse(7, 4, 2.5, 3.5, pal("light"));
    else
        c.fillEllipse(5.5, 6.5, 3.5, 2, pal("light"));
    c.fillEllipse(7.5, 9.5, 4.5, 3.3, t.main);
    for (int x : {5, 8}) c.fillRect(x, 7, 1, 6, pal("outline"));
    c.fillPolygon({{2.5, 9}, {0.5, 10}, {2.5, 11}}, pal("outline"));
    c.fillCircle(12.5, 8.5, 2.6, pal("black_body"));
    c.put(13, 8, pal("white"));
    c.line(12, 5.5, 13.5, 3.5, pal("outline"));
}

// ---- skeletons ----------------------------------------------------------------
void drawSkeleton(Canvas& c, int frame, Rgba bone, Rgba glow) {
    double phase = (frame - 2) / 2.0; // -1 .. 1 stride
    Rgba boneShade = scaleBrightness(bone, 0.75);
    // legs
    c.line(15, 21, 15 - 3 * phase, 31, boneShade, 1.5);
    c.line(17, 21, 17 + 3 * phase, 31, bone, 1.5);
    // The feet use the same offsets as the leg ends above, so both must change together. At phase
    // -1 the legs cross, ending at 18 and 14; at phase 1 they are spread to 12 and 20.
    c.fillRect(int(14 - 3 * phase), 30, 3, 2, boneShade);
    c.fillRect(int(16 + 3 * phase), 30, 3, 2, bone);
    c.fillEllipse(16, 20.5, 3.5, 1.5, bone); // pelvis
    c.line(16, 11, 16, 20, bone, 1.5);       // spine
    for (int r = 0; r < 3; ++r) c.fillEllipse(16, 12.5 + 2.2 * r, 4 - 0.5 * r, 0.8, bone);
    // back arm swings against the front leg; front arm holds a bone club
    c.line(14, 12, 12 + 2 * phase, 18, boneShade, 1.3);
    c.line(18, 12, 21, 16, bone, 1.3);
    // The grip at (21, 17) stays put while the far end moves with phase, and the knob on the next
    // line has to use the same phase to stay attached.
    c.line(21, 17, 26, 9 + phase, pal("brown"), 1.6);
    c.fillCircle(26.5, 8.5 + phase, 1.6, pal("brown"));
    // skull
    c.fillEllipse(17, 6, 5, 4.5, bone);
    c.fillRect(15, 9, 5, 3, bone);
    c.fillRect(17, 5, 2, 2, pal("outline"));
    c.fillRect(20, 5, 2, 2, pal("outline"));
    c.put(17, 5, glow);
    c.put(20, 5, glow);
    c.fillRect(16, 10, 5, 1, boneShade);
}

// ---- wisps ------------------------------------------------------------------------
void drawFlame(Canvas& c, double cx, double cy, double r, int frame, Tint t) {
    // The tip leans left on even frames and right on odd ones, which is the whole flicker; the
    // circle drawn later covers the flat base. Points above the canvas are allowed, since put
    // clips them: the boss's tip lies at 17 - 11 * 2.3 = -8.3.
    double sway = frame % 2 == 0 ? -1.5 : 1;
    c.fillPolygon(
        {{cx - r, cy}, {cx - r * 0.3 + sway, cy - r * 2.3}, {cx + r * 0.5, cy - r * 0.7}, {cx + r, cy}},
        t.main);
    c.fillCircle(cx, cy, r, t.main);
    c.fillCircle(cx + 0.5, cy + 0.5, r * 0.6, t.light);
}

void drawWisp(Canvas& c, int frame, Tint t) {
    drawFlame(c, 16, 18, 8, frame, t);
    eyePair(c, 16, 16, 4);
    // a few embers around it
    c.put(frame ? 6 : 7, frame ? 10 : 24, t.light);
    // The two embers move in opposite directions: the left one goes up from row 24 to 10 as this
    // one drops from 9 to 22.
    c.put(frame ? 26 : 25, frame ? 22 : 9, t.light);
}

void drawWispBoss(Canvas& c, int frame, Tint t) {
    drawFlame(c, 16, 17, 11, frame, t);
    // angry eyes and a mouth
    c.fillPolygon({{13, 13}, {17, 15}, {13, 17}}, pal("outline"));
    c.fillPolygon({{24, 13}, {20, 15}, {24, 17}}, pal("outline"));
    // The mouth goes from wide to round: its half-sizes are 3.5 x 1.5, then 3 x 2, then 2.5 x 2.5.
    c.fillEllipse(18.5, 22, 3.5 - frame * 0.5, 1.5 + frame * 0.5, pal("outline"));
    // orbiting little flames
    for (int k = 0; k < 3; ++k) {
        // Each frame turns the ring by 40 degrees and the flames stand 120 apart, so after three
        // frames each flame has reached its neighbour's place and the loop closes without a jump.
        // A different frame count needs a different divisor.
        double a = frame * 2 * pi / 9 + k * 2 * pi / 3;
        c.fillCircle(16 + 13 * std::cos(a), 17 + 12 * std::sin(a), 2, t.light);
    }
}

// ---- bats and the cat-bat ------------------------------------------------------------
void drawWings(Canvas& c, double cx, double cy, double span, double lift, Rgba colour) {
    for (int side : {-1, 1}) {
        // y grows downwards, so a positive lift raises the tip and a negative one lowers it; side
        // mirrors the wing about cx.
        double tipX = cx + side * span, tipY = cy - lift;
        // the membrane hangs below the line from body to tip
        double sag = std::max(3.0, 4.0 + lift * 0.3);
        c.fillPolygon({{cx, cy - 1},
                       {tipX, tipY},
                       {tipX - side * 1, tipY + sag},
                       {cx + side * span * 0.6, cy + 2},
                       {cx + side * span * 0.3, cy + 3},
                       {cx, cy + 2}},
                      colour);
    }
}

void drawBat(Canvas& c, int frame, Tint t) {
    static const double lift[3] = {5, 0, -4};
    drawWings(c, 8, 8, 7, lift[frame], t.shade);
    c.fillCircle(8.5, 8.5, 3.2, t.main);
    c.fillPolygon({{6, 6}, {6.5, 3}, {8, 5.5}}, t.main);
    c.fillPolygon({{9.5, 5.5}, {11, 3}, {11, 6}}, t.main);
    c.put(9, 8, pal("red_light"));
    c.put(11, 8, pal("red_light"));
}

void drawCatBat(Canvas& c, int frame, Tint t) {
    // Runs 8, 5, 2, -1, -4 over the five frames, a single downstroke that starts above the wing
    // joint and ends below it.
    double lift = 8 - frame * 3;
    drawWings(c, 16, 16, 15, lift, t.shade);
    c.fillEllipse(16, 19, 7, 6, t.main); // body
    c.fillCircle(17, 12, 6, t.main);     // head
    c.fillPolygon({{11.5, 9}, {12, 3}, {15.5, 7}}, t.main);
    c.fillPolygon({{18.5, 7}, {22, 3}, {22.5, 9}}, t.main);
    c.put(13, 6, pal("blush"));
    c.put(21, 6, pal("blush"));
    c.fillEllipse(18, 14.5, 2.5, 1.6, t.light); // muzzle
    c.fillRect(15, 11, 2, 2, pal("gold"));
    c.fillRect(19, 11, 2, 2, pal("gold"));
    c.put(16, 11, pal("outline"));
    c.put(20, 11, pal("outline"));
    c.put(18, 14, pal("blush")); // nose
    c.put(17, 15, pal("outline"));
    c.put(19, 15, pal("outline"));
    c.fillPolygon({{10, 22}, {4, 26 + frame * 0.5}, {5, 24}}, t.shade); // tail
}

// ---- rats -----------------------------------------------------------------------------
void drawRat(Canvas& c, int frame, Tint t) {
    // Frame 0 stands still, 1 and 2 swing the legs apart, and 3 and 4 swing them past each other:
    // the legs end at 11 and 21 in frame 2, at 17 and 15 in frame 4.
    static const double stride[5] = {0, 1.5, 3, -1.5, -3};
    double s = stride[frame];
    c.line(9, 25, 3, 20 - s * 0.3, pal("blush"), 1.2); // tail
    // Starts where the previous segment ends; the s term must be the same in both or the tail
    // comes apart.
    c.line(3, 20 - s * 0.3, 4, 14, pal("blush"), 1.2);
    c.line(14, 26, 14 - s, 31, t.shade, 2);
    c.line(18, 26, 18 + s, 31, t.main, 2);
    c.fillEllipse(16, 21, 6.5, 7.5, t.main);
    c.fillEllipse(17.5, 22, 3.5, 5, t.light);      // belly
    c.line(20, 17, 23, 20 + s * 0.5, t.main, 1.8); // arm with a claw
    c.fillCircle(19, 10, 5, t.main);
    c.fillPolygon({{22, 8}, {27.5, 11}, {22, 13}}, t.main); // snout
    c.put(27, 11, pal("blush"));
    c.fillCircle(15.5, 5.5, 2.5, t.main); // ear
    c.fillCircle(15.5, 5.5, 1.2, pal("blush"));
    c.fillRect(21, 9, 1, 2, pal("red"));
    c.line(24, 12, 28, 13, pal("light"));
}

// ---- witch ------------------------------------------------------------------------------
void drawWitch(Canvas& c, int frame) {
    // One full sine turn takes five frames, matching the frame count of her sheet, so the bob
    // repeats smoothly.
    double bob = std::sin(frame * 2 * pi / 5) * 1.2;
    // The parts below are placed relative to y0, so the figure moves as one. The base of 1 keeps
    // the hat's tip near row 0 when bob falls to about -1.14.
    double y0 = 1 + bob;
    Rgba robe = pal("white"), robeShade = pal("light"), trim = pal("purple");
    // robe flowing into a tail, no feet: she floats
    double wave = std::sin(frame * 2 * pi / 5 + 1) * 1.5;
    c.fillPolygon({{12, 13 + y0},
                   {21, 13 + y0},
                   {24, 25 + y0},
                   {17 + wave, 29 + y0},
                   {10 + wave, 30 + y0},
                   {9, 24 + y0}},
                  robe);
    c.line(9.5, 24 + y0, 23.5, 25 + y0, trim, 1.2);
    c.fillPolygon({{12, 13 + y0}, {15, 13 + y0}, {13, 24 + y0}, {10, 24 + y0}}, robeShade);
    // arm raised with a glowing orb
    c.line(19, 15 + y0, 24, 13 + y0, robe, 2);
    c.fillCircle(25.5, 12.5 + y0, 2, pal("pink"));
    c.put(25, 12 + int(y0), pal("white"));
    // head, silver hair and the tall hat
    c.fillEllipse(16, 12 + y0, 5, 3, pal("light")); // hair
    c.fillCircle(17, 10 + y0, 3.6, pal("skin"));
    c.fillRect(18, int(9 + y0), 1, 2, pal("purple_dark"));
    c.fillRect(20, int(9 + y0), 1, 2, pal("purple_dark"));
    c.fillEllipse(16, 6.5 + y0, 8, 1.6, robe); // brim
    c.fillPolygon({{11.5, 6.5 + y0}, {20.5, 6.5 + y0}, {15, -1 + y0 + 1}, {12, -0.5 + y0}}, robe);
    c.line(12, 5.5 + y0, 20, 5.5 + y0, trim, 1);
    c.put(16, int(3 + y0), pal("gold"));
}

void drawWitchWarp(Canvas& c, int frame) {
    // frame 0 is almost the whole witch, frame 3 a lone sparkle
    Canvas witch(c.width(), c.height());
    drawWitch(witch, 0);
    for (int y = 0; y < c.height(); ++y) {
        // Frame 0 loses each fourth row and frame 1 each second one; later frames keep none. The
        // missing rows do not stay clear in the sheet: sheetOf outlines the result, so the gaps
        // between kept pixels become outline-coloured stripes.
        bool keep = frame == 0 ? y % 4 != 3 : frame == 1 ? y % 2 == 0 : false;
        for (int x = 0; x < c.width(); ++x)
            if (keep) c.put(x, y, witch.get(x, y));
    }
    if (frame >= 2) {
        double h = frame == 2 ? 13 : 6;
        c.fillEllipse(16, 16, frame == 2 ? 2 : 1, h, pal("pink"));
        c.fillEllipse(16, 16, 0.6, h * 0.8, pal("white"));
    }
    for (int k = 0; k < 4; ++k) {
        double a = k * pi / 2 + frame * 0.6;
        double r = 6 + frame * 3;
        c.put(int(16 + r * std::cos(a)), int(16 + r * std::sin(a)), pal("white"));
    }
}

// ---- snakes ---------------------------------------------------------------------------------
void drawSnake(Canvas& c, int frame, Tint t) {
    // Gives -1.5, 0 and 1.5 over three frames. The coil and the foot of the neck have no sway, so
    // the snake leans from a fixed base; the parts above must carry the offset to stay joined.
    double sway = (frame - 1) * 1.5;
    c.fillEllipse(14, 29, 9, 3, t.shade);
    c.fillEllipse(15, 27, 7, 2.6, t.main);
    c.line(11, 26, 12 + sway, 18, t.main, 4);
    c.line(12 + sway, 18, 17 + sway, 12, t.main, 4);
    c.line(12.5 + sway, 23, 14 + sway, 17, t.light, 1.3); // belly
    c.fillEllipse(20 + sway, 11, 5, 3.3, t.main);
    c.fillRect(int(21 + sway), 9, 1, 2, pal("gold"));
    c.line(24.5 + sway, 12, 27.5 + sway, 12 + (frame == 1 ? 1 : 0), pal("red"));
    for (int k = 0; k < 3; ++k) c.put(int(10 + 4 * k), 28, t.light);
}

// ---- monoliths -----------------------------------------------------------------------------
void drawMonolith(Canvas& c, int frame, Rgba rune) {
    double bob = std::sin(frame * 2 * pi / 6);
    // Truncating keeps the stone on whole rows: 2.87 gives 2 and 1.13 gives 1, so the stone and
    // its rune shift together, by one row at most.
    int top = int(2 + bob);
    // The double literals are needed: an int expression such as top + 3 inside a Point's braces is
    // a narrowing conversion and does not compile.
    c.fillPolygon({{10, top + 3.0}, {16, top + 0.0}, {22, top + 3.0}, {22, top + 27.0}, {10, top + 27.0}},
                  pal("grey"));
    c.fillRect(10, top + 3, 3, 24, pal("dark"));
    c.fillRect(19, top + 4, 2, 22, pal("light"));
    // Uses the same sine as the bob, moved into 0..1, so the rune is brightest while the stone is
    // in its lower position and dimmest while it is raised.
    double glow = 0.5 + 0.5 * std::sin(frame * 2 * pi / 6);
    Rgba lit = mix(scaleBrightness(rune, 0.85), mix(rune, pal("white"), 0.6), glow);
    // a rune: circle with a cross
    c.ring(16, top + 12, 4, 1.5, lit);
    c.fillRect(15, top + 6, 2, 15, lit);
    c.fillRect(13, top + 21, 6, 1, lit);
    c.fillEllipse(16, 31, 5 - bob, 0.8, scaleBrightness(pal("dark"), 0.7)); // shadow below
}

// ---- fireballs ---------------------------------------------------------------------------
void drawFireball(Canvas& c, int frame, Tint t, Rgba core) {
    // Odd frames move the outer tip down one pixel and stretch the inner tip one pixel further
    // left, so the tail flickers behind a steady ball.
    double flick = (frame % 2) * 1.0;
    c.fillPolygon({{0.5, 8 + flick - 1}, {9, 4}, {9, 12}}, t.shade);
    c.fillPolygon({{2.5 - flick, 8}, {9, 5}, {9, 11}}, t.main);
    c.fillCircle(10, 8, 4.5, t.main);
    c.fillCircle(10.5, 8, 3, t.light);
    c.fillCircle(11, 8, 1.5, core);
    c.put(int(3 + frame), frame % 2 ? 4 : 12, t.light);
}

// ---- mushrooms ---------------------------------------------------------------------------
void drawMushroom(Canvas& c, int frame, Tint t) {
    static const double hop[5] = {0, 1, 2, 1.5, 0.5};
    double h = hop[frame];
    // Only frame 0, on the ground, is squashed: the stem's vertical radius shrinks from 6 to 5 and
    // the cap comes down one pixel to meet it.
    double squashy = frame == 0 ? 1 : 0;
    c.fillRect(12, int(29 - h), 3, 2, pal("brown_dark")); // feet
    c.fillRect(18, int(29 - h), 3, 2, pal("brown_dark"));
    c.fillEllipse(16.5, 23 - h, 5.5, 6 - squashy, pal("bone")); // stem
    c.fillRect(16, int(21 - h), 1, 2, pal("outline"));
    c.fillRect(19, int(21 - h), 1, 2, pal("outline"));
    c.put(17, int(25 - h), pal("blush"));
    c.fillEllipse(16, 13 - h + squashy, 12, 8, t.main); // cap
    c.fillRect(4, int(14 - h + squashy), 25, 3, t.main);
    c.fillRect(4, int(16 - h + squashy), 25, 1, t.shade);
    // The first entry has to name std::tuple, because the loop deduces its element type from it;
    // bare braces alone would not compile.
    for (auto [x, y, r] : {std::tuple{10.0, 10.0, 2.0}, {17.0, 8.0, 2.5}, {23.0, 12.0, 1.8}})
        c.fillCircle(x, y - h + squashy, r, pal("white"));
}

// ---- the invisible dropper and its shower ---------------------------------------------------
void drawInvisible(Canvas& c) {
    // almost nothing: a faint glint betrays it
    c.put(7, 7, pal("light"));
    c.put(9, 8, pal("white"));
}

void drawShower(Canvas& c, int frame) {
    // A new generator with the same seed for each frame repeats the same 14 drops, so only the
    // frame term moves them. Adding or reordering calls to rng would change the pattern.
    Random rng(17);
    c.fillRect(6, 0, 3, 80, pal("blue_light"));
    c.fillRect(7, 0, 1, 80, pal("white"));
    for (int k = 0; k < 14; ++k) {
        int x = 3 + rng.below(10);
        // Drops fall nine rows per frame and re-enter at the top: a drop at 75 is at 84 % 80 = 4
        // in frame 1.
        int y = (rng.below(80) + frame * 9) % 80;
        c.fillRect(x, y, 1, 3, pal("cyan"));
    }
    c.fillEllipse(7.5, 77, 4, 2.5, pal("magic"));
}

// ---- dragon head --------------------------------------------------------------------------------
void drawDragonHead(Canvas& c, int frame) {
    // Half a sine wave over frames 0 to 8, so the mouth is shut at both ends of the sheet and
    // widest in frame 4. That fits nine frames; another count needs another divisor.
    double open = std::sin(frame * pi / 8) * 5; // 0 closed .. 5 wide .. closed
    Rgba scale = pal("red_dark"), scaleLight = pal("red"), belly = pal("orange");
    c.fillPolygon({{1, 10}, {8, 6}, {14, 9}, {12, 22}, {1, 24}}, scale);                       // neck
    c.fillEllipse(12, 13, 8, 7, scale);                                                        // skull
    c.fillPolygon({{12, 8}, {29, 12}, {30, 16}, {14, 17}}, scale);                             // upper jaw
    // The hinge end takes a fifth of the opening and the front all of it, so the jaw appears to
    // rotate rather than slide down.
    c.fillPolygon({{13, 18 + open * 0.2}, {28, 17 + open}, {27, 20 + open}, {12, 23}}, belly); // lower jaw
    // The threshold keeps the inside of the mouth out of the closed frames, including the last
    // one, where the computed sine may be a hair off zero.
    if (open > 0.5) {
        c.fillPolygon({{15, 17}, {29, 16}, {27, 17 + open}, {15, 18 + open * 0.3}}, pal("outline"));
        for (int x = 18; x < 28; x += 3) c.fillRect(x, 16, 1, 1, pal("white"));
        c.fillCircle(21, 17 + open * 0.5, std::min(open, 2.5) * 0.6, pal("orange"));
    }
    c.fillPolygon({{8, 8}, {3, 1}, {11, 6}}, pal("gold")); // horns
    c.fillPolygon({{12, 7}, {10, 0}, {15, 6}}, pal("gold_dark"));
    c.fillEllipse(16, 10, 2, 1.5, pal("yellow"));
    c.fillRect(16, 9, 1, 2, pal("outline"));
    c.put(27, 12, pal("outline"));
    for (int k = 0; k < 3; ++k) c.fillCircle(5 + 3 * k, 14 + 2 * k, 1, scaleLight);
}

// ---- needle trap ------------------------------------------------------------------------------
void drawNeedleTrap(Canvas& c) {
    for (int k = 0; k < 8; ++k) {
        double a = k * pi / 4;
        // Needles run from radius 3 to 7.5, which just fits the 16-pixel canvas; the hub of radius
        // 4.5 drawn afterwards hides their inner ends.
        c.line(8 + 3 * std::cos(a), 8 + 3 * std::sin(a), 8 + 7.5 * std::cos(a), 8 + 7.5 * std::sin(a),
               pal("light"), 1.2);
    }
    c.fillCircle(8, 8, 4.5, pal("dark"));
    c.fillCircle(7, 7, 1.5, pal("grey"));
    c.put(6, 6, pal("white"));
}

struct Variant {
    const char* file;
    const char* colour;
};

} // namespace

namespace {

// The slime dungeon's slimes and the main dungeon's bees.
void writeSlimesAndBees(Output& out) {
    const std::pair<const char*, const char*> slimes[] = {
        {"enemy_スライム_青.png", "blue"},       {"enemy_スライム_緑.png", "grass"},
        {"enemy_スライム_赤.png", "red"},        {"enemy_スライム_金.png", "gold"},
        {"enemy_スライム_黒.png", "black_body"}, {"enemy_スライム_紫.png", "purple"}};
    for (auto [file, colour] : slimes) {
        Tint t = tintOf(pal(colour));
        // Capturing t by reference works because sheetOf calls the lambda before it returns. The 5
        // must match the squash table in drawSlime.
        out.png(file, sheetOf(5, 32, 32, [&](Canvas& c, int f) { drawSlime(c, f, t, false); }));
    }
    Tint king = tintOf(pal("pink"));
    out.png("enemy_スライムボス.png",
            sheetOf(5, 32, 32, [&](Canvas& c, int f) { drawSlime(c, f, king, true); }));

    const std::pair<const char*, const char*> bees[] = {{"enemy_ビー_黄.png", "yellow"},
                                                        {"enemy_ビー_青.png", "blue_light"},
                                                        {"enemy_ビー_赤.png", "red_light"},
                                                        {"enemy_ビー_黒.png", "purple_dark"}};
    for (auto [file, colour] : bees) {
        Tint t = tintOf(pal(colour));
        // drawBee's coordinates assume this 16 x 16 canvas, so the two have to change together.
        // Two doubled frames give a 64 x 32 picture.
        out.png(file, sheetOf(2, 16, 16, [&](Canvas& c, int f) { drawBee(c, f, t); }));
    }
}

// Cat bat and rats.
void writeCaveBeasts(Output& out) {
    Tint catBat = tintOf(pal("brown"));
    out.png("enemy_キャットバット_茶.png",
            sheetOf(5, 32, 32, [&](Canvas& c, int f) { drawCatBat(c, f, catBat); }));

    const std::pair<const char*, const char*> rats[] = {
        {"enemy_ラット_茶.png", "wood"}, {"enemy_ラット_紫.png", "purple"}, {"enemy_ラット_青.png", "blue"}};
    for (auto [file, colour] : rats) {
        Tint t = tintOf(pal(colour));
        out.png(file, sheetOf(5, 32, 32, [&](Canvas& c, int f) { drawRat(c, f, t); }));
    }
}

// The witch, her warp, the wisps and their lord, bats and snakes.
void writeWitchesAndWisps(Output& out) {
    out.png("enemy_ウィッチ_白.png", sheetOf(5, 32, 32, [](Canvas& c, int f) { drawWitch(c, f); }));
    out.png("enemy_ウィッチワープ_白.png", sheetOf(4, 32, 32, [](Canvas& c, int f) { drawWitchWarp(c, f); }));

    const std::pair<const char*, const char*> wisps[] = {{"enemy_ウィスプ_緑.png", "grass"},
                                                         {"enemy_ウィスプ_赤.png", "red"},
                                                         {"enemy_ウィスプ_青.png", "blue"}};
    for (auto [file, colour] : wisps) {
        Tint t = tintOf(pal(colour));
        out.png(file, sheetOf(2, 32, 32, [&](Canvas& c, int f) { drawWisp(c, f, t); }));
    }
    Tint wispBoss = tintOf(pal("purple"));
    out.png("enemy_ウィスプボス.png",
            sheetOf(3, 32, 32, [&](Canvas& c, int f) { drawWispBoss(c, f, wispBoss); }));

    const std::pair<const char*, const char*> bats[] = {
        {"enemy_バット_灰.png", "grey"}, {"enemy_バット_青.png", "blue"}, {"enemy_バット_茶.png", "brown"}};
    for (auto [file, colour] : bats) {
        Tint t = tintOf(pal(colour));
        out.png(file, sheetOf(3, 16, 16, [&](Canvas& c, int f) { drawBat(c, f, t); }));
    }

    const std::pair<const char*, const char*> snakes[] = {{"enemy_スネーク_青.png", "blue"},
                                                          {"enemy_スネーク_茶.png", "wood"},
                                                          {"enemy_スネーク_紫.png", "purple"}};
    for (auto [file, colour] : snakes) {
        Tint t = tintOf(pal(colour));
        out.png(file, sheetOf(3, 32, 32, [&](Canvas& c, int f) { drawSnake(c, f, t); }));
    }
}

// Skeletons, monoliths and fireballs.
void writeGuardians(Output& out) {
    const std::tuple<const char*, const char*, const char*> skeletons[] = {
        {"enemy_スケルトン_白.png", "bone", "red_light"},
        {"enemy_スケルトン_青.png", "blue_light", "cyan"},
        {"enemy_スケルトン_赤.png", "red_light", "yellow"}};
    for (auto [file, colour, eyes] : skeletons) {
        // std::string makes this compare the text, not two pointers. The tinted variants go 60% of
        // the way from bone to their colour, so some of the bone tone remains.
        Rgba bone = std::string(colour) == "bone" ? pal("bone") : mix(pal("bone"), pal(colour), 0.6);
        Rgba glow = pal(eyes);
        out.png(file, sheetOf(5, 32, 32, [&](Canvas& c, int f) { drawSkeleton(c, f, bone, glow); }));
    }

    const std::pair<const char*, const char*> monoliths[] = {{"enemy_モノリス_赤.png", "red_light"},
                                                             {"enemy_モノリス_緑.png", "grass_light"},
                                                             {"enemy_モノリス_青.png", "cyan"}};
    for (auto [file, colour] : monoliths) {
        Rgba rune = pal(colour);
        out.png(file, sheetOf(6, 32, 32, [&](Canvas& c, int f) { drawMonolith(c, f, rune); }));
    }

    const std::tuple<const char*, const char*, const char*> fireballs[] = {
        {"enemy_火の玉_赤.png", "red", "yellow"},
        {"enemy_火の玉_緑.png", "grass", "grass_light"},
        {"enemy_火の玉_青.png", "blue", "cyan"}};
    for (auto [file, colour, core] : fireballs) {
        Tint t = tintOf(pal(colour));
        Rgba coreColour = pal(core);
        out.png(file, sheetOf(4, 16, 16, [&](Canvas& c, int f) { drawFireball(c, f, t, coreColour); }));
    }
}

// Mushrooms, the invisible one and its shower, the dragon head and the needle trap.
void writeDeepDwellers(Output& out) {
    const std::pair<const char*, const char*> mushrooms[] = {
        {"enemy_きのこ_茶.png", "brown"}, {"enemy_きのこ_青.png", "blue"}, {"enemy_きのこ_緑.png", "grass"}};
    for (auto [file, colour] : mushrooms) {
        Tint t = tintOf(pal(colour));
        out.png(file, sheetOf(5, 32, 32, [&](Canvas& c, int f) { drawMushroom(c, f, t); }));
    }

    // The invisible one keeps no outline: it must stay all but unseen.
    Canvas invisible(16, 16);
    drawInvisible(invisible);
    // Skipping finishSprite leaves out the doubling along with the border, so enlarged is called
    // here to keep the same pixel size as the other sprites.
    out.png("enemy_透明.png", invisible.enlarged(pixelScale));
    out.png("enemy_シャワー.png", sheetOf(3, 16, 80, [](Canvas& c, int f) { drawShower(c, f); }));
    out.png("enemy_ドラゴンヘッド.png", sheetOf(9, 32, 32, [](Canvas& c, int f) { drawDragonHead(c, f); }));

    Canvas trap(16, 16);
    drawNeedleTrap(trap);
    out.png("enemy_ニードルトラップ.png", finishSprite(trap));
}

} // namespace

// Needs loadPalette to have run, since the drawers look up colours by name. A picture that cannot
// be saved does not stop the others; out remembers the failure.
void writeEnemyPictures(Output& out) {
    writeSlimesAndBees(out);
    writeCaveBeasts(out);
    writeWitchesAndWisps(out);
    writeGuardians(out);
    writeDeepDwellers(out);
}

} // namespace art
