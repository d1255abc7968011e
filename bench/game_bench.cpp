// The real game, headless, frame by frame: the title, a field with demo
// play, a busy field and the worst case with every pool full. Prints the
// median and 99th-percentile frame time, allocations per frame, the cost of
// entering a map, and the render bench's lines (its ratio to SDL's software
// renderer, measured in the same run).
//
//   bench_game_bench [GAMEFOLDER]    (default: the built game beside the bench)
#include "enemies/enemies.h"
#include "enemies/enemy_shots.h"
#include "field/map_entry.h"
#include "frame/game_state.h"
#include "game/startup.h"
#include "hero/player_state.h"
#include "kit/headless.h"
#include "kit/system.h"
#include "player/player_shots.h"
#include "support/allocation_counter.h"
#include "world/area.h"

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using bench::allocationCount;
using bench::countingAllocations;

namespace {

namespace fs = std::filesystem;

constexpr double frameBudgetMs = 16.0;

struct Pools {
    int enemies, heroShots, enemyShots, effects;
};

struct Scene {
    const char* name;
    const char* debugMap; // nullptr: the title
    int warmFrames;       // frames before measuring
    int measuredFrames;
    Pools pools;      // kept topped up every frame
    double goalP99Ms; // 0 = no goal of its own
};

// Demo play runs on the first demo map from its start tile.
const Scene scenes[] = {
    {"title", nullptr, 300, 600, {0, 0, 0, 0}, 0},
    {"field, demo play", "Demo2_01", 120, 900, {0, 0, 0, 0}, 0},
    {"busy field", "Demo2_01", 120, 600, {64, 200, 250, 60}, 0},
    {"every pool full", "Demo2_01", 120, 300, {255, 720, 990, 230}, 10.0},
};
constexpr int demoStartX = 3, demoStartY = 12;

struct Measure {
    const Scene* scene = nullptr;
    int frame = 0;
    double last = 0;
    std::vector<double> frameMs;
    long allocations = 0;
    bool done = false;
};

Measure measure;

// CPU time of the game's thread: on a shared machine the time spent waiting
// for a core says nothing about the game (the wall clock's stalls would be
// the 99th percentiles).
double nowMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

double msSince(double start) {
    return nowMs() - start;
}

// Keeps the pools as full as the scene asks, everything on screen and alive.
void topUpPools(const Pools& pools) {
    int left = player.x - 300, top = 40;
    auto spot = [&](int i, int w, int h) {
        return std::pair<double, double>(left + (i * 37) % w, top + (i * 53) % h);
    };
    std::vector<int> kinds;
    for (int slot = 0; slot < rosterSlotCount; ++slot)
        if (areaRoster[slot].life > 0 && areaRoster[slot].bossNumber < 0) kinds.push_back(slot);
    int live = 0;
    for (const EnemyRecord& enemy : enemies) live += enemy.life > 0;
    for (int slot = 0; slot < enemyCapacity && live < pools.enemies && !kinds.empty(); ++slot) {
        EnemyRecord& enemy = enemies[slot];
        if (enemy.life > 0) continue;
        auto [x, y] = spot(slot, 600, 300);
        enemy.posX = x;
        enemy.posY = y;
        enemy.x = static_cast<int>(x);
        enemy.y = static_cast<int>(y);
        enemy.fromSpawner = 0;
        initEnemy(slot, kinds[slot % kinds.size()]);
        ++live;
    }
    for (int i = 0, made = playerShotCount; i < playerShotCapacity && made < pools.heroShots; ++i) {
        PlayerShot& shot = playerShots[i];
        if (shot.active) continue;
        auto [x, y] = spot(i, 620, 420);
        shot = PlayerShot{x, y, 0.5, 0.0, 0.0, 0.0, 60, 1, (i % 5) * 6, (i % 2) * 3, (i * 7) % 360 * 1.0,
                          0, 0, 1};
        ++playerShotCount;
        ++made;
    }
    for (int i = 0, made = enemyShotCount; i < enemyShotCapacity && made < pools.enemyShots; ++i) {
        EnemyShot& shot = enemyShots[i];
        if (shot.shotActive) continue;
        auto [x, y] = spot(i, 620, 420);
        shot = EnemyShot{x, y, -0.5, 0.0, 0.0, 0.0, 60, 0, (i % 3) * 3, i % 4, (i * 11) % 360 * 1.0, 0, 0, 1};
        ++enemyShotCount;
        ++made;
    }
    for (int i = 0, made = effectCount; i < effectCapacity && made < pools.effects; ++i) {
        Effect& effect = effects[i];
        if (effect.fxActive) continue;
        auto [x, y] = spot(i, 600, 400);
        effect = Effect{x, y, i % 11, 0, 40, i % 2 ? 1 : -1, (i * 13) % 360 * 1.0, 1.0 + (i % 3) * 0.5, 1};
        ++effectCount;
        ++made;
    }
}

int liveEnemies() {
    int live = 0;
    for (const EnemyRecord& enemy : enemies) live += enemy.life > 0;
    return live;
}

void onFrameWait() {
    const Scene& scene = *measure.scene;
    ++measure.frame;
    int measured = measure.frame - scene.warmFrames;
    if (measured > 0 && measured <= scene.measuredFrames) {
        countingAllocations = false;
        measure.frameMs.push_back(msSince(measure.last));
        measure.allocations += allocationCount;
    }
    if (measured >= scene.measuredFrames) {
        measure.done = true;
        kit::headless::requestClose();
        return;
    }
    if (scene.debugMap != nullptr && game.scene == sceneField) topUpPools(scene.pools);
    // Headless mode notes the sounds started, for the runner's trace.
    kit::headless::takeStartedSounds();
    allocationCount = 0;
    countingAllocations = measured >= 0;
    measure.last = nowMs();
}

double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(share * values.size()))];
}

