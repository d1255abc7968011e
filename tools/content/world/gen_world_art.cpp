// gen_world_art: draws the pictures only maps and shop files name: a chip
// sheet and a background per area, the slime dungeon's item box sheet and the
// surface shop's pictures. Everything is computed from fixed numbers, so the
// output is the same on every run.
//
// Every chip sheet shares one layout, so a tile number means the same kind of
// thing in every area: content/maps/chips.layout names each tile's picture,
// attribute and legend character, and the shared legend (common.inc) is
// checked against it here, so the two cannot drift apart.
#include "canvas/canvas.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Colour = std::uint32_t; // 0xRRGGBB

constexpr Colour kKey = 0x00ff00; // the colour key: transparent where the game draws with transparency
constexpr Colour kOutline = 0x1a1c2c;
constexpr Colour kWhite = 0xf4f4f4;
constexpr int kChip = 32;
constexpr int kSheetChips = 16;

using canvas::Canvas;

// The sheets are painted in 0xRRGGBB colours, the colour key included.
void plot(Canvas& picture, int x, int y, Colour c) {
    picture.replace(x, y, canvas::hex(c));
}
// Packs the pixel back into 0xRRGGBB and drops its alpha, so the result can be compared directly
// with kKey and kOutline.
Colour colourAt(const Canvas& picture, int x, int y) {
    canvas::Rgba c = picture.get(x, y);
    return Colour(c.r) << 16 | Colour(c.g) << 8 | c.b;
}

// A 32x32 view into a sheet, so tile painters work in local coordinates.
struct Cell {
    Canvas& img;
    int ox, oy;
    // Points outside the cell are dropped, so a painter may draw past its edge without touching
    // the neighbouring tile. paintBrick() relies on this for the half bricks at the sides.
    void set(int x, int y, Colour c) {
        if (x >= 0 && y >= 0 && x < kChip && y < kChip) plot(img, ox + x, oy + y, c);
    }
    // Unlike set(), this does not check the range: a coordinate outside the cell would read
    // another tile's pixels. outline() tests the bounds before it asks.
    Colour get(int x, int y) const { return colourAt(img, ox + x, oy + y); }
    // A width or height of zero or less draws nothing, and whatever sticks out of the cell is
    // clipped by set().
    void rect(int x, int y, int w, int h, Colour c) {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) set(i, j, c);
    }
    // A one-pixel frame round the whole cell.
    void border(Colour c) {
        rect(0, 0, kChip, 1, c);
        rect(0, kChip - 1, kChip, 1, c);
        rect(0, 0, 1, kChip, c);
        rect(kChip - 1, 0, 1, kChip, c);
    }
    // Distances are measured from pixel centres, hence the 0.5. A centre of 16 lies between pixels
    // 15 and 16, the exact middle of the cell, so a disc there is symmetric: radius 14.5 fills
    // columns 2 to 29.
    void disc(double cx, double cy, double r, Colour c) {
        for (int j = 0; j < kChip; ++j)
            for (int i = 0; i < kChip; ++i)
                if ((i + 0.5 - cx) * (i + 0.5 - cx) + (j + 0.5 - cy) * (j + 0.5 - cy) <= r * r) set(i, j, c);
    }
    // Draws a dark outline around every non-key pixel that borders the key.
    void outline() {
        // The outline grows outward into the key and leaves the figure's own pixels alone, so
        // painters call it last. Where a figure touches the cell's edge no line is drawn on that
        // side, which lets neighbouring tiles join without a seam.
        std::vector<std::pair<int, int>> edge;
        for (int j = 0; j < kChip; ++j)
            for (int i = 0; i < kChip; ++i) {
                if (get(i, j) != kKey) continue;
                for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    int x = i + dx, y = j + dy;
                    // Pixels that already have the outline colour do not count as figure, so the
                    // line stays one pixel thick and a second call would add nothing.
                    if (x >= 0 && y >= 0 && x < kChip && y < kChip && get(x, y) != kKey &&
                        get(x, y) != kOutline) {
                        edge.push_back({i, j});
                        break;
                    }
                }
            }
        for (auto [x, y] : edge) set(x, y, kOutline);
    }
};

