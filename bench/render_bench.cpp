// Frame cost of composing a field picture: the kit (pixman on the CPU)
// against SDL2's own software renderer, with the same draw list in the same
// run. Prints the median milliseconds per frame, the share of the 16 ms frame
// budget, the ratio, and how many allocations one kit frame made.
//
//   bench_render_bench [frames] [picture-prefix]
//
// With a prefix, the last stress picture of each is written as
// prefix-kit.png and prefix-sdl.png for a look. PORUKANE_BENCH_BY_KIND=1
// also prints the kit's time for each kind of draw of both frames alone;
// PORUKANE_BENCH_NARROW=1 leaves the kit's eight-pixel forms unused.
#include "kit/headless.h"
#include "kit/internal.h"
#include "kit/screen.h"
#include "support/allocation_counter.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <random>
#include <string>
#include <time.h>
#include <vector>

using bench::allocationCount;
using bench::countingAllocations;

namespace {

constexpr double frameBudgetMs = 16.0;
constexpr double typicalGoalMs = 0.3;
constexpr double stressGoalMs = 10.0;
// Compared with SDL's median divided by the kit's for the stress frame. With 20 ms against 4 ms
// the ratio is 5 and the goal is met. A missed goal changes a printed word, not the exit code.
constexpr double stressGoalRatio = 4.0;

// The pictures of a field frame, made in code.
enum Picture {
    // The values index shapes, the kit's handles and both SDL texture arrays, so a new picture
    // goes before pictureCount and gets its size at the same place in shapes.
    backgroundPicture, // 640x480, opaque
    tilePicture,       // 32x32
    spritePicture,     // 64x64
    shotPicture,       // 24x24
    effectPicture,     // 64x64, drawn additively
    statusPicture,     // 16x16, stretched
    fadePicture,       // 640x480, the full-screen blend
    pictureCount
};
struct PictureShape {
    int w, h;
};
constexpr PictureShape shapes[pictureCount] = {{640, 480}, {32, 32}, {64, 64},  {24, 24},
                                               {64, 64},   {16, 16}, {640, 480}};

enum class Kind { Plain, Mirrored, Part, Stretched, Rotated, Capture };

// One entry of the draw list that both renderers replay. Lists fill it by position, so the order
// of the fields matters. Which coordinates count depends on kind: Rotated reads cx, cy, scale and
// angle and ignores x and y, Capture reads none of them, and the others start at x, y.
struct Draw {
    Kind kind;
    Picture picture;
    kit::Blend blend = kit::Blend::None;
    // From 0 to 255: the opacity for Alpha, the strength of the added colour for Add. The SDL side
    // narrows it to eight bits.
    int blendValue = 255;
    bool transparent = true;
    // For Stretched, x2 and y2 are the right and bottom edges, just outside the picture, so the
    // width is x2 - x.
    int x = 0, y = 0, x2 = 0, y2 = 0; // Part: x2, y2 = source x, width
    // The centre of a Rotated draw on the screen, its scale and its turn in radians.
    double cx = 0, cy = 0, scale = 1, angle = 0;
};

// Pixels of a picture: shaded shapes on a green (colour key) ground, as the
// game's sprites, shots and effects are drawn.
std::vector<uint32_t> picturePixels(Picture picture, std::mt19937& random) {
    auto [w, h] = shapes[picture];
    std::vector<uint32_t> pixels(size_t(w) * h);
    // One number is taken from the generator for each picture, so the order in which pictures are
    // made decides their colours and all later random positions.
    uint32_t base = random() & 0xFFFFFF;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Each step right adds 3, 5 and 7 to red, green and blue, each step down 7, 3 and 1.
            // Carries run into the next channel and the mask drops what leaves 24 bits.
            uint32_t value = (base + uint32_t(x * 0x030507 + y * 0x070301)) & 0xFFFFFF;
            // Offset of the pixel's centre from the picture's centre, as a share of its size. In a
            // 64 pixel picture x = 0 gives 0.5 / 64 - 0.5, about -0.492.
            double dx = (x + 0.5) / w - 0.5, dy = (y + 0.5) / h - 0.5;
            bool ground = false;
            switch (picture) {
            case tilePicture:
                ground = y < 4 && (x < 4 || x >= 28);
                break; // rounded top corners
            case spritePicture:
                // An ellipse with half axes of 0.4 and 0.5 of the size (0.16 and 0.25 are their
                // squares): 25.6 pixels to each side and 32 up and down.
                ground = dx * dx / 0.16 + dy * dy / 0.25 > 1.0;
                break;
            case shotPicture:
                ground = dx * dx + dy * dy > 0.2;
                break;
            case effectPicture:
                // Outer radius 0.5 and inner radius 0.2 of the size, which is 32 and 12.8 pixels
                // here.
                ground = dx * dx + dy * dy > 0.25 || dx * dx + dy * dy < 0.04;
                break; // a ring
            default:
                break;
            }
            // A shaded pixel that happens to equal the colour key is made one step darker in
            // green, or it would become a hole in the keyed draws.
            pixels[size_t(y) * w + x] = ground ? 0x00FF00 : value == 0x00FF00 ? 0x00FE00 : value;
        }
    return pixels;
}

