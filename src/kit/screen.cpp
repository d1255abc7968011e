// Images and drawing: every picture is composed on the CPU into one 640x480
// back buffer. Each image keeps two pixman pictures over its pixels: an
// opaque one for draws without transparency and a premultiplied one in which
// the colour key (pure green) has alpha 0. Plain, turned, mirrored and
// additive draws are composed by the kit itself (see "the kit's own
// compositing" below), boxes and other scaled draws by pixman; nothing
// allocates per draw.
#include "kit/screen.h"
#include "kit/internal.h"
#include "kit/system.h"

#include <SDL_image.h>
#include <sys/stat.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
// Eight pixels at a time where the processor has AVX2, chosen when the
// screen starts; the same sums as the four-pixel and one-pixel forms.
#include <immintrin.h>
#define KIT_WIDE_VECTORS 1
#define KIT_WIDE __attribute__((target("avx2")))
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kit {
namespace {

constexpr uint32_t colorKey = 0x00FF00;
constexpr uint32_t rgbMask = 0xFFFFFF;
constexpr uint32_t opaqueAlpha = 0xFF000000;
// Scales outside this range cannot be drawn sensibly (and would overflow
// pixman's 16.16 fixed-point transforms).
constexpr double smallestScale = 1.0 / 1024.0;
constexpr double largestScale = 1024.0;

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

// Decoded picture files by the path the game named. Changing maps deletes
// one map's sheets and loads the next one's: the files both share come from
// here instead of being decoded again. An entry that no image uses any more
// is dropped a few frames later, so it costs memory only across a map change.
// Size and modification time: a file written again is decoded again.
struct FileStamp {
    int64_t size = -1;
    int64_t modifiedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

struct DecodedFile {
    std::string sjisPath;
    FileStamp stamp;
    pixman_image_t* opaque = nullptr; // one reference each, held here
    pixman_image_t* keyed = nullptr;
    int width = 0, height = 0;
    int users = 0;      // live images showing these pixels
    int idleFrames = 0; // frames ended with no user
};
constexpr int idleFramesKept = 3;
// Set by keepDecodedPictures: idle files stay until shutdown.
bool decodedKeptForGood = false;

struct ImageStore {
    std::unordered_map<int, Image> images;
    int lastHandle = 0;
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

ImageStore store;
BlendState blend;
Canvas canvas;
std::vector<DecodedFile> decodedFiles;

DecodedFile* decodedFileOf(const Image& image) {
    if (!image.file) return nullptr;
    for (DecodedFile& decoded : decodedFiles)
        if (decoded.opaque == image.file) return &decoded;
    return nullptr;
}

void forgetDecodedFile(DecodedFile& decoded) {
    pixman_image_unref(decoded.opaque);
    pixman_image_unref(decoded.keyed);
    decoded = DecodedFile{};
}

// Drops the decoded files no image has used for a few frames.
void dropIdleDecodedFiles(int framesKept) {
    std::erase_if(decodedFiles, [framesKept](DecodedFile& decoded) {
        if (decoded.users > 0) {
            decoded.idleFrames = 0;
            return false;
        }
        // A file written anew since (no name any more) goes all the same.
        bool kept = decodedKeptForGood && framesKept > 0 && !decoded.sjisPath.empty();
        if (kept || ++decoded.idleFrames <= framesKept) return false;
        forgetDecodedFile(decoded);
        return true;
    });
}

uint32_t* pixelRow(pixman_image_t* picture, int y) {
    return pixman_image_get_data(picture) + y * (pixman_image_get_stride(picture) / 4);
}

uint32_t* screenRow(int y) {
    return canvas.backPixels + y * canvas.backStride;
}

void releaseImage(Image& image) {
    if (DecodedFile* decoded = decodedFileOf(image)) --decoded->users;
    for (pixman_image_t* picture : {image.turnedOpaque, image.turnedKeyed, image.opaque, image.keyed,
                                    image.sheetOpaque, image.sheetKeyed})
        if (picture) pixman_image_unref(picture);
    image = Image{};
}

Image* findImage(int handle) {
    if (handle <= 0) return nullptr;
    auto found = store.images.find(handle);
    return found == store.images.end() ? nullptr : &found->second;
}

// A picture of the rectangle (x, y, w, h) of sheet, sharing its pixels.
pixman_image_t* framePicture(pixman_image_t* sheet, int x, int y, int w, int h) {
    return pixman_image_create_bits(pixman_image_get_format(sheet), w, h, pixelRow(sheet, y) + x,
                                    pixman_image_get_stride(sheet));
}

pixman_image_t* turnedView(pixman_image_t* picture) {
    if (!picture) return nullptr;
    pixman_image_t* view =
        framePicture(picture, 0, 0, pixman_image_get_width(picture), pixman_image_get_height(picture));
    if (!view) return nullptr;
    pixman_image_set_filter(view, PIXMAN_FILTER_NEAREST, nullptr, 0);
    // pixman makes an image's transform record the first time it is given a
    // transform other than the identity: give it one now, while the picture
    // loads, so the first turned or scaled draw of a frame allocates nothing.
    // Every draw through the view sets its own transform first.
    pixman_transform_t half;
    pixman_transform_init_scale(&half, pixman_double_to_fixed(2.0), pixman_double_to_fixed(2.0));
    pixman_image_set_transform(view, &half);
    return view;
}

// Stores an image whose two pictures are made; takes it over even on failure.
int addImage(Image image) {
    image.turnedOpaque = turnedView(image.opaque);
    image.turnedKeyed = turnedView(image.keyed);
    if (!image.turnedOpaque || !image.turnedKeyed || store.lastHandle == std::numeric_limits<int>::max()) {
        releaseImage(image);
        return -1;
    }
    int handle = ++store.lastHandle;
    store.images.emplace(handle, image);
    return handle;
}

uint32_t keyedPixel(uint32_t argb) {
    if ((argb & rgbMask) == colorKey) return 0;
    uint32_t alpha = argb >> 24;
    if (alpha == 255) return argb;
    auto premultiply = [alpha](uint32_t channel) { return (channel * alpha + 127) / 255; };
    return (alpha << 24) | (premultiply((argb >> 16) & 255) << 16) | (premultiply((argb >> 8) & 255) << 8) |
           premultiply(argb & 255);
}

// Remakes the keyed copy from the opaque pixels (after a screen capture).
void refreshKeyed(Image& image) {
    for (int y = 0; y < image.height; ++y) {
        const uint32_t* source = pixelRow(image.opaque, y);
        uint32_t* target = pixelRow(image.keyed, y);
        for (int x = 0; x < image.width; ++x) target[x] = keyedPixel(opaqueAlpha | (source[x] & rgbMask));
    }
    image.keyedStale = false;
}

// Two full pictures of w x h; both start black and opaque.
bool makePictures(int w, int h, pixman_image_t*& opaque, pixman_image_t*& keyed) {
    opaque = pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, nullptr, 0);
    keyed = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, nullptr, 0);
    if (!opaque || !keyed) {
        if (opaque) pixman_image_unref(opaque);
        if (keyed) pixman_image_unref(keyed);
        opaque = keyed = nullptr;
        return false;
    }
    return true;
}

// Decodes a picture file into an opaque and a keyed full-size picture.
bool decodePictures(const char* sjisPath, pixman_image_t*& opaque, pixman_image_t*& keyed, int& w, int& h) {
    if (!sjisPath) return false;
    std::string path = nativePath(sjisPath);
    SDL_RWops* stream = detail::openRegularStream(path);
    SDL_Surface* loaded = stream ? IMG_Load_RW(stream, 1) : nullptr;
    if (!loaded) {
        // Otherwise a missing picture is only a silent black hole on screen.
        detail::reportUnreadable("picture", path, IMG_GetError());
        return false;
    }
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!argb) return false;
    w = argb->w;
    h = argb->h;
    bool made = w > 0 && h > 0 && makePictures(w, h, opaque, keyed);
    if (made) {
        SDL_LockSurface(argb);
        for (int y = 0; y < h; ++y) {
            auto* source = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) +
                                                             y * argb->pitch);
            uint32_t* plain = pixelRow(opaque, y);
            uint32_t* withKey = pixelRow(keyed, y);
            for (int x = 0; x < w; ++x) {
                plain[x] = opaqueAlpha | (source[x] & rgbMask);
                withKey[x] = keyedPixel(source[x]);
            }
        }
        SDL_UnlockSurface(argb);
    }
    SDL_FreeSurface(argb);
    return made;
}

