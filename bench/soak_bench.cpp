// Soak run: demo play for a long stretch in headless mode, reporting peak
// and resident memory, open file descriptors and live image handles, so a
// leak of any of them shows as growth between the early and the final
// figures. Not a timed test: run it by hand (see README.md).
//
//   bench_soak_bench [frames] [game folder]    (225000, the built game)
#include "game/startup.h"
#include "hero/player_state.h"
#include "kit/headless.h"
#include "kit/kit.h"
#include "world/area.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <string>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr long defaultFrames = 225000;
constexpr long earlyFrame = 10000;
constexpr long reportEvery = 25000;

// Demo play from the first demo map, as a tester's debug.ini starts it.
constexpr const char* demoSettings =
    "[DebugUse]\r\ndebug.iniを使用するか=1\r\nDEMOプレイするか=1\r\n"
    "[MapData]\r\nマップファイル=Demo1_01\r\nX座標=3\r\nY座標=11\r\n"
    "[PlayerData]\r\nライフポイント=100\r\nマジックポイント=100\r\nディフェンスLV=1\r\nスピードLV=1\r\n"
    "ジャンプLV=1\r\nシールドLV=1\r\nマジック自然回復LV=1\r\nノーマルショットLV=1\r\nワイドショットLV=1\r\n"
    "レーザーショットLV=1\r\nブレイクショットLV=1\r\nマジカルショットLV=1\r\n";

long statusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    std::string wanted = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(wanted, 0) == 0) return std::strtol(line.c_str() + wanted.size(), nullptr, 10);
    return -1;
}

long openDescriptors() {
    std::error_code ec;
    long count = 0;
    for (auto it = fs::directory_iterator("/proc/self/fd", ec); !ec && it != fs::directory_iterator(); ++it)
        ++count;
    return count - 1; // the listing's own
}

struct Figures {
    long frame, peakKb, residentKb, heapKb, descriptors, images;
};

// What the program holds on the heap, against what the allocator keeps from
// the system: resident growth with a flat heap is the allocator's.
long heapInUseKb() {
    struct mallinfo2 info = mallinfo2();
    return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
}

Figures measure(long frame) {
    return {frame,         statusKb("VmHWM"), statusKb("VmRSS"),
            heapInUseKb(), openDescriptors(), kit::liveImageCount()};
}

void print(const Figures& f) {
    // Where the hero is shows that demo play goes on.
    std::printf(
        "frame %7ld  peak %7ld KB  resident %7ld KB  heap %7ld KB  descriptors %3ld  images %4ld  %s x %d\n",
        f.frame, f.peakKb, f.residentKb, f.heapKb, f.descriptors, f.images, area.mapName.text(), player.x);
    std::fflush(stdout);
}

// A scratch game folder over the built game's data, with the debug start.
std::string makeFolder(const fs::path& game) {
    std::string pattern = (fs::temp_directory_path() / "porukane-soak-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return "";
    std::error_code ec;
    for (const char* name : {"data", "sound", "map", "text"})
        fs::create_directory_symlink(fs::absolute(game) / name, fs::path(pattern) / name, ec);
    fs::create_directory(fs::path(pattern) / "save", ec);
    std::ofstream(fs::path(pattern) / "debug.ini", std::ios::binary) << demoSettings; // Shift-JIS already
    return pattern;
}

} // namespace

int main(int argc, char** argv) {
    long frames = argc > 1 ? std::strtol(argv[1], nullptr, 10) : defaultFrames;
    fs::path game = argc > 2 ? argv[2] : PORUKANE_GAME_DIR;
    std::string folder = makeFolder(game);
    if (folder.empty() || !fs::is_directory(game / "data")) {
        std::fprintf(stderr, "soak: no game folder at %s\n", game.c_str());
        return 2;
    }
    kit::headless::enable(0);
    if (startGame(kit::sjisFromUtf8(folder).c_str()) != 0) return 1;
    Figures start = measure(0), early{}, last{};
    print(start);
    for (long frame = 1; frame <= frames; ++frame) {
        runMainLoopPass();
        if (frame == earlyFrame) print(early = measure(frame));
        if (frame % reportEvery == 0) print(measure(frame));
    }
    last = measure(frames);
    if (frames % reportEvery != 0) print(last);
    shutDownGame();
    std::error_code ec;
    fs::remove_all(folder, ec);
    long growthKb = last.residentKb - early.residentKb;
    std::printf("growth after frame %ld: resident %+ld KB, peak %+ld KB, heap %+ld KB, descriptors %+ld, "
                "images %+ld\n",
                earlyFrame, growthKb, last.peakKb - early.peakKb, last.heapKb - early.heapKb,
                last.descriptors - early.descriptors, last.images - early.images);
    return 0;
}
