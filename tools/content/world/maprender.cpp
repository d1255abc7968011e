// maprender: draws whole compiled maps to PNG for review, with the objects the
// game places marked: enemies (red frames, roster slot), item boxes (item
// number), switches (S0..S3), platforms (kind) and field icons (their kind).
//
//   maprender GAMEDIR OUTDIR [MapName...]   (no names: every map in GAMEDIR/map)
//   maprender --atlas GAMEDIR OUTDIR        one picture per area (atlas_<Area>.png),
//                                           maps stacked and move links drawn, and
//                                           the world's link graph (world-links.txt)
#include "hero_sandbox.h"
#include "mapdata.h"
#include "world_links.h"

#include "canvas/canvas.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using canvas::Canvas;
using canvas::hex;

constexpr std::uint32_t kBackground = 0x202020; // where a map has no background picture

// A 3x5 font, enough for labels: digits and a few letters.
const char* glyph(char c) {
    // label() reads each string as fifteen flags, three to a row, so every entry must keep exactly
    // that length. A character without a case falls to the default and leaves a blank space on the
    // plate, not an error.
    switch (c) {
    case '0':
        return "111101101101111";
    case '1':
        return "010110010010111";
    case '2':
        return "111001111100111";
    case '3':
        return "111001111001111";
    case '4':
        return "101101111001001";
    case '5':
        return "111100111001111";
    case '6':
        return "111100111101111";
    case '7':
        return "111001010010010";
    case '8':
        return "111101111101111";
    case '9':
        return "111101111001111";
    case 'S':
        return "111100111001111";
    case 'M':
        return "101111111101101";
    case 'H':
        return "101101111101101";
    case 'R':
        return "110101110101101";
    case 'P':
        return "111101111100100";
    case 'V':
        return "101101101101010";
    case 'B':
        return "110101110101110";
    case 'E':
        return "111100110100111";
    case 'K':
        return "101110100110101";
    case 'T':
        return "111010010010010";
    default:
        return "000000000000000";
    }
}

// Label in 2x scale on a dark plate.
void label(Canvas& c, int x, int y, const std::string& text, std::uint32_t colour) {
    // Each character takes 8 pixels: 3 font columns doubled to 6, then a gap of 2. With the left
    // margin of 2, "E12" gives a plate 3 * 8 + 2 = 26 wide. The height of 12 is 5 doubled rows
    // plus one pixel above and one below.
    int w = static_cast<int>(text.size()) * 8 + 2;
    c.fillRect(x, y, w, 12, hex(0x000000));
    for (size_t k = 0; k < text.size(); ++k) {
        const char* g = glyph(text[k]);
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 3; ++i)
                if (g[j * 3 + i] == '1')
                    c.fillRect(x + 2 + static_cast<int>(k) * 8 + i * 2, y + 1 + j * 2, 2, 2, hex(colour));
    }
}

// The dashes come from integer division: i / 4 is even for pixels 0..3, 8..11 and so on, so four
// drawn pixels alternate with four that let the picture show. The two-pixel strokes stay inside
// the rectangle, which is why the far ones start at h - 2 and w - 2.
void dashedFrame(Canvas& c, int x, int y, int w, int h, std::uint32_t colour) {
    for (int i = 0; i < w; ++i)
        if ((i / 4) % 2 == 0) {
            c.fillRect(x + i, y, 1, 2, hex(colour));
            c.fillRect(x + i, y + h - 2, 1, 2, hex(colour));
        }
    for (int j = 0; j < h; ++j)
        if ((j / 4) % 2 == 0) {
            c.fillRect(x, y + j, 2, 1, hex(colour));
            c.fillRect(x + w - 2, y + j, 2, 1, hex(colour));
        }
}

// Reports both kinds of failure on stderr itself, an unreadable file and one that decodeMap
// refuses, so a caller only has to test whether the result holds a map.
std::optional<world::MapData> readMap(const std::string& gameDir, const std::string& name) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!world::readFileBytes(gameDir + "/map/" + name + ".map", bytes)) {
        std::fprintf(stderr, "maprender: %s: cannot read\n", name.c_str());
        return std::nullopt;
    }
    std::optional<world::MapData> map = world::decodeMap(bytes, error);
    if (!map) std::fprintf(stderr, "maprender: %s: %s\n", name.c_str(), error.c_str());
    return map;
}