// The two pictures of a picture decoded ahead: the same pixels as
// decodePictures makes of its file.
bool expandPictures(const detail::AheadPicture& early, pixman_image_t*& opaque, pixman_image_t*& keyed,
                    int& w, int& h) {
    if (early.width <= 0 || early.height <= 0 || !makePictures(early.width, early.height, opaque, keyed))
        return false;
    w = early.width;
    h = early.height;
    std::vector<uint32_t> plainColours(size_t(early.paletteSize)), keyedColours(size_t(early.paletteSize));
    for (int i = 0; i < early.paletteSize; ++i) {
        plainColours[size_t(i)] = opaqueAlpha | (early.palette[i] & rgbMask);
        keyedColours[size_t(i)] = keyedPixel(early.palette[i]);
    }
    for (int y = 0; y < h; ++y) {
        size_t from = size_t(y) * size_t(w);
        uint32_t* plain = pixelRow(opaque, y);
        uint32_t* withKey = pixelRow(keyed, y);
        if (early.indices8) {
            const uint8_t* index = early.indices8 + from;
            for (int x = 0; x < w; ++x) {
                plain[x] = plainColours[index[x]];
                withKey[x] = keyedColours[index[x]];
            }
        } else if (early.indices16) {
            const uint16_t* index = early.indices16 + from;
            for (int x = 0; x < w; ++x) {
                plain[x] = plainColours[index[x]];
                withKey[x] = keyedColours[index[x]];
            }
        } else {
            const uint32_t* source = early.raw + from;
            for (int x = 0; x < w; ++x) {
                plain[x] = opaqueAlpha | (source[x] & rgbMask);
                withKey[x] = keyedPixel(source[x]);
            }
        }
    }
    return true;
}

