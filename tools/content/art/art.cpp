/*
 * Holds the named colours and turns finished canvases into files in the output folder. loadPalette
 * has to fill the shared map before pal is called, and finishSprite in the header depends on it as
 * well. A bad palette line or an unknown colour name ends the process, while a failed write is
 * only recorded, so the remaining pictures are still attempted.
 */
#include "art.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace art {
namespace {

std::map<std::string, Rgba>& palette() {
    static std::map<std::string, Rgba> colours;
    return colours;
}

[[noreturn]] void stop(const std::string& why) {
    std::fprintf(stderr, "gen_art: %s\n", why.c_str());
    std::exit(1);
}

} // namespace

void loadPalette(const std::string& path) {
    std::ifstream in(path);
    if (!in) stop("cannot read " + path);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::istringstream words(line);
        std::string name, value;
        if (!(words >> name) || name[0] == '#') continue;
        if (!(words >> value) || value.size() != 7 || value[0] != '#')
            stop(path + ":" + std::to_string(number) + ": expected \"name #rrggbb\"");
        char* end = nullptr;
        unsigned long rgb = std::strtoul(value.c_str() + 1, &end, 16);
        // strtoul stops at the first character it cannot use, so end reaches the terminator only
        // when all six were consumed.
        if (*end != '\0') stop(path + ":" + std::to_string(number) + ": bad colour " + value);
        palette()[name] = hex(uint32_t(rgb));
    }
}

Rgba pal(const std::string& name) {
    auto it = palette().find(name);
    if (it == palette().end()) stop("palette has no colour \"" + name + "\"");
    return it->second;
}

// A state of 0 would stay 0 through these shifts; the + 1u in the constructor gives seed 0 a start
// of 1.
uint32_t Random::next() {
    // xorshift32: small, fast and the same everywhere.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
}

void Output::report(bool ok, const std::string& name) {
    if (ok) {
        ++written_;
    } else {
        failed_ = true;
        std::fprintf(stderr, "gen_art: could not write %s\n", name.c_str());
    }
}

void Output::png(const std::string& name, const Canvas& c, Rgba background) {
    report(canvas::savePng(c, dir_ + "/" + name, background), name);
}
void Output::bmp(const std::string& name, const Canvas& c, Rgba background) {
    report(canvas::saveBmp(c, dir_ + "/" + name, background), name);
}
void Output::jpg(const std::string& name, const Canvas& c) {
    report(canvas::saveJpg(c, dir_ + "/" + name, 92), name);
}

} // namespace art