// Mixes a position and a seed into a repeatable number. The casts to unsigned make negative inputs
// usable, such as the brick index -1, and let the products wrap around instead of overflowing.
std::uint32_t hash(int x, int y, int seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Uses the low 16 bits only, so the result runs from 0 to 1 with both ends possible.
double noise01(int x, int y, int seed) {
    return (hash(x, y, seed) & 0xffff) / 65535.0;
}

// Scales the three channels by f, where 1 keeps the colour, and holds each within 0 to 255. A
// large factor therefore shifts the hue once a channel is full: 0xf0 times 1.25 would be 300 and
// stays at 255.
Colour shade(Colour c, double f) {
    auto ch = [&](int shift) {
        double v = ((c >> shift) & 0xff) * f;
        return static_cast<Colour>(v < 0 ? 0 : v > 255 ? 255 : v);
    };
    Colour r = (ch(16) << 16) | (ch(8) << 8) | ch(0);
    // A shaded colour that happens to hit the key would become a transparent spot, so it is moved
    // one step of green away.
    return r == kKey ? 0x00fe00 : r;
}

// Blends from a at t = 0 to b at t = 1, rounding each channel to the nearest value. For example
// 0x9a6a3a and 0xc08040 at 0.5 give 0xad753d. The channels are not clamped, so t must stay within
// 0 to 1, and unlike shade() the result may equal the key.
Colour mix(Colour a, Colour b, double t) {
    auto ch = [&](int shift) {
        double v = ((a >> shift) & 0xff) * (1 - t) + ((b >> shift) & 0xff) * t;
        return static_cast<Colour>(v + 0.5);
    };
    return (ch(16) << 16) | (ch(8) << 8) | ch(0);
}

// Colour theme of an area.
struct Theme {
    // The name becomes part of both output files of the theme, map_chip_ and map_bg_, so two
    // themes with one name would overwrite each other's pictures.
    const char* name; // file name part: map_chip_<name>.png
    Colour skyTop, skyBottom;
    Colour far, near; // background silhouettes
    Colour top;       // floor surface (grass, moss, carpet...)
    Colour earth;     // ground fill
    Colour brick;     // walls
    Colour accent;    // crystals, lamps, trims
    bool outdoor;     // sky with clouds instead of a cave ceiling
    // Feeds the noise in the tiles and the background, so changing it moves the stones, brick
    // shades, glints and hills of this area. ridge() also takes the number of its waves from it.
    int seed;
};

// The entries are filled in by position, so a new field in Theme must be added to each row in the
// same place. Two colours of equal type swapped by mistake would still compile.
const Theme kThemes[] = {
    {"surface", 0x4aa8ff, 0xbfe8ff, 0x7fb0d8, 0x4f9a5a, 0x5ac84a, 0x9a6a3a, 0xa8a8b0, 0xffd040, true, 1},
    {"practice", 0xf0c890, 0xffe8c0, 0xd8a868, 0xb8844a, 0xe0b070, 0xc89858, 0xd8b078, 0xff8040, false, 2},
    {"slime", 0x0a2a34, 0x1a5a60, 0x1c4a50, 0x10363c, 0x40d0b0, 0x2a6a70, 0x3a8088, 0x80fff0, false, 3},
    {"main", 0x1a2034, 0x3a4868, 0x2c3850, 0x222a40, 0x7088b0, 0x4a5870, 0x5a6c90, 0xffc060, false, 4},
    {"stone", 0xc8b088, 0xe8d8b8, 0xb09870, 0x907850, 0xd8c8a0, 0xa89068, 0xc8b490, 0x60a0ff, false, 5},
    {"fantasy", 0x301850, 0x8050a0, 0x60308a, 0x48206a, 0xff90d0, 0x7040a0, 0x9060c0, 0x80f0ff, false, 6},
    {"temple", 0x2a1808, 0x6a4818, 0x5a3a10, 0x40280a, 0xe8c040, 0x8a5a20, 0xb08030, 0xff6020, false, 7},
    {"earth", 0x0a0406, 0x4a1010, 0x3a0c0c, 0x200606, 0xc03020, 0x3a1a1a, 0x5a2424, 0xff9030, false, 8},
};

// ---- tile painters ---------------------------------------------------------

void paintEarth(Cell c, const Theme& t, int variant) {
    // Dividing by 3 gives patches of three by three pixels that share one brightness, between 0.8
    // and 1.05 of the earth colour. A different variant gives different patches from the same
    // theme.
    for (int j = 0; j < kChip; ++j)
        for (int i = 0; i < kChip; ++i) {
            double n = noise01(i / 3, j / 3, t.seed * 31 + variant);
            c.set(i, j, shade(t.earth, 0.8 + 0.25 * n));
        }
    // Four small stones, each a dark block with a light upper edge. The remainder plus 2 puts the
    // corner between 2 and 27, so the 3 by 2 block ends at column 29 and row 28 at the latest and
    // is never cut by the edge.
    for (int k = 0; k < 4; ++k) {
        int x = hash(k, variant, t.seed) % 26 + 2, y = hash(variant, k, t.seed) % 26 + 2;
        c.rect(x, y, 3, 2, shade(t.earth, 0.6));
        c.rect(x, y, 2, 1, shade(t.earth, 1.25));
    }
}

void paintFloor(Cell c, const Theme& t, bool leftEnd, bool rightEnd) {
    paintEarth(c, t, 1);
    for (int i = 0; i < kChip; ++i) {
        // The ragged lower rim of the surface layer: the depth is 7 to 9 pixels, or 10 if the
        // noise is exactly 1, and changes every two columns. The last pixel of each column is
        // darkened as a shadow on the earth.
        int depth = 7 + static_cast<int>(3 * noise01(i / 2, 0, t.seed + 17));
        for (int j = 0; j < depth; ++j)
            c.set(i, j, j < 2 ? shade(t.top, 1.25) : j < depth - 1 ? t.top : shade(t.top, 0.6));
    }
    // Drawn after the surface, so it covers the first of the two light rows and only the second
    // remains visible.
    c.rect(0, 0, kChip, 1, kOutline);
    if (leftEnd) c.rect(0, 0, 1, kChip, kOutline);
    if (rightEnd) c.rect(kChip - 1, 0, 1, kChip, kOutline);
}

// The dark lines are two pixels wide and lie inside the cell, because earth fills it completely
// and leaves no key for outline() to work on.
void paintEdgedEarth(Cell c, const Theme& t, bool left, bool right, bool bottom) {
    paintEarth(c, t, 2);
    if (left) c.rect(0, 0, 2, kChip, kOutline);
    if (right) c.rect(kChip - 2, 0, 2, kChip, kOutline);
    if (bottom) c.rect(0, kChip - 2, kChip, 2, kOutline);
}

void paintBrick(Cell c, const Theme& t, double light) {
    Colour base = shade(t.brick, light);
    // The whole cell first gets the joint colour. Each brick then takes a 16 by 8 slot but paints
    // only 14 by 6 of it, and the pixels left over form the joints.
    c.rect(0, 0, kChip, kChip, shade(base, 0.55));
    for (int row = 0; row < 4; ++row) {
        // Odd rows are shifted by half a brick. Their brick -1 starts at column -8, so only its
        // right half shows, and their brick 1 starts at 24 and shows its left half. In even rows
        // brick -1 falls wholly outside the cell.
        int offset = (row % 2) * 8;
        for (int b = -1; b < 2; ++b) {
            int x = b * 16 + offset;
            Colour face = shade(base, 0.9 + 0.2 * noise01(b, row, t.seed));
            c.rect(x + 1, row * 8 + 1, 14, 6, face);
            c.rect(x + 1, row * 8 + 1, 14, 1, shade(face, 1.25));
        }
    }
}

// The plank fills rows 1 to 8 over the full width. Row 0 stays key on purpose, as outline() needs
// it for the dark line along the top, and the area below stays see-through apart from the struts
// on the end tiles.
void paintOneWay(Cell c, const Theme& t, bool leftEnd, bool rightEnd) {
    c.rect(0, 0, kChip, kChip, kKey);
    Colour wood = mix(t.earth, 0xc08040, 0.5);
    c.rect(0, 1, kChip, 8, wood);
    c.rect(0, 1, kChip, 2, shade(wood, 1.3));
    for (int x = 4; x < kChip; x += 10) c.rect(x, 4, 2, 2, shade(wood, 0.6));
    if (leftEnd) c.rect(3, 9, 4, 10, shade(wood, 0.75));
    if (rightEnd) c.rect(25, 9, 4, 10, shade(wood, 0.75));
    c.outline();
}

void paintBreakable(Cell c, const Theme& t) {
    Colour base = mix(t.brick, 0xb0a090, 0.4);
    c.rect(0, 0, kChip, kChip, base);
    c.rect(1, 1, 30, 2, shade(base, 1.3));
    c.rect(1, 29, 30, 2, shade(base, 0.6));
    // cracks say "this one can be shot away"
    int cx[] = {6, 10, 15, 13, 18, 24, 27};
    // Together with the x values above, these are the seven corner points of one crack running
    // down the block. Both arrays must keep the same length as the loop's limit of 7.
    int cy[] = {4, 10, 14, 21, 26, 22, 29};
    for (int k = 0; k + 1 < 7; ++k) {
        // Each piece is drawn as nine samples from corner to corner. No two neighbouring corners
        // are more than 7 pixels apart on either axis, so a step moves at most one pixel and the
        // crack has no gaps. Corners further apart than 8 would need more steps.
        for (int s = 0; s <= 8; ++s) {
            int x = cx[k] + (cx[k + 1] - cx[k]) * s / 8, y = cy[k] + (cy[k + 1] - cy[k]) * s / 8;
            c.set(x, y, kOutline);
        }
    }
    c.border(kOutline);
}

void paintSpikes(Cell c, bool up) {
    c.rect(0, 0, kChip, kChip, kKey);
    for (int s = 0; s < 4; ++s) {
        int cx = s * 8 + 4;
        for (int j = 0; j < 24; ++j) {
            int half = j / 6;
            int y = up ? 31 - j : j;
            for (int i = -half; i <= half; ++i) c.set(cx + i, y, i < 0 ? 0xd0d8e0 : 0x8890a0);
        }
    }
    c.rect(0, up ? 28 : 0, kChip, 4, 0x606878);
    c.outline();
}

// The slab spans the full width and starts at row 0, so outline() can only add a line beneath it,
// in row 14. Platforms placed side by side thus read as one piece.
void paintPlatform(Cell c, const Theme& t, bool blinking) {
    c.rect(0, 0, kChip, kChip, kKey);
    Colour base = blinking ? mix(t.accent, 0xffffff, 0.2) : 0xc0c8d8;
    c.rect(0, 0, kChip, 14, base);
    c.rect(0, 0, kChip, 3, shade(base, 1.2));
    c.rect(0, 11, kChip, 3, shade(base, 0.6));
    for (int x = 3; x < kChip; x += 8) c.rect(x, 6, 3, 3, blinking ? 0xffffff : 0x6a7080);
    c.outline();
}

void paintMagicBlock(Cell c) {
    // The sum of i and j runs from 0 to 62 across the cell, so the blend goes from the first
    // colour in the upper left corner to the second in the lower right one.
    for (int j = 0; j < kChip; ++j)
        for (int i = 0; i < kChip; ++i) c.set(i, j, mix(0x6040e0, 0xc0a0ff, (i + j) / 62.0));
    c.rect(2, 2, 28, 2, 0xe8e0ff);
    c.rect(2, 2, 2, 28, 0xe8e0ff);
    c.rect(12, 12, 8, 8, 0xffffff);
    c.border(kOutline);
}

// Icons: bold shapes on a round plate so they read at a glance.
void iconPlate(Cell c, Colour plate) {
    // The lighter disc is one pixel smaller and sits one pixel higher than the dark one. Both
    // begin at row 2, but they end at rows 27 and 29, which leaves a shadow under the plate. The
    // plate has no outline yet: each icon calls outline() once its symbol is drawn.
    c.rect(0, 0, kChip, kChip, kKey);
    c.disc(16, 16, 14.5, shade(plate, 0.7));
    c.disc(16, 15, 13.5, plate);
}

void paintMessageIcon(Cell c) {
    iconPlate(c, 0x3070d0);
    c.rect(8, 8, 16, 12, kWhite); // speech bubble
    c.rect(10, 20, 4, 3, kWhite);
    c.rect(11, 11, 10, 2, 0x3070d0);
    c.rect(11, 15, 7, 2, 0x3070d0);
    c.outline();
}

void paintShopIcon(Cell c) {
    iconPlate(c, 0xe0a020);
    // The parts overlap, so their order matters: the pouch, then its neck and string, then the
    // coin on top with its mark.
    c.disc(16, 18, 8, 0xa05a20); // money pouch
    c.rect(12, 7, 8, 5, 0xa05a20);
    c.rect(11, 11, 10, 2, 0x60300a);
    c.disc(16, 18, 3.5, 0xffe060); // coin
    c.rect(15, 16, 2, 5, 0xc08000);
    c.outline();
}

void paintRecoveryStand(Cell c) {
    c.rect(0, 0, kChip, kChip, kKey);
    c.rect(6, 24, 20, 8, 0xd0c8c0); // pedestal under the recovery cube
    c.rect(6, 24, 20, 2, 0xffffff);
    c.rect(10, 14, 4, 4, 0xff5080); // heart
    c.rect(18, 14, 4, 4, 0xff5080);
    // This bar joins the two upper squares into one shape, and the narrower ones below form the
    // point. It ends at row 22, one row above the pedestal, and outline() turns that free row dark
    // so the two stay apart.
    c.rect(10, 16, 12, 3, 0xff5080);
    c.rect(12, 19, 8, 2, 0xff5080);
    c.rect(14, 21, 4, 2, 0xff5080);
    c.outline();
}

void paintReturnStand(Cell c) {
    c.rect(0, 0, kChip, kChip, kKey);
    c.rect(6, 24, 20, 8, 0xc0c8e0);
    c.rect(6, 24, 20, 2, 0xffffff);
    // The first step has width 0 and draws nothing, so the tip is two pixels wide at row 9. The
    // head widens to ten pixels at row 13, and the shaft starts just below it.
    for (int j = 0; j < 6; ++j) c.rect(16 - j, 8 + j, 2 * j, 1, 0x40a0ff); // arrow up: to the surface
    c.rect(13, 14, 6, 8, 0x40a0ff);
    c.outline();
}

void paintMoveIcon(Cell c) {
    iconPlate(c, 0x30a050);
    c.rect(8, 13, 10, 6, kWhite); // arrow: go elsewhere
    // The head is built from columns that shrink by two pixels each, from 14 at column 18 to 2 at
    // column 24, centred on the height of the shaft.
    for (int i = 0; i < 7; ++i) c.rect(18 + i, 9 + i, 1, 14 - 2 * i, kWhite);
    c.outline();
}

void paintHomeIcon(Cell c) {
    iconPlate(c, 0xd04040);
    // The roof widens from 4 to 18 pixels over eight rows. Its last row covers columns 7 to 24,
    // two more on each side than the wall below.
    for (int j = 0; j < 8; ++j) c.rect(16 - j - 2, 6 + j, 2 * j + 4, 1, 0x802020); // roof
    c.rect(9, 14, 14, 11, 0xf8f0e0);
    c.rect(14, 18, 4, 7, 0x804020);
    c.outline();
}

void paintStopper(Cell c, const Theme& t) {
    c.rect(0, 0, kChip, kChip, kKey);
    c.rect(13, 8, 6, 24, 0xa0a0a8);
    c.rect(10, 6, 12, 4, t.accent);
    c.outline();
}

void paintDecoration(Cell c, const Theme& t, int kind) {
    c.rect(0, 0, kChip, kChip, kKey);
    switch (kind) {
    case 0: // tuft
        // Blades alternate between 10 and 14 pixels in height. Start and length change by the same
        // 4, so they all end at the bottom of the cell and stand on the tile below.
        for (int k = 0; k < 5; ++k)
            c.rect(6 + k * 4, 22 - (k % 2) * 4, 2, 10 + (k % 2) * 4, shade(t.top, 0.9));
        break;
    case 1: // flower
        c.rect(15, 18, 2, 14, 0x2a8a30);
        c.disc(16, 16, 5, t.accent);
        c.disc(16, 16, 2, 0xffffff);
        break;
    case 2: // torch
        c.rect(14, 14, 4, 18, 0x6a4020);
        c.disc(16, 10, 5, 0xff8020);
        c.disc(16, 11, 3, 0xffe060);
        break;
    case 3: // crystal
        // The integer division widens the shape every third row, from 2 pixels at row 14 to 12 at
        // row 29, which gives stepped facets. The blend stops at 0.75, so the bottom never becomes
        // pure white.
        for (int j = 0; j < 16; ++j)
            c.rect(16 - j / 3, 14 + j, 2 * (j / 3) + 2, 1, mix(t.accent, 0xffffff, j / 20.0));
        break;
    case 4: // arrow sign
        c.rect(14, 16, 4, 16, 0x6a4020);
        c.rect(6, 8, 18, 9, 0xc89050);
        for (int i = 0; i < 5; ++i) c.rect(24 + i, 8 + i, 1, 9 - 2 * i, 0xc89050);
        break;
    }
    c.outline();
}

// Fills the whole cell with a darkened background colour and leaves no key, so no outline follows.
// Only the sign of side matters: negative puts an earth wall on the left, positive one on the
// right, zero none.
void paintShaft(Cell c, const Theme& t, int side) {
    for (int j = 0; j < kChip; ++j)
        for (int i = 0; i < kChip; ++i)
            c.set(i, j, shade(t.near, 0.35 + 0.1 * noise01(i / 4, j / 4, t.seed)));
    if (side < 0) c.rect(0, 0, 4, kChip, shade(t.earth, 0.5));
    if (side > 0) c.rect(28, 0, 4, kChip, shade(t.earth, 0.5));
}

void paintBackDecoration(Cell c, const Theme& t, int kind) {
    c.rect(0, 0, kChip, kChip, kKey);
    // There are six pictures, and higher numbers start over: 6 and 12 give the bush again, 7 the
    // rock. The layout can therefore use the names back-decoration-6 to back-decoration-12 without
    // a painter of their own.
    switch (kind % 6) {
    case 0: // bush / moss clump
        c.disc(16, 22, 10, shade(t.top, 0.75));
        c.disc(10, 24, 7, shade(t.top, 0.85));
        // Cuts the round bottoms flat by putting the key back. It has to happen before outline(),
        // which then draws the ground line into the cleared row next to the leaves.
        c.rect(0, 30, kChip, 2, kKey);
        break;
    case 1: // rock
        c.disc(16, 26, 8, shade(t.brick, 0.9));
        c.rect(0, 31, kChip, 1, kKey);
        break;
    case 2: // fence / railing
        for (int x = 2; x < kChip; x += 10) c.rect(x, 12, 4, 20, 0xb08050);
        c.rect(0, 16, kChip, 3, 0xb08050);
        break;
    case 3: // window / lamp
        c.rect(8, 6, 16, 20, shade(t.brick, 0.5));
        c.rect(10, 8, 12, 16, t.accent);
        c.rect(15, 8, 2, 16, shade(t.brick, 0.5));
        break;
    case 4: // hanging chain
        for (int y = 0; y < kChip; y += 6) c.rect(14, y, 4, 4, 0x909098);
        break;
    case 5: // stalactite
        // The mirror of a pile: 13 pixels wide at the ceiling, one pixel at row 19. The width is
        // always odd, which keeps the tip centred on column 16.
        for (int j = 0; j < 20; ++j)
            c.rect(16 - (20 - j) / 3, j, 2 * ((20 - j) / 3) + 1, 1, shade(t.brick, 0.8));
        break;
    }
    c.outline();
}

// One door takes two tiles, one above the other. Frame and wood use the same columns in both and
// reach the shared edge, so no dark line appears between them. The sign colour is used by the
// upper half only, so the lower one may be given any value.
void paintDoor(Cell c, const Theme& t, bool top, Colour sign) {
    c.rect(0, 0, kChip, kChip, kKey);
    Colour frame = shade(t.brick, 0.8);
    Colour wood = 0x8a5428;
    if (top) {
        c.rect(2, 4, 28, 28, frame);
        c.rect(6, 8, 20, 24, wood);
        c.disc(16, 14, 5, sign);
    } else {
        c.rect(2, 0, 28, 32, frame);
        c.rect(6, 0, 20, 32, wood);
        c.rect(21, 12, 3, 3, 0xffe060);
    }
    c.outline();
}

void paintPortal(Cell c, const Theme& t, bool top) {
    c.rect(0, 0, kChip, kChip, kKey);
    for (int j = 0; j < kChip; ++j)
        for (int i = 4; i < 28; ++i) {
            double y = top ? j + 2 : j + 34;
            // A distance from the portal's middle: 0 is white, 1 is the rim, and beyond that the
            // key shows. The upper half adds a term that shrinks down to row 16 and rounds the
            // top: at row 0 it is 0.89, leaving only columns 15 to 17, while further down columns
            // 5 to 27 are filled.
            double d = std::abs(i - 16) / 12.0 + (top ? std::max(0.0, (18 - y) / 18.0) : 0);
            if (d < 1) c.set(i, j, mix(0xffffff, t.accent, d));
        }
    c.outline();
}

void paintCrate(Cell crate) {
    crate.rect(0, 0, kChip, kChip, 0xa06a30);
    crate.rect(2, 2, 28, 28, 0xc08848);
    for (int k = 0; k < 28; ++k) crate.rect(2 + k, 2 + k, 2, 1, 0xa06a30);
    crate.rect(0, 0, kChip, 1, kOutline);
    crate.rect(0, 31, kChip, 1, kOutline);
}

// The wall a boss's defeat removes.
void paintSealedWall(Cell sealed, const Theme& t) {
    paintBrick(sealed, t, 0.6);
    // The smaller dark disc covers the middle of the bright one, which leaves a ring in the
    // theme's accent colour.
    sealed.disc(16, 16, 7, shade(t.accent, 0.8));
    sealed.disc(16, 16, 4, kOutline);
}

void paintBars(Cell bars) {
    bars.rect(0, 0, kChip, kChip, kKey);
    // The spacing of 8 divides the cell width evenly, so the bars keep their rhythm across
    // neighbouring tiles.
    for (int x = 3; x < kChip; x += 8) bars.rect(x, 0, 3, kChip, 0x7a808a);
    bars.outline();
}

using Painter = void (*)(Cell, const Theme&);

// The painter of each picture name the chip layout may use.
struct NamedPainter {
    // Compared as a whole and case-sensitively with the last word of a layout line.
    const char* picture;
    // A plain function pointer: the table's lambdas capture nothing and so convert to it. Painters
    // that need more than the cell and theme get their fixed arguments inside the lambda.
    Painter paint;
};

// clang-format off
const NamedPainter kPainters[] = {
    {"empty", [](Cell, const Theme&) {}},
    {"magic-block", [](Cell c, const Theme&) { paintMagicBlock(c); }},
    {"moving-platform", [](Cell c, const Theme& t) { paintPlatform(c, t, false); }},
    {"blinking-platform", [](Cell c, const Theme& t) { paintPlatform(c, t, true); }},
    {"message-icon", [](Cell c, const Theme&) { paintMessageIcon(c); }},
    {"shop-icon", [](Cell c, const Theme&) { paintShopIcon(c); }},
    {"recovery-stand", [](Cell c, const Theme&) { paintRecoveryStand(c); }},
    {"return-stand", [](Cell c, const Theme&) { paintReturnStand(c); }},
    {"move-icon", [](Cell c, const Theme&) { paintMoveIcon(c); }},
    {"home-icon", [](Cell c, const Theme&) { paintHomeIcon(c); }},
    {"stopper", [](Cell c, const Theme& t) { paintStopper(c, t); }},
    {"tuft", [](Cell c, const Theme& t) { paintDecoration(c, t, 0); }},
    {"flower", [](Cell c, const Theme& t) { paintDecoration(c, t, 1); }},
    {"torch", [](Cell c, const Theme& t) { paintDecoration(c, t, 2); }},
    {"crystal", [](Cell c, const Theme& t) { paintDecoration(c, t, 3); }},
    {"arrow-sign", [](Cell c, const Theme& t) { paintDecoration(c, t, 4); }},
    {"shaft-left", [](Cell c, const Theme& t) { paintShaft(c, t, -1); }},
    {"shaft", [](Cell c, const Theme& t) { paintShaft(c, t, 0); }},
    {"shaft-right", [](Cell c, const Theme& t) { paintShaft(c, t, 1); }},
    {"bush", [](Cell c, const Theme& t) { paintBackDecoration(c, t, 0); }},
    {"rock", [](Cell c, const Theme& t) { paintBackDecoration(c, t, 1); }},
    {"fence", [](Cell c, const Theme& t) { paintBackDecoration(c, t, 2); }},
    {"window", [](Cell c, const Theme& t) { paintBackDecoration(c, t, 3); }},
    {"chain", [](Cell c, const Theme& t) { paintBackDecoration(c, t, 4); }},
    {"stalactite", [](Cell c, const Theme& t) { paintBackDecoration(c, t, 5); }},
    {"back-decoration-6", [](Cell c, const Theme& t) { paintBackDecoration(c, t, 6); }},
    {"back-decoration-7", [](Cell c, const Theme& t) { paintBackDecoration(c, t, 7); }},
    {"back-decoration-8", [](Cell c, const Theme& t) { paintBackDecoration(c, t, 8); }},
    {"back-decoration-9", [](Cell c, const Theme& t) { paintBackDecoration(c, t, 9); }},
    {"back-decoration-10", [](Cell c, const Theme& t) { paintBackDecoration(c, t, 10); }},
    {"back-decoration-11", [](Cell c, const Theme& t) { paintBackDecoration(c, t, 11); }},
    {"back-decoration-12", [](Cell c, const Theme& t) { paintBackDecoration(c, t, 12); }},
    {"floor-left-end", [](Cell c, const Theme& t) { paintFloor(c, t, true, false); }},
    {"floor", [](Cell c, const Theme& t) { paintFloor(c, t, false, false); }},
    {"floor-right-end", [](Cell c, const Theme& t) { paintFloor(c, t, false, true); }},
    {"floor-both-ends", [](Cell c, const Theme& t) { paintFloor(c, t, true, true); }},
    {"earth", [](Cell c, const Theme& t) { paintEarth(c, t, 3); }},
    {"earth-dark", [](Cell c, const Theme& t) { paintEarth(c, t, 4); }},
    {"brick", [](Cell c, const Theme& t) { paintBrick(c, t, 1.0); }},
    {"brick-dark", [](Cell c, const Theme& t) { paintBrick(c, t, 0.75); }},
    {"one-way-left-end", [](Cell c, const Theme& t) { paintOneWay(c, t, true, false); }},
    {"one-way", [](Cell c, const Theme& t) { paintOneWay(c, t, false, false); }},
    {"one-way-right-end", [](Cell c, const Theme& t) { paintOneWay(c, t, false, true); }},
    {"breakable-block", [](Cell c, const Theme& t) { paintBreakable(c, t); }},
    {"spikes", [](Cell c, const Theme&) { paintSpikes(c, true); }},
    {"ceiling-spikes", [](Cell c, const Theme&) { paintSpikes(c, false); }},
    {"portal-top", [](Cell c, const Theme& t) { paintPortal(c, t, true); }},
    {"portal-bottom", [](Cell c, const Theme& t) { paintPortal(c, t, false); }},
    {"pillar", [](Cell c, const Theme& t) { paintBrick(c, t, 1.15); }},
    {"earth-lower-edge", [](Cell c, const Theme& t) { paintEdgedEarth(c, t, false, false, true); }},
    {"earth-left-edge", [](Cell c, const Theme& t) { paintEdgedEarth(c, t, true, false, false); }},
    {"earth-right-edge", [](Cell c, const Theme& t) { paintEdgedEarth(c, t, false, true, false); }},
    {"metal-block", [](Cell c, const Theme& t) { paintBrick(c, t, 1.3); }},
    {"crate", [](Cell c, const Theme&) { paintCrate(c); }},
    {"sealed-wall", [](Cell c, const Theme& t) { paintSealedWall(c, t); }},
    {"iron-bars", [](Cell c, const Theme&) { paintBars(c); }},
    {"door-top", [](Cell c, const Theme& t) { paintDoor(c, t, true, 0x40d060); }},
    {"door-bottom", [](Cell c, const Theme& t) { paintDoor(c, t, false, 0); }},
    {"shop-door-top", [](Cell c, const Theme& t) { paintDoor(c, t, true, 0xffd040); }},
    {"inn-door-top", [](Cell c, const Theme& t) { paintDoor(c, t, true, 0xff5080); }},
    {"notice-door-top", [](Cell c, const Theme& t) { paintDoor(c, t, true, 0x60a0ff); }},
};
// clang-format on

// One line of the chip layout (content/maps/chips.layout).
struct LayoutTile {
    // Counts the sheet row by row with 16 tiles to a row, so 17 is the second tile of the second
    // row.
    int tile = 0;
    int attribute = 0;
    char legend = '~'; // '~': none
    std::string picture;
    // Kept so that checkLegend() can point to the layout line in its messages, long after the file
    // was read.
    int line = 0;
};

// Gives nullptr for an unknown name. readLayout() refuses such lines, which is why paintSheet()
// can call the result without testing it.
Painter painterFor(const std::string& picture) {
    for (const NamedPainter& p : kPainters)
        if (picture == p.picture) return p.paint;
    return nullptr;
}

// Reads the layout; false, with the file and line, for a line it cannot use.
bool readLayout(const std::string& path, std::vector<LayoutTile>& out) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "gen_world_art: %s: cannot open\n", path.c_str());
        return false;
    }
    int number = 0;
    for (std::string text; std::getline(in, text);) {
        ++number;
        std::istringstream words(text);
        LayoutTile t;
        std::string legend;
        // Blank lines and comments do not start with a number, so they end up here and are
        // skipped. The first test also guards the second, which would otherwise index with npos.
        // Any other text falls through, and as the stream has already failed, the next check
        // reports it.
        if (!(words >> t.tile)) {
            if (text.find_first_not_of(" \t\r") == std::string::npos ||
                text[text.find_first_not_of(" \t")] == '#')
                continue;
        }
        // The legend must be a single character, with '~' for none, and the tile must lie within 0
        // to 255. A line such as "17 0 ~ flower" passes; words after the picture are ignored.
        if (!(words >> t.attribute >> legend >> t.picture) || legend.size() != 1 || t.tile < 0 ||
            t.tile >= kSheetChips * kSheetChips || !painterFor(t.picture)) {
            std::fprintf(
                stderr,
                "gen_world_art: %s:%d: needs \"tile attribute legend picture\" with a known picture\n",
                path.c_str(), number);
            return false;
        }
        t.legend = legend[0];
        t.line = number;
        out.push_back(t);
    }
    return true;
}