FileStamp fileStamp(const char* sjisPath) {
    struct stat info {};
    if (stat(nativePath(sjisPath).c_str(), &info) != 0) return {};
    return {static_cast<int64_t>(info.st_size),
            static_cast<int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

// The two pictures of a picture file, decoded now or kept from before; the
// caller gets a reference to each and notes its users.
DecodedFile* decodedPictures(const char* sjisPath) {
    if (!sjisPath) return nullptr;
    FileStamp stamp = fileStamp(sjisPath);
    for (DecodedFile& decoded : decodedFiles) {
        if (decoded.sjisPath != sjisPath) continue;
        if (decoded.stamp == stamp) return &decoded;
        // Written anew since: the old pixels stay with the images showing them.
        decoded.sjisPath.clear();
    }
    DecodedFile decoded;
    detail::AheadPicture early;
    bool expanded = detail::pictureDecodedAhead(sjisPath, stamp.size, stamp.modifiedNs, early) &&
                    expandPictures(early, decoded.opaque, decoded.keyed, decoded.width, decoded.height);
    if (!expanded && !decodePictures(sjisPath, decoded.opaque, decoded.keyed, decoded.width, decoded.height))
        return nullptr;
    decoded.sjisPath = sjisPath;
    decoded.stamp = stamp;
    decodedFiles.push_back(std::move(decoded));
    return &decodedFiles.back();
}

// Gives an image loaded from a file pixels of its own, copied, so writing
// into it changes no other image and no later load of the file.
bool takePixelsPrivate(Image& image) {
    Image own;
    if (!makePictures(image.width, image.height, own.opaque, own.keyed)) return false;
    pixman_image_composite32(PIXMAN_OP_SRC, image.opaque, nullptr, own.opaque, 0, 0, 0, 0, 0, 0, image.width,
                             image.height);
    pixman_image_composite32(PIXMAN_OP_SRC, image.keyed, nullptr, own.keyed, 0, 0, 0, 0, 0, 0, image.width,
                             image.height);
    own.turnedOpaque = turnedView(own.opaque);
    own.turnedKeyed = turnedView(own.keyed);
    own.width = image.width;
    own.height = image.height;
    own.keyedStale = image.keyedStale;
    if (!own.turnedOpaque || !own.turnedKeyed) {
        releaseImage(own);
        return false;
    }
    releaseImage(image);
    image = own;
    return true;
}

// ---- composing --------------------------------------------------------------

pixman_image_t* sourceFor(Image& image, bool transparent, bool turned = false) {
    if (!transparent) return turned ? image.turnedOpaque : image.opaque;
    if (image.keyedStale) refreshKeyed(image);
    return turned ? image.turnedKeyed : image.keyed;
}

struct Area {
    int x1, y1, x2, y2; // x2, y2 exclusive
    bool empty() const { return x1 >= x2 || y1 >= y2; }
};

Area clipToScreen(Area area) {
    return {std::max(area.x1, 0), std::max(area.y1, 0), std::min(area.x2, screenWidth),
            std::min(area.y2, screenHeight)};
}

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

// Called before a draw writes the area: true when the draw, copying opaque
// pixels, paints the next columns of a pending clear (no clearing needed).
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

// ---- pixman -------------------------------------------------------------------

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

// Composes source at (x, y) of the back buffer through pixman, reading it
// from (srcX, srcY) (through its transform, if any), over a w x h area
// already clipped to the screen.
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

// ---- the kit's own compositing -------------------------------------------------
// Plain, turned and additive draws of images are composed here. pixman turns
// pictures through its general path, several times slower than scaling, and
// each of its calls costs more than a small shot's pixels; shots and effects
// are the bulk of a busy frame. Turned draws are sampled row by row over
// exactly the pixels the image covers, following pixman's nearest rule
// (pixel centres, a sample on an edge belongs to the pixel before it), and
// blending rounds as pixman does, so a draw gives the same pixels either way.

// Each byte of x times a / 255, rounded.
inline uint32_t scalePixel(uint32_t x, uint32_t a) {
    uint32_t rb = (x & 0xFF00FF) * a + 0x800080;
    rb = ((rb + ((rb >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
    uint32_t ag = ((x >> 8) & 0xFF00FF) * a + 0x800080;
    ag = (ag + ((ag >> 8) & 0xFF00FF)) & 0xFF00FF00;
    return rb | ag;
}

inline uint32_t overPixel(uint32_t source, uint32_t target) {
    uint32_t alpha = source >> 24;
    if (alpha == 255) return source;
    if (alpha == 0) return target;
    return source + scalePixel(target, 255 - alpha);
}

// Byte-wise saturating sum.
inline uint32_t addPixel(uint32_t source, uint32_t target) {
    uint32_t rb = (target & 0xFF00FF) + (source & 0xFF00FF);
    rb = (rb | (0x1000100 - ((rb >> 8) & 0xFF00FF))) & 0xFF00FF;
    uint32_t ag = ((target >> 8) & 0xFF00FF) + ((source >> 8) & 0xFF00FF);
    ag = (ag | (0x1000100 - ((ag >> 8) & 0xFF00FF))) & 0xFF00FF;
    return rb | (ag << 8);
}

// How source pixels meet the screen. FadeOpaque is OverFaded for a picture
// without transparency: every pixel has the same opacity.
enum class Combine { Copy, Over, OverFaded, FadeOpaque, Add, AddFaded };

// The combine of the current blend mode; false when nothing would show.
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

// Calls draw with the combine as a compile-time constant, so each has a loop of its own.
template <typename Draw> void withCombine(Combine combine, Draw&& draw) {
    using C = Combine;
    switch (combine) {
    case C::Copy:
        draw(std::integral_constant<C, C::Copy>{});
        break;
    case C::Over:
        draw(std::integral_constant<C, C::Over>{});
        break;
    case C::OverFaded:
        draw(std::integral_constant<C, C::OverFaded>{});
        break;
    case C::FadeOpaque:
        draw(std::integral_constant<C, C::FadeOpaque>{});
        break;
    case C::Add:
        draw(std::integral_constant<C, C::Add>{});
        break;
    case C::AddFaded:
        draw(std::integral_constant<C, C::AddFaded>{});
        break;
    }
}

#if defined(__SSE2__)
// Four pixels at a time, with the same rounding as the scalar forms.
// (t + (t >> 8)) >> 8 of the scalar form equals (t * 257) >> 16 for 16-bit t.
inline __m128i scaleLanes(__m128i x16, __m128i a16) {
    __m128i t = _mm_add_epi16(_mm_mullo_epi16(x16, a16), _mm_set1_epi16(0x80));
    return _mm_mulhi_epu16(t, _mm_set1_epi16(0x101));
}

inline __m128i scaleFour(__m128i x, __m128i a) {
    __m128i zero = _mm_setzero_si128();
    __m128i low = scaleLanes(_mm_unpacklo_epi8(x, zero), _mm_unpacklo_epi8(a, zero));
    __m128i high = scaleLanes(_mm_unpackhi_epi8(x, zero), _mm_unpackhi_epi8(a, zero));
    return _mm_packus_epi16(low, high);
}

// Turned pictures mix clear and opaque pixels in no order a branch could
// predict, so they blend without the two shortcuts; for premultiplied pixels
// the sum gives what the shortcuts would (an alpha of 0 leaves the target as
// it is, one of 255 gives the source).
template <bool shortcuts> inline __m128i overFour(__m128i source, __m128i target) {
    __m128i alpha = _mm_srli_epi32(source, 24);
    if constexpr (shortcuts) {
        int opaque = _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_set1_epi32(255)));
        if (opaque == 0xFFFF) return source;
        int clear = _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_setzero_si128()));
        if (clear == 0xFFFF) return target;
    }
    alpha = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 8));
    alpha = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16));
    __m128i inverse = _mm_xor_si128(alpha, _mm_set1_epi32(-1));
    return _mm_adds_epu8(source, scaleFour(target, inverse));
}

