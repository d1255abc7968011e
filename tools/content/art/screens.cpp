// Full-screen pictures and windows: the start-up logo, the title's sky,
// foreground and logo, the window frames, the opening, the ending pages,
// the game-over sign and the home.
#include "art.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>

namespace art {
namespace {

constexpr double pi = std::numbers::pi;
// Size of the pictures that fill the screen. Their scenery is drawn on a canvas of half this size,
// 320 by 240, and doubled with enlarged(2), so a drawn pixel becomes a 2 by 2 block. Texts go on
// after the doubling, in full-size coordinates, so a y of 150 in the scenery lines up with a y of
// 300 for the text.
constexpr int screenW = 640, screenH = 480;

// ---- texts ------------------------------------------------------------------------
using Story = std::map<std::string, std::vector<std::string>>;

// Splits the story file into sections: a line such as [opening] starts one, and the lines after it
// are its rows. Lines starting with # are dropped, as is anything before the first heading. Empty
// lines between rows are kept, because drawLines turns them into vertical gaps. An unreadable file
// ends the program.
Story readStory(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "gen_art: cannot read %s\n", path.c_str());
        std::exit(1);
    }
    Story story;
    // Points into the map. Adding further sections does not move the existing values of a
    // std::map, so the pointer stays good while the file is read.
    std::vector<std::string>* current = nullptr;
    std::string line;
    while (std::getline(in, line)) {
        // A file with Windows line ends leaves a carriage return on each line. It has to go before
        // the heading test, which looks for ] as the last character.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '#') continue;
        // The size test asks for at least one character between the brackets, so a bare [] counts
        // as text. A heading that occurs twice continues its first section, since the map lookup
        // finds the rows already there.
        if (line.size() > 2 && line.front() == '[' && line.back() == ']')
            current = &story[line.substr(1, line.size() - 2)];
        else if (current)
            current->push_back(line);
    }
    // trailing empty lines are spacing in the file, not rows of text
    for (auto& [name, lines] : story)
        while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return story;
}

// Returns a reference into the story, so the story must outlive its use. A missing section ends
// the program with its name in the message. Callers index the rows directly, so a section that is
// used needs at least the rows they ask for.
const std::vector<std::string>& linesOf(const Story& story, const std::string& name) {
    auto it = story.find(name);
    if (it == story.end()) {
        std::fprintf(stderr, "gen_art: story.txt has no [%s]\n", name.c_str());
        std::exit(1);
    }
    return it->second;
}

// Asks fontconfig which file holds the wanted font. The matcher returns the nearest installed font
// rather than failing on an unknown name. The result is empty if there is no match or the match
// has no file, and writeScreenPictures stops on that.
std::string japaneseFontFile() {
    std::string file;
    FcInit();
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("IPAGothic:lang=ja"));
    // These two substitutions apply the configured rules and fill in defaults; FcFontMatch expects
    // both to have been made on the pattern.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* path = nullptr;
        // The returned path belongs to the match, so it is copied into the string before the match
        // is destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
            file = reinterpret_cast<char*>(path);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    // Only the file name is wanted: fontconfig lets go of all it holds, so the
    // leak check of a sanitizer build sees nothing left.
    FcFini();
    return file;
}

// Owns one opened font at one size and draws text with it onto a Canvas. SDL_ttf must be
// initialised before one is made, and must stay so until the last one is destroyed. Copying is
// disabled because two owners would close the same font twice.
class Font {
public:
    Font(const std::string& file, int size) : font_(TTF_OpenFont(file.c_str(), size)) {
        if (!font_) {
            std::fprintf(stderr, "gen_art: cannot open font %s: %s\n", file.c_str(), TTF_GetError());
            std::exit(1);
        }
        TTF_SetFontHinting(font_, TTF_HINTING_NORMAL);
    }
    ~Font() { TTF_CloseFont(font_); }
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Width in pixels without any edge; a drawn edge adds edgeWidth on both sides. It stays 0 if
    // the text cannot be measured.
    int width(const std::string& text) const {
        int w = 0, h = 0;
        TTF_SizeUTF8(font_, text.c_str(), &w, &h);
        return w;
    }
    int height() const { return TTF_FontHeight(font_); }