// Outlines the cells the game changes by itself (switch and boss events, as
// the game's own event code writes them) so a reviewer sees what opens.
void markEvents(Canvas& canvas, const std::string& name, const world::MapData& map) {
    const int T = world::kTile;
    auto outline = [&](const world::EventChange& change, const std::string& text) {
        // An empty change has to stop here: with nothing taken, the bounds would keep their
        // starting values and the frame would be computed from a left edge of 1 << 30.
        if (change.empty()) return;
        // These starting values lie beyond the grid on the wrong side, so the first cell taken
        // replaces all four. Cells in columns 3..5 and rows 7..8 then give a frame at (96, 224),
        // 96 wide and 64 high; the + 1 below counts both end cells.
        int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
        auto take = [&](int column, int row) {
            left = std::min(left, column);
            top = std::min(top, row);
            right = std::max(right, column);
            bottom = std::max(bottom, row);
        };
        for (const world::CellWrite& w : change.cells) take(w.column, w.row);
        for (const world::Placement& p : change.platforms) take(p.column, p.row);
        dashedFrame(canvas, left * T, top * T, (right - left + 1) * T, (bottom - top + 1) * T, 0xffffff);
        label(canvas, left * T + 2, top * T + 2, text, 0xffffff);
    };
    // The text matches the label drawMap puts on the switch itself, so a reader can pair a dashed
    // frame with the switch that causes it.
    for (int k = 0; k < world::kSwitches; ++k)
        if (map.switches[k].present == 1)
            outline(world::switchEventChange(name, map, k), "S" + std::to_string(k));
    for (int boss = 0; boss < world::kBossesWithEvents; ++boss)
        outline(world::bossEventChange(name, map, boss), "B" + std::to_string(boss));
    outline(world::surfaceOpeningChange(name, map), "B0");
}

