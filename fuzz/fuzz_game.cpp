#include "fuzz_game.h"

#include "frame/game_state.h"
#include "game/startup.h"
#include "kit/headless.h"
#include "kit/kit.h"
#include "kit/screen.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string scratch;

void removeScratch() {
    std::error_code ec;
    if (!scratch.empty()) fs::remove_all(scratch, ec);
}

// Files the fuzzers write are many and small: a memory file system when
// there is one, so that writing costs nothing.
std::string scratchParent() {
    if (const char* chosen = std::getenv("PORUKANE_FUZZ_SCRATCH")) return chosen;
    std::error_code ec;
    if (fs::is_directory("/dev/shm", ec)) return "/dev/shm";
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr ? tmp : "/tmp";
}

void makeScratch() {
    if (!scratch.empty()) return;
    std::string pattern = scratchParent() + "/porukane-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("porukane fuzz: no scratch folder");
        std::abort();
    }
    scratch = pattern;
    std::atexit(removeScratch);
    const char* chosen = std::getenv("PORUKANE_GAME_DIR");
    fs::path game = chosen != nullptr ? chosen : PORUKANE_FUZZ_GAME_DIR;
    std::error_code ec;
    for (const char* shared : {"data", "sound"})
        fs::create_directory_symlink(game / shared, fs::path(scratch) / shared, ec);
    for (const char* own : {"map", "text", "save"}) fs::create_directory(fs::path(scratch) / own, ec);
    // The real maps and scripts, so that a fuzzed script can lead to them.
    fs::copy(game / "map", fs::path(scratch) / "map", fs::copy_options::recursive, ec);
    if (!fs::is_directory(game / "data", ec)) {
        std::fprintf(stderr, "porukane fuzz: no built game at %s (set PORUKANE_GAME_DIR)\n", game.c_str());
        std::abort();
    }
}

} // namespace

void startFuzzGame() {
    static bool started = false;
    if (started) return;
    started = true;
    makeScratch();
    kit::headless::enable(0);
    if (startGame(kit::sjisFromUtf8(scratch).c_str()) != 0) std::abort();
    // No target looks at the shown picture: flips need not copy it.
    kit::headless::keepShownPictures(false);
    // A shop or a map loads its pictures for a moment: decoded anew for
    // every input they would cost more than the reading they go with.
    kit::keepDecodedPictures(true);
    // The game ends as it always does, so the leak check at exit sees only
    // what the game itself lost.
    std::atexit([] { shutDownGame(); });
}

void startFuzzKit() {
    static bool started = false;
    if (started) return;
    started = true;
    kit::headless::enable(0);
    if (kit::start() != 0 || kit::setFont("ＭＳ ゴシック", 18, true) != 0) std::abort();
    std::atexit(kit::shutdown);
}

const char* fuzzFolder() {
    return game.baseFolder.text();
}

void writeFuzzFile(const TextBuffer& sjisPath, const uint8_t* data, size_t size) {
    std::ofstream out(kit::nativePath(sjisPath.text()), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}