// Opaque source at opacity fade over target: source * fade + target * (255 - fade),
// each product rounded on its own as in overFour (the sum never passes 255).
inline __m128i fadeFour(__m128i source, __m128i target, __m128i fade16, __m128i inverse16) {
    __m128i zero = _mm_setzero_si128();
    __m128i low = _mm_add_epi16(scaleLanes(_mm_unpacklo_epi8(source, zero), fade16),
                                scaleLanes(_mm_unpacklo_epi8(target, zero), inverse16));
    __m128i high = _mm_add_epi16(scaleLanes(_mm_unpackhi_epi8(source, zero), fade16),
                                 scaleLanes(_mm_unpackhi_epi8(target, zero), inverse16));
    return _mm_packus_epi16(low, high);
}
#endif

#if defined(KIT_WIDE_VECTORS)
bool wideVectors = false; // set by screenStart

KIT_WIDE inline __m256i scaleLanesWide(__m256i x16, __m256i a16) {
    __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(x16, a16), _mm256_set1_epi16(0x80));
    return _mm256_mulhi_epu16(t, _mm256_set1_epi16(0x101));
}

// The unpacks and the pack work within each half alike, so the order holds.
KIT_WIDE inline __m256i scaleEight(__m256i x, __m256i a) {
    __m256i zero = _mm256_setzero_si256();
    __m256i low = scaleLanesWide(_mm256_unpacklo_epi8(x, zero), _mm256_unpacklo_epi8(a, zero));
    __m256i high = scaleLanesWide(_mm256_unpackhi_epi8(x, zero), _mm256_unpackhi_epi8(a, zero));
    return _mm256_packus_epi16(low, high);
}

template <bool shortcuts> KIT_WIDE inline __m256i overEight(__m256i source, __m256i target) {
    __m256i alpha = _mm256_srli_epi32(source, 24);
    if constexpr (shortcuts) {
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, _mm256_set1_epi32(255))) == -1) return source;
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, _mm256_setzero_si256())) == -1) return target;
    }
    alpha = _mm256_or_si256(alpha, _mm256_slli_epi32(alpha, 8));
    alpha = _mm256_or_si256(alpha, _mm256_slli_epi32(alpha, 16));
    __m256i inverse = _mm256_xor_si256(alpha, _mm256_set1_epi32(-1));
    return _mm256_adds_epu8(source, scaleEight(target, inverse));
}

KIT_WIDE inline __m256i fadeEight(__m256i source, __m256i target, __m256i fade16, __m256i inverse16) {
    __m256i zero = _mm256_setzero_si256();
    __m256i low = _mm256_add_epi16(scaleLanesWide(_mm256_unpacklo_epi8(source, zero), fade16),
                                   scaleLanesWide(_mm256_unpacklo_epi8(target, zero), inverse16));
    __m256i high = _mm256_add_epi16(scaleLanesWide(_mm256_unpackhi_epi8(source, zero), fade16),
                                    scaleLanesWide(_mm256_unpackhi_epi8(target, zero), inverse16));
    return _mm256_packus_epi16(low, high);
}

// The fade in the three forms the sums take.
struct WideFade {
    __m256i bytes, lanes, inverseLanes;
    KIT_WIDE explicit WideFade(uint32_t fade)
        : bytes(_mm256_set1_epi8(char(fade))), lanes(_mm256_set1_epi16(short(fade))),
          inverseLanes(_mm256_set1_epi16(short(255 - fade))) {}
};

// Eight source pixels (their alpha filled in) blended onto eight target pixels by op.
template <Combine op, bool shortcuts>
KIT_WIDE inline __m256i blendEight(__m256i s, __m256i d, const WideFade& fade) {
    if constexpr (op == Combine::Copy) return s;
    if constexpr (op == Combine::OverFaded || op == Combine::AddFaded) s = scaleEight(s, fade.bytes);
    if constexpr (op == Combine::FadeOpaque) d = fadeEight(s, d, fade.lanes, fade.inverseLanes);
    if constexpr (op == Combine::Over || op == Combine::OverFaded) d = overEight<shortcuts>(s, d);
    if constexpr (op == Combine::Add || op == Combine::AddFaded) d = _mm256_adds_epu8(d, s);
    return d;
}