    // Text with an edge of edgeWidth pixels; top-left at (x, y).
    void draw(Canvas& c, const std::string& text, int x, int y, Rgba colour, Rgba edge, int edgeWidth,
              bool bold = false) const {
        if (text.empty()) return;
        TTF_SetFontStyle(font_, bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
        // The edge is the same text rendered fatter and painted first, so the plain letters cover
        // its middle. An outlined rendering grows by edgeWidth on every side, so it starts that
        // much further left and up to stay centred behind the letters. The outline is then reset
        // to 0, since the setting stays with the font and would fatten the next text.
        if (edgeWidth > 0) {
            TTF_SetFontOutline(font_, edgeWidth);
            paint(c, text, x - edgeWidth, y - edgeWidth, edge);
            TTF_SetFontOutline(font_, 0);
        }
        paint(c, text, x, y, colour);
    }

    // Centres the letters themselves on centreX: a text 101 pixels wide centred on 320 starts at
    // 320 - 50 = 270. The edge spreads evenly to both sides, so it does not shift the centre.
    void drawCentred(Canvas& c, const std::string& text, int centreX, int y, Rgba colour, Rgba edge,
                     int edgeWidth, bool bold = false) const {
        draw(c, text, centreX - width(text) / 2, y, colour, edge, edgeWidth, bold);
    }

private:
    void paint(Canvas& c, const std::string& text, int x, int y, Rgba colour) const {
        // Rendered in white because only the coverage of each pixel is used; the colour is put in
        // below. Text that cannot be rendered or converted is left out without a message.
        SDL_Surface* rendered = TTF_RenderUTF8_Blended(font_, text.c_str(), SDL_Color{255, 255, 255, 255});
        if (!rendered) return;
        // In this format the bytes of a pixel are red, green, blue, alpha in memory on any
        // processor, so the alpha is byte i * 4 + 3.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(rendered);
        if (!rgba) return;
        for (int j = 0; j < rgba->h; ++j) {
            // Rows are found through the pitch, since a surface may have padding after its last
            // pixel.
            auto* row = static_cast<uint8_t*>(rgba->pixels) + size_t(j) * size_t(rgba->pitch);
            for (int i = 0; i < rgba->w; ++i) {
                // Pixels with no coverage are skipped. For the others the coverage is scaled by
                // the colour's own alpha: a half-covered edge pixel of 128 in a colour of alpha
                // 255 stays 128, and in a colour of alpha 128 it becomes 64.
                uint8_t alpha = row[i * 4 + 3];
                if (alpha)
                    c.put(x + i, y + j, Rgba{colour.r, colour.g, colour.b, uint8_t(alpha * colour.a / 255)});
            }
        }
        SDL_FreeSurface(rgba);
    }
    TTF_Font* font_;
};

// Centres the whole block of rows on centreY, so the text grows up and down alike. Five rows of
// height 30 around 150 start at 150 - 75 = 75, and the last starts at 195. Rows are centred on the
// screen's width, so the canvas must be full size.
void drawLines(Canvas& c, const Font& font, const std::vector<std::string>& lines, int centreY,
               int lineHeight, Rgba colour) {
    int top = centreY - int(lines.size()) * lineHeight / 2;
    for (size_t i = 0; i < lines.size(); ++i)
        font.drawCentred(c, lines[i], screenW / 2, top + int(i) * lineHeight, colour, pal("outline"), 2);
}

// ---- skies and scenery (drawn at half size, then doubled) ------------------------------
void starField(Canvas& c, int count, uint32_t seed, int maxY) {
    // The seed fixes the pattern, so a picture keeps its stars from run to run. Adding or
    // reordering draws from the generator moves all the stars after that point.
    Random rng(seed);
    for (int k = 0; k < count; ++k) {
        int x = rng.below(c.width()), y = rng.below(maxY);
        c.put(x, y, rng.below(4) == 0 ? pal("yellow") : pal("white"));
    }
}

// A cloud drawn at x and again one picture-width away, so the sky wraps.
void wrappedCloud(Canvas& c, double x, double y, double size) {
    // The copies matter for a cloud that crosses an edge. On a canvas 320 wide, a cloud of size 10
    // at x 310 has a shade reaching to 326; the copy at -10 reaches to 6 and supplies the missing
    // part on the left.
    for (double shift : {-double(c.width()), 0.0, double(c.width())}) {
        double cx = x + shift;
        // The shade goes first and lies lower, so the light puffs cover its upper part and leave a
        // darker underside.
        c.fillEllipse(cx, y + size * 0.3, size * 1.6, size * 0.55, pal("cloud_shade"));
        c.fillCircle(cx - size * 0.7, y, size * 0.6, pal("cloud"));
        c.fillCircle(cx + size * 0.1, y - size * 0.3, size * 0.8, pal("cloud"));
        c.fillCircle(cx + size * 0.9, y + size * 0.05, size * 0.55, pal("cloud"));
        c.fillEllipse(cx, y + size * 0.2, size * 1.5, size * 0.45, pal("cloud"));
    }
}

Canvas titleSky() {
    Canvas c(screenW / 2, screenH / 2);
    c.verticalGradient(0, 0, c.width(), c.height(), pal("sky_top"), pal("sky_bottom"));
    Random rng(7);
    // Seven clouds with a step of 46 span 322, about the canvas width of 320, so they spread over
    // the whole sky; the random offset breaks up the even spacing.
    for (int k = 0; k < 7; ++k)
        wrappedCloud(c, k * 46 + rng.below(20), 20 + rng.below(120), 6 + rng.below(9));
    return c.enlarged(2);
}

// The title foreground: hills, trees and flowers along the bottom, every
// shape periodic in the picture's width so the scroll never shows a seam.
Canvas titleForeground() {
    const int w = screenW / 2, h = screenH / 2;
    Canvas c(w, h);
    // A sine that fits a number of periods into the width. Callers must pass whole numbers: only
    // then is the value at x = w the same as at x = 0, so that the hills meet at the seam.
    auto wave = [w](double x, double periods, double phase) {
        return std::sin(2 * pi * periods * x / w + phase);
    };
    for (int x = 0; x < w; ++x) {
        // Two waves added give an uneven ridge between rows 132 and 168. At x = 0 it is 150 + 5.8
        // + 5.0, cut to 160. Each column is filled from there down to the bottom.
        int far = int(150 + 12 * wave(x, 2, 0.5) + 6 * wave(x, 5, 1.0));
        c.fillRect(x, far, 1, h - far, mix(pal("grass_dark"), pal("sky_bottom"), 0.35));
    }
    // trees on the far hills
    for (int k = 0; k < 8; ++k) {
        // Trees stand every 40 pixels, at 13, 53 and on to 293. The base repeats the formula of
        // the far ridge, so a change to the hills must be made in both places or the trees float
        // or sink.
        double x = k * w / 8.0 + 13;
        double base = 150 + 12 * wave(x, 2, 0.5) + 6 * wave(x, 5, 1.0);
        // Repeated one width to either side for the same reason as the clouds: a crown cut by one
        // edge continues at the other.
        for (double shift : {-double(w), 0.0, double(w)}) {
            c.fillRect(int(x + shift), int(base - 6), 2, 7, pal("brown_dark"));
            c.fillCircle(x + shift + 1, base - 10, 6, pal("grass_dark"));
            c.fillCircle(x + shift - 1, base - 12, 3, mix(pal("grass_dark"), pal("grass"), 0.5));
        }
    }
    for (int x = 0; x < w; ++x) {
        // The near hills are drawn after the trees and cover what reaches below their ridge, which
        // lies between rows 180 and 204. A light pixel marks the ridge, and from 14 rows below it
        // the grass turns dark.
        int near = int(192 + 8 * wave(x, 3, 0) + 4 * wave(x, 7, 2.0));
        c.fillRect(x, near, 1, h - near, pal("grass"));
        c.put(x, near, pal("grass_light"));
        c.fillRect(x, near + 14, 1, h - near - 14, pal("grass_dark"));
    }
    Random rng(23);
    for (int k = 0; k < 40; ++k) { // flowers
        int x = rng.below(w);
        // The near ridge again, with the same numbers as above, so that a flower follows the slope
        // and its offset from 3 keeps it below the ridge line.
        int near = int(192 + 8 * wave(x, 3, 0) + 4 * wave(x, 7, 2.0));
        int y = near + 3 + rng.below(9);
        static const char* petals[3] = {"pink", "yellow", "white"};
        // A flower is a single petal pixel over a dark one. It is one column wide and needs no
        // wrapped copies.
        c.put(x, y, pal(petals[k % 3]));
        c.put(x, y + 1, pal("grass_dark"));
    }
    // outline three copies side by side and keep the middle one, so the
    // outline also wraps around the picture's edges
    Canvas wide(3 * w, h);
    for (int k = 0; k < 3; ++k) wide.blit(c, k * w, 0);
    wide.outline(pal("outline"));
    // The middle copy starts at column w. Its left neighbour there is the last column of the first
    // copy, just what the scrolling picture shows beside it.
    return wide.cropped(w, 0, w, h).enlarged(2);
}

// ---- windows -------------------------------------------------------------------------------
// Half-size drawing helpers for frames; (x, y, w, h) in half pixels.
void roundedRect(Canvas& c, int x, int y, int w, int h, Rgba colour) {
    // Three overlapping rectangles make stepped corners: the top row is inset by 2, the next by 1,
    // and from the third row on the full width is used. Width and height must be above 4 for the
    // pieces to have any size.
    c.fillRect(x + 2, y, w - 4, h, colour);
    c.fillRect(x + 1, y + 1, w - 2, h - 2, colour);
    c.fillRect(x, y + 2, w, h - 4, colour);
}

void panelBorder(Canvas& c, int x, int y, int w, int h, Rgba trim) {
    // The frame is built on a canvas of its own and laid over c at the end. Clearing its inside
    // therefore cannot erase other panels already drawn on c.
    Canvas ring(c.width(), c.height());
    roundedRect(ring, x, y, w, h, pal("outline"));
    // Each shape is one pixel smaller on all sides than the last, which leaves four rings of one
    // pixel: outline, edge, trim, outline. After the doubling the frame is 8 pixels thick.
    roundedRect(ring, x + 1, y + 1, w - 2, h - 2, pal("window_edge"));
    roundedRect(ring, x + 2, y + 2, w - 4, h - 4, trim);
    roundedRect(ring, x + 3, y + 3, w - 6, h - 6, pal("outline"));
    roundedRect(ring, x + 4, y + 4, w - 8, h - 8, noColour);
    for (int j = y + 4; j < y + h - 4; ++j) // open the inside again
        for (int i = x + 4; i < x + w - 4; ++i)
            if (!(i < x + 6 && j < y + 6) || ring.get(i, j).a == 0) ring.replace(i, j, noColour);
    c.blit(ring, 0, 0);
    for (auto [cx, cy] :
         {std::pair{x + 1, y + 1}, {x + w - 2, y + 1}, {x + 1, y + h - 2}, {x + w - 2, y + h - 2}}) {
        // A small gold cross at each corner, centred one pixel in from both sides, so its arms
        // reach the panel's outer edge and cover the corner steps.
        c.fillRect(cx - 1, cy, 3, 1, pal("gold"));
        c.fillRect(cx, cy - 1, 1, 3, pal("gold"));
    }
}

void panelBacking(Canvas& c, int x, int y, int w, int h) {
    // The gradient is a plain rectangle, so it is inset by 2 to leave the stepped corners of the
    // rounded shape visible.
    roundedRect(c, x, y, w, h, pal("window_fill"));
    c.verticalGradient(x + 2, y + 2, w - 4, h - 4, mix(pal("window_fill"), pal("window_trim"), 0.35),
                       pal("window_fill"));
}

struct Panel {
    // Even numbers are needed here: windowPair halves them with integer division and doubles the
    // result, so 41 would come out as 40.
    int x, y, w, h; // full pixels inside the picture
};

// Keyed leaves the space between and around the panels transparent; Full fills it with the window
// colour.
enum class Backing { Keyed, Full };

// Window picture pair: the border (frame 0) and the backing (frame 1). A
// full backing has no key pixels at all, so it looks right however the
// half-transparent draw treats the key; the border hides its edges.
std::pair<Canvas, Canvas> windowPair(int w, int h, const std::vector<Panel>& panels, Rgba trim,
                                     Backing backingKind = Backing::Keyed) {
    // Both pictures use the same halved panels, so border and backing line up when the game draws
    // one over the other. The size is halved as well, and should be even: 608 by 416 is drawn as
    // 304 by 208.
    Canvas border(w / 2, h / 2), backing(w / 2, h / 2);
    for (const Panel& p : panels) {
        panelBacking(backing, p.x / 2, p.y / 2, p.w / 2, p.h / 2);
        panelBorder(border, p.x / 2, p.y / 2, p.w / 2, p.h / 2, trim);
    }
    if (backingKind == Backing::Full)
        for (int y = 0; y < backing.height(); ++y)
            for (int x = 0; x < backing.width(); ++x)
                if (backing.get(x, y).a == 0) backing.replace(x, y, pal("window_fill"));
    return {border.enlarged(2), backing.enlarged(2)};
}

// Makes one sheet with both frames below each other, border on top and backing from row h. A
// window of 544 by 160 gives a sheet of 544 by 320. The full backing also fills the cut corners of
// its single panel.
Canvas stackedWindow(int w, int h, Rgba trim) {
    auto [border, backing] = windowPair(w, h, {{0, 0, w, h}}, trim, Backing::Full);
    Canvas sheet(w, h * 2);
    sheet.blit(border, 0, 0);
    sheet.blit(backing, 0, h);
    return sheet;
}

// ---- full-screen pictures --------------------------------------------------------------------
Canvas nightBackdrop(Rgba top, Rgba bottom, uint32_t seed, int stars = 90) {
    // Returned at half size, so that callers can add scenery before they double it. Stars stay in
    // the upper two thirds, above row 160, which leaves the lower part for ground.
    Canvas c(screenW / 2, screenH / 2);
    c.verticalGradient(0, 0, c.width(), c.height(), top, bottom);
    starField(c, stars, seed, c.height() * 2 / 3);
    return c;
}

Canvas circleLogo(const Font& big, const Font& small, const Story& story) {
    Canvas c(screenW / 2, screenH / 2, pal("night"));
    c.ring(160, 100, 44, 3, pal("gold"));
    c.ring(160, 100, 38, 1, pal("gold_dark"));
    for (int k = 0; k < 5; ++k) {
        // Five dots evenly around the centre, starting at the top because y grows downwards: the
        // first is at (160, 70), the second, 72 degrees on, at about (188.5, 90.7).
        double a = -pi / 2 + k * 2 * pi / 5;
        c.fillCircle(160 + 30 * std::cos(a), 100 + 30 * std::sin(a), 3, pal("pink"));
    }
    c.fillCircle(160, 100, 10, pal("magic"));
    c.fillCircle(157, 97, 3, pal("white"));
    Canvas full = c.enlarged(2);
    // The ring ends at row 144 of the half-size canvas, row 288 here, so both texts stand below
    // it.
    big.drawCentred(full, linesOf(story, "circle")[0], screenW / 2, 318, pal("white"), pal("outline"), 2);
    small.drawCentred(full, linesOf(story, "circle_sub")[0], screenW / 2, 372, pal("light"), pal("outline"),
                      1);
    return full;
}

Canvas titleLogo(const std::string& fontFile, const Story& story) {
    Canvas c(496, 240);
    Font huge(fontFile, 104), medium(fontFile, 36);
    const std::string& title = linesOf(story, "logo_title")[0];
    int x = (c.width() - huge.width(title)) / 2;
    // a deep shadow, a thick dark edge, then the pink letters
    huge.draw(c, title, x + 6, 22, pal("red_dark"), pal("red_dark"), 6, true);
    // The pink pass supplies the dark edge, and the white pass without an edge then covers the
    // faces of the letters. That leaves pure white pixels for the loop below to find; it compares
    // colours exactly, so the blended pixels at the letter edges keep their shade.
    huge.draw(c, title, x, 16, pal("pink"), pal("outline"), 6, true);
    huge.draw(c, title, x, 16, pal("white"), pal("white"), 0, true);
    Canvas tint(c.width(), c.height());
    // colour the lower half of the letters for a two-tone face
    for (int y = 0; y < c.height(); ++y)
        for (int xx = 0; xx < c.width(); ++xx)
            if (c.get(xx, y) == pal("white") && y > 16 + huge.height() / 2) c.replace(xx, y, pal("pink"));
    // the "trial" badge
    const std::string& sub = linesOf(story, "logo_subtitle")[0];
    // The badge must come after the recolouring, since its white letters lie in the lower part of
    // the canvas and would turn pink as well. It grows with its text, 20 pixels of padding on each
    // side, and keeps its right edge 24 from the canvas edge: a text 100 wide gives a badge 140
    // wide at x 332.
    int bw = medium.width(sub) + 40, bx = c.width() - bw - 24, by = 150;
    c.fillRect(bx - 3, by - 3, bw + 6, 56, pal("outline"));
    c.fillRect(bx, by, bw, 50, pal("gold"));
    c.fillRect(bx, by, bw, 6, pal("yellow"));
    medium.draw(c, sub, bx + 20, by + 6, pal("white"), pal("outline"), 3);
    // stars around the title
    for (auto [sx, sy, r] : {std::tuple{22, 40, 10}, {470, 30, 8}, {60, 190, 7}}) {
        // Four long points at distance r alternate with four inner corners at 0.3 r along both
        // axes. For the first star they begin (22, 30), (25, 37), (32, 40).
        c.fillPolygon({{double(sx), double(sy - r)},
                       {sx + r * 0.3, sy - r * 0.3},
                       {double(sx + r), double(sy)},
                       {sx + r * 0.3, sy + r * 0.3},
                       {double(sx), double(sy + r)},
                       {sx - r * 0.3, sy + r * 0.3},
                       {double(sx - r), double(sy)},
                       {sx - r * 0.3, sy - r * 0.3}},
                      pal("yellow"));
    }
    return c;
}

Canvas openingPicture(const Font& font, const Story& story) {
    Canvas c = nightBackdrop(pal("night"), pal("purple_dark"), 3);
    // the dungeon gate on a hill
    c.fillEllipse(160, 250, 220, 60, pal("black_body"));
    c.fillRect(130, 150, 60, 60, pal("stone_dark"));
    // The ellipse rounds the top of the doorway and the rectangle of the same width carries it
    // down to the foot of the wall.
    c.fillEllipse(160, 172, 16, 22, pal("night"));
    c.fillRect(144, 172, 32, 38, pal("night"));
    // Four battlements, 18 apart, run from 128 to 192 and stand out 2 pixels beyond the wall on
    // either side.
    for (int k = 0; k < 4; ++k) c.fillRect(128 + k * 18, 144, 10, 8, pal("stone_dark"));
    c.outline(pal("outline"));
    Canvas full = c.enlarged(2);
    Canvas hero = heroPicture(0).enlarged(2);
    full.blit(hero, 320 - 64, 480 - 150 - 40);
    // The rows are centred on 150, so nine of them end at 285, just above the battlements at
    // full-size row 288. More rows would run into the gate.
    drawLines(full, font, linesOf(story, "opening"), 150, 30, pal("white"));
    font.drawCentred(full, linesOf(story, "opening_prompt")[0], screenW / 2, 440, pal("yellow"),
                     pal("outline"), 2);
    return full;
}

// The page runs from 0 to 6 and indexes both colour tables directly, so no other value may be
// passed. It also chooses the scenery and the story section: page 0 takes ending_01 and page 6
// takes ending_07.
Canvas endingPicture(int page, const Font& font, const Story& story) {
    static const char* tops[7] = {"night",      "red_dark", "blue_dark", "grass_dark",
                                  "brown_dark", "orange",   "night"};
    static const char* bottoms[7] = {"purple_dark", "night",  "night",    "night",
                                     "night",       "purple", "blue_dark"};
    // Each page has its own seed, 40 to 46, so the stars differ from page to page. The sunset page
    // asks for none.
    Canvas c = nightBackdrop(pal(tops[page]), pal(bottoms[page]), 40 + uint32_t(page), page == 5 ? 0 : 90);
    if (page == 5) { // sunset over the village
        c.fillCircle(160, 150, 30, pal("yellow"));
        c.fillEllipse(160, 230, 220, 50, pal("grass_dark"));
        c.fillRect(140, 160, 40, 26, pal("wood"));
        c.fillPolygon({{134, 162}, {160, 140}, {186, 162}}, pal("red"));
        c.fillRect(156, 172, 8, 14, pal("brown_dark"));
    }
    c.outline(pal("outline"));
    Canvas full = c.enlarged(2);
    std::string name = "ending_0" + std::to_string(page + 1);
    if (page == 0 || page == 6) { // the four treasures in a row
        // The row shows icons 23 to 26. The single-treasure pages 1 to 4 use 22 + page, the same
        // icons in the same order, so the two expressions must change together.
        for (int k = 0; k < 4; ++k) full.blit(itemIconPicture(23 + k).enlarged(2), 160 + k * 80, 300);
    } else if (page <= 4) { // one treasure, large
        full.blit(itemIconPicture(22 + page).enlarged(4), 256, 250);
    } else {
        full.blit(heroPicture(0).enlarged(1), 230, 480 - 150 - 64 + 40);
    }
    drawLines(full, font, linesOf(story, name), page >= 1 && page <= 4 ? 150 : 140, 30, pal("white"));
    if (page == 0)
        font.drawCentred(full, linesOf(story, "ending_prompt")[0], screenW / 2, 440, pal("yellow"),
                         pal("outline"), 2);
    if (page == 6)
        font.drawCentred(full, linesOf(story, "ending_last_prompt")[0], screenW / 2, 440, pal("yellow"),
                         pal("outline"), 2);
    return full;
}

// "GAME OVER", and under it what to press to go on.
Canvas gameOverSign(const std::string& fontFile, const Story& story) {
    // The sign is drawn at full size, with 170 as the middle of its 340 pixels. Its section needs
    // two rows: the large words, then the hint.
    Canvas c(340, 112);
    Font font(fontFile, 54);
    const std::vector<std::string>& lines = linesOf(story, "gameover");
    // A red copy 3 pixels right and down goes first and shows from behind the letters as a shadow.
    font.drawCentred(c, lines[0], 170 + 3, 12 + 3, pal("red_dark"), pal("red_dark"), 3, true);
    font.drawCentred(c, lines[0], 170, 12, pal("red_light"), pal("outline"), 3, true);
    Font hint(fontFile, 22);
    hint.drawCentred(c, lines[1], 170, 80, pal("yellow"), pal("outline"), 2);
    return c;
}

// The home: a cosy wooden room (drawn half size).
Canvas homePicture() {
    // Things are painted from back to front: wall and floor first, then the furniture over them.
    // Moving a block up or down in this function changes what covers what.
    Canvas c(screenW / 2, screenH / 2);
    for (int x = 0; x < c.width(); x += 16) { // wall planks
        // Planks are 16 wide and alternate between two brightnesses, with a dark line at the left
        // of each to part them.
        c.fillRect(x, 0, 16, 170, (x / 16) % 2 ? pal("wood") : scaleBrightness(pal("wood"), 0.9));
        c.fillRect(x, 0, 1, 170, pal("brown"));
    }
    c.fillRect(0, 170, c.width(), 70, pal("brown"));
    for (int y = 170; y < 240; y += 10) c.fillRect(0, y, c.width(), 1, pal("brown_dark"));
    // wainscot along the wall
    c.fillRect(0, 150, c.width(), 20, scaleBrightness(pal("wood"), 0.75));
    c.fillRect(0, 150, c.width(), 2, pal("brown_dark"));
    // window with the sky
    c.fillRect(30, 30, 70, 60, pal("brown_dark"));
    // The sky is inset by 4 in the dark rectangle, which leaves the frame; the two bars drawn over
    // it divide it into four panes.
    c.verticalGradient(34, 34, 62, 52, pal("sky_top"), pal("sky_bottom"));
    c.fillRect(64, 34, 2, 52, pal("brown_dark"));
    c.fillRect(34, 59, 62, 2, pal("brown_dark"));
    c.fillCircle(48, 44, 5, pal("cloud"));
    // bed
    c.fillRect(220, 140, 80, 40, pal("red"));
    c.fillRect(220, 136, 24, 12, pal("white"));
    c.fillRect(216, 120, 6, 64, pal("brown_dark"));
    // table with a candle
    c.fillRect(120, 140, 60, 8, pal("brown_dark"));
    c.fillRect(126, 148, 6, 30, pal("brown_dark"));
    c.fillRect(168, 148, 6, 30, pal("brown_dark"));
    c.fillRect(146, 128, 6, 12, pal("white"));
    c.fillCircle(149, 124, 3, pal("yellow"));
    // a shelf with potions
    c.fillRect(150, 60, 80, 4, pal("brown_dark"));
    for (int k = 0; k < 4; ++k) {
        static const char* colours[4] = {"red", "blue_light", "purple", "gold"};
        // A round body of radius 5 at row 54 stands just above the shelf at row 60, and the cork
        // sits over it.
        c.fillCircle(162 + k * 18, 54, 5, pal(colours[k]));
        c.fillRect(160 + k * 18, 44, 4, 4, pal("light"));
    }
    // stone fireplace with a small fire
    c.fillRect(14, 108, 76, 66, pal("stone_dark"));
    c.fillRect(10, 102, 84, 8, pal("stone"));
    // Every other course is shifted by 6, half the step of 12: row 114 starts at x 16 and row 122
    // at 22. Stones of 10 by 6 in steps of 12 and 8 leave joints 2 wide. The dark opening is
    // painted afterwards and covers the stones in the middle.
    for (int y = 114; y < 170; y += 8)
        for (int x = 16 + (y / 8 % 2) * 6; x < 86; x += 12) c.fillRect(x, y, 10, 6, pal("stone"));
    c.fillRect(32, 130, 40, 44, pal("night"));
    c.fillEllipse(52, 166, 14, 8, pal("orange"));
    c.fillEllipse(52, 168, 8, 5, pal("yellow"));
    c.fillRect(36, 170, 32, 4, pal("brown_dark"));
    // bookshelf by the bed
    c.fillRect(246, 40, 60, 80, pal("brown_dark"));
    // Heights vary between 16 and 20 without a random generator: the fourth book of the top row
    // has 9 % 5 = 4 and is 16 high. The colours shift by one from row to row, so the same colour
    // does not stand directly below itself.
    static const char* spines[6] = {"red", "blue", "gold", "purple", "teal", "orange"};
    for (int row = 0; row < 3; ++row)
        for (int k = 0; k < 8; ++k)
            c.fillRect(250 + k * 7, 44 + row * 26, 5, 20 - (k * 3 + row) % 5, pal(spines[(k + row) % 6]));
    // a potted plant beside the table
    c.fillRect(196, 158, 12, 14, pal("red_dark"));
    c.fillCircle(202, 150, 9, pal("grass_dark"));
    c.fillCircle(198, 146, 5, pal("grass"));
    c.fillEllipse(160, 210, 90, 18, pal("red_dark")); // rug
    c.fillEllipse(160, 210, 80, 13, pal("red"));
    return c.enlarged(2);
}

// Leaves 5 pixels on each side of the sign. The measured width leaves out the edge of 2, which
// still fits: 330 + 4 = 334 of 340.
constexpr int gameOverHintWidth = 330;

// A story line wider than the screen would be cut off at its edges.
void checkStoryFits(const Story& story, const Font& font) {
    // A margin of 20 on each side. The font passed in must have the size the story pages are drawn
    // with, or the measured widths mean nothing.
    constexpr int widestLine = screenW - 40;
    bool fits = true;
    for (const auto& [name, lines] : story) {
        // The logo texts are drawn at other sizes on a canvas of their own, and the game-over sign
        // has its own limit further down.
        if (name == "logo_title" || name == "logo_subtitle" || name == "gameover") continue;
        for (const std::string& line : lines)
            if (font.width(line) > widestLine) {
                std::fprintf(stderr, "gen_art: [%s] \"%s\" is %d pixels wide, at most %d fit\n", name.c_str(),
                             line.c_str(), font.width(line), widestLine);
                // Only noted here, so that one run reports every line that is too wide before the
                // program ends.
                fits = false;
            }
    }
    // the game-over sign's hint, in its 340-pixel sign
    const std::vector<std::string>& gameOver = linesOf(story, "gameover");
    if (gameOver.size() > 1 && font.width(gameOver[1]) > gameOverHintWidth) {
        std::fprintf(stderr, "gen_art: [gameover] \"%s\" is %d pixels wide, at most %d fit\n",
                     gameOver[1].c_str(), font.width(gameOver[1]), gameOverHintWidth);
        fits = false;
    }
    if (!fits) std::exit(1);
}

// The pictures that hold the story's texts: the title logo, the opening,
// the ending pages and the game-over sign.
void writeStoryPictures(Output& out, const Story& story, const std::string& fontFile) {
    // Runs once for each language, with the same file names; the folder behind out keeps the sets
    // apart. The check comes first, so a text that is too wide stops the program before any
    // picture of that language is written.
    Font text(fontFile, 22);
    checkStoryFits(story, text);
    out.png("bg_title03.png", titleLogo(fontFile, story));
    out.png("bg_opening.png", openingPicture(text, story));
    for (int page = 0; page < 7; ++page)
        out.png("bg_ending_0" + std::to_string(page + 1) + ".png", endingPicture(page, text, story));
    out.png("st_gameover.png", gameOverSign(fontFile, story));
}

} // namespace

