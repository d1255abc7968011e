// Text: a Japanese monospaced Gothic found through fontconfig, drawn with
// SDL2_ttf and composed into the back buffer as a premultiplied image.
//
// Whatever face the game names ("ＭＳ ゴシック"), the font is IPAGothic when
// installed (it has that face's metrics), else any Japanese monospace font.
#include "kit/text.h"

#include "kit/internal.h"
#include "kit/system.h"

#include <SDL_ttf.h>
#if !defined(__EMSCRIPTEN__)
#include <fontconfig/fontconfig.h>
#endif

#include <cstdio>
#include <cstring>
#include <list>
#include <unordered_map>

namespace kit {
namespace {

constexpr int defaultFontSize = 16;
// Enough for every text of a few screens; older renderings are dropped.
constexpr size_t textCacheCapacity = 256;
constexpr const char* missingFontMessage =
    "porukane: no Japanese font found: install the Debian package fonts-ipafont-gothic\n";

struct FontFile {
    std::string path;
    int index = 0;
};

struct RenderedText {
    pixman_image_t* image = nullptr;
    std::list<std::string>::iterator age; // position in the use order
};

struct TextState {
    bool engineStarted = false;
    FontFile file;
    int size = defaultFontSize;
    bool edged = false;
    TTF_Font* font = nullptr;        // opened on first use after a change
    std::list<std::string> useOrder; // most recently used first
    std::unordered_map<std::string, RenderedText> cache;
    std::string lookupKey;
};

TextState text;

#if defined(__EMSCRIPTEN__)
// The page packs the font with the game (see cmake/web.cmake).
constexpr const char* packedFontPath = "/porukane/font/ipag.ttf";
bool fontconfigStarted = false;

bool findJapaneseFont(FontFile& found) {
    if (!fileIsRegular(packedFontPath)) return false;
    found.path = packedFontPath;
    found.index = 0;
    return true;
}
#else
constexpr const char* fontQueries[] = {"IPAGothic", "monospace:lang=ja"};

bool coversJapanese(FcPattern* font) {
    FcLangSet* languages = nullptr;
    return FcPatternGetLangSet(font, FC_LANG, 0, &languages) == FcResultMatch &&
           FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
}

bool findFontFor(const char* query, FontFile& found) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(query));
    if (pattern == nullptr) return false;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) return false;
    FcChar8* file = nullptr;
    bool usable = coversJapanese(match) && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
    if (usable) {
        found.path = reinterpret_cast<const char*>(file);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &found.index) != FcResultMatch) found.index = 0;
    }
    FcPatternDestroy(match);
    return usable;
}

// FcInit was called and FcFini is owed.
bool fontconfigStarted = false;

bool findJapaneseFont(FontFile& found) {
    if (!FcInit()) return false;
    fontconfigStarted = true;
    for (const char* query : fontQueries)
        if (findFontFor(query, found)) return true;
    return false;
}
#endif

void clearCache() {
    for (auto& [key, rendered] : text.cache) pixman_image_unref(rendered.image);
    text.cache.clear();
    text.useOrder.clear();
}

void closeFont() {
    clearCache();
    if (text.font != nullptr) TTF_CloseFont(text.font);
    text.font = nullptr;
}

TTF_Font* currentFont() {
    if (text.font == nullptr && text.engineStarted && !text.file.path.empty())
        text.font = TTF_OpenFontIndex(text.file.path.c_str(), text.size, text.file.index);
    return text.font;
}

// The cache key of a drawing, written into one string kept for the purpose:
// once it has grown to the longest text, looking a text up allocates nothing.
const std::string& cacheKey(const char* sjisText, Color color, Color edgeColor) {
    std::string& key = text.lookupKey;
    key.assign(sjisText);
    key.push_back('\0');
    key.append(reinterpret_cast<const char*>(&color), sizeof color);
    key.append(reinterpret_cast<const char*>(&edgeColor), sizeof edgeColor);
    return key;
}

pixman_image_t* solidFill(Color color) {
    pixman_color_t fill{static_cast<uint16_t>(((color >> 16) & 0xFF) * 0x101),
                        static_cast<uint16_t>(((color >> 8) & 0xFF) * 0x101),
                        static_cast<uint16_t>((color & 0xFF) * 0x101), 0xFFFF};
    return pixman_image_create_solid_fill(&fill);
}

// The glyph coverage of a rendering as an a8 mask.
pixman_image_t* coverageMask(SDL_Surface* glyphs) {
    pixman_image_t* mask = pixman_image_create_bits(PIXMAN_a8, glyphs->w, glyphs->h, nullptr, 0);
    if (mask == nullptr) return nullptr;
    auto* maskBits = reinterpret_cast<uint8_t*>(pixman_image_get_data(mask));
    int maskStride = pixman_image_get_stride(mask);
    SDL_LockSurface(glyphs);
    for (int y = 0; y < glyphs->h; ++y) {
        auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(glyphs->pixels) +
                                                      y * glyphs->pitch);
        for (int x = 0; x < glyphs->w; ++x) maskBits[y * maskStride + x] = static_cast<uint8_t>(row[x] >> 24);
    }
    SDL_UnlockSurface(glyphs);
    return mask;
}