// combineRow eight pixels at a time; returns how many pixels it did (the
// rest, fewer than eight, are the caller's).
template <Combine op, bool shortcuts>
KIT_WIDE int combineRowWide(uint32_t* target, const uint32_t* source, int count, uint32_t fade,
                            uint32_t alphaFill) {
    WideFade fades(fade);
    __m256i fill = _mm256_set1_epi32(int(alphaFill));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        auto* place = reinterpret_cast<__m256i*>(target + i);
        __m256i s = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i)), fill);
        _mm256_storeu_si256(place, blendEight<op, shortcuts>(s, _mm256_loadu_si256(place), fades));
    }
    return i;
}
#endif

// Blends count source pixels onto target by op. alphaFill makes an opaque
// picture's pixels opaque (its alpha byte is not kept); shortcuts suit rows
// of a picture as it is, where runs of clear or opaque pixels are common.
template <Combine op, bool shortcuts = true>
void combineRow(uint32_t* target, const uint32_t* source, int count, uint32_t fade, uint32_t alphaFill) {
    if constexpr (op == Combine::Copy) {
        std::memcpy(target, source, size_t(count) * sizeof(uint32_t));
        return;
    }
    int i = 0;
#if defined(KIT_WIDE_VECTORS)
    if (wideVectors && count >= 8) i = combineRowWide<op, shortcuts>(target, source, count, fade, alphaFill);
#endif
#if defined(__SSE2__)
    __m128i fades = _mm_set1_epi8(char(fade));
    __m128i fade16 = _mm_set1_epi16(short(fade)), inverse16 = _mm_set1_epi16(short(255 - fade));
    __m128i fillFour = _mm_set1_epi32(int(alphaFill));
    auto four = [&](const uint32_t* from, uint32_t* to) {
        __m128i s = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)), fillFour);
        auto* place = reinterpret_cast<__m128i*>(to);
        if constexpr (op == Combine::OverFaded || op == Combine::AddFaded) s = scaleFour(s, fades);
        __m128i d = _mm_loadu_si128(place);
        if constexpr (op == Combine::FadeOpaque) d = fadeFour(s, d, fade16, inverse16);
        if constexpr (op == Combine::Over || op == Combine::OverFaded) d = overFour<shortcuts>(s, d);
        if constexpr (op == Combine::Add || op == Combine::AddFaded) d = _mm_adds_epu8(d, s);
        _mm_storeu_si128(place, d);
    };
    for (; i + 4 <= count; i += 4) four(source + i, target + i);
    if (int rest = count - i; rest > 0) {
        // The last one to three pixels go the same way through a copy:
        // pixel by pixel they would branch unpredictably.
        uint32_t from[4] = {}, to[4] = {};
        std::memcpy(from, source + i, size_t(rest) * sizeof(uint32_t));
        std::memcpy(to, target + i, size_t(rest) * sizeof(uint32_t));
        four(from, to);
        std::memcpy(target + i, to, size_t(rest) * sizeof(uint32_t));
        return;
    }
#endif
    for (; i < count; ++i) {
        uint32_t s = source[i] | alphaFill;
        if constexpr (op == Combine::Over) target[i] = overPixel(s, target[i]);
        if constexpr (op == Combine::OverFaded || op == Combine::FadeOpaque)
            target[i] = overPixel(scalePixel(s, fade), target[i]);
        if constexpr (op == Combine::Add) target[i] = addPixel(s, target[i]);
        if constexpr (op == Combine::AddFaded) target[i] = addPixel(scalePixel(s, fade), target[i]);
    }
}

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
#if defined(KIT_WIDE_VECTORS)
// blit's rows eight pixels at a time, the last few of each row under a mask.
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

// ---- turned draws ---------------------------------------------------------------

// 16.16 fixed point in 64 bits: no overflow however far the steps run.
using Fixed = int64_t;
constexpr double fixedOne = 65536.0;
constexpr Fixed fixedStep = 65536; // one pixel

Fixed toFixed(double value) {
    return Fixed(std::llround(value * fixedOne));
}

// Where the samples of the area's first pixel and the steps to the next
// pixel of a row and to the next row fall in the image; the sample itself is
// (value - 1) >> 16, the edge rule.
struct Steps {
    Fixed u, v;               // at the centre of the area's first pixel
    Fixed du, dv;             // along a row
    Fixed uRowStep, vRowStep; // from row to row
};

int64_t floorDiv(int64_t a, int64_t positive) {
    int64_t q = a / positive;
    return q - (q * positive > a);
}

// floor((start + row * rise) / divisor) for row 0, 1, 2, ... with one
// division at the start and none after.
class FloorSteps {
public:
    FloorSteps() = default;
    FloorSteps(int64_t start, int64_t rise, int64_t divisor)
        : q(floorDiv(start, divisor)), r(start - q * divisor), dq(floorDiv(rise, divisor)),
          dr(rise - dq * divisor), d(divisor) {}
    int64_t value() const { return q; }
    void next() {
        // Without a branch: the carries come in no pattern a branch could predict.
        r += dr;
        int64_t carry = r >= d;
        r -= carry * d;
        q += dq + carry;
    }

private:
    int64_t q = 0, r = 0;   // the value and what the division left over (0 <= r < d)
    int64_t dq = 0, dr = 0; // the same for rise
    int64_t d = 1;
};