// Builds 446 draws from back to front: 2 background parts, 315 tiles, 30 sprites, 60 shots, 24
// effects and 15 status pieces. The list is built before any timing, so its allocations and random
// numbers cost the measured frames nothing.
std::vector<Draw> typicalFrame(std::mt19937& random) {
    // Gives 0 to limit - 1. The callers take one value per statement, which fixes the order of the
    // random numbers and so the whole scene.
    auto at = [&random](int limit) { return int(random() % unsigned(limit)); };
    // An angle from 0 to 6.282 radians, just short of a full turn.
    auto turn = [&random] { return double(random() % 6283) / 1000.0; };
    std::vector<Draw> list;
    // Two-part scrolling background.
    int split = 173;
    // The two parts meet without a gap: this one shows source columns 173 to 639 at x = 0, 467
    // wide, and the next shows columns 0 to 172 at x = 467.
    list.push_back({Kind::Part, backgroundPicture, kit::Blend::None, 255, false, 0, 0, split, 640 - split});
    list.push_back({Kind::Part, backgroundPicture, kit::Blend::None, 255, false, 640 - split, 0, 0, split});
    // 315 tiles (21 columns x 15 rows); 40 of them cubes at alpha 216.
    int cubes = 0;
    for (int i = 0; i < 315; ++i) {
        Draw tile{Kind::Plain, tilePicture};
        // The shift of 12 cuts the first column at the left edge. 21 columns are 672 pixels wide
        // and so still reach past the right edge at 640.
        tile.x = (i % 21) * 32 - 12;
        tile.y = (i / 21) * 32;
        // There are 45 multiples of 7 below 315, so the cap is reached at tile 273 and the last
        // five stay opaque.
        if (i % 7 == 0 && cubes < 40) {
            ++cubes;
            tile.blend = kit::Blend::Alpha;
            tile.blendValue = 216;
        }
        list.push_back(tile);
    }
    for (int i = 0; i < 30; ++i) {
        Draw sprite{i < 10 ? Kind::Mirrored : Kind::Plain, spritePicture};
        // The sprite's centre falls on the screen, from 0 to 639, so its left edge runs from -32
        // to 607 and some sprites are clipped.
        sprite.x = at(640) - 32;
        sprite.y = at(480) - 32;
        list.push_back(sprite);
    }
    for (int i = 0; i < 60; ++i) {
        Draw shot{i < 30 ? Kind::Rotated : Kind::Plain, shotPicture};
        shot.x = at(640) - 12;
        shot.y = at(480) - 12;
        shot.cx = shot.x + 12;
        shot.cy = shot.y + 12;
        // Plain shots take an angle too, though drawing ignores it.
        shot.angle = turn();
        list.push_back(shot);
    }
    for (int i = 0; i < 24; ++i) {
        Draw effect{i < 12 ? Kind::Rotated : Kind::Plain, effectPicture, kit::Blend::Add, 255};
        effect.x = at(640) - 32;
        effect.y = at(480) - 32;
        effect.cx = effect.x + 32;
        effect.cy = effect.y + 32;
        // Among the 12 rotated effects the even ones are turned at their own size and the odd ones
        // are scaled by 1.00 to 1.99 without a turn. The plain ones ignore both values.
        effect.angle = i % 2 == 0 ? turn() : 0;
        effect.scale = i % 2 == 1 ? 1.0 + at(100) / 100.0 : 1.0;
        list.push_back(effect);
    }
    for (int i = 0; i < 15; ++i) {
        Draw piece{Kind::Stretched, statusPicture, kit::Blend::Alpha, 224};
        piece.x = 48 + (i % 5) * 100;
        piece.y = 8 + (i / 5) * 18;
        // 20 to 99 pixels wide in columns 100 apart, so neighbours never overlap. The height stays
        // the picture's own 16, so only the width is stretched.
        piece.x2 = piece.x + 20 + at(80);
        piece.y2 = piece.y + 16;
        list.push_back(piece);
    }
    return list;
}