// The shared legend (common.inc) must name each tile as the layout does.
bool checkLegend(const std::string& layoutPath, const std::vector<LayoutTile>& layout,
                 const std::string& incPath) {
    std::ifstream in(incPath);
    if (!in) {
        std::fprintf(stderr, "gen_world_art: %s: cannot open\n", incPath.c_str());
        return false;
    }
    std::map<char, int> legend;
    // Starts at 0, so a tile that no attr line covers is treated as having attribute 0 and must
    // say so in the layout too.
    std::vector<int> attr(kSheetChips * kSheetChips, 0);
    for (std::string text; std::getline(in, text);) {
        std::istringstream words(text);
        std::string key, a, eq;
        int value = 0;
        words >> key;
        // Lines that begin with another word are ignored. If a character is named twice, the later
        // line wins.
        if (key == "legend" && words >> a >> value && a.size() == 1) legend[a[0]] = value;
        // Reads lines such as "attr 10-20 = 3". The equals sign needs blanks around it, because it
        // is read as a word of its own, though its text is not checked.
        if (key == "attr" && words >> a >> eq >> value) {
            int from = std::atoi(a.c_str()), to = from;
            // atoi() stops at the dash, so "10-20" gives 10 first and 20 from the part behind the
            // dash. The search starts at the second character, so a leading minus is not mistaken
            // for a range.
            if (size_t dash = a.find('-', 1); dash != std::string::npos) to = std::atoi(a.c_str() + dash + 1);
            // The range is cut to the 256 tiles of a sheet, and later lines overwrite earlier
            // ones, so a wide range can be followed by exceptions.
            for (int t = std::max(from, 0); t <= to && t < static_cast<int>(attr.size()); ++t)
                attr[t] = value;
        }
    }
    // The loop goes on after a mismatch so that one run lists them all. It checks from the
    // layout's side only: a legend character in the shared file that the layout never uses is not
    // reported.
    bool ok = true;
    for (const LayoutTile& t : layout) {
        if (attr[t.tile] != t.attribute) {
            std::fprintf(stderr, "gen_world_art: %s:%d: tile %d has attribute %d, but %s gives %d\n",
                         layoutPath.c_str(), t.line, t.tile, t.attribute, incPath.c_str(), attr[t.tile]);
            ok = false;
        }
        if (t.legend != '~' && (!legend.count(t.legend) || legend[t.legend] != t.tile)) {
            std::fprintf(stderr, "gen_world_art: %s:%d: %s does not name tile %d with '%c'\n",
                         layoutPath.c_str(), t.line, incPath.c_str(), t.tile, t.legend);
            ok = false;
        }
    }
    return ok;
}

