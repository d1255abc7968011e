// The screen: one 640x480 back buffer that every picture is composed into on
// the CPU, the blend mode, the clear, and the draw calls. Each image keeps
// two pixman pictures over its pixels (image_store.cpp): an opaque one for
// draws without transparency and a premultiplied one in which the colour key
// (pure green) has alpha 0. Plain, turned, mirrored and additive draws are
// composed by the kit itself (pixel_forms.h, turned_draws.cpp), boxes and
// other scaled draws by pixman; nothing allocates per draw.
#include "kit/drawing_state.h"
#include "kit/system.h"

#include <cmath>
#include <utility>

namespace kit {
namespace drawing {

BlendState blend;
Canvas canvas;
#if defined(KIT_WIDE_VECTORS)
bool wideVectors = false; // set by screenStart
#endif

namespace {

// Scales outside this range cannot be drawn sensibly (and would overflow
// pixman's 16.16 fixed-point transforms).
constexpr double smallestScale = 1.0 / 1024.0;
constexpr double largestScale = 1024.0;

// Operator and mask for the current blend mode; false when nothing would show.
bool blendSetup(bool opaqueSource, pixman_op_t& op, pixman_image_t*& mask) {
    mask = nullptr;
    switch (blend.mode) {
    case Blend::None:
        op = opaqueSource ? PIXMAN_OP_SRC : PIXMAN_OP_OVER;
        return true;
    case Blend::Alpha:
        op = PIXMAN_OP_OVER;
        break;
    case Blend::Add:
        op = PIXMAN_OP_ADD;
        break;
    }
    if (blend.value <= 0) return false;
    if (blend.value < 255) mask = canvas.opacityMasks[blend.value];
    return true;
}

// Eight pixels at a time, the last few of each row under a mask.
#if defined(KIT_WIDE_VECTORS)
template <Combine op>
KIT_WIDE void blitWide(const Pixels& source, int srcX, int srcY, int x, int y, int w, int h, uint32_t fade) {
    WideFade fades(fade);
    __m256i fill = _mm256_set1_epi32(int(source.alphaFill));
    __m256i rest = _mm256_cmpgt_epi32(_mm256_set1_epi32(w % 8), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    int whole = w - w % 8;
    for (int row = 0; row < h; ++row) {
        uint32_t* target = screenRow(y + row) + x;
        const uint32_t* from = source.row(srcY + row) + srcX;
        for (int i = 0; i < whole; i += 8) {
            auto* place = reinterpret_cast<__m256i*>(target + i);
            __m256i s = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i)), fill);
            if constexpr (op == Combine::Over) {
                // Runs of clear or opaque pixels (a keyed layer over the
                // whole screen) neither read nor, when clear, write the screen.
                __m256i alpha = _mm256_srli_epi32(s, 24);
                if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, _mm256_set1_epi32(255))) == -1) {
                    _mm256_storeu_si256(place, s);
                    continue;
                }
                if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, _mm256_setzero_si256())) == -1) continue;
                _mm256_storeu_si256(place, overEight<false>(s, _mm256_loadu_si256(place)));
                continue;
            }
            _mm256_storeu_si256(place, blendEight<op, true>(s, _mm256_loadu_si256(place), fades));
        }
        if (whole == w) continue;
        auto* place = reinterpret_cast<int*>(target + whole);
        __m256i s =
            _mm256_or_si256(_mm256_maskload_epi32(reinterpret_cast<const int*>(from + whole), rest), fill);
        __m256i d =
            op == Combine::Copy ? s : blendEight<op, true>(s, _mm256_maskload_epi32(place, rest), fades);
        _mm256_maskstore_epi32(place, rest, d);
    }
}
#endif

int clampByte(int value) {
    return std::clamp(value, 0, 255);
}

void fillArea(Area area, Color color) {
    area = clipToScreen(area);
    if (area.empty() || !canvas.boxColor) return;
    *canvas.boxPixel = opaqueAlpha | (color & rgbMask);
    compose(canvas.boxColor, true, 0, 0, area.x1, area.y1, area.x2 - area.x1, area.y2 - area.y1);
}

} // namespace

