// routebot: plays the headless game on from the end of a recorded route until
// a goal (a boss beaten, a map entered), choosing its input a few frames at a
// time: at every step it splits the game, tries each move in a copy, and
// keeps the one that hurts the enemies most and the hero least. Prints the
// input it chose in the runner's --input format, to be appended to the route.
#include "../headless/runner_options.h"

#include "enemies/enemies.h"
#include "frame/game_state.h"
#include "game/startup.h"
#include "hero/player_state.h"
#include "kit/headless.h"
#include "kit/input_script.h"
#include "kit/system.h"
#include "world/area.h"
#include "world/world_flags.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int padDown = 1, padLeft = 2, padRight = 4, padUp = 8, padZ = 16, padX = 32;
constexpr int firePeriod = 8;
constexpr int jumpHold = 14;
constexpr double progressWeight = 2.0; // per pixel toward the goal map's door
constexpr double failed = -1e12;
constexpr double reached = 1e9;

const char* const usage =
    "usage: routebot --dir GAMEFOLDER --input ROUTE.keys --from FRAME --goal boss:N|map:NAME|cell:COLUMN\n"
    "                [--step FRAMES] [--look FRAMES] [--limit FRAMES] [--toward left|right] [--care N]\n"
    "plays on after FRAME of the route until the goal; prints the chosen input.\n"
    "A map is sought through doors (holding up) in the given direction; a cell\n"
    "is reached when the hero stands where holding up uses an icon in that column.\n";

// One move tried at a step: a held direction, whether to jump at its start,
// whether to fire.
struct Move {
    int direction;
    bool jump;
    bool fire;
};

const Move moves[] = {
    {0, false, true},        {padLeft, false, true}, {padRight, false, true}, {0, true, true},
    {padLeft, true, true},   {padRight, true, true}, {padLeft, false, false}, {padRight, false, false},
    {padRight, true, false}, {padUp, false, false},
};

struct Bot {
    std::string gameFolder;
    kit::InputScriptCursor recording; // the recorded input, played up to from
    int from = 0;
    int step = 24;
    int look = 48;
    int limit = 6000;
    int goalBoss = -1;
    std::string goalMap;
    int goalColumn = -1;
    int toward = 1;    // +1 right, -1 left
    double care = 3.0; // what a point of the hero's life is worth against one of an enemy's

    int waits = 0;
    std::vector<int> chosen; // pad bits of frames from+1, from+2, ...
    int currentMove = -1;
    int moveStart = 0;
    // In a copy: where to report, and when.
    int reportPipe = -1;
    int reportAt = 0;
    double startScore = 0;
    bool done = false;
};

Bot bot;

int padFor(const Move& move, int offset) {
    int bits = move.direction;
    if (move.jump && offset < jumpHold) bits |= padZ;
    if (move.fire && offset % firePeriod == 0) bits |= padX;
    return bits;
}

int enemyLife() {
    int total = 0;
    for (const EnemyRecord& enemy : enemies)
        if (enemy.life > 0) total += enemy.life;
    return total;
}

// The column whose icon holding up would use (the hero's middle).
constexpr int iconReach = 32;

bool goalReached() {
    if (bot.goalBoss >= 0) return worldFlags.bossDefeated[bot.goalBoss] != 0;
    if (bot.goalColumn >= 0) return player.airborne == 0 && (player.x + iconReach) / 32 == bot.goalColumn;
    return kit::nativePath(area.mapName.text()) == bot.goalMap;
}

bool heroLost() {
    return player.life <= 0 || player.gameOver != 0 || game.scene != 1;
}

// Higher is better: enemy life taken, hero life kept and, when a map is
// sought, the way made toward it.
double standing() {
    double progress = 0;
    if (!bot.goalMap.empty()) progress = progressWeight * bot.toward * player.x;
    if (bot.goalColumn >= 0)
        progress = -progressWeight * std::abs(player.x + iconReach - (32 * bot.goalColumn + 16));
    return -enemyLife() + bot.care * player.life + progress;
}

double scoreNow() {
    if (goalReached()) return reached - bot.waits;
    if (heroLost()) return failed;
    return standing() - bot.startScore;
}

[[noreturn]] void report(double score) {
    ssize_t written = write(bot.reportPipe, &score, sizeof score);
    (void)written;
    std::_Exit(0);
}

// Tries every move in a copy of the game; returns the best one.
int chooseMove() {
    double best = failed * 2;
    int bestMove = 0;
    for (int m = 0; m < static_cast<int>(std::size(moves)); ++m) {
        int fds[2];
        if (pipe(fds) != 0) break;
        int pid = kit::headless::forkGame();
        if (pid == 0) {
            close(fds[0]);
            bot.reportPipe = fds[1];
            bot.reportAt = bot.waits + bot.step + bot.look;
            bot.startScore = standing();
            bot.currentMove = m;
            bot.moveStart = bot.waits + 1;
            return m;
        }
        close(fds[1]);
        double score = failed;
        if (pid > 0) {
            if (read(fds[0], &score, sizeof score) != sizeof score) score = failed;
            waitpid(pid, nullptr, 0);
        }
        close(fds[0]);
        if (score > best) {
            best = score;
            bestMove = m;
        }
    }
    return bestMove;
}