// Starts with a typical frame and piles 2,514 more draws on it, 2,960 in all. The generator has
// moved on since the typical list was made, so the shared part has the same make-up but other
// positions.
std::vector<Draw> stressFrame(std::mt19937& random) {
    auto at = [&random](int limit) { return int(random() % unsigned(limit)); };
    auto turn = [&random] { return double(random() % 6283) / 1000.0; };
    std::vector<Draw> list = typicalFrame(random);
    for (int i = 0; i < 256; ++i) {
        // The test for 32 comes first, so sprites 0, 96 and 192 are scaled although 3 divides them
        // too. That makes 8 scaled, 83 mirrored and 165 plain.
        Draw sprite{i % 32 == 0 ? Kind::Rotated : i % 3 == 0 ? Kind::Mirrored : Kind::Plain, spritePicture};
        sprite.x = at(640) - 32;
        sprite.y = at(480) - 32;
        sprite.cx = sprite.x + 32;
        sprite.cy = sprite.y + 32;
        sprite.scale = 2.0 + (i / 32) % 4; // the 8 scaled ones: x2 to x5
        list.push_back(sprite);
    }
    for (int i = 0; i < 2000; ++i) {
        Draw shot{i % 2 == 0 ? Kind::Rotated : Kind::Plain, shotPicture};
        shot.x = at(640) - 12;
        shot.y = at(480) - 12;
        shot.cx = shot.x + 12;
        shot.cy = shot.y + 12;
        shot.angle = turn();
        list.push_back(shot);
    }
    for (int i = 0; i < 256; ++i) {
        // In every four effects, numbers 0 and 2 are turned, number 1 is scaled by 1.50 to 2.49
        // without a turn, and number 3 is plain.
        Draw effect{i % 4 == 3 ? Kind::Plain : Kind::Rotated, effectPicture, kit::Blend::Add, 255};
        effect.x = at(640) - 32;
        effect.y = at(480) - 32;
        effect.cx = effect.x + 32;
        effect.cy = effect.y + 32;
        effect.angle = i % 2 == 0 ? turn() : 0;                  // half turned
        effect.scale = i % 4 == 1 ? 1.5 + at(100) / 100.0 : 1.0; // a quarter scaled
        list.push_back(effect);
    }
    // Comes after all the sprites, shots and effects because it blends over the whole picture. The
    // capture after it then copies the finished frame.
    list.push_back({Kind::Plain, fadePicture, kit::Blend::Alpha, 160, false});
    // The picture is only a valid index here: drawing looks it up for each entry, but a capture
    // does not use it.
    list.push_back({Kind::Capture, fadePicture});
    return list;
}

// ---- the kit --------------------------------------------------------------------

struct KitPictures {
    int handles[pictureCount] = {};
    int captureTarget = -1;
};

// Images are made through the kit itself: pixels put on the screen, then
// captured into an image.
KitPictures makeKitPictures(const std::vector<std::vector<uint32_t>>& pixels) {
    KitPictures made;
    // The kit's video must have been started before this. The screen serves as a scratch area and
    // its contents are overwritten.
    pixman_image_t* back = kit::detail::backBuffer();
    uint32_t* screen = pixman_image_get_data(back);
    // pixman gives the stride in bytes, and the loop below steps in 32-bit pixels.
    int stride = pixman_image_get_stride(back) / 4;
    for (int p = 0; p < pictureCount; ++p) {
        auto [w, h] = shapes[p];
        // Each picture is written from the top left corner without a bounds check, so no entry in
        // shapes may be larger than the screen.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) screen[y * stride + x] = pixels[p][size_t(y) * w + x];
        made.handles[p] = kit::makeImage(w, h);
        // The capture must come before the next round, which writes its own pixels over the same
        // corner.
        kit::captureScreen(0, 0, w, h, made.handles[p]);
    }
    made.captureTarget = kit::makeImage(kit::screenWidth, kit::screenHeight);
    return made;
}