// The remainder gives the column and the quotient the row, so tile 35 goes to pixel (96, 64).
// Tiles the layout does not list keep whatever the sheet was filled with, which is the key in
// main().
void paintSheet(const Theme& theme, const std::vector<LayoutTile>& layout, Canvas& sheet) {
    for (const LayoutTile& t : layout)
        painterFor(t.picture)(Cell{sheet, (t.tile % kSheetChips) * kChip, (t.tile / kSheetChips) * kChip},
                              theme);
}

// ---- backgrounds -------------------------------------------------------------

constexpr int kBgW = 640, kBgH = 480;
constexpr double kTwoPi = 6.283185307179586;

// A ridge line that repeats every 640 pixels, so the picture wraps.
double ridge(int x, double base, double amp, int seed) {
    double v = 0;
    for (int k = 1; k <= 4; ++k) {
        double phase = noise01(k, seed, 99) * kTwoPi;
        // Each wave completes a whole number of turns over the 640 pixels, which is what makes
        // both ends meet. Seed 4 gives 2, 4, 6 and 8 turns. Dividing by k makes the faster waves
        // flatter; in total they can move the line by at most about 2.08 times amp.
        v += std::sin(kTwoPi * k * (seed % 3 + 1) * x / kBgW + phase) / k;
    }
    return base + amp * v;
}

