// maprender: draws whole compiled maps to PNG for review, with the objects the
// game places marked: enemies (red frames, roster slot), item boxes (item
// number), switches (S0..S3), platforms (kind) and field icons (their kind).
//
//   maprender GAMEDIR OUTDIR [MapName...]   (no names: every map in GAMEDIR/map)
#include "mapdata.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kKey = 0x00ff00;

struct Picture {
    int w = 0, h = 0;
    std::vector<std::uint32_t> px; // 0xRRGGBB
    bool empty() const { return px.empty(); }
    std::uint32_t at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
};

Picture load(const std::string& path) {
    Picture p;
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) return p;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(raw);
    if (!s) return p;
    p.w = s->w;
    p.h = s->h;
    p.px.resize(static_cast<size_t>(p.w) * p.h);
    for (int y = 0; y < p.h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < p.w; ++x) p.px[static_cast<size_t>(y) * p.w + x] = row[x] & 0xffffff;
    }
    SDL_FreeSurface(s);
    return p;
}

struct Canvas {
    int w, h;
    std::vector<std::uint32_t> px;
    Canvas(int width, int height) : w(width), h(height), px(static_cast<size_t>(width) * height, 0x202020) {}
    void set(int x, int y, std::uint32_t c) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[static_cast<size_t>(y) * w + x] = c;
    }
    void blit(const Picture& p, int sx, int sy, int sw, int sh, int dx, int dy, bool keyed) {
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < sw; ++x) {
                if (sx + x >= p.w || sy + y >= p.h) continue;
                std::uint32_t c = p.at(sx + x, sy + y);
                if (keyed && c == kKey) continue;
                set(dx + x, dy + y, c);
            }
    }
    void frame(int x, int y, int w2, int h2, std::uint32_t c, int thick = 2) {
        for (int t = 0; t < thick; ++t)
            for (int i = 0; i < w2; ++i) {
                set(x + i, y + t, c);
                set(x + i, y + h2 - 1 - t, c);
            }
        for (int t = 0; t < thick; ++t)
            for (int j = 0; j < h2; ++j) {
                set(x + t, y + j, c);
                set(x + w2 - 1 - t, y + j, c);
            }
    }
    void fill(int x, int y, int w2, int h2, std::uint32_t c) {
        for (int j = 0; j < h2; ++j)
            for (int i = 0; i < w2; ++i) set(x + i, y + j, c);
    }
};

// A 3x5 font, enough for labels: digits and a few letters.
const char* glyph(char c) {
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
    int w = static_cast<int>(text.size()) * 8 + 2;
    c.fill(x, y, w, 12, 0x000000);
    for (size_t k = 0; k < text.size(); ++k) {
        const char* g = glyph(text[k]);
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 3; ++i)
                if (g[j * 3 + i] == '1')
                    c.fill(x + 2 + static_cast<int>(k) * 8 + i * 2, y + 1 + j * 2, 2, 2, colour);
    }
}

// Cells the game changes by itself (switch and boss events), outlined so a
// reviewer sees what opens and where the switch platform runs.
struct EventArea {
    const char* map;
    int column, row, columns, rows;
    const char* label;
};

const EventArea kEventAreas[] = {
    {"Home_01", 21, 14, 4, 1, "B0"},  {"Practice_02", 30, 6, 1, 1, "S0"}, {"Slime_04", 32, 7, 8, 6, "B0"},
    {"Main_05", 387, 3, 1, 2, "S0"},  {"Main_05", 390, 3, 1, 2, "S1"},    {"Main_05", 392, 3, 1, 2, "S2"},
    {"Main_05", 385, 3, 1, 2, "S3"},  {"Stone_01", 24, 7, 3, 4, "S0"},    {"Stone_06", 3, 13, 4, 2, "S0"},
    {"Stone_08", 15, 13, 4, 2, "S0"}, {"Stone_15", 97, 6, 11, 4, "S0"},   {"Earth_02", 598, 10, 2, 3, "S0"},
    {"Stone_16", 27, 5, 2, 5, "B1"},  {"Fantasy_10", 17, 8, 1, 2, "B2"},  {"Temple_10", 9, 3, 1, 2, "B3"},
    {"Earth_07", 37, 12, 1, 2, "B4"},
};

void dashedFrame(Canvas& c, int x, int y, int w, int h, std::uint32_t colour) {
    for (int i = 0; i < w; ++i)
        if ((i / 4) % 2 == 0) {
            c.fill(x + i, y, 1, 2, colour);
            c.fill(x + i, y + h - 2, 1, 2, colour);
        }
    for (int j = 0; j < h; ++j)
        if ((j / 4) % 2 == 0) {
            c.fill(x, y + j, 2, 1, colour);
            c.fill(x + w - 2, y + j, 2, 1, colour);
        }
}