// Along one image axis, the steps n of a screen row whose samples
// first + n * step lie inside the image (0 .. (size << 16) - 1), followed
// from row to row, where first moves by rowStep.
class AxisSpan {
public:
    AxisSpan(Fixed first, Fixed step, Fixed rowStep, int size)
        : first(first), step(step), rowStep(rowStep), limit((Fixed(size) << 16) - 1) {
        if (step > 0) {
            // n >= ceil(-first / step) and n <= floor((limit - first) / step).
            in = FloorSteps(step - 1 - first, -rowStep, step);
            out = FloorSteps(limit - first + step, -rowStep, step);
        } else if (step < 0) {
            // n >= ceil((first - limit) / -step) and n <= floor(first / -step).
            in = FloorSteps(first - limit - step - 1, rowStep, -step);
            out = FloorSteps(first - step, rowStep, -step);
        }
    }
    // Narrows [lo, hi) to this row's steps inside.
    void narrow(int64_t& lo, int64_t& hi) const {
        if (step == 0) {
            if (first < 0 || first > limit) hi = lo;
            return;
        }
        lo = std::max(lo, in.value());
        hi = std::min(hi, out.value());
    }
    void nextRow() {
        first += rowStep;
        in.next();
        out.next();
    }

private:
    Fixed first, step, rowStep, limit;
    FloorSteps in, out; // the first step inside and the first past the far edge
};

#if defined(KIT_WIDE_VECTORS)
// True when every sample of the picture and its steps fit 32-bit lanes.
bool fitsWideLanes(const Pixels& source, Fixed du, Fixed dv) {
    constexpr int64_t largest = 16384;
    return source.width <= largest && source.height <= largest && source.stride <= largest &&
           std::abs(du) <= (largest << 16) && std::abs(dv) <= (largest << 16);
}

// sampleRow eight pixels at a time: the samples gathered straight into the
// blend, the last few under a mask (nothing read or written past count).
template <Combine op>
KIT_WIDE void sampleRowWide(uint32_t* target, int count, const Pixels& source, Fixed u, Fixed v, Fixed du,
                            Fixed dv, uint32_t fade) {
    const auto* base = reinterpret_cast<const int*>(source.data);
    __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i us = _mm256_add_epi32(_mm256_set1_epi32(int32_t(u)),
                                  _mm256_mullo_epi32(_mm256_set1_epi32(int32_t(du)), lane));
    __m256i vs = _mm256_add_epi32(_mm256_set1_epi32(int32_t(v)),
                                  _mm256_mullo_epi32(_mm256_set1_epi32(int32_t(dv)), lane));
    __m256i uStep = _mm256_set1_epi32(int32_t(du * 8)), vStep = _mm256_set1_epi32(int32_t(dv * 8));
    __m256i stride = _mm256_set1_epi32(int32_t(source.stride));
    __m256i fill = _mm256_set1_epi32(int(source.alphaFill));
    WideFade fades(fade);
    int i = 0;
    for (; i + 8 <= count; i += 8, us = _mm256_add_epi32(us, uStep), vs = _mm256_add_epi32(vs, vStep)) {
        __m256i index = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(vs, 16), stride),
                                         _mm256_srai_epi32(us, 16));
        __m256i s = _mm256_or_si256(_mm256_i32gather_epi32(base, index, 4), fill);
        auto* place = reinterpret_cast<__m256i*>(target + i);
        __m256i d = op == Combine::Copy ? s : blendEight<op, false>(s, _mm256_loadu_si256(place), fades);
        _mm256_storeu_si256(place, d);
    }
    if (i == count) return;
    __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - i), lane);
    __m256i index =
        _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(vs, 16), stride), _mm256_srai_epi32(us, 16));
    __m256i s =
        _mm256_or_si256(_mm256_mask_i32gather_epi32(_mm256_setzero_si256(), base, index, mask, 4), fill);
    auto* place = reinterpret_cast<int*>(target + i);
    __m256i d = op == Combine::Copy ? s : blendEight<op, false>(s, _mm256_maskload_epi32(place, mask), fades);
    _mm256_maskstore_epi32(place, mask, d);
}
#endif

// Samples count pixels along a row of the screen and blends them by op,
// a short run at a time through a buffer on the stack.
template <Combine op>
void sampleRow(uint32_t* target, int count, const Pixels& source, Fixed u, Fixed v, Fixed du, Fixed dv,
               uint32_t fade) {
#if defined(KIT_WIDE_VECTORS)
    if (wideVectors && fitsWideLanes(source, du, dv)) {
        sampleRowWide<op>(target, count, source, u, v, du, dv, fade);
        return;
    }
#endif
    constexpr int run = 128;
    uint32_t sampled[run];
    const uint32_t* pixels = source.data;
    ptrdiff_t stride = source.stride;
    uint32_t alphaFill = source.alphaFill;
    for (int done = 0; done < count; done += run) {
        int n = std::min(run, count - done);
        uint32_t* out = op == Combine::Copy ? target + done : sampled;
        for (int i = 0; i < n; ++i, u += du, v += dv)
            out[i] = pixels[(v >> 16) * stride + (u >> 16)] | alphaFill;
        if constexpr (op != Combine::Copy) combineRow<op, false>(target + done, sampled, n, fade, 0);
    }
}

template <Combine op> void sampleTurnedArea(const Pixels& source, const Steps& s, Area area, uint32_t fade) {
    Fixed uRow = s.u - 1, vRow = s.v - 1;
    AxisSpan alongU(uRow, s.du, s.uRowStep, source.width), alongV(vRow, s.dv, s.vRowStep, source.height);
    for (int y = area.y1; y < area.y2;
         ++y, uRow += s.uRowStep, vRow += s.vRowStep, alongU.nextRow(), alongV.nextRow()) {
        int64_t lo = 0, hi = area.x2 - area.x1;
        alongU.narrow(lo, hi);
        alongV.narrow(lo, hi);
        if (lo >= hi) continue;
        uint32_t* target = screenRow(y) + area.x1 + lo;
        sampleRow<op>(target, int(hi - lo), source, uRow + lo * s.du, vRow + lo * s.dv, s.du, s.dv, fade);
    }
}