// Replays the list in order into the kit's back buffer and leaves the result there, without a
// flip, for the comparison with SDL's picture.
void drawWithKit(const std::vector<Draw>& list, const KitPictures& pictures) {
    kit::setBlend(kit::Blend::None, 255);
    kit::clearScreen();
    for (const Draw& d : list) {
        int image = pictures.handles[d.picture];
        // The draw calls take no blend of their own. Set for each entry, it cannot carry over from
        // a faded tile to the opaque one after it.
        kit::setBlend(d.blend, d.blendValue);
        switch (d.kind) {
        case Kind::Plain:
            kit::drawImage(d.x, d.y, image, d.transparent);
            break;
        case Kind::Mirrored:
            kit::drawImageMirrored(d.x, d.y, image, d.transparent);
            break;
        case Kind::Part:
            kit::drawImagePart(d.x, d.y, d.x2, 0, d.y2, shapes[d.picture].h, image, d.transparent);
            break;
        case Kind::Stretched:
            kit::drawImageStretched(d.x, d.y, d.x2, d.y2, image, d.transparent);
            break;
        case Kind::Rotated:
            kit::drawImageRotated(d.cx, d.cy, d.scale, d.angle, image, d.transparent);
            break;
        case Kind::Capture:
            // Writes into an image made once beforehand, so the frame pays for the copy and not
            // for making an image.
            kit::captureScreen(0, 0, kit::screenWidth, kit::screenHeight, pictures.captureTarget);
            break;
        }
    }
    kit::setBlend(kit::Blend::None, 255);
}

// ---- SDL's software renderer ---------------------------------------------------------

struct SdlPictures {
    SDL_Surface* target = nullptr;
    SDL_Renderer* renderer = nullptr;
    // Two textures of each picture, because the colour key is fixed when a texture is made while
    // each draw chooses whether it applies.
    SDL_Texture* opaque[pictureCount] = {};
    SDL_Texture* keyed[pictureCount] = {};
    SDL_Texture* captureTarget = nullptr;
    // Allocated once with the struct, so reading the screen back does not allocate inside a timed
    // frame.
    std::vector<uint32_t> captured = std::vector<uint32_t>(size_t(kit::screenWidth) * kit::screenHeight);
};

SDL_Texture* sdlTexture(SDL_Renderer* renderer, std::vector<uint32_t>& pixels, Picture p, bool keyed) {
    auto [w, h] = shapes[p];
    // The surface only borrows the pixels, but the texture made from it has its own copy. The
    // surface can therefore go at once, and if it could not be made, the null texture tells the
    // caller.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGB888);
    if (keyed) SDL_SetColorKey(surface, SDL_TRUE, 0x00FF00);
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    SDL_FreeSurface(surface);
    return texture;
}

// Stops at the first failure and returns false, with SDL_GetError holding the reason for main. The
// target comes first, as the renderer draws into it and the textures belong to the renderer.
bool makeSdlPictures(SdlPictures& sdl, std::vector<std::vector<uint32_t>>& pixels) {
    sdl.target =
        SDL_CreateRGBSurfaceWithFormat(0, kit::screenWidth, kit::screenHeight, 32, SDL_PIXELFORMAT_RGB888);
    if (!sdl.target) return false;
    sdl.renderer = SDL_CreateSoftwareRenderer(sdl.target);
    if (!sdl.renderer) return false;
    for (int p = 0; p < pictureCount; ++p) {
        sdl.opaque[p] = sdlTexture(sdl.renderer, pixels[p], Picture(p), false);
        sdl.keyed[p] = sdlTexture(sdl.renderer, pixels[p], Picture(p), true);
        if (!sdl.opaque[p] || !sdl.keyed[p]) return false;
    }
    sdl.captureTarget = SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                          kit::screenWidth, kit::screenHeight);
    return sdl.captureTarget != nullptr;
}

