// mapc: compiles map sources (content/maps/<Name>.txt, or maps saved by Tiled
// as <Name>.tmx) into the game's binary map files (<outdir>/<Name>.map). Refuses, with file and line,
// anything the game's reader cannot take.
#include "mapdata.h"
#include "tiled.h"

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

namespace {

std::string mapNameOf(const std::string& sourcePath) {
    size_t slash = sourcePath.find_last_of('/');
    std::string name = slash == std::string::npos ? sourcePath : sourcePath.substr(slash + 1);
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

bool compileOne(const std::string& source, const std::string& outDir) {
    world::MapError error;
    bool tiled = source.size() > 4 && source.compare(source.size() - 4, 4, ".tmx") == 0;
    std::optional<world::MapData> map =
        tiled ? world::readTiledMap(source, error) : world::parseMapSource(source, error);
    if (!map) {
        std::fprintf(stderr, "mapc: %s\n", error.message.c_str());
        return false;
    }
    std::string out = outDir + "/" + mapNameOf(source) + ".map";
    if (!world::writeFileBytes(out, world::encodeMap(*map))) {
        std::fprintf(stderr, "mapc: %s: cannot write\n", out.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    bool pruneOthers = argc > 1 && std::string(argv[1]) == "--prune";
    if (pruneOthers) {
        --argc;
        ++argv;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: mapc [--prune] OUTDIR SOURCE.txt|SOURCE.tmx...\n");
        return 2;
    }
    bool ok = true;
    std::set<std::string> names;
    for (int i = 2; i < argc; ++i) {
        ok = compileOne(argv[i], argv[1]) && ok;
        names.insert(mapNameOf(argv[i]));
    }
    if (pruneOthers) {
        // The build owns the map folder: maps whose source was removed go too.
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(argv[1], ec))
            if (entry.path().extension() == ".map" && !names.count(entry.path().stem().string()))
                std::filesystem::remove(entry.path(), ec);
    }
    return ok ? 0 : 1;
}