// The whole map at one pixel per map pixel, with its objects marked.
Canvas drawMap(const std::string& gameDir, const std::string& name, const world::MapData* map) {
    // The order of painting is the order of stacking: background, tiles, icons, platforms, boxes,
    // switches, enemies, event frames. Moving a step changes which marks are hidden where objects
    // share a cell.
    const int T = world::kTile;
    Canvas canvas(map->width * T, world::kRows * T, hex(kBackground));
    Canvas chips = map->chipFile.empty() ? Canvas() : canvas::loadPicture(gameDir + "/data/" + map->chipFile);
    Canvas bg = map->backgroundFile.empty() ? Canvas()
                                            : canvas::loadPicture(gameDir + "/data/" + map->backgroundFile);
    Canvas boxes = canvas::loadPicture(gameDir + "/data/" +
                                       (map->itemBoxFile.empty() ? "chip_itembox.png" : map->itemBoxFile));
    // The picture is repeated from left to right until the map's width is covered. The loop steps
    // by the picture's own width, so it must not run without a loaded picture.
    if (!bg.empty())
        for (int x = 0; x < canvas.width(); x += bg.width())
            canvas.blitPart(bg, 0, 0, bg.width(), bg.height(), x, 0, false);

    for (int row = 0; row < world::kRows; ++row)
        for (int column = 0; column < map->width; ++column) {
            int t = map->tile(column, row);
            // Tile 0 is skipped so that the background stays visible there.
            if (t == 0) continue;
            // The chip sheet holds 16 tiles in a row: tile 37 is column 5 of row 2, so it is
            // copied from (160, 64). Without a sheet, grey squares still show the layout.
            if (!chips.empty())
                canvas.blitPart(chips, (t % 16) * T, (t / 16) * T, T, T, column * T, row * T, true);
            else
                canvas.fillRect(column * T, row * T, T, T, hex(0x808080));
        }
    // Field icons and stoppers.
    static const char* iconLetters[] = {"", "M", "S", "R", "P", "V", "H", "T"};
    for (int row = 0; row < world::kRows; ++row)
        for (int column = 0; column < map->width; ++column) {
            int a = map->cellAttr(column, row);
            // The test keeps the index inside iconLetters, whose positions follow the Attr values:
            // kAttrMove is 5 and gives "V". Stoppers, value 7, get a grey frame and the others a
            // yellow one; attributes from 10 up are left unmarked.
            if (a >= 1 && a <= 7) {
                canvas.frameRect(column * T, row * T, T, T, hex(a == 7 ? 0x808080 : 0xffff40), 1);
                label(canvas, column * T + 1, row * T + 1, iconLetters[a], 0xffff40);
            }
        }
    for (const world::Placement& p : map->platforms) {
        // Kinds 0..3 are drawn with tile 2 of the chip sheet and higher kinds with tile 3. Both
        // tiles lie in the sheet's first row, hence the source y of 0.
        int t = p.value <= 3 ? 2 : 3;
        if (!chips.empty()) canvas.blitPart(chips, t * T, 0, T, T, p.column * T, p.row * T, true);
        canvas.frameRect(p.column * T, p.row * T, T, T, hex(0x40c0ff), 2);
        label(canvas, p.column * T + 2, p.row * T + 18, "P" + std::to_string(p.value), 0x40c0ff);
    }
    for (const world::Placement& b : map->boxes) {
        if (!boxes.empty())
            canvas.blitPart(boxes, 0, 0, T, T, b.column * T, b.row * T, true);
        else
            canvas.fillRect(b.column * T + 4, b.row * T + 8, 24, 20, hex(0xc08030));
        canvas.frameRect(b.column * T, b.row * T, T, T, hex(0xffa000), 2);
        label(canvas, b.column * T, b.row * T - 12, "B" + std::to_string(b.value), 0xffa000);
    }
    for (int k = 0; k < world::kSwitches; ++k) {
        const world::Switch& s = map->switches[k];
        if (s.present != 1) continue;
        canvas.fillRect(s.column * T + 8, s.row * T + 8, 16, 16, hex(0xff40ff));
        canvas.frameRect(s.column * T, s.row * T, T, T, hex(0xff40ff), 2);
        label(canvas, s.column * T, s.row * T - 12, "S" + std::to_string(k), 0xff40ff);
    }
    for (const world::Placement& e : map->enemies) {
        // A slot number means nothing without its area, so the map's name goes along to find the
        // size. The frame then covers the whole enemy from its top-left cell, not just the cell it
        // is placed on.
        world::EnemySize size = world::enemySize(name, e.value);
        canvas.frameRect(e.column * T, e.row * T, size.columns * T, size.rows * T, hex(0xff3030), 2);
        label(canvas, e.column * T + 2, e.row * T + 2, "E" + std::to_string(e.value), 0xff6060);
    }

    markEvents(canvas, name, *map);

    return canvas;
}

bool savePng(const Canvas& picture, const std::string& out) {
    bool ok = canvas::savePng(picture, out, canvas::black);
    if (!ok) std::fprintf(stderr, "maprender: cannot write %s\n", out.c_str());
    return ok;
}

bool renderMap(const std::string& gameDir, const std::string& name, const std::string& outDir) {
    std::optional<world::MapData> map = readMap(gameDir, name);
    // A missing map ends the expression before any drawing; readMap has already reported it.
    return map && savePng(drawMap(gameDir, name, &*map), outDir + "/" + name + ".png");
}

// ---- the world atlas ---------------------------------------------------------

constexpr int kAtlasShrink = 4; // an atlas pixel is 4 x 4 map pixels
constexpr std::uint32_t kLinkColour = 0xffe040;