// Draws the same list into sdl.target, translating the kit's blends and coordinates into SDL's.
void drawWithSdl(const std::vector<Draw>& list, SdlPictures& sdl) {
    SDL_SetRenderDrawColor(sdl.renderer, 0, 0, 0, 255);
    SDL_RenderClear(sdl.renderer);
    for (const Draw& d : list) {
        SDL_Texture* texture = d.transparent ? sdl.keyed[d.picture] : sdl.opaque[d.picture];
        auto [w, h] = shapes[d.picture];
        switch (d.blend) {
        case kit::Blend::None:
            // SDL turns the colour key into zero alpha when it makes the texture, so a keyed
            // picture needs alpha blending even when it is drawn without a blend.
            SDL_SetTextureBlendMode(texture, d.transparent ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
            // Texture settings stay from draw to draw, so each case sets all three. Otherwise a
            // tile at alpha 216 would leave the next opaque tile faded, as both use the same
            // texture.
            SDL_SetTextureAlphaMod(texture, 255);
            SDL_SetTextureColorMod(texture, 255, 255, 255);
            break;
        case kit::Blend::Alpha:
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureAlphaMod(texture, Uint8(d.blendValue));
            SDL_SetTextureColorMod(texture, 255, 255, 255);
            break;
        case kit::Blend::Add:
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_ADD);
            SDL_SetTextureAlphaMod(texture, 255);
            // Add is weakened through the colour: a value of 128 adds about half of each channel.
            SDL_SetTextureColorMod(texture, Uint8(d.blendValue), Uint8(d.blendValue), Uint8(d.blendValue));
            break;
        }
        SDL_Rect target{d.x, d.y, w, h};
        switch (d.kind) {
        case Kind::Plain:
            SDL_RenderCopy(sdl.renderer, texture, nullptr, &target);
            break;
        case Kind::Mirrored:
            SDL_RenderCopyEx(sdl.renderer, texture, nullptr, &target, 0, nullptr, SDL_FLIP_HORIZONTAL);
            break;
        case Kind::Part: {
            SDL_Rect source{d.x2, 0, d.y2, h};
            // Narrowed to the width of the source part, or SDL would stretch the part over the
            // full picture width.
            target.w = d.y2;
            SDL_RenderCopy(sdl.renderer, texture, &source, &target);
            break;
        }
        case Kind::Stretched: {
            SDL_Rect stretched{d.x, d.y, d.x2 - d.x, d.y2 - d.y};
            SDL_RenderCopy(sdl.renderer, texture, nullptr, &stretched);
            break;
        }
        case Kind::Rotated: {
            // SDL wants the top left corner instead of the centre: a 64 pixel picture at cx = 100
            // with scale 2 starts at 36 and is 128 wide. The null centre further on makes it turn
            // about its middle.
            SDL_FRect turned{float(d.cx - w * d.scale / 2), float(d.cy - h * d.scale / 2), float(w * d.scale),
                             float(h * d.scale)};
            SDL_RenderCopyExF(sdl.renderer, texture, nullptr, &turned, d.angle * 180.0 / std::numbers::pi,
                              nullptr, SDL_FLIP_NONE);
            break;
        }
        case Kind::Capture:
            SDL_RenderReadPixels(sdl.renderer, nullptr, SDL_PIXELFORMAT_RGB888, sdl.captured.data(),
                                 kit::screenWidth * 4);
            // Reading back gives pixels in ordinary memory. The upload into a texture completes
            // the counterpart of the kit's capture.
            SDL_UpdateTexture(sdl.captureTarget, nullptr, sdl.captured.data(), kit::screenWidth * 4);
            break;
        }
    }
    // SDL may queue draws. The flush puts their cost inside the timed frame and makes sure the
    // target holds the full picture before it is compared.
    SDL_RenderFlush(sdl.renderer);
}

// ---- measuring ------------------------------------------------------------------