void paintBackground(const Theme& t, Canvas& bg) {
    // The sky covers the whole picture first, and everything after it is painted over from back to
    // front.
    for (int y = 0; y < kBgH; ++y)
        for (int x = 0; x < kBgW; ++x) plot(bg, x, y, mix(t.skyTop, t.skyBottom, y / double(kBgH)));
    if (t.outdoor) {
        for (int k = 0; k < 7; ++k) { // clouds
            int cx = hash(k, 1, t.seed) % kBgW, cy = 40 + hash(k, 2, t.seed) % 160;
            for (int y = cy - 20; y < cy + 20; ++y)
                for (int x = cx - 60; x < cx + 60; ++x) {
                    // An ellipse of 60 by 18 pixels whose limit is wobbled by a sine along x, so
                    // the edge looks puffy. The upper half is white, the lower slightly blue.
                    double dx = (x - cx) / 60.0, dy = (y - cy) / 18.0;
                    double bump = 0.25 * std::sin(x * 0.15);
                    // A cloud may cross the left or right edge; the remainder brings it back in on
                    // the other side, as the picture has to wrap. Adding the width first keeps the
                    // value positive, since x is never below -60.
                    if (dx * dx + dy * dy < 1 + bump && y > 0)
                        plot(bg, (x + kBgW) % kBgW, y, dy < 0 ? 0xffffff : 0xe8f4ff);
                }
        }
    } else {
        for (int x = 0; x < kBgW; ++x) { // ceiling
            // The ceiling hangs down between 20 and 90 pixels. The noise gives steps 16 pixels
            // wide, and the sine makes exactly three turns, so it too meets itself at the edge.
            double h = 40 + 30 * noise01(x / 16, 0, t.seed) + 20 * std::sin(kTwoPi * x / kBgW * 3);
            for (int y = 0; y < h; ++y) plot(bg, x, y, shade(t.near, 0.8));
        }
        for (int k = 0; k < 24; ++k) { // glints
            int gx = hash(k, 3, t.seed) % kBgW, gy = 80 + hash(k, 4, t.seed) % 240;
            plot(bg, gx, gy, t.accent);
            plot(bg, gx + 1, gy, shade(t.accent, 0.7));
        }
    }
    // The hills come last and so hide the lower part of whatever the sky holds, including glints
    // that fall below the ridge line.
    for (int x = 0; x < kBgW; ++x) {
        double far = ridge(x, 300, 40, t.seed);
        // The shifted seed gives the near ridge other phases and another number of waves, so it
        // does not simply copy the far one.
        double near = ridge(x, 380, 30, t.seed + 5);
        for (int y = 0; y < kBgH; ++y) {
            // y grows downward, so "greater" means below the ridge. The near hills are tested
            // first and win wherever the two lines cross. The last case is a bright rim two pixels
            // high on top of the far hills.
            if (y > near)
                plot(bg, x, y, shade(t.near, 0.9 + 0.1 * noise01(x / 8, y / 8, t.seed)));
            else if (y > far)
                plot(bg, x, y, t.far);
            else if (y > far - 2)
                plot(bg, x, y, shade(t.far, 1.2));
        }
    }
    // mix() does not avoid the key colour as shade() does, so the finished picture is treated once
    // as a whole, with the same replacement green.
    bg.swapColour(canvas::hex(kKey), canvas::hex(0x00fe00));
}