// ---- the clear ------------------------------------------------------------------
// Most scenes clear the screen and then paint an opaque background over all
// of it, so the clear waits for the first draw: an opaque full-height draw
// that continues the columns painted from the left edge takes its place
// there, and anything else first clears what is still unpainted.

void finishClear() {
    if (!canvas.clearPending || !canvas.back) return;
    canvas.clearPending = false;
    int from = canvas.paintedColumns;
    if (from == 0) {
        std::memset(pixman_image_get_data(canvas.back), 0,
                    size_t(pixman_image_get_stride(canvas.back)) * size_t(screenHeight));
        return;
    }
    for (int y = 0; y < screenHeight; ++y)
        std::memset(screenRow(y) + from, 0, size_t(screenWidth - from) * sizeof(uint32_t));
}

bool paintsOverClear(bool copies, Area area) {
    if (!canvas.clearPending) return false;
    if (copies && area.y1 == 0 && area.y2 == screenHeight && area.x1 <= canvas.paintedColumns) {
        canvas.paintedColumns = std::max(canvas.paintedColumns, area.x2);
        if (canvas.paintedColumns >= screenWidth) canvas.clearPending = false;
        return true;
    }
    finishClear();
    return false;
}

void compose(pixman_image_t* source, bool opaqueSource, int srcX, int srcY, int x, int y, int w, int h) {
    if (detail::headlessDrawsNothing()) return;
    if (!canvas.back || w <= 0 || h <= 0) return;
    pixman_op_t op = PIXMAN_OP_OVER;
    pixman_image_t* mask;
    if (!blendSetup(opaqueSource, op, mask)) return;
    paintsOverClear(op == PIXMAN_OP_SRC && !mask, {x, y, x + w, y + h});
    pixman_image_composite32(op, source, mask, canvas.back, srcX, srcY, 0, 0, x, y, w, h);
}

bool isIdentity(const pixman_transform_t& t) {
    pixman_transform_t identity;
    pixman_transform_init_identity(&identity);
    return std::memcmp(&t, &identity, sizeof t) == 0;
}

bool combineFor(bool opaqueSource, Combine& combine) {
    switch (blend.mode) {
    case Blend::None:
        combine = opaqueSource ? Combine::Copy : Combine::Over;
        return true;
    case Blend::Alpha:
        if (blend.value < 255)
            combine = opaqueSource ? Combine::FadeOpaque : Combine::OverFaded;
        else
            combine = opaqueSource ? Combine::Copy : Combine::Over;
        break;
    case Blend::Add:
        combine = blend.value < 255 ? Combine::AddFaded : Combine::Add;
        break;
    }
    return blend.value > 0;
}

void blit(const Pixels& source, int srcX, int srcY, int x, int y, int w, int h) {
    if (detail::headlessDrawsNothing()) return;
    if (!canvas.back || w <= 0 || h <= 0) return;
    Combine combine;
    if (!combineFor(source.alphaFill != 0, combine)) return;
    paintsOverClear(combine == Combine::Copy, {x, y, x + w, y + h});
    uint32_t fade = uint32_t(blend.value);
    withCombine(combine, [&](auto op) {
#if defined(KIT_WIDE_VECTORS)
        if (wideVectors && op() != Combine::Copy) {
            blitWide<op()>(source, srcX, srcY, x, y, w, h, fade);
            return;
        }
#endif
        for (int row = 0; row < h; ++row)
            combineRow<op()>(screenRow(y + row) + x, source.row(srcY + row) + srcX, w, fade,
                             source.alphaFill);
    });
}

} // namespace drawing

using namespace drawing;

// ---- drawing ------------------------------------------------------------------

void clearScreen() {
    if (!canvas.back || detail::headlessDrawsNothing()) return;
    canvas.clearPending = true;
    canvas.paintedColumns = 0;
}

