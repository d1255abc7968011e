/*
 * Draws on an in-memory grid of RGBA pixels, stored row by row, and moves such grids to and from
 * picture files. The shape functions work out which pixels a shape covers and hand them to put,
 * which clips and blends; replace clips too but writes the value raw, as outlines, crops and
 * enlargements need. Saving flattens the alpha onto a background colour through a temporary SDL
 * surface, and loading takes the opposite path and yields opaque pixels.
 */
#include "canvas/canvas.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

namespace canvas {

// Clamping t keeps each channel between its two ends, so the cast to uint8_t cannot wrap. Alpha is
// interpolated like the colours: 200 to 100 at t = 0.25 gives 175.
Rgba mix(Rgba a, Rgba b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    auto lerp = [t](uint8_t p, uint8_t q) { return uint8_t(std::lround(p + (q - p) * t)); };
    return Rgba{lerp(a.r, b.r), lerp(a.g, b.g), lerp(a.b, b.b), lerp(a.a, b.a)};
}

// Bright results saturate instead of wrapping: 200 * 1.5 = 300 is stored as 255. Alpha passes
// through unchanged.
Rgba scaleBrightness(Rgba c, double factor) {
    auto f = [factor](uint8_t v) { return uint8_t(std::clamp(std::lround(v * factor), 0L, 255L)); };
    return Rgba{f(c.r), f(c.g), f(c.b), c.a};
}

Canvas::Canvas(int w, int h, Rgba fill) : w_(w), h_(h), px_(size_t(w) * size_t(h), fill) {}

Rgba Canvas::get(int x, int y) const {
    // Reads off the canvas count as clear, which lets outline look past the border and cropped
    // reach beyond it without checks of their own.
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return noColour;
    return px_[size_t(y) * size_t(w_) + size_t(x)];
}

void Canvas::replace(int x, int y, Rgba c) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    px_[size_t(y) * size_t(w_) + size_t(x)] = c;
}

void Canvas::put(int x, int y, Rgba c) {
    if (c.a == 0 || x < 0 || y < 0 || x >= w_ || y >= h_) return;
    Rgba& d = px_[size_t(y) * size_t(w_) + size_t(x)];
    // An opaque colour needs no blending, and a clear pixel has no colour worth mixing in:
    // blending with the black of noColour would darken translucent paint.
    if (c.a == 255 || d.a == 0) {
        d = c;
        return;
    }
    Rgba blended = mix(d, c, c.a / 255.0);
    // mix has averaged the alphas as well, so half-transparent paint (128) on an opaque pixel
    // would leave 191; taking the larger keeps it at 255.
    blended.a = uint8_t(std::max(d.a, c.a));
    d = blended;
}

void Canvas::fillRect(int x, int y, int w, int h, Rgba c) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) put(i, j, c);
}

void Canvas::frameRect(int x, int y, int w, int h, Rgba c, int thickness) {
    fillRect(x, y, w, thickness, c);
    fillRect(x, y + h - thickness, w, thickness, c);
    fillRect(x, y, thickness, h, c);
    fillRect(x + w - thickness, y, thickness, h, c);
}

// Pixel centres inside the ellipse are painted, which keeps small shapes
// symmetric and crisp at pixel-art sizes.
void Canvas::fillEllipse(double cx, double cy, double rx, double ry, Rgba c) {
    if (rx <= 0 || ry <= 0) return;
    for (int y = int(std::floor(cy - ry)); y <= int(std::ceil(cy + ry)); ++y)
        for (int x = int(std::floor(cx - rx)); x <= int(std::ceil(cx + rx)); ++x) {
            // The half moves the test to the pixel's centre. With cx = 16 and rx = 2, only columns
            // 14 to 17 can be painted, two on each side.
            double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            if (dx * dx + dy * dy <= 1.0) put(x, y, c);
        }
}

void Canvas::ring(double cx, double cy, double r, double thickness, Rgba c) {
    for (int y = int(std::floor(cy - r - 1)); y <= int(std::ceil(cy + r + 1)); ++y)
        for (int x = int(std::floor(cx - r - 1)); x <= int(std::ceil(cx + r + 1)); ++x) {
            double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            if (d <= r && d >= r - thickness) put(x, y, c);
        }
}

