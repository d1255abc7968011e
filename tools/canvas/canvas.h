// The tools' picture in memory: RGBA pixels, filled shapes, silhouette
// outlines, copies from other pictures (with the game's colour key),
// nearest-neighbour enlargement, and reading and writing PNG, BMP and JPG
// files through SDL2_image. The picture generators draw on it and the map
// renderer composes maps on it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace canvas {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};

constexpr Rgba noColour{0, 0, 0, 0};
constexpr Rgba colourKey{0, 255, 0, 255}; // the game never draws pure green
constexpr Rgba black{0, 0, 0, 255};

constexpr Rgba hex(uint32_t rrggbb, uint8_t alpha = 255) {
    return Rgba{uint8_t(rrggbb >> 16), uint8_t(rrggbb >> 8), uint8_t(rrggbb), alpha};
}
Rgba mix(Rgba a, Rgba b, double t); // t = 0 gives a, 1 gives b
Rgba scaleBrightness(Rgba c, double factor);

struct Point {
    double x, y;
};

class Canvas {
public:
    Canvas() = default;
    Canvas(int w, int h, Rgba fill = noColour);

    int width() const { return w_; }
    int height() const { return h_; }
    bool empty() const { return px_.empty(); }
    Rgba get(int x, int y) const;
    // Paints over: opaque colours replace, translucent ones blend, clear ones do nothing.
    void put(int x, int y, Rgba c);
    void replace(int x, int y, Rgba c); // writes the value as it is, alpha included

    void fillRect(int x, int y, int w, int h, Rgba c);
    void frameRect(int x, int y, int w, int h, Rgba c, int thickness = 1);
    void fillEllipse(double cx, double cy, double rx, double ry, Rgba c);
    void fillCircle(double cx, double cy, double r, Rgba c) { fillEllipse(cx, cy, r, r, c); }
    void ring(double cx, double cy, double r, double thickness, Rgba c);
    void line(double x0, double y0, double x1, double y1, Rgba c, double thickness = 1.0);
    void fillPolygon(const std::vector<Point>& points, Rgba c);
    void verticalGradient(int x, int y, int w, int h, Rgba top, Rgba bottom);

    // Draws a 1-pixel border of colour c around every opaque shape.
    void outline(Rgba c, bool diagonals = false);
    // Alpha-composites src onto this canvas at (dx, dy), optionally mirrored.
    void blit(const Canvas& src, int dx, int dy, bool mirrored = false);
    // Copies the w x h part of src at (sx, sy) to (dx, dy); with keyed, the
    // colour key is left out, as the game draws keyed pictures.
    void blitPart(const Canvas& src, int sx, int sy, int w, int h, int dx, int dy, bool keyed);
    Canvas enlarged(int factor) const;
    Canvas cropped(int x, int y, int w, int h) const;
    // Every pixel coloured from by a palette swap (exact match).
    void swapColour(Rgba from, Rgba to);

private:
    int w_ = 0, h_ = 0;
    std::vector<Rgba> px_;
};

// Frames laid out row by row into columns x rows cells of frame size.
Canvas makeSheet(const std::vector<Canvas>& frames, int columns, int rows);

// Writers: clear pixels become the background colour (the colour key for
// pictures drawn with transparency, black for additive effects).
bool savePng(const Canvas& canvas, const std::string& path, Rgba background);
bool saveBmp(const Canvas& canvas, const std::string& path, Rgba background);
bool saveJpg(const Canvas& canvas, const std::string& path, int quality);

// Reads a picture file as opaque pixels; an empty canvas when it cannot.
Canvas loadPicture(const std::string& path);

} // namespace canvas