namespace {

// Each draw looks its image up once; these take the image found.
void drawPartOf(Image& image, int x, int y, int srcX, int srcY, int w, int h, bool transparent) {
    // Clip the source to the image; a cut-off edge moves the picture with it.
    int64_t left = std::max(srcX, 0), top = std::max(srcY, 0);
    int64_t right = std::min(int64_t(srcX) + w, int64_t(image.width));
    int64_t bottom = std::min(int64_t(srcY) + h, int64_t(image.height));
    if (left >= right || top >= bottom) return;
    int64_t dx = int64_t(x) + (left - srcX), dy = int64_t(y) + (top - srcY);
    // Then clip to the screen (in 64 bits: far-off coordinates must not wrap).
    int64_t cx1 = std::max<int64_t>(dx, 0), cy1 = std::max<int64_t>(dy, 0);
    int64_t cx2 = std::min<int64_t>(dx + (right - left), screenWidth);
    int64_t cy2 = std::min<int64_t>(dy + (bottom - top), screenHeight);
    if (cx1 >= cx2 || cy1 >= cy2) return;
    blit(Pixels(sourceFor(image, transparent), !transparent), int(left + cx1 - dx), int(top + cy1 - dy),
         int(cx1), int(cy1), int(cx2 - cx1), int(cy2 - cy1));
}

void drawStretchedOf(Image& image, int x1, int y1, int x2, int y2, bool transparent) {
    if (x1 == x2 || y1 == y2) return;
    // A rectangle given right to left (or bottom to top) shows the image flipped.
    pixman_f_transform toImage = rectangleTransform(image.width, image.height, x1, y1, x2, y2);
    Area covered{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    composeTransformed(image, transparent, toImage, covered);
}

} // namespace

void drawImagePart(int x, int y, int srcX, int srcY, int w, int h, int handle, bool transparent) {
    if (Image* image = findImage(handle)) drawPartOf(*image, x, y, srcX, srcY, w, h, transparent);
}

void drawImage(int x, int y, int handle, bool transparent) {
    if (Image* image = findImage(handle))
        drawPartOf(*image, x, y, 0, 0, image->width, image->height, transparent);
}

void drawImageMirrored(int x, int y, int handle, bool transparent) {
    if (Image* image = findImage(handle))
        drawStretchedOf(*image, x + image->width, y, x, y + image->height, transparent);
}

void drawImageStretched(int x1, int y1, int x2, int y2, int handle, bool transparent) {
    if (Image* image = findImage(handle)) drawStretchedOf(*image, x1, y1, x2, y2, transparent);
}

void drawImageRotated(double cx, double cy, double scale, double angle, int handle, bool transparent,
                      bool mirrored) {
    Image* image = findImage(handle);
    if (!image) return;
    double size = std::fabs(scale);
    if (!(size >= smallestScale && size <= largestScale) || !std::isfinite(angle) || !std::isfinite(cx) ||
        !std::isfinite(cy))
        return;
    double c = std::cos(angle), s = std::sin(angle);
    double halfW = image->width / 2.0, halfH = image->height / 2.0;
    // Screen = centre + R(angle) * scale * M * (image - imageCentre), with y down,
    // so a positive angle turns clockwise on screen. The inverse maps back.
    double m = mirrored ? -1.0 : 1.0;
    pixman_f_transform toImage;
    pixman_f_transform_init_identity(&toImage);
    toImage.m[0][0] = m * c / scale;
    toImage.m[0][1] = m * s / scale;
    toImage.m[1][0] = -s / scale;
    toImage.m[1][1] = c / scale;
    toImage.m[0][2] = halfW - (toImage.m[0][0] * cx + toImage.m[0][1] * cy);
    toImage.m[1][2] = halfH - (toImage.m[1][0] * cx + toImage.m[1][1] * cy);
    // Screen bounding box of the turned image.
    double reachX = (std::fabs(c) * halfW + std::fabs(s) * halfH) * size;
    double reachY = (std::fabs(s) * halfW + std::fabs(c) * halfH) * size;
    double left = std::floor(cx - reachX), top = std::floor(cy - reachY);
    double right = std::ceil(cx + reachX), bottom = std::ceil(cy + reachY);
    if (right <= 0 || bottom <= 0 || left >= screenWidth || top >= screenHeight) return;
    Area covered{int(std::max(left, -1.0)), int(std::max(top, -1.0)), int(std::min(right, screenWidth + 1.0)),
                 int(std::min(bottom, screenHeight + 1.0))};
    composeTransformed(*image, transparent, toImage, covered);
}

void drawBox(int x1, int y1, int x2, int y2, Color color, bool filled) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (filled || x2 - x1 <= 2 || y2 - y1 <= 2) {
        fillArea({x1, y1, x2, y2}, color);
        return;
    }
    // The four edges, without overlapping corners (they would blend twice).
    fillArea({x1, y1, x2, y1 + 1}, color);
    fillArea({x1, y2 - 1, x2, y2}, color);
    fillArea({x1, y1 + 1, x1 + 1, y2 - 1}, color);
    fillArea({x2 - 1, y1 + 1, x2, y2 - 1}, color);
}

