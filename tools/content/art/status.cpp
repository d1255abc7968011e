// Pictures of the status display, items, icons, cursors, the item box and
// the floating cubes.
#include "art.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <numbers>

namespace art {
namespace {

constexpr double pi = std::numbers::pi;

// Shade and light tones are derived from the one colour passed in, so the drawings below need just
// a single colour argument.
Rgba shadeOf(Rgba c) {
    return scaleBrightness(c, 0.62);
}
Rgba lightOf(Rgba c) {
    return mix(c, pal("white"), 0.5);
}

// ---- little drawings shared by icons and pickups -------------------------------
void coin(Canvas& c, double cx, double cy, double r, Rgba colour, double turn = 1.0) {
    // The turn is the cosine of the turning angle. Its sign is dropped because the back looks like
    // the front, and the floor of 0.6 keeps a sliver visible when the coin is edge-on.
    double rx = std::max(0.6, r * std::abs(turn));
    c.fillEllipse(cx, cy, rx, r, shadeOf(colour));
    // The face is smaller than the dark disc below it and moved up and left, so the rim shows
    // thicker at the lower right. The 0.5 floor keeps the width positive for narrow coins.
    c.fillEllipse(cx - 0.3, cy - 0.3, std::max(0.5, rx - 0.8), r - 0.8, colour);
    if (rx > 1.5)
        c.fillRect(int(cx - 0.5), int(cy - r * 0.45), 1, std::max(1, int(r * 0.9)), lightOf(colour));
}

void heart(Canvas& c, double cx, double cy, double size, Rgba colour) {
    c.fillCircle(cx - size * 0.5, cy - size * 0.25, size * 0.55, colour);
    c.fillCircle(cx + size * 0.5, cy - size * 0.25, size * 0.55, colour);
    // The top edge reaches 1.05 * size to each side, just where the lobes end (0.5 + 0.55), so
    // lobes and point join without a step.
    c.fillPolygon({{cx - size * 1.05, cy - size * 0.1}, {cx + size * 1.05, cy - size * 0.1}, {cx, cy + size}},
                  colour);
    c.fillCircle(cx - size * 0.55, cy - size * 0.4, size * 0.2, lightOf(colour));
}

void star(Canvas& c, double cx, double cy, double r, double angle, Rgba colour) {
    std::vector<Point> points;
    for (int k = 0; k < 10; ++k) {
        // Ten points 36 degrees apart alternate between tip and notch. The -pi / 2 puts the first
        // tip straight up when angle is 0.
        double rr = k % 2 ? r * 0.45 : r;
        double a = angle - pi / 2 + k * pi / 5;
        points.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
    }
    c.fillPolygon(points, colour);
}

void key(Canvas& c, double x, double y, Rgba colour) { // about 8 x 5, ring on the left
    c.fillCircle(x + 2, y + 2.5, 2.3, colour);
    c.fillCircle(x + 2, y + 2.5, 0.8, noColour);
    // The hole has to be cut after the disc is drawn, or the disc would fill it again.
    c.replace(int(x + 2), int(y + 2), noColour);
    // The shaft is five pixels long, with a long and a short tooth hanging from it; positions are
    // truncated, so a fractional x or y moves the key in whole pixels.
    c.fillRect(int(x + 4), int(y + 2), 5, 1, colour);
    c.fillRect(int(x + 7), int(y + 3), 1, 2, colour);
    c.fillRect(int(x + 5), int(y + 3), 1, 1, colour);
}

// A cut stone with a flat top, its widest point 0.3 * r above the centre and its tip r below. The
// darker triangle inside reads as the front facet.
void gem(Canvas& c, double cx, double cy, double r, Rgba colour) {
    c.fillPolygon({{cx - r, cy - r * 0.3},
                   {cx - r * 0.5, cy - r},
                   {cx + r * 0.5, cy - r},
                   {cx + r, cy - r * 0.3},
                   {cx, cy + r}},
                  colour);
    c.fillPolygon({{cx - r * 0.5, cy - r * 0.3}, {cx + r * 0.5, cy - r * 0.3}, {cx, cy + r * 0.8}},
                  shadeOf(colour));
    c.fillRect(int(cx - r * 0.4), int(cy - r * 0.8), 2, 1, lightOf(colour));
}

// Only the horizontal place can be chosen; the rows are fixed for a 16 pixel high canvas. The
// round body is centred at cx + 0.5, so a cx of 7.5 puts it in the middle at 8.
void bottle(Canvas& c, double cx, Rgba liquid) {
    c.fillRect(int(cx - 1), 2, 3, 3, pal("light"));
    c.fillRect(int(cx - 1), 1, 3, 1, pal("brown"));
    c.fillCircle(cx + 0.5, 10, 4.5, pal("light"));
    c.fillCircle(cx + 0.5, 10.5, 3.6, liquid);
    c.fillRect(int(cx - 2), 8, 2, 2, pal("white"));
}

// Centre and radii are fixed, so this needs a 16 x 16 canvas. One triangle starts at the top and
// the other at the bottom, and together they form a six-pointed star.
void magicCircle(Canvas& c, Rgba colour) {
    c.ring(8, 8, 7, 1, colour);
    c.ring(8, 8, 4.5, 1, colour);
    std::vector<Point> tri1, tri2;
    for (int k = 0; k < 3; ++k) {
        tri1.push_back(
            {8 + 6.5 * std::cos(-pi / 2 + k * 2 * pi / 3), 8 + 6.5 * std::sin(-pi / 2 + k * 2 * pi / 3)});
        tri2.push_back(
            {8 + 6.5 * std::cos(pi / 2 + k * 2 * pi / 3), 8 + 6.5 * std::sin(pi / 2 + k * 2 * pi / 3)});
    }
    // The index (k + 1) % 3 leads from the last corner back to the first and closes each triangle.
    for (int k = 0; k < 3; ++k) {
        c.line(tri1[k].x, tri1[k].y, tri1[(k + 1) % 3].x, tri1[(k + 1) % 3].y, lightOf(colour));
        c.line(tri2[k].x, tri2[k].y, tri2[(k + 1) % 3].x, tri2[(k + 1) % 3].y, lightOf(colour));
    }
    c.fillCircle(8, 8, 1.5, pal("white"));
}

// A shot symbol for icons, the same look as the shots themselves; size 1
// fits a book cover, larger fills the status icon.
void shotSymbol(Canvas& c, int kind, double cx, double cy, double size = 1.0) {
    double s = size;
    switch (kind) {
    case 0:
        c.fillCircle(cx, cy, 2.5 * s, pal("cyan"));
        c.fillCircle(cx - 0.5 * s, cy - 0.5 * s, 1 * s, pal("white"));
        break;
    case 1:
        // The three balls lie on an arc that bulges to the right: for k = -1, 0, 1 they are 1, 2
        // and 1 to the right and 3 apart in height, all times size.
        for (int k = -1; k <= 1; ++k)
            c.fillCircle(cx + (2 - std::abs(k)) * s, cy + 3 * k * s, 1.3 * s, pal("pink"));
        c.fillCircle(cx - 2.5 * s, cy, 1.3 * s, pal("white"));
        break;
    case 2:
        // Sizes are cut to whole pixels: the beam is 9 x 2 at size 1 and 13 x 3 at size 1.5.
        c.fillRect(int(cx - 4 * s), int(cy - s), int(9 * s), int(2 * s), pal("yellow"));
        c.fillRect(int(cx - 4 * s), int(cy), int(9 * s), 1, pal("white"));
        break;
    case 3:
        c.fillCircle(cx, cy, 3 * s, pal("orange"));
        c.fillCircle(cx, cy, 1.5 * s, pal("yellow"));
        break;
    default:
        c.fillPolygon({{cx, cy - 3.5 * s}, {cx + 3.5 * s, cy}, {cx, cy + 3.5 * s}, {cx - 3.5 * s, cy}},
                      pal("purple"));
        c.fillCircle(cx, cy, 1.2 * s, pal("pink"));
        break;
    }
}

// Colours for the book covers and icon frames; shotSymbol has its own set. The index is not
// checked, so kind must be 0 to 4.
const char* shotColour(int kind) {
    static const char* colours[5] = {"blue", "red", "gold", "orange", "purple"};
    return colours[kind];
}

// ---- item icons 0..35 (16 x 16 sprite pixels each) -----------------------------
Canvas itemIcon(int n) {
    // The tests climb through n, so n <= 19 here means 15 to 19, as the smaller numbers were taken
    // by earlier branches. An icon added in the middle shifts the later limits and also the
    // offsets taken from n, such as n - 15 and n - 23.
    Canvas c(16, 16);
    if (n <= 7) {     // coins: piles that grow with the amount
        if (n >= 4) { // pouches and bags for the big sums
            // The radius grows from 4 to 5.8 for n = 4 to 7. Placing the centre at 14 - r keeps
            // the bottom of the bag at y = 14 for each size.
            double r = 4 + (n - 4) * 0.6;
            c.fillCircle(8, 14 - r, r, pal("wood"));
            c.fillRect(6, int(14 - 2 * r) - 1, 4, 2, pal("brown"));
            c.fillCircle(8, 14 - r, r * 0.45, pal("gold"));
            // One coin in front for n = 4, up to four for n = 7.
            for (int k = 0; k < n - 3; ++k) coin(c, 3 + k * 3.2, 12.5, 2, pal("gold"));
        } else {
            // Piles of one, two, three and five coins. The upper coins come last in each list so
            // that they overlap the lower ones.
            static const std::vector<Point> piles[4] = {{{8, 8}},
                                                        {{6, 9}, {10, 7}},
                                                        {{5, 10}, {11, 10}, {8, 6}},
                                                        {{4, 11}, {8, 11}, {12, 11}, {6, 7}, {10, 7}}};
            for (const Point& p : piles[n]) coin(c, p.x, p.y, n == 0 ? 4 : n == 3 ? 3 : 3.5, pal("gold"));
        }
    } else if (n == 8) {
        heart(c, 8, 8, 5, pal("red"));
        c.fillRect(11, 1, 5, 1, pal("white")), c.fillRect(13, -1, 1, 5, pal("white"));
    } else if (n == 9) {
        star(c, 8, 8.5, 7, 0, pal("blue_light"));
        c.fillRect(11, 1, 5, 1, pal("white")), c.fillRect(13, -1, 1, 5, pal("white"));
    } else if (n == 10) { // recovery: a blue droplet inside circling arrows
        c.ring(8, 8, 7, 1.3, pal("blue_light"));
        c.fillPolygon({{13, 2}, {16, 5}, {12, 6}}, pal("blue_light"));
        c.fillCircle(8, 9.5, 3, pal("blue"));
        c.fillPolygon({{8, 3.5}, {10.5, 8}, {5.5, 8}}, pal("blue"));
    } else if (n == 11) { // defence: a shield
        c.fillPolygon({{2, 2}, {14, 2}, {14, 8}, {8, 15}, {2, 8}}, pal("grey"));
        // The same outline drawn smaller, which leaves a grey rim around the blue field.
        c.fillPolygon({{4, 4}, {12, 4}, {12, 8}, {8, 12.5}, {4, 8}}, pal("blue"));
        c.fillRect(7, 4, 2, 8, pal("gold"));
    } else if (n == 12) { // speed: a winged boot
        c.fillRect(5, 3, 5, 8, pal("red"));
        c.fillRect(5, 10, 9, 4, pal("red"));
        c.fillRect(5, 13, 9, 1, pal("brown_dark"));
        c.fillPolygon({{5, 5}, {0, 2}, {1, 5}, {0, 7}, {5, 8}}, pal("white"));
    } else if (n == 13) { // jump: a spring and an arrow up
        for (int k = 0; k < 3; ++k) c.fillEllipse(8, 13 - k * 2.5, 5, 1.2, pal("grey"));
        c.fillPolygon({{8, 0}, {13, 5}, {10, 5}, {10, 7}, {6, 7}, {6, 5}, {3, 5}}, pal("yellow"));
    } else if (n == 14) { // shield ring
        c.ring(8, 9.5, 5.5, 2, pal("gold"));
        // The stone is drawn after the ring so that it covers the top of the band.
        gem(c, 8, 4, 3, pal("cyan"));
    } else if (n <= 19) { // a spell book per shot kind
        // Icons 15 to 19 become shot kinds 0 to 4, which choose both the cover colour and the
        // symbol.
        int kind = n - 15;
        Rgba cover = pal(shotColour(kind));
        c.fillRect(2, 1, 12, 14, cover);
        c.fillRect(2, 1, 2, 14, shadeOf(cover));
        c.fillRect(13, 2, 1, 12, pal("white"));
        // The dark disc keeps the symbol readable on any cover: kind 3 is an orange ball on an
        // orange book.
        c.fillCircle(9, 8, 4, pal("night"));
        shotSymbol(c, kind, 9, 8);
    } else if (n == 20) {
        bottle(c, 7.5, pal("red"));
    } else if (n == 21) { // return crystal
        c.fillPolygon({{8, 0}, {13, 6}, {8, 16}, {3, 6}}, pal("blue_light"));
        // Covers the left half of the crystal in a second colour, which gives it an edge down the
        // middle.
        c.fillPolygon({{8, 0}, {8, 16}, {3, 6}}, pal("cyan"));
        c.fillRect(6, 3, 1, 4, pal("white"));
    } else if (n == 22) {
        // Three keys at heights 0, 5.5 and 11, the middle one shifted to the right.
        for (int k = 0; k < 3; ++k) key(c, k == 1 ? 6 : 1, k * 5.5, pal("gold"));
    } else if (n <= 26) { // the four treasures
        static const char* colours[4] = {"red", "blue", "grass", "gold"};
        Rgba col = pal(colours[n - 23]);
        c.fillEllipse(8, 13, 6, 2, pal("gold_dark")); // setting
        gem(c, 8, 7.5, 6.5, col);
        c.put(12, 2, pal("white"));
        c.put(13, 1, pal("white"));
    } else if (n == 27) { // gold card
        c.fillRect(1, 3, 14, 10, pal("gold"));
        c.fillRect(1, 5, 14, 2, pal("brown_dark"));
        c.fillRect(3, 9, 4, 2, pal("white"));
        c.fillRect(1, 12, 14, 1, pal("gold_dark"));
    } else if (n <= 31) { // the four magic circles
        static const char* colours[4] = {"red_light", "blue_light", "grass_light", "wood"};
        magicCircle(c, pal(colours[n - 28]));
    } else { // map switches 0..3: levers with coloured knobs
        static const char* colours[4] = {"red", "blue", "yellow", "purple"};
        c.fillRect(3, 11, 10, 4, pal("grey"));
        c.fillRect(3, 14, 10, 1, pal("dark"));
        c.line(8, 12, 11, 4, pal("light"), 1.5);
        // This last branch takes everything from 32 up, but there are four colours, so 35 is the
        // highest number allowed.
        c.fillCircle(11.5, 3.5, 2.5, pal(colours[n - 32]));
    }
    return finishSprite(c);
}

// ---- pickups: seven kinds of six frames --------------------------------------------
Canvas pickup(int kind, int frame) {
    Canvas c(16, 16);
    // Six frames make one full turn, so frame 5 leads back into frame 0.
    double phase = frame * 2 * pi / 6;
    // Rounding gives 0, 1, 1, 0, -1, -1 over the six frames. Moving by whole pixels keeps the
    // shape of the sprite unchanged while it bobs; positive values move it down.
    double bob = std::round(std::sin(phase));
    switch (kind) {
    case 0:
        // The cosines are 1, 0.5, -0.5, -1, -0.5, 0.5, so the coin shows its full face twice in a
        // loop and narrows to half its width in between.
        coin(c, 8, 9, 4, pal("wood"), std::cos(phase));
        break; // 1 coin: copper
    case 1:
        coin(c, 8, 9, 5, pal("light"), std::cos(phase));
        break; // 5 coins: silver
    case 2:
        coin(c, 8, 8.5, 6, pal("gold"), std::cos(phase));
        break; // 10 coins: gold
    case 3:
        heart(c, 8, 8 + bob, 3.5, pal("red"));
        break; // small heart
    case 4:
        heart(c, 8, 8 + bob, 5.5, pal("red"));
        break; // big heart
    case 5:
        // A five-pointed star looks the same after 72 degrees. Dividing the phase by 5 makes the
        // six frames cover just that, 12 degrees a frame, so the loop has no jump.
        star(c, 8, 8.5 + bob, 6.5, phase / 5, pal("blue_light"));
        break; // magic star
    default:
        key(c, 3, 6 + bob, pal("gold"));
        // The glint shows in one frame of the six and follows the bob.
        if (frame == 2) c.put(11, int(4 + bob), pal("white"));
        break;
    }
    return finishSprite(c);
}

// ---- status pieces -------------------------------------------------------------------
// A bar piece is 8 wide; fills are stretched, so only their rows matter.
Canvas barFill(int h, Rgba colour) {
    Canvas c(8, h);
    c.fillRect(0, 0, 8, 1, pal("outline"));
    c.fillRect(0, h - 1, 8, 1, pal("outline"));
    // The gradient fills the rows between the two outline rows. The light stripe in row 2 must
    // come after it, or the gradient would paint over it.
    c.verticalGradient(0, 1, 8, h - 2, lightOf(colour), shadeOf(colour));
    c.fillRect(0, 2, 8, 1, mix(colour, pal("white"), 0.75));
    return c;
}

Canvas barCap(int h, bool left) {
    Canvas c(8, h);
    // The cap paints six of its eight columns. The two empty ones are on the outer side, so the
    // painted part always touches the bar: columns 2 to 7 on the left cap, 0 to 5 on the right.
    int x0 = left ? 2 : 0;
    c.fillRect(x0, 0, 6, h, pal("outline"));
    c.fillRect(left ? 4 : 0, 2, 2, h - 4, pal("gold"));
    c.fillRect(left ? 3 : 2, 1, 1, h - 2, pal("outline"));
    // Clearing the two outer corner pixels rounds off the end of the bar.
    c.replace(left ? 2 : 5, 0, noColour);
    c.replace(left ? 2 : 5, h - 1, noColour);
    return c;
}

Canvas digit(const std::vector<std::string>& grid) {
    // Glyph rows start at canvas row 1 and use the first five columns, which leaves a free row
    // above and a free column to the right. The top three rows are white and the rest a little
    // darker.
    Canvas c(6, 9);
    for (size_t y = 0; y < grid.size(); ++y)
        for (size_t x = 0; x < grid[y].size(); ++x)
            if (grid[y][x] == '#') c.put(int(x), int(y) + 1, y < 3 ? pal("white") : pal("light"));
    return finishSprite(c);
}

std::vector<std::vector<std::string>> readDigits(const std::string& path) {
    // A file that cannot be opened gives no lines, so it ends in the same error as a wrong number
    // of glyphs.
    std::ifstream in(path);
    std::vector<std::vector<std::string>> glyphs;
    std::string line;
    while (std::getline(in, line)) {
        // a one-character line names the next glyph; its rows are five
        // characters of '#' and '.'; everything else is commentary
        bool isRow = line.size() == 5 && line.find_first_not_of("#.") == std::string::npos;
        // The name itself is not kept. Glyphs are known by their position alone, so their order in
        // the file is the order of the cells in st_font.png. Rows before the first name are
        // ignored.
        if (line.size() == 1)
            glyphs.emplace_back();
        else if (isRow && !glyphs.empty())
            glyphs.back().push_back(line);
    }
    // Leaving the program here means that a caller can use the indices 0 to 10 without a check.
    if (glyphs.size() != 11) {
        std::fprintf(stderr, "gen_art: %s must hold 11 glyphs\n", path.c_str());
        std::exit(1);
    }
    return glyphs;
}

Canvas shotIcon(int kind) {
    Canvas c(16, 16);
    Rgba col = pal(shotColour(kind));
    c.fillRect(1, 1, 14, 14, shadeOf(col));
    c.fillRect(2, 2, 12, 12, pal("night"));
    c.frameRect(1, 1, 14, 14, col);
    // At size 1.5 the diamond of kind 4 is 10.5 pixels across and fits the 12 pixel dark field.
    shotSymbol(c, kind, 8, 8, 1.5);
    return finishSprite(c);
}

// Both states use the same gem at the same place, so switching one on or off changes its colour
// but not its shape.
Canvas levelPip(bool lit) {
    Canvas c(8, 12);
    if (lit) {
        gem(c, 4, 6, 3.5, pal("yellow"));
        c.put(3, 3, pal("white"));
    } else {
        gem(c, 4, 6, 3.5, pal("dark"));
    }
    return finishSprite(c);
}

Canvas fieldIcon(int kind) { // 1 message .. 6 home, on a round plate
    Canvas c(16, 16);
    static const char* plates[6] = {"blue", "gold", "red", "cyan", "purple", "orange"};
    // Kinds count from 1, hence the - 1; a kind outside 1 to 6 would read past the table.
    c.fillCircle(8, 8, 7.5, pal(plates[kind - 1]));
    c.fillCircle(8, 8, 6.2, pal("white"));
    // The symbols use a darker tone of the plate, so each one matches its own rim.
    Rgba ink = shadeOf(pal(plates[kind - 1]));
    switch (kind) {
    case 1: // a speech bubble
        c.fillEllipse(8, 7, 5, 3.5, ink);
        c.fillPolygon({{5, 9}, {4, 13}, {8, 10}}, ink);
        for (int x : {5, 8, 11}) c.put(x, 7, pal("white"));
        break;
    case 2: // a coin bag
        c.fillCircle(8, 9.5, 4, ink);
        c.fillRect(6, 3, 4, 3, ink);
        c.fillRect(7, 8, 2, 4, pal("gold"));
        break;
    case 3:
        heart(c, 8, 8, 3.8, pal("red"));
        break;
    case 4: // a crystal with an arrow up
        c.fillPolygon({{8, 2}, {12, 7}, {9.5, 7}, {9.5, 13}, {6.5, 13}, {6.5, 7}, {4, 7}}, ink);
        break;
    case 5: // a door
        c.fillRect(5, 3, 6, 10, ink);
        // The panel is one pixel smaller at the top and sides but ends at the same row as the
        // frame, so the doorway has no bar at the floor.
        c.fillRect(6, 4, 4, 9, pal("wood"));
        c.put(9, 8, pal("gold"));
        break;
    default: // a house
        c.fillPolygon({{8, 2}, {14, 8}, {2, 8}}, pal("red"));
        c.fillRect(4, 8, 8, 5, ink);
        c.fillRect(7, 10, 2, 3, pal("wood"));
        break;
    }
    return finishSprite(c);
}

Canvas cursorArrow() {
    Canvas c(20, 10);
    // One polygon of seven points: the shaft runs from x = 1 to 12, and the head from there to the
    // tip at 19.
    c.fillPolygon({{1, 2}, {12, 2}, {12, 0}, {19, 5}, {12, 10}, {12, 8}, {1, 8}}, pal("gold"));
    c.fillRect(2, 3, 10, 2, pal("yellow"));
    c.fillRect(2, 3, 3, 1, pal("white"));
    c.outline(pal("outline"));
    return c.enlarged(pixelScale);
}

Canvas cursorFrame() { // corner brackets around a 32x32 icon
    Canvas c(24, 24);
    Rgba col = pal("yellow");
    for (int sx : {0, 1})
        for (int sy : {0, 1}) {
            // Each corner gets a horizontal and a vertical stroke of five pixels. They cover 1 to
            // 5 on the near sides and 18 to 22 on the far ones, so the frame is symmetric in the
            // 24 pixel canvas.
            int x = sx ? 18 : 1, y = sy ? 18 : 1;
            c.fillRect(x, sy ? 22 : 1, 5, 1, col);
            c.fillRect(sx ? 22 : 1, y, 1, 5, col);
        }
    c.outline(pal("outline"), true);
    return c.enlarged(pixelScale);
}

Canvas gameOverStar(int frame) {
    static const char* colours[6] = {"yellow", "pink", "cyan", "orange", "white", "purple"};
    Canvas c(16, 16);
    // Each frame turns the star by 12 degrees, so after six frames it has moved on by one point
    // and the shape loops cleanly; the colour changes with every frame.
    star(c, 8, 8.5, 6, frame * pi / 15, pal(colours[frame]));
    c.fillCircle(8, 8.5, 1.2, pal("white"));
    return finishSprite(c);
}

Canvas itemBox(int frame) { // 0 closed, 1 and 2 opening, 3 open
    Canvas c(16, 16);
    // The body is the same in all four frames, so only the lid seems to move.
    c.fillRect(1, 7, 14, 8, pal("wood"));
    c.fillRect(1, 10, 14, 1, pal("brown_dark"));
    c.fillRect(7, 7, 2, 8, pal("gold"));
    if (frame == 0) {
        c.fillRect(1, 3, 14, 5, pal("wood"));
        c.fillRect(1, 3, 14, 1, lightOf(pal("wood")));
        c.fillRect(6, 6, 4, 3, pal("gold"));
        c.put(7, 7, pal("outline"));
    } else {
        // The lid rises by 2, 4 and 6 rows in frames 1 to 3. The dark opening is painted over the
        // upper rows of the body, including the top of the gold band.
        int lift = frame * 2;
        c.fillRect(1, 7, 14, 2, pal("night")); // the dark inside
        c.fillRect(1, 5 - lift, 14, 3, pal("wood"));
        c.fillRect(1, 5 - lift, 14, 1, lightOf(pal("wood")));
        if (frame == 3)
            for (int k = 0; k < 3; ++k) c.put(4 + 4 * k, 5 - k % 2, pal("yellow"));
    }
    return finishSprite(c);
}

// A turning cube: its top square rotates a sixth of a quarter turn per frame.
Canvas cube(Rgba colour, int frame) {
    Canvas c(16, 16);
    // Each frame adds 15 degrees. The square repeats after 90, so a seventh frame would equal the
    // first and the loop is smooth.
    double theta = frame * (pi / 2) / 6 + pi / 4;
    double r = 5.5, h = 6, cx = 8, top = 5;
    // Halving the vertical part flattens the square, as if seen from above at a slant; dy moves a
    // corner down to the lower edge. An index of 4 is fine, since the angle just wraps round to
    // corner 0.
    auto corner = [&](int k, double dy) {
        double a = theta + k * pi / 2;
        return Point{cx + r * std::cos(a), top + 0.5 * r * std::sin(a) + dy};
    };
    for (int k = 0; k < 4; ++k) {
        // The middle direction of the side between corners k and k + 1. As y grows downwards, a
        // positive sine means that the side faces the viewer.
        double mid = theta + k * pi / 2 + pi / 4;
        if (std::sin(mid) <= 0) continue; // faces turned away
        // Light comes from the right. At frame 3 the two front sides point to 45 and 135 degrees
        // and get about 0.86 and 0.44 of the colour.
        double light = 0.65 + 0.3 * std::cos(mid);
        c.fillPolygon({corner(k, 0), corner(k + 1, 0), corner(k + 1, h), corner(k, h)},
                      scaleBrightness(colour, light));
    }
    std::vector<Point> topFace;
    for (int k = 0; k < 4; ++k) topFace.push_back(corner(k, 0));
    // The top is drawn after the sides, so the edges they share take its lighter colour.
    c.fillPolygon(topFace, lightOf(colour));
    c.put(int(cx), int(top), pal("white"));
    return finishSprite(c);
}

template <typename F> Canvas sheet(int frames, int columns, int rows, F draw) {
    std::vector<Canvas> cells;
    for (int f = 0; f < frames; ++f) cells.push_back(draw(f));
    return makeSheet(cells, columns, rows);
}

} // namespace

// The icon function is private to this file; this gives other files the same picture that goes
// into st_itemicon.png. The item must be 0 to 35.
Canvas itemIconPicture(int item) {
    return itemIcon(item);
}

void writeStatusPictures(Output& out, const std::string& contentDir) {
    out.png("chip_itembox.png", sheet(4, 4, 1, itemBox));
    // The first row of six is the pink cube, the second the blue one; f % 6 starts the turn again
    // for the second.
    out.png("chip_cube.png",
            sheet(12, 6, 2, [](int f) { return cube(f < 6 ? pal("pink") : pal("blue_light"), f % 6); }));
    // One row per kind: picture 27, for example, is kind 4 in frame 3.
    out.png("pat_item.png", sheet(42, 6, 7, [](int f) { return pickup(f / 6, f % 6); }));
    out.png("st_bullet.png", sheet(5, 5, 1, shotIcon));

    Rgba lifeParts[4] = {pal("night"), pal("red"), pal("yellow"), pal("orange")};
    // Caps and fills in a strip share one size, 8 wide and here 18 high. The order of the list is
    // the order of the cells: left cap, the fills, right cap.
    out.png("st_life_bar.png",
            makeSheet({barCap(18, true), barFill(18, lifeParts[0]), barFill(18, lifeParts[1]),
                       barFill(18, lifeParts[2]), barFill(18, lifeParts[3]), barCap(18, false)},
                      6, 1));
    out.png("st_magic_bar.png",
            makeSheet({barCap(14, true), barFill(14, pal("night")), barFill(14, pal("blue_light")),
                       barFill(14, pal("grey")), barCap(14, false)},
                      5, 1));
    out.png("st_enemy_bar.png",
            makeSheet({barCap(16, true), barFill(16, pal("night")), barFill(16, pal("orange")),
                       barFill(16, pal("purple")), barFill(16, pal("red")), barCap(16, false)},
                      6, 1));
    out.png("st_level_bar.png", makeSheet({levelPip(true), levelPip(false)}, 2, 1));

    Canvas keySlot(12, 12), coinSlot(12, 12);
    key(keySlot, 1, 3, pal("gold"));
    coin(coinSlot, 6, 6, 4.5, pal("gold"));
    out.png("st_item.png", makeSheet({finishSprite(keySlot), finishSprite(coinSlot)}, 2, 1));
    // The 36 icons leave 12 of the 48 cells over.
    out.png("st_itemicon.png", sheet(36, 16, 3, itemIcon));
    out.png("st_field_icon.png", sheet(6, 6, 1, [](int f) { return fieldIcon(f + 1); }));

    // A bad digits file ends the program at this point, after the sheets above have already been
    // handed to out.
    auto glyphs = readDigits(contentDir + "/digits.txt");
    // The lambda holds glyphs by reference, which is fine because sheet has finished calling it
    // before glyphs goes away.
    out.png("st_font.png", sheet(11, 11, 1, [&](int f) { return digit(glyphs[size_t(f)]); }));
    out.png("st_cursor1.png", cursorArrow());
    out.png("st_cursor2.png", cursorFrame());
    out.png("st_star.png", sheet(6, 6, 1, gameOverStar));
}

} // namespace art