void Canvas::line(double x0, double y0, double x1, double y1, Rgba c, double thickness) {
    double length = std::hypot(x1 - x0, y1 - y0);
    // Two samples per pixel of length leave no gaps along the stroke, and the minimum of 1 keeps s
    // / steps defined when both ends coincide.
    int steps = std::max(1, int(std::ceil(length * 2)));
    double r = thickness / 2.0;
    for (int s = 0; s <= steps; ++s) {
        double t = double(s) / steps;
        double x = x0 + (x1 - x0) * t, y = y0 + (y1 - y0) * t;
        if (thickness <= 1.0)
            put(int(std::floor(x)), int(std::floor(y)), c);
        else
            for (int j = int(std::floor(y - r)); j <= int(std::floor(y + r)); ++j)
                for (int i = int(std::floor(x - r)); i <= int(std::floor(x + r)); ++i)
                    if (std::hypot(i + 0.5 - x, j + 0.5 - y) <= r) put(i, j, c);
    }
}

void Canvas::fillPolygon(const std::vector<Point>& points, Rgba c) {
    if (points.size() < 3) return;
    double minY = points[0].y, maxY = points[0].y;
    for (const Point& p : points) minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    for (int y = int(std::floor(minY)); y <= int(std::ceil(maxY)); ++y) {
        double sy = y + 0.5;
        std::vector<double> crossings;
        for (size_t i = 0; i < points.size(); ++i) {
            const Point& a = points[i];
            const Point& b = points[(i + 1) % points.size()];
            // Half-open test: a corner lying exactly on sy counts for just one of two edges
            // passing down through it, and horizontal edges never count, so the division below
            // cannot be by zero.
            if ((a.y <= sy && b.y > sy) || (b.y <= sy && a.y > sy))
                crossings.push_back(a.x + (sy - a.y) / (b.y - a.y) * (b.x - a.x));
        }
        std::sort(crossings.begin(), crossings.end());
        // Sorted crossings are taken in pairs, entering and leaving the shape. Only pixels with
        // their centre in the span are painted: 10 to 13.2 gives columns 10 to 12.
        for (size_t i = 0; i + 1 < crossings.size(); i += 2)
            for (int x = int(std::ceil(crossings[i] - 0.5)); x <= int(std::floor(crossings[i + 1] - 0.5));
                 ++x)
                put(x, y, c);
    }
}

void Canvas::verticalGradient(int x, int y, int w, int h, Rgba top, Rgba bottom) {
    // Dividing by h - 1 makes the last row exactly bottom: five rows use 0, 0.25, 0.5, 0.75 and 1.
    // A single row takes top.
    for (int j = 0; j < h; ++j) fillRect(x, y + j, w, 1, mix(top, bottom, h > 1 ? double(j) / (h - 1) : 0.0));
}

void Canvas::outline(Rgba c, bool diagonals) {
    // Neighbours are read from a copy; reading the live pixels would let each new border pixel
    // attract another and smear the outline right and down.
    Canvas before = *this;
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            if (before.get(x, y).a != 0) continue;
            bool touches = before.get(x - 1, y).a || before.get(x + 1, y).a || before.get(x, y - 1).a ||
                           before.get(x, y + 1).a;
            if (diagonals)
                touches = touches || before.get(x - 1, y - 1).a || before.get(x + 1, y - 1).a ||
                          before.get(x - 1, y + 1).a || before.get(x + 1, y + 1).a;
            if (touches) replace(x, y, c);
        }
}

void Canvas::blit(const Canvas& src, int dx, int dy, bool mirrored) {
    for (int y = 0; y < src.h_; ++y)
        for (int x = 0; x < src.w_; ++x) put(dx + (mirrored ? src.w_ - 1 - x : x), dy + y, src.get(x, y));
}

