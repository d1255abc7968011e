// Mirrored, stretched and turned draws. The kit samples them itself, row by
// row over exactly the pixels the image covers, following pixman's nearest
// rule (pixel centres, a sample on an edge belongs to the pixel before it);
// plain scaling goes through pixman's fast paths.
#include "kit/drawing_state.h"

#include <cmath>
#include <cstdlib>

namespace kit::drawing {
namespace {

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

} // namespace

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

} // namespace kit::drawing