void paintThroughMask(pixman_image_t* target, pixman_image_t* mask, Color color, int x, int y) {
    pixman_image_t* fill = solidFill(color);
    pixman_image_composite32(PIXMAN_OP_OVER, fill, mask, target, 0, 0, 0, 0, x, y,
                             pixman_image_get_width(mask), pixman_image_get_height(mask));
    pixman_image_unref(fill);
}

// The text (with its outline when edged) as a premultiplied image whose
// text starts at (edge, edge).
pixman_image_t* renderText(const char* sjisText, Color color, Color edgeColor) {
    TTF_Font* font = currentFont();
    if (font == nullptr) return nullptr;
    std::string utf8 = detail::sjisToUtf8(sjisText);
    SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, utf8.c_str(), SDL_Color{255, 255, 255, 255});
    if (glyphs == nullptr) return nullptr;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(glyphs);
    if (argb == nullptr) return nullptr;
    pixman_image_t* mask = coverageMask(argb);
    SDL_FreeSurface(argb);
    if (mask == nullptr) return nullptr;

    int edge = text.edged ? 1 : 0;
    pixman_image_t* image = pixman_image_create_bits(PIXMAN_a8r8g8b8, pixman_image_get_width(mask) + 2 * edge,
                                                     pixman_image_get_height(mask) + 2 * edge, nullptr, 0);
    if (image != nullptr) {
        if (text.edged) {
            for (int dy = 0; dy <= 2; ++dy)
                for (int dx = 0; dx <= 2; ++dx)
                    if (dx != 1 || dy != 1) paintThroughMask(image, mask, edgeColor, dx, dy);
        }
        paintThroughMask(image, mask, color, edge, edge);
    }
    pixman_image_unref(mask);
    return image;
}

pixman_image_t* cachedRendering(const char* sjisText, Color color, Color edgeColor) {
    const std::string& key = cacheKey(sjisText, color, edgeColor);
    auto found = text.cache.find(key);
    if (found != text.cache.end()) {
        text.useOrder.splice(text.useOrder.begin(), text.useOrder, found->second.age);
        return found->second.image;
    }
    pixman_image_t* image = renderText(sjisText, color, edgeColor);
    if (image == nullptr) return nullptr;
    if (text.cache.size() >= textCacheCapacity) {
        auto oldest = text.cache.find(text.useOrder.back());
        pixman_image_unref(oldest->second.image);
        text.cache.erase(oldest);
        text.useOrder.pop_back();
    }
    text.useOrder.push_front(key);
    text.cache.emplace(key, RenderedText{image, text.useOrder.begin()});
    return image;
}

} // namespace

int setFont(const char* /*sjisFace*/, int size, bool edged) {
    closeFont();
    text.size = size > 0 ? size : defaultFontSize;
    text.edged = edged;
    if (text.file.path.empty() && !findJapaneseFont(text.file)) {
        std::fputs(missingFontMessage, stderr);
        return -1;
    }
    if (text.engineStarted && currentFont() == nullptr) {
        std::fprintf(stderr, "porukane: cannot open the font %s: %s\n", text.file.path.c_str(),
                     TTF_GetError());
        return -1;
    }
    return 0;
}

void drawText(int x, int y, const char* sjisText, Color color, Color edgeColor) {
    if (sjisText == nullptr || sjisText[0] == '\0' || detail::headlessDrawsNothing()) return;
    pixman_image_t* image = cachedRendering(sjisText, color & 0xFFFFFF, edgeColor & 0xFFFFFF);
    if (image == nullptr) return;
    int edge = text.edged ? 1 : 0;
    detail::composeToScreen(image, x - edge, y - edge);
}

int textWidth(const char* sjisText, int byteCount) {
    if (sjisText == nullptr) return 0;
    size_t length = std::strlen(sjisText);
    if (byteCount > 0 && static_cast<size_t>(byteCount) < length) length = static_cast<size_t>(byteCount);
    TTF_Font* font = currentFont();
    if (font == nullptr || length == 0) return 0;
    std::string utf8 = detail::sjisToUtf8(std::string_view(sjisText, length));
    int width = 0;
    int height = 0;
    if (TTF_SizeUTF8(font, utf8.c_str(), &width, &height) != 0) return 0;
    return width;
}

namespace detail {

bool textStart() {
    if (text.file.path.empty() && !findJapaneseFont(text.file)) {
        std::fputs(missingFontMessage, stderr);
        return false;
    }
    if (TTF_Init() != 0) {
        std::fprintf(stderr, "porukane: cannot start the font engine: %s\n", TTF_GetError());
        return false;
    }
    text.engineStarted = true;
    return true;
}

void textShutdown() {
    closeFont();
    if (text.engineStarted) TTF_Quit();
        // Fontconfig's caches too, so that nothing of the font search outlives
        // the kit (a leak check at exit then sees only the game's own memory).
#if !defined(__EMSCRIPTEN__)
    if (fontconfigStarted) FcFini();
#endif
    fontconfigStarted = false;
    text.engineStarted = false;
    text.file = FontFile{}; // found afresh at the next start
}

} // namespace detail
} // namespace kit