void Canvas::blitPart(const Canvas& src, int sx, int sy, int w, int h, int dx, int dy, bool keyed) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (sx + x >= src.w_ || sy + y >= src.h_) continue;
            Rgba c = src.get(sx + x, sy + y);
            if (keyed && c == colourKey) continue;
            put(dx + x, dy + y, c);
        }
}

Canvas Canvas::enlarged(int factor) const {
    Canvas out(w_ * factor, h_ * factor);
    for (int y = 0; y < out.h_; ++y)
        for (int x = 0; x < out.w_; ++x) out.replace(x, y, get(x / factor, y / factor));
    return out;
}

Canvas Canvas::cropped(int x, int y, int w, int h) const {
    Canvas out(w, h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) out.replace(i, j, get(x + i, y + j));
    return out;
}

void Canvas::swapColour(Rgba from, Rgba to) {
    for (Rgba& p : px_)
        if (p == from) p = to;
}

Canvas makeSheet(const std::vector<Canvas>& frames, int columns, int rows) {
    int fw = frames.empty() ? 0 : frames[0].width();
    int fh = frames.empty() ? 0 : frames[0].height();
    Canvas sheet(fw * columns, fh * rows);
    // Frames that do not fit the grid are dropped. Frame 7 in 5 columns goes to column 2, row 1.
    // The bound also ends the loop before the modulo when columns is 0.
    for (size_t i = 0; i < frames.size() && int(i) < columns * rows; ++i)
        sheet.blit(frames[i], int(i % size_t(columns)) * fw, int(i / size_t(columns)) * fh);
    return sheet;
}

namespace {

// Opaque 24-bit surface: every saved picture is plain RGB so that the
// game's colour key is the only transparency there is.
SDL_Surface* toSurface(const Canvas& canvas, Rgba background) {
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormat(0, canvas.width(), canvas.height(), 24, SDL_PIXELFORMAT_RGB24);
    if (!s) return nullptr;
    for (int y = 0; y < canvas.height(); ++y) {
        // Rows are stepped by pitch, which can exceed width * 3 because SDL may pad them.
        auto* row = static_cast<uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch);
        for (int x = 0; x < canvas.width(); ++x) {
            Rgba c = canvas.get(x, y);
            Rgba out = background;
            if (background == colourKey) {
                // Keyed pictures have no half-transparent pixels: blending with
                // the key would tint edges green.
                if (c.a >= 128) out = Rgba{c.r, c.g, c.b, 255};
                // A solid pixel that happens to be pure green would read as the key and vanish, so
                // it moves one step of green away.
                if (c.a >= 128 && out == colourKey) out.g = 254;
            } else {
                out = mix(background, Rgba{c.r, c.g, c.b, 255}, c.a / 255.0);
            }
            row[x * 3] = out.r;
            row[x * 3 + 1] = out.g;
            row[x * 3 + 2] = out.b;
        }
    }
    return s;
}

} // namespace

bool savePng(const Canvas& canvas, const std::string& path, Rgba background) {
    SDL_Surface* s = toSurface(canvas, background);
    bool ok = s && IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

bool saveBmp(const Canvas& canvas, const std::string& path, Rgba background) {
    SDL_Surface* s = toSurface(canvas, background);
    bool ok = s && SDL_SaveBMP(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

bool saveJpg(const Canvas& canvas, const std::string& path, int quality) {
    SDL_Surface* s = toSurface(canvas, black);
    bool ok = s && IMG_SaveJPG(s, path.c_str(), quality) == 0;
    SDL_FreeSurface(s);
    return ok;
}

Canvas loadPicture(const std::string& path) {
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) return Canvas();
    // Conversion brings the file's own format to three bytes per pixel, which the indexing below
    // relies on. raw is freed before the check so that both outcomes release it.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(raw);
    if (!s) return Canvas();
    Canvas picture(s->w, s->h);
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch);
        for (int x = 0; x < s->w; ++x)
            picture.replace(x, y, Rgba{row[x * 3], row[x * 3 + 1], row[x * 3 + 2], 255});
    }
    SDL_FreeSurface(s);
    return picture;
}

} // namespace canvas