void printChosen() {
    // Runs of equal pad bits become one line each.
    static const std::pair<int, const char*> names[] = {
        {padDown, "down"}, {padLeft, "left"}, {padRight, "right"}, {padUp, "up"}, {padZ, "z"}, {padX, "x"}};
    size_t i = 0;
    while (i < bot.chosen.size()) {
        size_t j = i;
        while (j + 1 < bot.chosen.size() && bot.chosen[j + 1] == bot.chosen[i]) ++j;
        if (bot.chosen[i] != 0) {
            int first = bot.from + 1 + static_cast<int>(i), last = bot.from + 1 + static_cast<int>(j);
            std::string keys;
            for (const auto& [bit, name] : names)
                if (bot.chosen[i] & bit) keys += std::string(" ") + name;
            if (first == last)
                std::printf("%d%s\n", first, keys.c_str());
            else
                std::printf("%d-%d%s\n", first, last, keys.c_str());
        }
        i = j + 1;
    }
    std::fflush(stdout);
}

[[noreturn]] void finish(const char* how) {
    std::fprintf(stderr, "routebot: %s at frame %d (map %s, life %d)\n", how, bot.waits,
                 kit::nativePath(area.mapName.text()).c_str(), player.life);
    printChosen();
    std::_Exit(0);
}

void onFrameWait() {
    int frame = ++bot.waits;
    int padBits = 0;
    bool escape = false;
    if (frame <= bot.from) {
        bot.recording.inputAt(frame, padBits, escape);
        kit::headless::setInput(padBits, escape);
        return;
    }
    if (bot.reportPipe >= 0) {
        // A copy trying a move.
        if (goalReached() || heroLost() || frame >= bot.reportAt) report(scoreNow());
    } else {
        if (goalReached()) finish("goal reached");
        if (heroLost()) finish("the hero was lost");
        if (frame > bot.from + bot.limit) finish("frame limit reached");
        if ((frame - bot.from - 1) % bot.step == 0) {
            bot.currentMove = chooseMove();
            bot.moveStart = frame;
        }
    }
    int offset = frame - bot.moveStart;
    // A copy seeking a map holds up after its move, so standing at a door counts.
    bool lookingOn = bot.reportPipe >= 0 && offset >= bot.step && !bot.goalMap.empty();
    padBits = lookingOn ? padUp : padFor(moves[bot.currentMove], offset);
    if (bot.reportPipe < 0) bot.chosen.push_back(padBits);
    kit::headless::setInput(padBits, false);
}

bool parseArguments(int argc, char** argv, std::string& error) {
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string arg = argv[i], value = argv[i + 1];
        if (arg == "--dir") {
            bot.gameFolder = value;
        } else if (arg == "--input") {
            std::ifstream file(value);
            std::stringstream text;
            text << file.rdbuf();
            std::vector<kit::InputScriptLine> script;
            if (!file || !kit::parseInputScript(text.str(), script, error)) {
                if (error.empty()) error = "cannot read " + value;
                return false;
            }
            bot.recording = kit::InputScriptCursor(std::move(script));
        } else if (arg == "--from") {
            bot.from = std::atoi(value.c_str());
        } else if (arg == "--step") {
            bot.step = std::max(1, std::atoi(value.c_str()));
        } else if (arg == "--look") {
            bot.look = std::max(0, std::atoi(value.c_str()));
        } else if (arg == "--limit") {
            bot.limit = std::max(1, std::atoi(value.c_str()));
        } else if (arg == "--goal" && value.rfind("boss:", 0) == 0) {
            bot.goalBoss = std::atoi(value.c_str() + 5);
            if (bot.goalBoss < 0 || bot.goalBoss >= bossCount) {
                error = "boss number outside 0..31";
                return false;
            }
        } else if (arg == "--care") {
            bot.care = std::max(0.0, std::atof(value.c_str()));
        } else if (arg == "--toward" && (value == "left" || value == "right")) {
            bot.toward = value == "left" ? -1 : 1;
        } else if (arg == "--goal" && value.rfind("cell:", 0) == 0) {
            bot.goalColumn = std::max(0, std::atoi(value.c_str() + 5));
        } else if (arg == "--goal" && value.rfind("map:", 0) == 0) {
            bot.goalMap = value.substr(4);
        } else {
            error = "unknown argument '" + arg + "'";
            return false;
        }
    }
    if (argc % 2 == 0) error = "every option needs a value";
    if (bot.gameFolder.empty() || bot.from < 1 ||
        (bot.goalBoss < 0 && bot.goalMap.empty() && bot.goalColumn < 0))
        error = "--dir, --from and --goal are needed";
    return error.empty();
}

} // namespace

int main(int argc, char** argv) {
    std::string error;
    if (!parseArguments(argc, argv, error)) {
        std::fprintf(stderr, "routebot: %s\n%s", error.c_str(), usage);
        return 2;
    }
    std::error_code ec;
    std::filesystem::current_path(bot.gameFolder, ec);
    if (ec) {
        std::fprintf(stderr, "routebot: cannot enter %s\n", bot.gameFolder.c_str());
        return 2;
    }
    kit::headless::enable(0);
    kit::headless::setFrameHook(onFrameWait);
    if (startGame() != 0) return 1;
    runMainLoop();
    finish("the game ended");
}