// A game folder of the game's data with a debug start into the scene's map.
fs::path prepareFolder(const fs::path& game, const Scene& scene) {
    fs::path folder = fs::temp_directory_path() / ("porukane-game-bench-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "save");
    for (const char* name : {"data", "sound", "map", "text"})
        fs::create_directory_symlink(game / name, folder / name);
    if (scene.debugMap != nullptr) {
        std::ofstream ini(folder / "debug.ini", std::ios::binary);
        ini << "[DebugUse]\r\ndebug.iniを使用するか=1\r\nDEMOプレイするか=1\r\n"
            << "[MapData]\r\nマップファイル=" << scene.debugMap << "\r\nX座標=" << demoStartX
            << "\r\nY座標=" << demoStartY
            << "\r\n[PlayerData]\r\nライフポイント=128\r\nマジックポイント=128\r\n"
            << "ディフェンスLV=1\r\nスピードLV=1\r\nジャンプLV=1\r\nノーマルショットLV=1\r\n";
    }
    return folder;
}

// Times entering a map once more with its pictures already loaded, and a
// map of another area.
// The wall clock too: the pictures are decoded ahead on another thread, and
// an entry that had to wait for one would show only there (on a busy
// machine it also counts the time the game waited for a core).
double wallMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

void timeMapEntry() {
    for (const char* name : {"Demo3_01", "Demo2_01"}) {
        area.mapName.assign(name);
        double start = nowMs(), wallStart = wallMs();
        enterMap();
        double cpu = msSince(start), wall = wallMs() - wallStart;
        std::printf("  entering map %s: %.2f ms CPU (goal <= 8 ms: %s), %.2f ms wall clock\n", name, cpu,
                    cpu <= 8.0 ? "met" : "MISSED", wall);
    }
}

int runScene(const fs::path& game, const Scene& scene) {
    fs::path folder = prepareFolder(game, scene);
    measure.scene = &scene;
    kit::headless::enable(0);
    kit::headless::keepShownPictures(false);
    kit::headless::setFrameHook(onFrameWait);
    if (startGame(folder.c_str()) != 0) return 1;
    runMainLoop();
    if (measure.frameMs.empty()) return 1;
    double median = percentile(measure.frameMs, 0.5), p99 = percentile(measure.frameMs, 0.99);
    std::printf("%-18s %4zu frames  median %6.3f ms  p99 %6.3f ms (%4.1f%% of %g ms%s)  worst %6.3f ms  "
                "allocations/frame %.2f  pools %d/%d/%d/%d\n",
                scene.name, measure.frameMs.size(), median, p99, 100.0 * p99 / frameBudgetMs, frameBudgetMs,
                scene.goalP99Ms > 0 ? (p99 <= scene.goalP99Ms ? ", goal met" : ", goal MISSED") : "",
                percentile(measure.frameMs, 1.0),
                static_cast<double>(measure.allocations) / measure.frameMs.size(), liveEnemies(),
                playerShotCount, enemyShotCount, effectCount);
    if (scene.debugMap != nullptr && scene.pools.enemies == 0) timeMapEntry();
    std::fflush(stdout);
    shutDownGame();
    fs::remove_all(folder);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    fs::path self = fs::canonical("/proc/self/exe").parent_path();
    fs::path game = argc > 1 ? fs::path(argv[1]) : self.parent_path() / "game";
    if (!fs::is_directory(game / "data")) {
        std::fprintf(stderr, "no game folder at %s\n", game.c_str());
        return 2;
    }
    game = fs::canonical(game);
    std::printf("game bench: frame times of the headless game (logic, drawing, no window; CPU time of its "
                "thread)\n");
    std::fflush(stdout);
    // Each scene in a process of its own: the game's state is global.
    for (const Scene& scene : scenes) {
        pid_t child = fork();
        if (child == 0) _exit(runScene(game, scene));
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            std::printf("%s: the game did not run\n", scene.name);
    }
    std::fflush(stdout);
    std::string render = (self / "bench_render_bench").string();
    if (fs::exists(render)) return std::system(("'" + render + "'").c_str()) == 0 ? 0 : 1;
    return 0;
}
