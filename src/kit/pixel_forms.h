// The pixel arithmetic of the kit's own compositing: one pixel, four (SSE2)
// and eight (AVX2) at a time, with the same sums and rounding in every form.
//
// Plain, turned and additive draws of images are composed here. pixman turns
// pictures through its general path, several times slower than scaling, and
// each of its calls costs more than a small shot's pixels; shots and effects
// are the bulk of a busy frame. Turned draws are sampled row by row over
// exactly the pixels the image covers, following pixman's nearest rule
// (pixel centres, a sample on an edge belongs to the pixel before it), and
// blending rounds as pixman does, so a draw gives the same pixels either way.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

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

namespace kit::drawing {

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
// Whether the eight-pixel forms are in use (screen.cpp sets it).
extern bool wideVectors;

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

} // namespace kit::drawing