// ---- item box sheet ------------------------------------------------------------

void paintBoxSheet(Canvas& sheet, Colour body, Colour trim) {
    // Four frames side by side, from closed to fully open. The chest stays in place and only the
    // lid moves, so the frames can be shown in turn without a jump.
    for (int f = 0; f < 4; ++f) {
        Cell c{sheet, f * kChip, 0};
        c.rect(0, 0, kChip, kChip, kKey);
        c.rect(3, 14, 26, 16, body); // chest
        c.rect(3, 14, 26, 2, shade(body, 1.3));
        c.rect(14, 14, 4, 16, trim);
        int lidLift = f * 4; // 0 closed ... 12 open
        // Half the lift is used, so the lid's top is at row 6, 4, 2 and 0. The last frame thus
        // just fits into the cell, with a gap of 6 rows between lid and chest.
        c.rect(3, 6 - lidLift / 2, 26, 8, shade(body, 1.15));
        c.rect(3, 6 - lidLift / 2, 26, 2, trim);
        // Painted over the chest's upper rows and its trim, and one row taller with each frame: 4,
        // 5 and 6.
        if (f > 0) c.rect(5, 14, 22, 3 + f, 0xfff0a0); // the glow of what is inside
        if (f == 0) c.rect(14, 16, 4, 4, 0xffe060);    // the lock a key opens
        c.outline();
    }
}