#if defined(KIT_WIDE_VECTORS)
KIT_WIDE int reverseRowWide(uint32_t* out, const uint32_t* last, int count, uint32_t alphaFill) {
    __m256i backwards = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0), fill = _mm256_set1_epi32(int(alphaFill));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i eight = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(last - i - 7));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_or_si256(_mm256_permutevar8x32_epi32(eight, backwards), fill));
    }
    return i;
}

KIT_WIDE int pickColumnsWide(uint32_t* out, const uint32_t* from, const int32_t* columns, int count,
                             uint32_t alphaFill) {
    const auto* base = reinterpret_cast<const int*>(from);
    __m256i fill = _mm256_set1_epi32(int(alphaFill));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i index = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_or_si256(_mm256_i32gather_epi32(base, index, 4), fill));
    }
    return i;
}
#endif

// out[i] = last[-i] (a row backwards), alpha filled in.
void reverseRow(uint32_t* out, const uint32_t* last, int count, uint32_t alphaFill) {
    int i = 0;
#if defined(KIT_WIDE_VECTORS)
    if (wideVectors) i = reverseRowWide(out, last, count, alphaFill);
#endif
    for (; i < count; ++i) out[i] = last[-i] | alphaFill;
}

// out[i] = from[columns[i]], alpha filled in.
void pickColumns(uint32_t* out, const uint32_t* from, const int32_t* columns, int count, uint32_t alphaFill) {
    int i = 0;
#if defined(KIT_WIDE_VECTORS)
    if (wideVectors) i = pickColumnsWide(out, from, columns, count, alphaFill);
#endif
    for (; i < count; ++i) out[i] = from[columns[i]] | alphaFill;
}

// A draw that only scales or mirrors: each screen column samples the same
// image column on every row and each row one image row, so the columns are
// worked out once, and a row that repeats the one above is not sampled again.
template <Combine op> void sampleScaledArea(const Pixels& source, const Steps& s, Area area, uint32_t fade) {
    int64_t lo = 0, hi = area.x2 - area.x1;
    AxisSpan(s.u - 1, s.du, 0, source.width).narrow(lo, hi);
    if (lo >= hi) return;
    int count = int(hi - lo);
    std::array<int32_t, screenWidth> columns;
    Fixed u = s.u - 1 + lo * s.du;
    for (int i = 0; i < count; ++i, u += s.du) columns[size_t(i)] = int32_t(u >> 16);
    std::array<uint32_t, screenWidth> sampled;
    Fixed v = s.v - 1, lastV = (Fixed(source.height) << 16) - 1;
    int64_t sampledRow = -1;
    for (int y = area.y1; y < area.y2; ++y, v += s.vRowStep) {
        if (v < 0 || v > lastV) continue;
        int64_t row = v >> 16;
        uint32_t* target = screenRow(y) + area.x1 + lo;
        uint32_t* out = op == Combine::Copy ? target : sampled.data();
        if (op == Combine::Copy || row != sampledRow) {
            const uint32_t* from = source.row(row);
            if (s.du == -fixedStep)
                reverseRow(out, from + columns[0], count, source.alphaFill); // mirrored at its own size
            else
                pickColumns(out, from, columns.data(), count, source.alphaFill);
            sampledRow = row;
        }
        if constexpr (op != Combine::Copy) combineRow<op>(target, sampled.data(), count, fade, 0);
    }
}

void sampleTurned(const Pixels& source, const pixman_f_transform& t, Area area) {
    Combine combine;
    if (!combineFor(source.alphaFill != 0, combine)) return;
    finishClear();
    double x0 = area.x1 + 0.5, y0 = area.y1 + 0.5;
    Steps steps{toFixed(t.m[0][0] * x0 + t.m[0][1] * y0 + t.m[0][2]),
                toFixed(t.m[1][0] * x0 + t.m[1][1] * y0 + t.m[1][2]),
                toFixed(t.m[0][0]),
                toFixed(t.m[1][0]),
                toFixed(t.m[0][1]),
                toFixed(t.m[1][1])};
    bool scaleOnly = steps.dv == 0 && steps.uRowStep == 0;
    uint32_t fade = uint32_t(blend.value);
    withCombine(combine, [&](auto op) {
        if (scaleOnly)
            sampleScaledArea<op()>(source, steps, area, fade);
        else
            sampleTurnedArea<op()>(source, steps, area, fade);
    });
}

// True when the transform only mirrors or flips the image at its own size,
// between whole pixels: pixman's fixed-point sampling and the kit's then
// land on exactly the same pixels, whoever draws it.
bool movesWholePixels(const pixman_f_transform& t) {
    auto whole = [](double value) { return value == std::floor(value) && std::fabs(value) < 1e9; };
    return std::fabs(t.m[0][0]) == 1.0 && std::fabs(t.m[1][1]) == 1.0 && t.m[0][1] == 0.0 &&
           t.m[1][0] == 0.0 && whole(t.m[0][2]) && whole(t.m[1][2]);
}