bool renderMap(const std::string& gameDir, const std::string& name, const std::string& outDir) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!world::readFileBytes(gameDir + "/map/" + name + ".map", bytes)) {
        std::fprintf(stderr, "maprender: %s: cannot read\n", name.c_str());
        return false;
    }
    std::optional<world::MapData> map = world::decodeMap(bytes, error);
    if (!map) {
        std::fprintf(stderr, "maprender: %s: %s\n", name.c_str(), error.c_str());
        return false;
    }
    const int T = world::kTile;
    Canvas canvas(map->width * T, world::kRows * T);
    Picture chips = map->chipFile.empty() ? Picture{} : load(gameDir + "/data/" + map->chipFile);
    Picture bg = map->backgroundFile.empty() ? Picture{} : load(gameDir + "/data/" + map->backgroundFile);
    Picture boxes =
        load(gameDir + "/data/" + (map->itemBoxFile.empty() ? "chip_itembox.png" : map->itemBoxFile));
    if (!bg.empty())
        for (int x = 0; x < canvas.w; x += bg.w) canvas.blit(bg, 0, 0, bg.w, bg.h, x, 0, false);

    for (int row = 0; row < world::kRows; ++row)
        for (int column = 0; column < map->width; ++column) {
            int t = map->tile(column, row);
            if (t == 0) continue;
            if (!chips.empty())
                canvas.blit(chips, (t % 16) * T, (t / 16) * T, T, T, column * T, row * T, true);
            else
                canvas.fill(column * T, row * T, T, T, 0x808080);
        }
    // Field icons and stoppers.
    static const char* iconLetters[] = {"", "M", "S", "R", "P", "V", "H", "T"};
    for (int row = 0; row < world::kRows; ++row)
        for (int column = 0; column < map->width; ++column) {
            int a = map->cellAttr(column, row);
            if (a >= 1 && a <= 7) {
                canvas.frame(column * T, row * T, T, T, a == 7 ? 0x808080 : 0xffff40, 1);
                label(canvas, column * T + 1, row * T + 1, iconLetters[a], 0xffff40);
            }
        }
    for (const world::Placement& p : map->platforms) {
        int t = p.value <= 3 ? 2 : 3;
        if (!chips.empty()) canvas.blit(chips, t * T, 0, T, T, p.column * T, p.row * T, true);
        canvas.frame(p.column * T, p.row * T, T, T, 0x40c0ff);
        label(canvas, p.column * T + 2, p.row * T + 18, "P" + std::to_string(p.value), 0x40c0ff);
    }
    for (const world::Placement& b : map->boxes) {
        if (!boxes.empty())
            canvas.blit(boxes, 0, 0, T, T, b.column * T, b.row * T, true);
        else
            canvas.fill(b.column * T + 4, b.row * T + 8, 24, 20, 0xc08030);
        canvas.frame(b.column * T, b.row * T, T, T, 0xffa000);
        label(canvas, b.column * T, b.row * T - 12, "B" + std::to_string(b.value), 0xffa000);
    }
    for (int k = 0; k < world::kSwitches; ++k) {
        const world::Switch& s = map->switches[k];
        if (s.present != 1) continue;
        canvas.fill(s.column * T + 8, s.row * T + 8, 16, 16, 0xff40ff);
        canvas.frame(s.column * T, s.row * T, T, T, 0xff40ff);
        label(canvas, s.column * T, s.row * T - 12, "S" + std::to_string(k), 0xff40ff);
    }
    for (const world::Placement& e : map->enemies) {
        world::EnemySize size = world::enemySize(name, e.value);
        canvas.frame(e.column * T, e.row * T, size.columns * T, size.rows * T, 0xff3030);
        label(canvas, e.column * T + 2, e.row * T + 2, "E" + std::to_string(e.value), 0xff6060);
    }

    for (const EventArea& e : kEventAreas) {
        if (name != e.map) continue;
        dashedFrame(canvas, e.column * T, e.row * T, e.columns * T, e.rows * T, 0xffffff);
        label(canvas, e.column * T + 2, e.row * T + 2, e.label, 0xffffff);
    }

    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, canvas.w, canvas.h, 32, SDL_PIXELFORMAT_RGB888);
    for (int y = 0; y < canvas.h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch);
        std::copy_n(canvas.px.begin() + static_cast<long>(y) * canvas.w, canvas.w, row);
    }
    std::string out = outDir + "/" + name + ".png";
    bool ok = IMG_SavePNG(s, out.c_str()) == 0;
    SDL_FreeSurface(s);
    if (!ok) std::fprintf(stderr, "maprender: cannot write %s\n", out.c_str());
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: maprender GAMEDIR OUTDIR [MapName...]\n");
        return 2;
    }
    std::string gameDir = argv[1], outDir = argv[2];
    std::vector<std::string> names;
    for (int i = 3; i < argc; ++i) names.push_back(argv[i]);
    if (names.empty()) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(gameDir + "/map", ec))
            if (entry.path().extension() == ".map") names.push_back(entry.path().stem().string());
        std::sort(names.begin(), names.end());
    }
    fs::create_directories(outDir);
    bool ok = true;
    for (const std::string& name : names) ok = renderMap(gameDir, name, outDir) && ok;
    return ok ? 0 : 1;
}