// ---- shop pictures -----------------------------------------------------------------

// The keeper is drawn additively, so the shop leaves a dark alcove behind her
// (centred on x 200, where the game puts the keeper) for her colours to show.
constexpr int kKeeperW = 200, kKeeperH = 300;
// Shared by both shop pictures: the counter is drawn here, and the keeper is cut off at the same
// height. Moving it shifts both.
constexpr int kCounterY = 400;

void paintShopBackground(Canvas& bg) {
    for (int y = 0; y < kBgH; ++y)
        for (int x = 0; x < kBgW; ++x) {
            // Planks 40 pixels wide alternate between two browns. The test below puts a dark line
            // between them and another across every 80 rows.
            Colour plank = (x / 40) % 2 ? 0x8a6038 : 0x946a40;
            plot(bg, x, y, (y % 80 == 0 || x % 40 == 0) ? 0x6a4424 : plank);
        }
    // the alcove: a dark doorway with a lamp-lit rim
    bg.fillRect(80, 120, 240, kCounterY - 120, canvas::hex(0x4a2e16));
    // The ellipse has the same left and right limits as the rectangle below it, 80 and 320, so
    // together they form an arch. The dark pair after it is 10 pixels narrower on each side, and
    // what remains visible is the rim.
    bg.fillEllipse(200, 140, 120, 60, canvas::hex(0x4a2e16));
    bg.fillRect(90, 130, 220, kCounterY - 130, canvas::hex(0x0c0806));
    bg.fillEllipse(200, 150, 110, 52, canvas::hex(0x0c0806));
    for (int s = 0; s < 3; ++s) { // shelves with potions and keys
        int sy = 130 + s * 85;
        bg.fillRect(370, sy, 250, 8, canvas::hex(0x4a2a10));
        bg.fillRect(370, sy + 8, 250, 3, canvas::hex(0x2a1808));
        for (int j = 0; j < 6; ++j) {
            int x = 382 + j * 40;
            // Adding the shelf number moves the colour sequence by one per shelf, so equal jars do
            // not stand above each other.
            Colour jar = (j + s) % 3 == 0 ? 0xd04050 : (j + s) % 3 == 1 ? 0x4070d0 : 0xe0c040;
            bg.fillEllipse(x + 12, sy - 12, 11, 12, canvas::hex(kOutline));
            // The jar is two pixels smaller in each radius than the dark ellipse before it, which
            // leaves an even outline. The outer one reaches down to the shelf's top edge.
            bg.fillEllipse(x + 12, sy - 12, 9, 10, canvas::hex(jar));
            bg.fillEllipse(x + 9, sy - 16, 3, 3, canvas::hex(0xffffff));
            bg.fillRect(x + 8, sy - 30, 8, 8, canvas::hex(0xd8c8a8));
        }
    }
    // a hanging sign with a coin on it
    bg.fillRect(420, 22, 4, 30, canvas::hex(0x3a2410));
    bg.fillRect(560, 22, 4, 30, canvas::hex(0x3a2410));
    // The board runs from 400 to 584, which puts its middle at 492, where the coin is centred.
    // Moving one means moving the other.
    bg.fillRect(400, 46, 184, 44, canvas::hex(0x3a2410));
    bg.fillRect(404, 50, 176, 36, canvas::hex(0xc89050));
    bg.fillEllipse(492, 68, 14, 14, canvas::hex(0x8a6000));
    bg.fillEllipse(492, 68, 11, 11, canvas::hex(0xffd040));
    bg.fillRect(490, 60, 4, 16, canvas::hex(0xc08000));
    // the counter
    bg.fillRect(0, kCounterY, kBgW, 10, canvas::hex(0xd09858));
    bg.fillRect(0, kCounterY + 10, kBgW, 70, canvas::hex(0x7a4a22));
    for (int x = 20; x < kBgW; x += 80) bg.fillRect(x, kCounterY + 20, 50, 50, canvas::hex(0x6a3e1a));
    bg.swapColour(canvas::hex(kKey), canvas::hex(0x00fe00));
}

