// map2tmx: exports a map (a text source or a compiled .map file) to a Tiled
// TMX file, so it can be edited in Tiled and compiled back with mapc.
#include "mapdata.h"
#include "tiled.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const char* const usage = "usage: map2tmx [--data DIR] MAP.txt|MAP.map OUT.tmx\n"
                          "  --data DIR  the folder of the chip sheets (the game folder's data/),\n"
                          "              so that Tiled shows the tiles\n";

// The size check comes first because the subtraction would wrap around for a text shorter than the
// ending. Case counts: ".MAP" does not match ".map".
bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The ending picks the reader, and any name that is neither .map nor .tmx is parsed as a text
// source. The error means something only when no map is returned.
std::optional<world::MapData> readAnyMap(const std::string& path, std::string& error) {
    if (endsWith(path, ".map")) {
        std::vector<std::uint8_t> bytes;
        if (!world::readFileBytes(path, bytes)) {
            error = path + ": cannot open";
            return std::nullopt;
        }
        std::optional<world::MapData> map = world::decodeMap(bytes, error);
        // The decoder sees only bytes, so the path is put in front of its message here.
        if (!map) error = path + ": " + error;
        return map;
    }
    world::MapError mapError;
    std::optional<world::MapData> map =
        endsWith(path, ".tmx") ? world::readTiledMap(path, mapError) : world::parseMapSource(path, mapError);
    error = mapError.message;
    return map;
}

// Where the tileset's picture lies, as seen from the TMX file's folder.
std::string chipSheetImage(const world::MapData& map, const std::string& dataFolder, const std::string& out) {
    if (dataFolder.empty() || map.chipFile.empty()) return map.chipFile;
    std::error_code ec;
    // Both paths are made absolute first, so they compare from the same root: data folder
    // "game/data", sheet "a.bmp" and output "maps/x.tmx" give "../game/data/a.bmp".
    fs::path outFolder = fs::absolute(fs::path(out), ec).parent_path();
    fs::path relative = fs::relative(fs::absolute(fs::path(dataFolder) / map.chipFile, ec), outFolder, ec);
    // No relative path exists between two Windows drives, for example; the plain joined path is
    // used then.
    return ec || relative.empty() ? (fs::path(dataFolder) / map.chipFile).string()
                                  : relative.generic_string();
}

} // namespace

int main(int argc, char** argv) {
    std::string dataFolder;
    int first = 1;
    if (argc > 2 && std::string(argv[1]) == "--data") {
        dataFolder = argv[2];
        first = 3;
    }
    // With --data, argc is 5 and first is 3, which leaves the two file names.
    if (argc - first != 2) {
        std::fputs(usage, stderr);
        return 2;
    }
    std::string source = argv[first], out = argv[first + 1];
    std::string error;
    std::optional<world::MapData> map = readAnyMap(source, error);
    if (!map) {
        std::fprintf(stderr, "map2tmx: %s\n", error.c_str());
        return 1;
    }
    // Opened only once the map has been read, so a bad source leaves an existing output file as it
    // was.
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file << world::writeTiledMap(*map, chipSheetImage(*map, dataFolder, out));
    // Flushing brings out buffered write errors, and a failed open shows here too.
    if (!file.flush()) {
        std::fprintf(stderr, "map2tmx: %s: cannot write\n", out.c_str());
        return 1;
    }
    return 0;
}
