// The picture generator's shared pieces: the palette from content/art and
// the writer that puts each picture into the game's data folder.
#pragma once

#include "canvas/canvas.h"

#include <cstdint>
#include <string>

namespace art {

using canvas::black;
using canvas::Canvas;
using canvas::colourKey;
using canvas::hex;
using canvas::makeSheet;
using canvas::mix;
using canvas::noColour;
using canvas::Point;
using canvas::Rgba;
using canvas::scaleBrightness;

// A fixed-seed generator, so every build writes the same pictures.
class Random {
public:
    explicit Random(uint32_t seed) : state_(seed * 2654435761u + 1u) {}
    uint32_t next();
    int below(int n) { return n <= 0 ? 0 : int(next() % uint32_t(n)); }
    double unit() { return (next() & 0xffffff) / double(0x1000000); }

private:
    uint32_t state_;
};

// Reads "name #rrggbb" lines; exits with a message on a malformed file.
void loadPalette(const std::string& path);
// A named colour of the palette; a missing name stops the generator.
Rgba pal(const std::string& name);

class Output {
public:
    explicit Output(std::string dataDir) : dir_(std::move(dataDir)) {}
    void png(const std::string& name, const Canvas& c, Rgba background = colourKey);
    void bmp(const std::string& name, const Canvas& c, Rgba background = black);
    void jpg(const std::string& name, const Canvas& c);
    int written() const { return written_; }
    bool failed() const { return failed_; }
    const std::string& folder() const { return dir_; }
    // Counts what another output (a subfolder) wrote as written here.
    void add(const Output& other) {
        written_ += other.written_;
        failed_ = failed_ || other.failed_;
    }

private:
    void report(bool ok, const std::string& name);
    std::string dir_;
    int written_ = 0;
    bool failed_ = false;
};

// Every pixel-art sprite is drawn at half size and doubled, which gives
// all sprites the same chunky pixel and 2-pixel outline.
constexpr int pixelScale = 2;
inline Canvas finishSprite(Canvas c) {
    c.outline(pal("outline"));
    return c.enlarged(pixelScale);
}

// Single pictures the screens reuse: a 64x64 hero picture (0..18) and a
// 32x32 item icon (0..35).
Canvas heroPicture(int frame);
Canvas itemIconPicture(int item);

void writeHeroPictures(Output& out);
void writeEnemyPictures(Output& out);
void writeShotAndEffectPictures(Output& out);
void writeStatusPictures(Output& out, const std::string& contentDir);
void writeScreenPictures(Output& out, const std::string& contentDir);

} // namespace art