void paintShopKeeper(Canvas& k) {
    // Black is "nothing" in an additive draw; the figure ends at the counter.
    const int counter = kKeeperH - (kBgH - kCounterY); // her picture's row at the counter top
    const Colour skin = 0xf0c8a0, skinShade = 0xd8a880, hair = 0x8a3a20, hairLight = 0xb85a30;
    const Colour dress = 0x3a60b8, dressShade = 0x2a4690, apron = 0xe8e8f0, ribbon = 0xe04060;
    // hair behind
    k.fillEllipse(100, 92, 62, 70, canvas::hex(kOutline));
    // There is no outline() for this picture. Instead a dark ellipse is drawn first and a slightly
    // smaller coloured one over it, and the same is done for the body, the face and the eyes.
    k.fillEllipse(100, 92, 60, 68, canvas::hex(hair));
    k.fillRect(42, 92, 116, 90, canvas::hex(hair));
    // body
    k.fillEllipse(100, 230, 70, 80, canvas::hex(kOutline));
    k.fillEllipse(100, 230, 68, 78, canvas::hex(dress));
    k.fillEllipse(72, 236, 24, 60, canvas::hex(dressShade));
    k.fillEllipse(100, 238, 38, 62, canvas::hex(apron));
    k.fillRect(62, 176, 76, 10, canvas::hex(apron));
    k.fillEllipse(100, 176, 16, 8, canvas::hex(ribbon));
    // neck and face
    k.fillRect(88, 140, 24, 24, canvas::hex(skinShade));
    // The face comes after the back hair and the neck and covers parts of both; the fringe has to
    // follow it to lie on the forehead.
    k.fillEllipse(100, 100, 46, 50, canvas::hex(kOutline));
    k.fillEllipse(100, 100, 44, 48, canvas::hex(skin));
    k.fillEllipse(100, 128, 30, 16, canvas::hex(skin));
    // fringe
    k.fillEllipse(100, 64, 48, 24, canvas::hex(hair));
    k.fillEllipse(76, 74, 16, 14, canvas::hex(hair));
    k.fillEllipse(124, 74, 16, 14, canvas::hex(hair));
    k.fillEllipse(86, 58, 14, 6, canvas::hex(hairLight));
    // eyes, cheeks, smile
    for (int side : {-1, 1}) {
        double ex = 100 + side * 18;
        k.fillEllipse(ex, 104, 8, 11, canvas::hex(kOutline));
        k.fillEllipse(ex, 106, 6, 8, canvas::hex(0x30a060));
        // The offset is not mirrored with side, so both highlights sit on the left of their eye,
        // as if lit from one direction.
        k.fillEllipse(ex - 2, 101, 2.5, 3, canvas::hex(0xffffff));
        k.fillEllipse(100 + side * 28, 122, 7, 4, canvas::hex(0xf09090));
    }
    k.fillRect(94, 130, 12, 3, canvas::hex(0xa03040));
    k.fillRect(96, 133, 8, 2, canvas::hex(0xa03040));
    // a ribbon in her hair
    k.fillEllipse(138, 50, 14, 10, canvas::hex(ribbon));
    k.fillEllipse(154, 58, 12, 9, canvas::hex(ribbon));
    k.fillEllipse(146, 54, 5, 5, canvas::hex(0xff80a0));
    // The counter row works out as 300 - (480 - 400) = 220. The dress reaches further down than
    // that, so rows 220 to 299 are blackened at the end; painting them earlier would let the body
    // cover them again.
    for (int y = counter; y < kKeeperH; ++y)
        for (int x = 0; x < kKeeperW; ++x) plot(k, x, y, 0x000000);
}

// Reports a failure and returns it instead of stopping, so the caller can go on with the other
// pictures.
bool save(const Canvas& picture, const std::string& path) {
    bool ok = canvas::savePng(picture, path, canvas::black);
    if (!ok) std::fprintf(stderr, "gen_world_art: cannot write %s\n", path.c_str());
    return ok;
}

} // namespace

// Returns 2 for a wrong call, 1 if the layout is refused or a picture could not be written, and 0
// otherwise.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: gen_world_art DATADIR CHIPS.layout COMMON.inc\n");
        return 2;
    }
    std::string dir = argv[1];
    std::vector<LayoutTile> layout;
    // Both checks run before the first picture is drawn, so a layout that disagrees with the
    // shared legend leaves the output directory as it was. The order matters too: checkLegend()
    // uses tile numbers as indexes, and readLayout() has limited them.
    if (!readLayout(argv[2], layout) || !checkLegend(argv[2], layout, argv[3])) return 1;
    bool ok = true;
    for (const Theme& t : kThemes) {
        Canvas sheet(kChip * kSheetChips, kChip * kSheetChips, canvas::hex(kKey));
        paintSheet(t, layout, sheet);
        // save() stands on the left of && so that it runs even when an earlier picture has failed,
        // while ok still remembers that failure.
        ok = save(sheet, dir + "/map_chip_" + t.name + ".png") && ok;
        Canvas bg(kBgW, kBgH, canvas::black);
        paintBackground(t, bg);
        ok = save(bg, dir + "/map_bg_" + t.name + ".png") && ok;
    }
    Canvas box(kChip * 4, kChip, canvas::hex(kKey));
    paintBoxSheet(box, 0x2a8a80, 0xd0d060);
    ok = save(box, dir + "/map_box_slime.png") && ok;
    Canvas shop(kBgW, kBgH, canvas::black);
    paintShopBackground(shop);
    ok = save(shop, dir + "/map_shop_bg01.png") && ok;
    // Starts black because the area around the figure must add nothing when she is drawn.
    Canvas keeper(kKeeperW, kKeeperH, canvas::black);
    paintShopKeeper(keeper);
    ok = save(keeper, dir + "/map_shop_keeper01.png") && ok;
    return ok ? 0 : 1;
}
