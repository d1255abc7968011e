// The drawing side's shared parts: the images, the back buffer and the blend
// state, and the calls every draw ends in. Used by screen.cpp (the canvas and
// the draws), image_store.cpp (images and decoded files) and turned_draws.cpp
// (mirrored, stretched and turned draws); nothing outside the kit sees it.
#pragma once

#include "kit/internal.h"
#include "kit/pixel_forms.h"
#include "kit/screen.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace kit::drawing {

constexpr uint32_t colorKey = 0x00FF00;
constexpr uint32_t rgbMask = 0xFFFFFF;
constexpr uint32_t opaqueAlpha = 0xFF000000;

struct Image {
    pixman_image_t* opaque = nullptr; // x8r8g8b8
    pixman_image_t* keyed = nullptr;  // a8r8g8b8 premultiplied, colour key transparent
    // The same pixels again for mirrored, stretched and turned draws. They
    // keep a transform set for good: pixman allocates whenever a picture
    // goes from no transform to one, and no draw may allocate.
    pixman_image_t* turnedOpaque = nullptr;
    pixman_image_t* turnedKeyed = nullptr;
    // Sheet frames look into the sheet's pixels; they hold the sheet alive.
    pixman_image_t* sheetOpaque = nullptr;
    pixman_image_t* sheetKeyed = nullptr;
    int width = 0;
    int height = 0;
    // The opaque pixels changed (a screen capture) since the keyed copy was made.
    bool keyedStale = false;
    // The decoded file the pixels belong to (its opaque picture), if any.
    pixman_image_t* file = nullptr;
};

struct BlendState {
    Blend mode = Blend::None;
    int value = 255;
};

struct Canvas {
    pixman_image_t* back = nullptr;
    uint32_t* backPixels = nullptr; // its pixels, row after row
    ptrdiff_t backStride = 0;       // in pixels
    // One solid alpha mask per opacity, made once, so no draw allocates.
    std::array<pixman_image_t*, 256> opacityMasks{};
    // A 1x1 repeating picture pixman treats as a solid colour (boxes).
    pixman_image_t* boxColor = nullptr;
    uint32_t* boxPixel = nullptr;
    // A clear asked for and not yet done; the columns left of paintedColumns
    // are painted over already (see "the clear" below).
    bool clearPending = false;
    int paintedColumns = 0;
};

extern BlendState blend;
extern Canvas canvas;

// Row y of a picture's pixels, and of the back buffer's.
inline uint32_t* pixelRow(pixman_image_t* picture, int y) {
    return pixman_image_get_data(picture) + y * (pixman_image_get_stride(picture) / 4);
}

inline uint32_t* screenRow(int y) {
    return canvas.backPixels + y * canvas.backStride;
}

struct Area {
    int x1, y1, x2, y2; // x2, y2 exclusive
    bool empty() const { return x1 >= x2 || y1 >= y2; }
};

inline Area clipToScreen(Area area) {
    return {std::max(area.x1, 0), std::max(area.y1, 0), std::min(area.x2, screenWidth),
            std::min(area.y2, screenHeight)};
}

// ---- images (image_store.cpp) -------------------------------------------------
Image* findImage(int handle);
// The picture a draw of image reads: opaque or keyed, and the view that
// carries a transform for turned and scaled draws.
pixman_image_t* sourceFor(Image& image, bool transparent, bool turned = false);

// ---- the clear and the compose calls (screen.cpp) ------------------------------
void finishClear();
// Called before a draw writes the area: true when the draw, copying opaque
// pixels, paints the next columns of a pending clear (no clearing needed).
bool paintsOverClear(bool copies, Area area);
// Composes source at (x, y) of the back buffer through pixman, reading it
// from (srcX, srcY) (through its transform, if any), over a w x h area
// already clipped to the screen.
void compose(pixman_image_t* source, bool opaqueSource, int srcX, int srcY, int x, int y, int w, int h);
bool isIdentity(const pixman_transform_t& t);
// The combine of the current blend mode; false when nothing would show.
bool combineFor(bool opaqueSource, Combine& combine);

// The pixels of a picture as the own compositing reads them.
struct Pixels {
    const uint32_t* data;
    ptrdiff_t stride; // in pixels
    int width, height;
    uint32_t alphaFill; // opaqueAlpha for an opaque picture, else 0

    Pixels(pixman_image_t* picture, bool opaque)
        : data(pixman_image_get_data(picture)), stride(pixman_image_get_stride(picture) / 4),
          width(pixman_image_get_width(picture)), height(pixman_image_get_height(picture)),
          alphaFill(opaque ? opaqueAlpha : 0) {}
    const uint32_t* row(int64_t y) const { return data + y * stride; }
};

// Composes the w x h pixels of source from (srcX, srcY) at (x, y), an area
// already clipped to the screen and to the picture.
void blit(const Pixels& source, int srcX, int srcY, int x, int y, int w, int h);

// ---- turned draws (turned_draws.cpp) -------------------------------------------
// Draws image through transform (screen coordinates to image coordinates)
// over the screen area it covers.
void composeTransformed(Image& image, bool transparent, const pixman_f_transform& toImage, Area covered);
// Screen-to-image transform of an image mapped onto a screen rectangle
// (mirrored horizontally when the rectangle runs right to left).
pixman_f_transform rectangleTransform(int imageW, int imageH, double x1, double y1, double x2, double y2);

} // namespace kit::drawing