void writeScreenPictures(Output& out, const std::string& contentDir) {
    Story story = readStory(contentDir + "/story.txt");
    std::string fontFile = japaneseFontFile();
    if (fontFile.empty()) {
        std::fprintf(stderr, "gen_art: no Japanese font found (IPAGothic)\n");
        std::exit(1);
    }
    Font text(fontFile, 22), big(fontFile, 34), small(fontFile, 18);

    out.png("circle_logo.png", circleLogo(big, small, story));
    out.png("bg_sky.png", titleSky());
    out.png("bg_title01.png", titleForeground());

    // The title window is saved as two separate files, while the message and settings windows
    // below hold both frames in one sheet.
    auto [titleBorder, titleBacking] =
        windowPair(288, 168, {{0, 0, 288, 168}}, pal("window_trim"), Backing::Full);
    out.png("st_title_window01.png", titleBorder);
    out.png("st_title_window02.png", titleBacking);
    out.png("st_msg_window01.png", stackedWindow(544, 160, pal("window_trim")));
    out.png("st_msg_window02.png", stackedWindow(480, 104, pal("window_trim")));
    out.png("st_msg_window03.png", stackedWindow(480, 104, pal("gold_dark")));
    out.png("st_config_window.png", stackedWindow(480, 296, pal("window_trim")));

    // The big windows sit at (16, 48): a caption band, the main area and
    // the description band at the bottom of the screen.
    const Panel caption{0, 0, 608, 40}, description{0, 320, 608, 96};
    // The menu panel reaches well past the longest entry, 操作説明ダンジョンに入る,
    // which the home draws from screen x 180 and which ends near x 396.
    auto [homeBorder, homeBacking] =
        windowPair(608, 416, {caption, {64, 96, 352, 216}, description}, pal("window_trim"));
    out.png("st_home_window01.png", homeBorder);
    out.png("st_home_window02.png", homeBacking);
    // the shop keeps its left side open for the keeper
    auto [shopBorder, shopBacking] =
        windowPair(608, 416, {caption, {376, 56, 232, 256}, description}, pal("gold_dark"));
    out.png("st_shop_window01.png", shopBorder);
    out.png("st_shop_window02.png", shopBacking);
    // The panels cover rows 0 to 40, 56 to 240, 244 to 308 and 320 to 416. With the keyed backing
    // the gaps between them stay transparent.
    auto [menuBorder, menuBacking] = windowPair(
        608, 416, {caption, {0, 56, 608, 184}, {0, 244, 608, 64}, description}, pal("window_trim"));
    out.png("st_menu_window01.png", menuBorder);
    out.png("st_menu_window02.png", menuBacking);

    writeStoryPictures(out, story, fontFile);
    out.jpg("ev_shop02.jpg", homePicture());
    // The English pictures go to en/, where the game looks first in English.
    std::string englishStory = contentDir + "/en/story.txt";
    // The English texts are optional. The test is needed because readStory would end the program
    // on a missing file.
    if (std::filesystem::exists(englishStory)) {
        std::filesystem::create_directories(out.folder() + "/en");
        Output english(out.folder() + "/en");
        // The story read here is a temporary, but it lives until the call returns, so the
        // references taken from it inside stay good.
        writeStoryPictures(english, readStory(englishStory), fontFile);
        out.add(english);
    }
}

} // namespace art
