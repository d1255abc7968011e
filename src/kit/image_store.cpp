// Images and the decoded picture files behind them: loading, sheets, screen
// captures, and the cache that keeps a file's pixels while a map change
// deletes one map's images and loads the next one's.
#include "kit/drawing_state.h"
#include "kit/system.h"

#include <SDL_image.h>
#include <sys/stat.h>

#include <limits>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kit {
namespace drawing {
namespace {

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

ImageStore store;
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

void releaseImage(Image& image) {
    if (DecodedFile* decoded = decodedFileOf(image)) --decoded->users;
    for (pixman_image_t* picture : {image.turnedOpaque, image.turnedKeyed, image.opaque, image.keyed,
                                    image.sheetOpaque, image.sheetKeyed})
        if (picture) pixman_image_unref(picture);
    image = Image{};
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

} // namespace

Image* findImage(int handle) {
    if (handle <= 0) return nullptr;
    auto found = store.images.find(handle);
    return found == store.images.end() ? nullptr : &found->second;
}

pixman_image_t* sourceFor(Image& image, bool transparent, bool turned) {
    if (!transparent) return turned ? image.turnedOpaque : image.opaque;
    if (image.keyedStale) refreshKeyed(image);
    return turned ? image.turnedKeyed : image.keyed;
}

} // namespace drawing

using namespace drawing;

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

namespace detail {

void screenFrameEnds() {
    dropIdleDecodedFiles(idleFramesKept);
}

} // namespace detail
} // namespace kit