// CPU time of this thread: the machine is shared, and time spent waiting
// for a core says nothing about the drawing.
double threadMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Runs frame once untimed and then frames times, and takes the middle of the sorted times. frames
// must be at least 1, which main ensures. With 101 times the result is the 51st, and with 50 it is
// the 26th, the upper of the two middle ones.
template <typename Frame> double medianMs(int frames, Frame&& frame) {
    frame(); // warm up
    std::vector<double> times;
    for (int i = 0; i < frames; ++i) {
        double begin = threadMs();
        frame();
        // The clock is read before the vector grows, so its allocation falls between two
        // measurements.
        times.push_back(threadMs() - begin);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Share of pixels on which the two pictures differ by more than a small
// amount in some channel (turned draws sample a little differently).
double differingShare(const uint32_t* kitPixels, int kitStride, const SDL_Surface* sdlSurface) {
    long differing = 0;
    for (int y = 0; y < kit::screenHeight; ++y) {
        const uint32_t* a = kitPixels + y * kitStride;
        // SDL's pitch is in bytes while kitStride counts pixels, so the row is found through a
        // byte pointer.
        auto* b = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(sdlSurface->pixels) +
                                                    y * sdlSurface->pitch);
        for (int x = 0; x < kit::screenWidth; ++x)
            for (int shift : {16, 8, 0})
                if (std::abs(int((a[x] >> shift) & 255) - int((b[x] >> shift) & 255)) > 8) {
                    // A pixel counts once however many channels differ. Red 0x10 against 0x18 is a
                    // difference of 8 and still passes, 0x19 counts. The top byte is not compared.
                    ++differing;
                    break;
                }
    }
    return double(differing) / (kit::screenWidth * kit::screenHeight);
}

// difference is a share from 0 to 1, and report turns it into a percentage.
struct Result {
    double kitMs, sdlMs, difference;
    long allocationsPerFrame;
};

Result measure(const std::vector<Draw>& list, int frames, const KitPictures& kitPictures, SdlPictures& sdl) {
    Result result{};
    result.kitMs = medianMs(frames, [&] { drawWithKit(list, kitPictures); });
    // Counted in a frame of its own after the timed ones, so buffers the kit sets up on first use
    // are not included, nor is the growth of the list of times.
    allocationCount = 0;
    countingAllocations = true;
    drawWithKit(list, kitPictures);
    countingAllocations = false;
    result.allocationsPerFrame = allocationCount;
    result.sdlMs = medianMs(frames, [&] { drawWithSdl(list, sdl); });
    pixman_image_t* back = kit::detail::backBuffer();
    // The kit's last frame is still in its back buffer, because SDL drew into a surface of its
    // own. Both pictures must come from the same list, so this has to follow both runs.
    result.difference =
        differingShare(pixman_image_get_data(back), pixman_image_get_stride(back) / 4, sdl.target);
    return result;
}

// Where the stress frame's time goes: the kit's median for the draws of
// each kind alone (the clear counted once, on its own line).
void reportByKind(const std::vector<Draw>& list, int frames, const KitPictures& pictures) {
    struct Group {
        const char* name;
        // A plain function pointer, so the tests in the table cannot capture anything.
        bool (*takes)(const Draw&);
    };
    // The clear group takes no draws and must stay first: its time is subtracted from the groups
    // after it. The other tests do not overlap, and together they take every draw of a list.
    const Group groups[] = {
        {"clear", [](const Draw&) { return false; }},
        {"plain, opaque",
         [](const Draw& d) {
             return d.kind == Kind::Part ||
                    (d.kind == Kind::Plain && !d.transparent && d.blend == kit::Blend::None);
         }},
        {"plain, keyed",
         [](const Draw& d) { return d.kind == Kind::Plain && d.transparent && d.blend == kit::Blend::None; }},
        {"plain, faded", [](const Draw& d) { return d.kind == Kind::Plain && d.blend == kit::Blend::Alpha; }},
        {"plain, additive",
         [](const Draw& d) { return d.kind == Kind::Plain && d.blend == kit::Blend::Add; }},
        {"mirrored", [](const Draw& d) { return d.kind == Kind::Mirrored; }},
        {"stretched", [](const Draw& d) { return d.kind == Kind::Stretched; }},
        {"scaled, keyed",
         [](const Draw& d) { return d.kind == Kind::Rotated && d.angle == 0 && d.blend != kit::Blend::Add; }},
        {"scaled, additive",
         [](const Draw& d) { return d.kind == Kind::Rotated && d.angle == 0 && d.blend == kit::Blend::Add; }},
        {"turned, keyed",
         [](const Draw& d) { return d.kind == Kind::Rotated && d.angle != 0 && d.blend != kit::Blend::Add; }},
        {"turned, additive",
         [](const Draw& d) { return d.kind == Kind::Rotated && d.angle != 0 && d.blend == kit::Blend::Add; }},
        {"capture", [](const Draw& d) { return d.kind == Kind::Capture; }},
    };
    double clearMs = 0;
    for (const Group& group : groups) {
        std::vector<Draw> part;
        for (const Draw& d : list)
            if (group.takes(d)) part.push_back(d);
        double ms = medianMs(frames, [&] { drawWithKit(part, pictures); });
        if (part.empty()) clearMs = ms;
        // Each run of drawWithKit clears the screen too, so a group that takes 1.5 ms with a clear
        // of 0.1 ms is shown as 1.4 ms.
        std::printf("  %-18s %5zu draws  %7.3f ms\n", group.name, part.size(),
                    part.empty() ? ms : ms - clearMs);
    }
}

void report(const char* name, size_t draws, const Result& r, double goalMs) {
    std::printf("%-8s %5zu draws  kit %7.3f ms (%5.1f%% of %g ms, goal <= %g ms: %s)  SDL software %8.3f ms  "
                "SDL/kit %5.2fx  kit allocations/frame %ld  pixels differing %.1f%%\n",
                name, draws, r.kitMs, 100.0 * r.kitMs / frameBudgetMs, frameBudgetMs, goalMs,
                r.kitMs <= goalMs ? "met" : "MISSED", r.sdlMs, r.sdlMs / r.kitMs, r.allocationsPerFrame,
                100.0 * r.difference);
}

} // namespace

