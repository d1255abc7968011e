// gen_icons: the desktop icon in the hicolor sizes, cut from the hero's first
// standing frame of the game's own sprite sheet.
//   gen_icons SHEET.png FRAME_SIZE OUTPUT_FOLDER ICON_NAME SIZE...
// writes OUTPUT_FOLDER/<SIZE>x<SIZE>/apps/ICON_NAME.png for every size.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The sheets' transparent colour.
constexpr uint32_t keyGreen = 0x00FF00;
// Samples per axis for each icon pixel: smooth when shrinking, sharp when
// growing (every sample then falls on the same sprite pixel).
constexpr int samplesPerAxis = 4;

// Pixels lie row by row without padding, so (x, y) is at y * width + x. Alpha is 0 or 255 once
// loadFrame has filled it.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> argb; // straight alpha
};

// The first frame of the sheet with the key colour made transparent.
bool loadFrame(const char* path, int frameSize, Picture& frame) {
    SDL_Surface* loaded = IMG_Load(path);
    if (loaded == nullptr) return false;
    // Palette and 24-bit sheets become 32-bit here, which lets the loop below read a pixel as one
    // uint32_t.
    SDL_Surface* sheet = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (sheet == nullptr || sheet->w < frameSize || sheet->h < frameSize) return false;
    frame.width = frame.height = frameSize;
    frame.argb.resize(frameSize * frameSize);
    for (int y = 0; y < frameSize; ++y) {
        // The pitch counts bytes and may exceed four per pixel, so the row is found on a byte
        // pointer before the cast.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(sheet->pixels) +
                                                            y * sheet->pitch);
        for (int x = 0; x < frameSize; ++x) {
            // The sheet's own alpha is dropped: only the exact key colour turns transparent, and
            // every other pixel becomes opaque.
            uint32_t rgb = row[x] & 0xFFFFFF;
            frame.argb[y * frameSize + x] = rgb == keyGreen ? 0 : (0xFF000000u | rgb);
        }
    }
    SDL_FreeSurface(sheet);
    return true;
}

// The smallest square around the visible pixels, centred on them.
SDL_Rect visibleSquare(const Picture& frame) {
    // The bounds start inside out, so the first visible pixel sets all four; right stays -1 if
    // there is none.
    int left = frame.width, top = frame.height, right = -1, bottom = -1;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
            if (frame.argb[y * frame.width + x] >> 24) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // A frame with nothing visible is used whole, which gives a transparent icon.
    if (right < 0) return {0, 0, frame.width, frame.height};
    // Visible x 10 to 20 and y 4 to 27 are 11 by 24 pixels, so the side is 26 and the square
    // starts at (2, 3).
    int side = std::max(right - left + 1, bottom - top + 1) + 2; // a pixel of margin
    return {(left + right + 1) / 2 - side / 2, (top + bottom + 1) / 2 - side / 2, side, side};
}

// The square may reach past the frame: a fully visible 32-pixel frame gives side 34 starting at
// -1. Such places read as transparent.
uint32_t pixelAt(const Picture& frame, int x, int y) {
    if (x < 0 || y < 0 || x >= frame.width || y >= frame.height) return 0;
    return frame.argb[y * frame.width + x];
}

// Averages the samples with their alpha as weight.
SDL_Surface* scaledIcon(const Picture& frame, const SDL_Rect& square, int size) {
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
    if (icon == nullptr) return nullptr;
    for (int y = 0; y < size; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(icon->pixels) + y * icon->pitch);
        for (int x = 0; x < size; ++x) {
            uint64_t a = 0, r = 0, g = 0, b = 0;
            for (int sy = 0; sy < samplesPerAxis; ++sy)
                for (int sx = 0; sx < samplesPerAxis; ++sx) {
                    // Samples sit at the middle of each quarter of the icon pixel. With a square
                    // of 26 and a size of 13, x = 0 gives 0.25, 0.75, 1.25 and 1.75, so sprite
                    // columns 0, 0, 1 and 1.
                    double u = (x + (sx + 0.5) / samplesPerAxis) * square.w / size;
                    double v = (y + (sy + 0.5) / samplesPerAxis) * square.h / size;
                    uint32_t p = pixelAt(frame, square.x + static_cast<int>(u), square.y + static_cast<int>(v));
                    uint32_t alpha = p >> 24;
                    a += alpha;
                    r += alpha * ((p >> 16) & 255);
                    g += alpha * ((p >> 8) & 255);
                    b += alpha * (p & 255);
                }
            constexpr int samples = samplesPerAxis * samplesPerAxis;
            // Colours are divided by the summed alpha, not the sample count, so edges don't
            // darken: 8 opaque red samples of 16 give alpha 127 and still red 255. A sum of zero
            // must be caught first, as it would be the divisor.
            row[x] = a == 0 ? 0
                            : static_cast<uint32_t>(((a / samples) << 24) | ((r / a) << 16) | ((g / a) << 8) |
                                                    (b / a));
        }
    }
    return icon;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: gen_icons SHEET.png FRAME_SIZE OUTPUT_FOLDER ICON_NAME SIZE...\n");
        return 2;
    }
    Picture frame;
    if (!loadFrame(argv[1], std::atoi(argv[2]), frame)) {
        std::fprintf(stderr, "gen_icons: cannot read the sprite sheet %s: %s\n", argv[1], SDL_GetError());
        return 1;
    }
    SDL_Rect square = visibleSquare(frame);
    // Sizes are handled in the order given; a failure ends the run and leaves the icons already
    // written in place.
    for (int i = 5; i < argc; ++i) {
        int size = std::atoi(argv[i]);
        // Text that isn't a number comes out of atoi as 0 and is refused here too.
        if (size <= 0) {
            std::fprintf(stderr, "gen_icons: bad size '%s'\n", argv[i]);
            return 2;
        }
        std::string sizeName = std::to_string(size) + "x" + std::to_string(size);
        std::filesystem::path folder = std::filesystem::path(argv[3]) / sizeName / "apps";
        std::filesystem::create_directories(folder);
        std::string file = (folder / (std::string(argv[4]) + ".png")).string();
        SDL_Surface* icon = scaledIcon(frame, square, size);
        bool saved = icon != nullptr && IMG_SavePNG(icon, file.c_str()) == 0;
        if (icon != nullptr) SDL_FreeSurface(icon);
        if (!saved) {
            std::fprintf(stderr, "gen_icons: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