void setBlend(Blend mode, int value) {
    blend.mode = mode;
    blend.value = mode == Blend::None ? 255 : clampByte(value);
}

// ---- the kit's own side ---------------------------------------------------------

namespace detail {

bool screenStart() {
    if (canvas.back) return true;
    canvas.back = pixman_image_create_bits(PIXMAN_x8r8g8b8, screenWidth, screenHeight, nullptr, 0);
    canvas.boxColor = pixman_image_create_bits(PIXMAN_a8r8g8b8, 1, 1, nullptr, 0);
    if (!canvas.back || !canvas.boxColor) return false;
    canvas.backPixels = pixman_image_get_data(canvas.back);
    canvas.backStride = pixman_image_get_stride(canvas.back) / 4;
    pixman_image_set_repeat(canvas.boxColor, PIXMAN_REPEAT_NORMAL);
    canvas.boxPixel = pixman_image_get_data(canvas.boxColor);
    for (int alpha = 0; alpha < 256; ++alpha) {
        pixman_color_t opacity{0, 0, 0, uint16_t(alpha * 257)};
        canvas.opacityMasks[alpha] = pixman_image_create_solid_fill(&opacity);
        if (!canvas.opacityMasks[alpha]) return false;
    }
    blend = BlendState{};
    useWideVectors(true);
    return true;
}

bool useWideVectors(bool wanted) {
#if defined(KIT_WIDE_VECTORS)
    bool available = __builtin_cpu_supports("avx2");
    wideVectors = wanted && available;
    return available;
#else
    (void)wanted;
    return false;
#endif
}

void screenShutdown() {
    picturesAheadShutdown();
    deleteAllImages();
    for (pixman_image_t*& mask : canvas.opacityMasks)
        if (mask) pixman_image_unref(std::exchange(mask, nullptr));
    if (canvas.boxColor) pixman_image_unref(canvas.boxColor);
    if (canvas.back) pixman_image_unref(canvas.back);
    canvas = Canvas{};
    blend = BlendState{};
}

pixman_image_t* backBuffer() {
    // Whoever asks reads or writes the pixels themselves.
    finishClear();
    return canvas.back;
}

void composeToScreen(pixman_image_t* premultiplied, int x, int y) {
    if (!premultiplied || !canvas.back) return;
    int w = pixman_image_get_width(premultiplied), h = pixman_image_get_height(premultiplied);
    int64_t cx1 = std::max<int64_t>(x, 0), cy1 = std::max<int64_t>(y, 0);
    int64_t cx2 = std::min<int64_t>(int64_t(x) + w, screenWidth);
    int64_t cy2 = std::min<int64_t>(int64_t(y) + h, screenHeight);
    if (cx1 >= cx2 || cy1 >= cy2) return;
    blit(Pixels(premultiplied, false), int(cx1 - x), int(cy1 - y), int(cx1), int(cy1), int(cx2 - cx1),
         int(cy2 - cy1));
}

} // namespace detail
} // namespace kit