int main(int argc, char** argv) {
    // 101 is odd, so the typical frame's median is a true middle value. Text that is not a number
    // reads as 0 and becomes 1.
    int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 101;
    // SDL reads this hint when a texture is created, so it must be set before makeSdlPictures.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (!kit::detail::videoStart("render bench", true, true)) {
        std::fprintf(stderr, "cannot start the kit's screen\n");
        return 1;
    }
    // PORUKANE_BENCH_NARROW=1: the kit without its eight-pixel (AVX2) forms, for comparison.
    bool narrow = std::getenv("PORUKANE_BENCH_NARROW") != nullptr;
    // The variable only has to exist, whatever its value. The result is read as whether AVX2 is
    // there at all, so it can be true even when the wide forms were just turned off.
    bool wide = kit::detail::useWideVectors(!narrow);
    std::printf("kit draws %s\n", wide && !narrow ? "eight pixels at a time (AVX2)"
                                  : wide          ? "four pixels at a time (AVX2 left unused)"
                                                  : "four pixels at a time (no AVX2 here)");
    // A fixed seed gives the same pictures and draw lists in every run, so timings of different
    // runs can be compared.
    std::mt19937 random(20261213);
    std::vector<std::vector<uint32_t>> pixels;
    for (int p = 0; p < pictureCount; ++p) pixels.push_back(picturePixels(Picture(p), random));
    // Both renderers get their pictures from the same pixels, so the share of differing pixels
    // measures the drawing alone.
    KitPictures kitPictures = makeKitPictures(pixels);
    SdlPictures sdl;
    if (!makeSdlPictures(sdl, pixels)) {
        std::fprintf(stderr, "cannot set up SDL's software renderer: %s\n", SDL_GetError());
        return 1;
    }
    std::vector<Draw> typical = typicalFrame(random);
    std::vector<Draw> stress = stressFrame(random);

    Result typicalResult = measure(typical, frames, kitPictures, sdl);
    report("typical", typical.size(), typicalResult, typicalGoalMs);
    if (std::getenv("PORUKANE_BENCH_BY_KIND")) reportByKind(typical, frames, kitPictures);
    // The heavier frame runs half as often, 50 times by default, and at least once when FRAMES is
    // 1.
    Result stressResult = measure(stress, std::max(1, frames / 2), kitPictures, sdl);
    report("stress", stress.size(), stressResult, stressGoalMs);
    if (std::getenv("PORUKANE_BENCH_BY_KIND")) reportByKind(stress, std::max(1, frames / 2), kitPictures);
    double ratio = stressResult.sdlMs / stressResult.kitMs;
    std::printf("stress: kit is %.2fx faster than SDL's software renderer (goal >= %gx: %s)\n", ratio,
                stressGoalRatio, ratio >= stressGoalRatio ? "met" : "MISSED");
    if (argc > 2) {
        std::string prefix = argv[2];
        // The kit's drawing is still in the back buffer, and saving takes the shown picture, so it
        // has to be flipped first. SDL's target is a plain surface and can be saved as it is.
        kit::flip();
        kit::headless::saveShownPicture(prefix + "-kit.png");
        IMG_SavePNG(sdl.target, (prefix + "-sdl.png").c_str());
    }

    // Textures go before their renderer, which would otherwise free them itself and leave these
    // pointers dangling. The surface goes after the renderer that draws into it, and the kit's
    // video goes last.
    for (int p = 0; p < pictureCount; ++p) {
        SDL_DestroyTexture(sdl.opaque[p]);
        SDL_DestroyTexture(sdl.keyed[p]);
    }
    SDL_DestroyTexture(sdl.captureTarget);
    SDL_DestroyRenderer(sdl.renderer);
    SDL_FreeSurface(sdl.target);
    kit::detail::videoShutdown();
    return 0;
}