// Draws image through transform (screen coordinates to image coordinates)
// over the screen area it covers.
void composeTransformed(Image& image, bool transparent, const pixman_f_transform& toImage, Area covered) {
    if (detail::headlessDrawsNothing()) return;
    Area area = clipToScreen(covered);
    if (area.empty() || !canvas.back) return;
    pixman_transform_t fixed;
    if (!pixman_transform_from_pixman_f_transform(&fixed, &toImage)) return;
    int w = area.x2 - area.x1, h = area.y2 - area.y1;
    if (isIdentity(fixed)) {
        // Screen and image coordinates coincide: a plain draw.
        blit(Pixels(sourceFor(image, transparent), !transparent), area.x1, area.y1, area.x1, area.y1, w, h);
        return;
    }
    if (blend.mode != Blend::None && blend.value <= 0) return;
    bool scaleOnly = fixed.matrix[0][1] == 0 && fixed.matrix[1][0] == 0;
    if (!scaleOnly || blend.mode == Blend::Add || movesWholePixels(toImage)) {
        sampleTurned(Pixels(sourceFor(image, transparent), !transparent), toImage, area);
        return;
    }
    // pixman scales quickly with its own fast paths.
    finishClear();
    pixman_image_t* source = sourceFor(image, transparent, true);
    pixman_image_set_transform(source, &fixed);
    // Outside the image the source is transparent, so even a plain draw must
    // blend rather than copy (pixman still copies where the image covers all).
    if (blend.mode == Blend::None)
        pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, canvas.back, area.x1, area.y1, 0, 0,
                                 area.x1, area.y1, w, h);
    else
        compose(source, false, area.x1, area.y1, area.x1, area.y1, w, h);
}

// Screen-to-image transform of an image mapped onto a screen rectangle
// (mirrored horizontally when the rectangle runs right to left).
pixman_f_transform rectangleTransform(int imageW, int imageH, double x1, double y1, double x2, double y2) {
    pixman_f_transform t;
    pixman_f_transform_init_identity(&t);
    double sx = imageW / (x2 - x1);
    double sy = imageH / (y2 - y1);
    t.m[0][0] = sx;
    t.m[0][2] = -x1 * sx;
    t.m[1][1] = sy;
    t.m[1][2] = -y1 * sy;
    return t;
}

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

// ---- images -------------------------------------------------------------------

int loadImage(const char* sjisPath) {
    DecodedFile* decoded = decodedPictures(sjisPath);
    if (!decoded) return -1;
    Image image;
    image.opaque = pixman_image_ref(decoded->opaque);
    image.keyed = pixman_image_ref(decoded->keyed);
    image.width = decoded->width;
    image.height = decoded->height;
    image.file = decoded->opaque;
    ++decoded->users;
    return addImage(image);
}

int loadSheet(const char* sjisPath, int count, int columns, int rows, int w, int h, int* handles) {
    if (!handles || count <= 0) return -1;
    for (int i = 0; i < count; ++i) handles[i] = -1;
    if (columns <= 0 || rows <= 0 || w <= 0 || h <= 0 || int64_t(count) > int64_t(columns) * rows) return -1;
    DecodedFile* decoded = decodedPictures(sjisPath);
    if (!decoded) return -1;
    pixman_image_t* sheetOpaque = decoded->opaque;
    pixman_image_t* sheetKeyed = decoded->keyed;
    int sheetW = decoded->width, sheetH = decoded->height;
    bool fits = int64_t(columns) * w <= sheetW && int64_t(rows) * h <= sheetH;
    bool ok = fits;
    for (int i = 0; ok && i < count; ++i) {
        int x = (i % columns) * w;
        int y = (i / columns) * h;
        Image frame;
        frame.opaque = framePicture(sheetOpaque, x, y, w, h);
        frame.keyed = framePicture(sheetKeyed, x, y, w, h);
        frame.sheetOpaque = pixman_image_ref(sheetOpaque);
        frame.sheetKeyed = pixman_image_ref(sheetKeyed);
        frame.width = w;
        frame.height = h;
        frame.file = sheetOpaque;
        ++decoded->users; // before addImage, which releases the frame on failure
        handles[i] = addImage(frame);
        ok = handles[i] > 0;
    }
    if (!ok) {
        for (int i = 0; i < count; ++i) {
            deleteImage(handles[i]);
            handles[i] = -1;
        }
        return -1;
    }
    return 0;
}

int makeImage(int w, int h) {
    Image image;
    if (w <= 0 || h <= 0 || !makePictures(w, h, image.opaque, image.keyed)) return -1;
    image.width = w;
    image.height = h;
    // New pictures are zero-filled: black, but the keyed copy needs opaque black.
    for (int y = 0; y < h; ++y) std::fill_n(pixelRow(image.keyed, y), w, opaqueAlpha);
    return addImage(image);
}

int imageSize(int handle, int* w, int* h) {
    Image* image = findImage(handle);
    if (!image) return -1;
    if (w) *w = image->width;
    if (h) *h = image->height;
    return 0;
}

void deleteImage(int handle) {
    Image* image = findImage(handle);
    if (!image) return;
    releaseImage(*image);
    store.images.erase(handle);
}

void deleteAllImages() {
    for (auto& [handle, image] : store.images) releaseImage(image);
    store.images.clear();
    dropIdleDecodedFiles(0);
}

void keepDecodedPictures(bool keep) {
    decodedKeptForGood = keep;
}

int liveImageCount() {
    return static_cast<int>(store.images.size());
}

void captureScreen(int x1, int y1, int x2, int y2, int handle) {
    Image* image = findImage(handle);
    if (!image || !canvas.back) return;
    // The part of the rectangle that is on the screen and fits into the image.
    Area area = clipToScreen({x1, y1, std::min(x2, x1 + image->width), std::min(y2, y1 + image->height)});
    if (area.empty()) return;
    finishClear();
    // Decoded files stay as read: an image loaded from one gets pixels of its own.
    if (image->file && !takePixelsPrivate(*image)) return;
    pixman_image_composite32(PIXMAN_OP_SRC, canvas.back, nullptr, image->opaque, area.x1, area.y1, 0, 0,
                             area.x1 - x1, area.y1 - y1, area.x2 - area.x1, area.y2 - area.y1);
    image->keyedStale = true;
}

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

void screenFrameEnds() {
    dropIdleDecodedFiles(idleFramesKept);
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