void line(Canvas& c, int x0, int y0, int x1, int y1, std::uint32_t colour) {
    // Bresenham's line with dy held negative, so a single error term serves every direction. From
    // (0, 0) to (4, 2) err starts at 4 - 2 = 2 and the dots fall on (0, 0), (1, 1), (2, 1), (3, 2)
    // and (4, 2). The end test follows the drawing, so a line of no length still leaves one dot.
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1, err = dx + dy;
    for (;;) {
        c.fillRect(x0, y0, 2, 2, hex(colour));
        if (x0 == x1 && y0 == y1) break;
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

// Averages each kAtlasShrink square of the picture into one pixel at (x, y).
void blitShrunk(Canvas& atlas, const Canvas& full, int x, int y) {
    const int n = kAtlasShrink;
    // A remainder at the right or bottom edge would be dropped, but drawMap's sizes are multiples
    // of 32 and divide evenly: 480 rows of pixels become 120. Each channel is the sum of 16
    // samples divided by 16, rounded down, and the result is made opaque.
    for (int j = 0; j < full.height() / n; ++j)
        for (int i = 0; i < full.width() / n; ++i) {
            int r = 0, g = 0, b = 0;
            for (int v = 0; v < n; ++v)
                for (int u = 0; u < n; ++u) {
                    canvas::Rgba p = full.get(i * n + u, j * n + v);
                    r += p.r;
                    g += p.g;
                    b += p.b;
                }
            atlas.replace(x + i, y + j,
                          canvas::Rgba{std::uint8_t(r / (n * n)), std::uint8_t(g / (n * n)),
                                       std::uint8_t(b / (n * n)), 255});
        }
}

std::string prefixOf(const std::string& name) {
    // "Main_03" gives "Main_", underscore included. The name must have at least two characters or
    // the subtraction wraps; renderAtlas sees to that for the loaded maps by keeping only names
    // that mapNumberOf accepts.
    return name.substr(0, name.size() - 2);
}

// The label font has digits and a few capitals: the map's number names it
// within its area's picture.
std::string labelText(const std::string& name) {
    return name.substr(name.size() - 2);
}

// One picture per area: its maps stacked as the game stacks them (number 01 at
// the top, x kept when the hero steps from one to the next), move links drawn
// from the icon to where the hero lands, or framed when they leave the area.
bool renderAreaAtlas(const std::string& gameDir, const world::World& world, const std::string& prefix,
                     const std::string& outDir) {
    const int T = world::kTile, n = kAtlasShrink, mapHeight = world::kRows * T / n;
    // Map numbers run from 0 to 99, so any match brings first down to last or below it. If they
    // are still crossed after the loop, the area has no map and there is nothing to draw.
    int first = 99, last = 0, width = 0;
    for (const auto& [name, m] : world.maps)
        if (prefixOf(name) == prefix) {
            first = std::min(first, world::mapNumberOf(name));
            last = std::max(last, world::mapNumberOf(name));
            width = std::max(width, m.width * T / n);
        }
    if (first > last) return true;
    // The height follows the range of numbers, not the count of maps. With 03 and 05 alone the
    // picture is 3 * 120 = 360 high, 05 starts at 240, and the strip for 04 keeps the background
    // colour.
    Canvas atlas(width, (last - first + 1) * mapHeight, hex(kBackground));
    auto top = [&](const std::string& name) { return (world::mapNumberOf(name) - first) * mapHeight; };
    for (const auto& [name, m] : world.maps) {
        if (prefixOf(name) != prefix) continue;
        blitShrunk(atlas, drawMap(gameDir, name, &m), 0, top(name));
        atlas.fillRect(0, top(name), width, 1, hex(0xffffff));
        label(atlas, 4, top(name) + 4, labelText(name), 0xffffff);
    }
    // Links wait until all maps of the area are pasted, since a line may cross several of them and
    // a later map would paint over it.
    for (const world::MoveLink& link : world.moves) {
        if (prefixOf(link.from) != prefix) continue;
        // The start is the centre of the icon's cell: column 10, row 12 gives x = (320 + 16) / 4 =
        // 84 and y = (384 + 16) / 4 = 100 below the top of its map.
        int x0 = (link.column * T + T / 2) / n, y0 = top(link.from) + (link.row * T + T / 2) / n;
        if (prefixOf(link.to) == prefix) {
            // The end is the bottom left corner of the landing cell, so y counts one tile more
            // than toRow. The 9-pixel frame is centred on that point by the offset of 4.
            int x1 = (link.toColumn * T) / n, y1 = top(link.to) + (link.toRow * T + T) / n;
            line(atlas, x0, y0, x1, y1, kLinkColour);
            atlas.frameRect(x1 - 4, y1 - 4, 9, 9, hex(kLinkColour), 2);
        } else {
            // Leads out of the area: marked here, named in world-links.txt.
            atlas.frameRect(x0 - 6, y0 - 6, 13, 13, hex(kLinkColour), 2);
        }
    }
    return savePng(atlas, outDir + "/atlas_" + prefix.substr(0, prefix.size() - 1) + ".png");
}

// The world's link graph as text: stacked neighbours and move links of every map.
bool writeLinkGraph(const world::World& world, const std::string& path) {
    FILE* out = std::fopen(path.c_str(), "w");
    if (!out) return false;
    std::fprintf(out, "# map (columns): the maps it leads to\n");
    for (const auto& [name, m] : world.maps) {
        std::fprintf(out, "%s (%d columns)\n", name.c_str(), m.width);
        std::string above = world.neighbour(name, -1), below = world.neighbour(name, +1);
        if (!above.empty()) std::fprintf(out, "  up through the top: %s\n", above.c_str());
        if (!below.empty()) std::fprintf(out, "  down through the bottom: %s\n", below.c_str());
        for (const world::MoveLink& link : world.moves)
            if (link.from == name)
                std::fprintf(out, "  move (%d, %d) -> %s (%d, %d)\n", link.column, link.row, link.to.c_str(),
                             link.toColumn, link.toRow);
    }
    // Output is buffered, so a failed write may only come to light when fclose flushes it; its
    // result therefore decides the return value.
    return std::fclose(out) == 0;
}

bool renderAtlas(const std::string& gameDir, const std::vector<std::string>& names,
                 const std::string& outDir) {
    // This variable has the same name as the namespace. That works because a name before :: is
    // looked up only among namespaces and types, so world::MapData below still means the
    // namespace.
    world::World world;
    for (const std::string& name : names)
        if (std::optional<world::MapData> map = readMap(gameDir, name); map && world::mapNumberOf(name) >= 0)
            world.maps.emplace(name, std::move(*map));
    // The links are read against the loaded maps, so this has to follow the loop that fills them.
    world.moves = world::readMoveLinks(gameDir, world.maps);
    std::vector<std::string> prefixes;
    for (const auto& [name, m] : world.maps)
        if (std::find(prefixes.begin(), prefixes.end(), prefixOf(name)) == prefixes.end())
            prefixes.push_back(prefixOf(name));
    bool ok = true;
    // The call stands left of && so that every area is still drawn after one has failed; the other
    // way round, the first failure would skip the rest. The line after it does the same for the
    // link graph.
    for (const std::string& prefix : prefixes) ok = renderAreaAtlas(gameDir, world, prefix, outDir) && ok;
    return writeLinkGraph(world, outDir + "/world-links.txt") && ok;
}

} // namespace

int main(int argc, char** argv) {
    bool atlas = argc > 1 && std::string(argv[1]) == "--atlas";
    // Dropping the flag puts GAMEDIR at argv[1] in both modes, so the count check and the indexes
    // below need no second form.
    if (atlas) {
        --argc;
        ++argv;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: maprender [--atlas] GAMEDIR OUTDIR [MapName...]\n");
        return 2;
    }
    std::string gameDir = argv[1], outDir = argv[2];
    std::vector<std::string> names;
    for (int i = 3; i < argc; ++i) names.push_back(argv[i]);
    // Only the stem is kept because readMap adds the directory and extension again. Directory
    // order is unspecified, so the names are sorted to give the same order on each run.
    if (names.empty()) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(gameDir + "/map", ec))
            if (entry.path().extension() == ".map") names.push_back(entry.path().stem().string());
        std::sort(names.begin(), names.end());
    }
    fs::create_directories(outDir);
    if (atlas) return renderAtlas(gameDir, names, outDir) ? 0 : 1;
    bool ok = true;
    for (const std::string& name : names) ok = renderMap(gameDir, name, outDir) && ok;
    return ok ? 0 : 1;
}
