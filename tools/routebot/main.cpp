// routebot: plays the headless game on from the end of a recorded route until
// a goal (a boss beaten, a map entered), choosing its input a few frames at a
// time: at every step it splits the game, tries each move in a copy, and
// keeps the one that hurts the enemies most and the hero least. Given a place
// to go (--to), it walks there along a plan of the map made with the game's
// own hero code, trying each planned move (after a wait, if enemies are in
// the way) in a copy first. Prints the input it chose in the runner's --input
// format, to be appended to the route.
#include "../headless/runner_options.h"
#include "itinerary.h"
#include "map_plan.h"
#include "reach.h"
#include "world_links.h"

#include "enemies/enemies.h"
#include "enemies/enemy_shots.h"
#include "frame/game_state.h"
#include "game/startup.h"
#include "hero/player_state.h"
#include "items/item_boxes.h"
#include "items/item_catalogue.h"
#include "kit/headless.h"
#include "kit/input_script.h"
#include "kit/system.h"
#include "player/player.h"
#include "screens/shop.h"
#include "world/area.h"
#include "world/tile_map.h"
#include "world/world_flags.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int padDown = 1, padLeft = 2, padRight = 4, padUp = 8, padZ = 16, padX = 32, padC = 64;
constexpr int firePeriod = 8;
constexpr int jumpHold = 14;
constexpr double progressWeight = 2.0; // per pixel toward the goal map's door
constexpr double facingAwayCost = 24;  // pixels of way a boss fight pays for turning his back
constexpr double inFrontCost = 48;     // and for standing where the boss's shots fly
constexpr int shotReach = 200;         // how far the hero's first shot flies, about
constexpr int shotReachSlack = 16;
constexpr double failed = -1e12;
constexpr double reached = 1e9;

const char* const usage =
    "usage: routebot --dir GAMEFOLDER --input ROUTE.keys --from FRAME --goal boss:N|map:NAME|cell:COLUMN\n"
    "                [--step FRAMES] [--look FRAMES] [--limit FRAMES] [--toward left|right] [--care N]\n"
    "                [--range PIXELS]\n"
    "       routebot ... --to COLUMN,ROW|top|bottom [--goal map:NAME]\n"
    "       routebot --dir GAMEFOLDER --plan ROUTE.plan [options]\n"
    "plays on after FRAME of the route until the goal; prints the chosen input.\n"
    "A map is sought through doors (holding up) in the given direction; a cell\n"
    "is reached when the hero stands where holding up uses an icon in that column.\n"
    "With --to the hero walks the map's plan to a place (his centre's column and\n"
    "the row his feet stand on; several places with ';') or out through an edge,\n"
    "then, when a map is the goal, holds up there.\n"
    "With --plan it plays an itinerary, step after step, and prints the whole keys file.\n"
    "       routebot --dir GAMEFOLDER --plan ROUTE.plan --playtest SEEDS [--reaction FRAMES]\n"
    "                [--jitter FRAMES] [--jobs N] [--maps PREFIX] [--rows FILE] [options]\n"
    "plays the itinerary from every map entry with input arriving REACTION + 0..JITTER\n"
    "frames late (6 + 0..4), once a seed, and prints a table a map; ROUTE.keys beside\n"
    "the plan, when there is one, is the route replayed to each entry.\n"
    "       routebot --table ROWS [--table ROWS...]\n"
    "prints the table of rows written by --rows.\n";

// Plan walking: each try is a wait, then one planned move, then standing
// still until the hero has settled.
constexpr int waitsBeforeMove[] = {0, 10, 24, 48, 90};
constexpr int movesTried = 6;
constexpr int settleLimit = 240;
constexpr int doorHold = 40;
constexpr int idleWhenStuck = 20;
constexpr int stuckLimit = 12;
constexpr int noWayLimit = 40;
constexpr int framesPerLifePoint = 40;
// Riding platforms: the waits tried before each move (a moving platform's
// round trip or the blinking stones' cycle), and how many of the best planned
// moves are tried after each.
constexpr int rideWaitStep = 4;
constexpr int rideWaitLimit = 480;
constexpr size_t ridingRanks = 3;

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
    int range = 0;     // fighting a boss: the gap to keep to his body (0: do not close in)
    bool planWalk = false;
    int switchColumn = -1, switchRow = -1; // a walk to a switch ends when it is used
    bool verbose = false;
    routebot::PlanGoal planGoal;

    int waits = 0;
    std::vector<int> chosen; // pad bits of frames from+1, from+2, ...
    int currentMove = -1;
    int moveStart = 0;
    // In a copy: where to report, and when.
    int reportPipe = -1;
    int reportAt = 0;
    double startScore = 0;
    bool done = false;
    int actStart = 0; // the frame before the running act's first
    int depth = 0;    // 0 the original, 1 a copy trying a move, 2 a copy trying what follows it
    std::vector<bool> chosenEscapes;
    bool wholeFile = false;                         // print the recorded start too (itineraries)
    std::string startText;                          // the recorded route it starts from
    std::vector<std::pair<int, std::string>> marks; // frame a step began, the step
    int atBox = 0;                                  // frames the hero has stood at a closed box he can open
    std::string fightMap; // the map a fight or a clearing began on: the hero must stay on it
    bool inMenu = false;  // this frame's keys answer a menu or a shop
};

Bot bot;

// One try of plan walking, played in a copy and then, when chosen, for real.
struct Attempt {
    bool active = false;
    int wait = 0;        // frames standing (and firing) first
    int move = -1;       // index into world::standingMoves(oneWay); -1: only the wait
    int walkTo = -1;     // or: walk until his centre is in this column
    int rank = -1;       // or: after the wait, the rank-th best planned move from where he is then
    int alignStart = -1; // a drop: the frame he began to step over the middle of the trapdoor's cell
    int alignX = 0;
    bool aligned = false;
    bool alignFirst = false; // boarding a platform: stand as the plan has him before the wait
    bool walked = false;
    bool oneWay = false;
    bool holdUp = false; // at a door: hold up for the wait
    int start = 0;       // frame it began
    int lifeAtStart = 0;
    bool moving = false, inputsOver = false;
    int overAt = 0;
    world::MoveDriver driver{world::Moves{}};
};

struct Outcome {
    int x = 0, y = 0; // where he settled
    int frames = 0;   // frames it took
    int lifeLost = 0;
    int kind = 0; // 0 settled, 1 the goal map entered, 2 lost, 3 did not settle, 4 another map
};

struct Walker {
    Attempt attempt;
    std::map<std::string, routebot::MapPlan> plans; // by map name and tiles
    int stuck = 0;
    int noWay = 0;       // waits for a way to open
    int reportPipe = -1; // in a copy trying an attempt
    std::string attemptMap;
    // The plan and the way to the goal of the choice being made (copies use them).
    const routebot::MapPlan* plan = nullptr;
    std::map<int, int> distance;
} walker;

bool bossInSights();

int padFor(const Move& move, int offset) {
    int bits = move.direction;
    if (move.jump && offset < jumpHold) bits |= padZ;
    if (move.fire && offset % firePeriod == 0 && bossInSights()) bits |= padX;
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

bool atPlanGoal() {
    int column = 0, floorRow = 0;
    if (!routebot::heroSpot(column, floorRow) || player.vx != 0) return false;
    for (auto [c, r] : bot.planGoal.spots)
        if (c == column && r == floorRow) return true;
    return false;
}

// The switch a walk goes to has been used (touched on the way, or before).
bool switchWalkDone() {
    if (!bot.planWalk || bot.switchColumn < 0) return false;
    for (const MapSwitch& s : mapSwitches)
        if (s.column == bot.switchColumn && s.row == bot.switchRow) return s.present != 1;
    return false;
}

bool goalReached() {
    if (bot.goalBoss >= 0) return worldFlags.bossDefeated[bot.goalBoss] != 0;
    if (switchWalkDone()) return true;
    if (bot.planWalk && bot.goalMap.empty()) return atPlanGoal();
    if (bot.goalColumn >= 0) return player.airborne == 0 && (player.x + iconReach) / 32 == bot.goalColumn;
    return kit::nativePath(area.mapName.text()) == bot.goalMap;
}

bool heroLost() {
    return player.life <= 0 || player.gameOver != 0 || game.scene != 1;
}

std::string liveMapName();

// A fight is fought where it began: a try that leaves the map (off a ledge,
// through the door he came in by) counts as lost, however few enemies the
// next map holds.
bool leftTheFight() {
    return bot.goalMap.empty() && !bot.fightMap.empty() && liveMapName() != bot.fightMap;
}

// The boss being fought, or nullptr.
const EnemyRecord* foughtBoss() {
    for (const EnemyRecord& enemy : enemies)
        if (enemy.life > 0 && enemy.bossNumber == bot.goalBoss) return &enemy;
    return nullptr;
}

// How far the hero's middle is from the boss's body, sideways; 0 inside it.
int gapToBoss(const EnemyRecord& boss) {
    int middle = player.x + world::kTile;
    int left = boss.x + boss.hitLeft, right = boss.x + boss.hitRight;
    if (middle < left) return left - middle;
    if (middle > right) return middle - right;
    return 0;
}

// Closing in on a boss: every pixel beyond the shot's range costs, and so
// does facing away from him (no shot reaches him then).
double closingIn() {
    const EnemyRecord* boss = foughtBoss();
    if (bot.range <= 0 || boss == nullptr) return 0;
    double cost = std::max(0, gapToBoss(*boss) - bot.range);
    int towardHim = boss->x + (boss->hitLeft + boss->hitRight) / 2 > player.x + world::kTile ? 1 : -1;
    if (player.facing != towardHim) cost += facingAwayCost;
    // His shots fly ahead of him: behind his back is the safe side.
    if (boss->facing == -towardHim) cost += inFrontCost;
    return -progressWeight * cost;
}

int enemyInLine();

// In a fight, magic is spent only on shots that can reach the boss: he is
// ahead, near enough, at the height of the shot. Clearing the way, only on
// shots at an enemy in line (the magic left raises the shield); seeking a
// map, the hero fires freely.
bool bossInSights() {
    const EnemyRecord* boss = foughtBoss();
    if (!bot.goalMap.empty()) return true;
    if (bot.range <= 0 || boss == nullptr) return enemyInLine() == 1;
    int middle = player.x + world::kTile;
    bool ahead = player.facing > 0 ? boss->x + boss->hitRight > middle : boss->x + boss->hitLeft < middle;
    int shotY = player.y + world::kTile;
    bool level = shotY > boss->y + boss->hitTop - shotReachSlack && shotY < boss->y + boss->hitBottom;
    return ahead && level && gapToBoss(*boss) <= shotReach;
}

// Higher is better: enemy life taken, hero life kept and, when a map is
// sought, the way made toward it.
double standing() {
    double progress = closingIn();
    if (!bot.goalMap.empty()) progress = progressWeight * bot.toward * player.x;
    if (bot.goalColumn >= 0)
        progress = -progressWeight * std::abs(player.x + iconReach - (32 * bot.goalColumn + 16));
    return -enemyLife() + bot.care * player.life + progress;
}

double scoreNow() {
    if (goalReached()) return reached - bot.waits;
    if (heroLost() || leftTheFight()) return failed;
    return standing() - bot.startScore;
}

[[noreturn]] void report(double score) {
    ssize_t written = write(bot.reportPipe, &score, sizeof score);
    (void)written;
    std::_Exit(0);
}

// Tries each of the moves in a copy of the game. Returns the best one and
// its score in the original; in a copy, returns the move it is to play.
int tryMoves(const std::vector<int>& tried, double& best, bool& inCopy) {
    best = failed * 2;
    int bestMove = tried.front();
    inCopy = false;
    for (int m : tried) {
        int fds[2];
        if (pipe(fds) != 0) break;
        int pid = kit::headless::forkGame();
        if (pid == 0) {
            close(fds[0]);
            bot.reportPipe = fds[1];
            bot.currentMove = m;
            bot.moveStart = bot.waits;
            inCopy = true;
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

// Tries every move in a copy of the game; returns the best one.
int chooseMove() {
    std::vector<int> all;
    for (int m = 0; m < static_cast<int>(std::size(moves)); ++m) all.push_back(m);
    double best = 0;
    bool inCopy = false;
    double start = standing();
    int chosen = tryMoves(all, best, inCopy);
    if (inCopy) {
        bot.reportAt = bot.waits + bot.step + bot.look;
        bot.startScore = start;
        bot.depth = 1;
    }
    return chosen;
}

// In a fight, a copy that has played its move tries each answer to what
// follows (standing, either way, a jump) and reports the best: the move is
// judged by what can be done after it, not by keeping it up.
void tryFollowUps() {
    static const std::vector<int> followUps = {0, 1, 2, 3};
    double best = 0;
    bool inCopy = false;
    int move = tryMoves(followUps, best, inCopy);
    if (inCopy) {
        bot.depth = 2;
        bot.currentMove = move;
        return;
    }
    report(best);
}

// The recorded route's lines up to the frame the bot took over, with their
// comments, the last ones cut at that frame.
void printRecordedStart() {
    std::istringstream lines(bot.startText);
    std::string comments; // held until the input they head is known to be played
    for (std::string line; std::getline(lines, line);) {
        std::string body = line.substr(0, line.find('#'));
        if (body.find_first_not_of(" \t\r") == std::string::npos) {
            comments += line + "\n";
            continue;
        }
        std::vector<kit::InputScriptLine> parsed;
        std::string error;
        if (!kit::parseInputScript(line, parsed, error) || parsed.size() != 1) continue;
        const kit::InputScriptLine& held = parsed[0];
        if (held.first > bot.from) {
            comments.clear();
            continue;
        }
        std::printf("%s%s\n", comments.c_str(),
                    kit::inputScriptLine(held.first, std::min(held.last, bot.from), held.padBits, held.escape)
                        .c_str());
        comments.clear();
    }
}

// The input the bot chose, runs of equal buttons one line each; with an
// itinerary, the whole keys file, each step's input under its line.
void printChosen() {
    if (bot.wholeFile) printRecordedStart();
    size_t mark = 0;
    auto frameOf = [](size_t i) { return bot.from + 1 + static_cast<int>(i); };
    auto markAt = [&](size_t i) { return mark < bot.marks.size() && bot.marks[mark].first == frameOf(i); };
    size_t i = 0;
    while (i < bot.chosen.size()) {
        while (markAt(i)) std::printf("# %s\n", bot.marks[mark++].second.c_str());
        size_t j = i;
        while (j + 1 < bot.chosen.size() && bot.chosen[j + 1] == bot.chosen[i] &&
               bot.chosenEscapes[j + 1] == bot.chosenEscapes[i] &&
               !(mark < bot.marks.size() && bot.marks[mark].first == frameOf(j + 1)))
            ++j;
        if (bot.chosen[i] != 0 || bot.chosenEscapes[i])
            std::printf(
                "%s\n",
                kit::inputScriptLine(frameOf(i), frameOf(j), bot.chosen[i], bot.chosenEscapes[i]).c_str());
        i = j + 1;
    }
    std::fflush(stdout);
}

bool playtestStops(const char* how);

[[noreturn]] void finish(const char* how) {
    playtestStops(how);
    std::fprintf(stderr, "routebot: %s at frame %d (map %s, life %d, enemies' life %d)\n", how, bot.waits,
                 kit::nativePath(area.mapName.text()).c_str(), player.life, enemyLife());
    printChosen();
    std::_Exit(0);
}

// ---- plan walking -------------------------------------------------------------

int actOver();

std::string liveMapName() {
    return kit::nativePath(area.mapName.text());
}

bool mapFileExists(const std::string& name) {
    std::error_code ec;
    return std::filesystem::is_regular_file("map/" + name + ".map", ec);
}

// The map stacked above (-1) or below (+1) exists.
bool neighbourExists(int step) {
    std::string name = liveMapName();
    int number = world::mapNumberOf(name);
    if (number < 0 || number + step < 0) return false;
    return mapFileExists(name.substr(0, name.size() - 2) + world::twoDigits(number + step));
}

// A plan holds while the map's tiles and the hero's jumps stay as they were.
std::string planKey() {
    unsigned long long hash = 1469598103934665603ull;
    for (int column = 0; column < map.width; ++column)
        for (int row = 0; row < mapRows; ++row)
            hash = (hash ^ static_cast<unsigned>(map.tiles[column][row])) * 1099511628211ull;
    return liveMapName() + "/" + std::to_string(hash) + "/" + std::to_string(player.jumpLevel) + "/" +
           std::to_string(player.speedLevel);
}

bool readAll(int fd, void* buffer, size_t size) {
    char* at = static_cast<char*>(buffer);
    while (size > 0) {
        ssize_t got = read(fd, at, size);
        if (got <= 0) return false;
        at += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

void writeAll(int fd, const void* buffer, size_t size) {
    const char* at = static_cast<const char*>(buffer);
    while (size > 0) {
        ssize_t put = write(fd, at, size);
        if (put <= 0) return;
        at += put;
        size -= static_cast<size_t>(put);
    }
}

// Plans the map in a copy of the game (the plan borrows the game's hero and map).
routebot::MapPlan makePlan(int column, int floorRow) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    bool above = neighbourExists(-1), below = neighbourExists(1);
    if (bot.verbose)
        std::fprintf(stderr, "routebot: %s has a map above: %d, below: %d\n", liveMapName().c_str(), above,
                     below);
    int pid = kit::headless::forkGame();
    if (pid == 0) {
        close(fds[0]);
        std::vector<int> data = routebot::planLiveMap(column, floorRow, above, below).serialise();
        int size = static_cast<int>(data.size());
        writeAll(fds[1], &size, sizeof size);
        writeAll(fds[1], data.data(), data.size() * sizeof(int));
        std::_Exit(0);
    }
    close(fds[1]);
    std::vector<int> data;
    int size = 0;
    if (pid > 0 && readAll(fds[0], &size, sizeof size) && size > 0) {
        data.resize(static_cast<size_t>(size));
        if (!readAll(fds[0], data.data(), data.size() * sizeof(int))) data.clear();
    }
    close(fds[0]);
    if (pid > 0) waitpid(pid, nullptr, 0);
    return routebot::MapPlan::deserialise(data);
}

const routebot::MapPlan& planFrom(int column, int floorRow) {
    std::string key = planKey();
    auto found = walker.plans.find(key);
    if (found == walker.plans.end() || !found->second.knows(found->second.key(column, floorRow))) {
        std::fprintf(stderr, "routebot: planning %s from (%d, %d)\n", liveMapName().c_str(), column,
                     floorRow);
        walker.plans[key] = makePlan(column, floorRow);
    }
    return walker.plans[key];
}

// How far a shot of the selected kind flies, in pixels: its speed times its
// frames at the kind's level.
int shotFlight() {
    static const int speed[] = {10, 8, 12, 5, 8};
    static const int frames[] = {18, 16, 24, 20, 14};
    static const int framesPerLevel[] = {1, 2, 2, 1, 2};
    int kind = std::clamp(player.shotKind, 0, 4);
    return speed[kind] * (frames[kind] + framesPerLevel[kind] * player.shotLevel[kind]);
}

// A live enemy in front of the hero that his shot can reach: magic is spent
// only where it helps. The shot's middle flies 19 pixels below his top
// standing, 14 more crouching; the enemy is hit when that line crosses its
// body. Returns 0 for none, 1 for a standing shot, 2 for one crouching.
constexpr int shotLineStanding = 19, shotLineCrouching = 33, shotLineSlack = 6, behindSlack = 16;
int enemyInLine() {
    int reach = shotFlight() + world::kTile;
    int crouching = 0;
    for (const EnemyRecord& enemy : enemies) {
        if (enemy.life <= 0) continue;
        int dx = enemy.x + (enemy.hitLeft + enemy.hitRight) / 2 - (player.x + world::kTile);
        if (dx * player.facing < -behindSlack || std::abs(dx) > reach) continue;
        int top = enemy.y + enemy.hitTop - shotLineSlack, bottom = enemy.y + enemy.hitBottom + shotLineSlack;
        int standing = player.y + shotLineStanding, low = player.y + shotLineCrouching;
        if (standing >= top && standing <= bottom) return 1;
        if (low >= top && low <= bottom) crouching = 2;
    }
    return crouching;
}

std::vector<std::pair<int, int>> movesOn(const routebot::MapPlan& plan, const std::map<int, int>& distance,
                                         int spot);

// Riding: the move is chosen when the wait is over, from where the platform
// has carried him by then.
bool pickRankedMove(Attempt& a) {
    int column = 0, floorRow = 0;
    if (walker.plan == nullptr || !routebot::heroSpot(column, floorRow)) return false;
    int spot = walker.plan->spotAt(player.x, player.y);
    if (spot < 0 || walker.distance.count(spot) == 0) return false;
    std::vector<int> distinct;
    for (auto [cost, move] : movesOn(*walker.plan, walker.distance, spot))
        if (std::find(distinct.begin(), distinct.end(), move) == distinct.end()) distinct.push_back(move);
    if (a.rank >= static_cast<int>(distinct.size())) return false;
    a.move = distinct[static_cast<size_t>(a.rank)];
    a.oneWay = walker.plan->oneWay.count(spot) != 0 && walker.plan->oneWay.at(spot);
    a.rank = -1;
    return true;
}

// A drop through a one-way floor needs both feet over it, and a jump onto a
// platform his take-off, as the plan has them: the hero stands in the middle
// of his column first, with short steps that stop on the spot (he slows by
// half a pixel a frame).
constexpr int alignSlack = 4;
constexpr int alignLimit = 120;

int alignBits(Attempt& a, int t) {
    if (a.alignStart < 0) {
        a.alignStart = t;
        a.alignX = world::canonicalX((player.x + world::kTile) / world::kTile);
    }
    int dx = a.alignX - player.x;
    if ((std::abs(dx) <= alignSlack && player.vx == 0) || t - a.alignStart > alignLimit) {
        a.aligned = true;
        return 0;
    }
    int toward = dx > 0 ? padRight : padLeft;
    double speed = dx > 0 ? player.vx : -player.vx;
    if (std::abs(dx) <= alignSlack || speed < 0) return 0;
    return std::abs(dx) > speed * speed + speed + 0.5 || player.vx == 0 ? toward : 0;
}

void startAttempt(const Attempt& a) {
    walker.attempt = a;
    walker.attempt.active = true;
    walker.attempt.start = bot.waits;
    walker.attempt.lifeAtStart = player.life;
}

// The buttons of the running attempt for this frame; fills `done` when it has ended.
int attemptBits(Outcome& done, bool& over) {
    Attempt& a = walker.attempt;
    int t = bot.waits - a.start;
    if (a.alignFirst && !a.aligned) {
        int bits = alignBits(a, t);
        if (!a.aligned) return bits;
        a.wait += t; // the wait for the platform begins now
    }
    // Standing, he fires at what is in line, crouching at what is lower;
    // on the move only standing shots, so the move keeps its buttons.
    int line = t % firePeriod == 0 ? enemyInLine() : 0;
    int fire = line == 1 ? padX : 0;
    int waitFire = line == 1 ? padX : line == 2 ? padX | padDown : 0;
    over = false;
    auto finishWith = [&](int kind) {
        done.kind = kind;
        done.frames = t;
        done.lifeLost = a.lifeAtStart - player.life;
        done.x = player.x;
        done.y = player.y;
        over = true;
        return 0;
    };
    if (t < a.wait) return a.holdUp ? padUp : waitFire;
    if (a.walkTo >= 0) {
        int centre = (player.x + world::kTile) / world::kTile;
        if (centre == a.walkTo) a.walked = true;
        if (!a.walked && t - a.wait < settleLimit) return (a.walkTo > centre ? padRight : padLeft) | fire;
        if (player.airborne == 0 && player.vx == 0) return finishWith(0);
        if (t - a.wait > 2 * settleLimit) return finishWith(3);
        return fire;
    }
    if (a.rank >= 0 && !pickRankedMove(a)) return finishWith(3);
    if (a.move < 0) return finishWith(0);
    const std::vector<world::Moves>& moves = world::standingMoves(a.oneWay);
    if (!a.moving && moves[a.move].drop && !a.aligned) {
        int bits = alignBits(a, t);
        if (!a.aligned) return bits;
        a.wait = t; // the move begins now
    }
    int m = t - a.wait;
    if (!a.moving) {
        a.driver = world::MoveDriver(moves[a.move]);
        a.moving = true;
    } else {
        a.driver.afterFrame();
        if (a.driver.inputsOver(m - 1) && player.airborne == 0 && player.vx == 0) return finishWith(0);
        if (m > settleLimit + 2 * doorHold) return finishWith(3);
    }
    return a.driver.padBits(m) | fire;
}

double outcomeCost(const Outcome& o, const routebot::MapPlan& plan, const std::map<int, int>& distance,
                   int here) {
    if (o.kind == 1) return o.frames;
    if (o.kind != 0) return -1;
    auto found = distance.find(plan.spotAt(o.x, o.y));
    if (found == distance.end() || found->second >= here) return -1;
    return o.frames + found->second + framesPerLifePoint * std::max(0, o.lifeLost);
}

// Tries one attempt in a copy of the game and returns how it ended.
Outcome tryAttempt(const Attempt& a, bool& inCopy) {
    Outcome outcome;
    outcome.kind = 2;
    int fds[2];
    if (pipe(fds) != 0) return outcome;
    int pid = kit::headless::forkGame();
    if (pid == 0) {
        close(fds[0]);
        walker.reportPipe = fds[1];
        startAttempt(a);
        inCopy = true;
        return outcome;
    }
    close(fds[1]);
    if (pid > 0) {
        if (!readAll(fds[0], &outcome, sizeof outcome)) outcome.kind = 2;
        waitpid(pid, nullptr, 0);
    }
    close(fds[0]);
    return outcome;
}

// The parent's choice of the next attempt. Returns true in a copy, which then
// plays the attempt it was given.
// The planned moves from a spot that bring the hero nearer, best first: cost, move.
std::vector<std::pair<int, int>> movesOn(const routebot::MapPlan& plan, const std::map<int, int>& distance,
                                         int spot) {
    int here = distance.at(spot);
    std::vector<std::pair<int, int>> ranked;
    for (const routebot::PlanEdge& e : plan.edges.at(spot)) {
        bool leaves = (e.to == routebot::kLeavesTop && bot.planGoal.top) ||
                      (e.to == routebot::kLeavesBottom && bot.planGoal.bottom);
        auto to = distance.find(e.to);
        if (leaves)
            ranked.push_back({e.frames, e.move});
        else if (e.to >= 0 && to != distance.end() && to->second < here)
            ranked.push_back({e.frames + to->second, e.move});
    }
    std::sort(ranked.begin(), ranked.end());
    return ranked;
}

// Where a plain walk along the best way ends: the walk steps (moves 0 and 1)
// that follow one another in one direction; -1 when the best way starts otherwise.
int walkRunEnd(const routebot::MapPlan& plan, const std::map<int, int>& distance, int spot) {
    int end = -1, direction = 0;
    for (int steps = 0; steps < 200; ++steps) {
        auto ranked = movesOn(plan, distance, spot);
        if (ranked.empty() || ranked.front().second > 1) break;
        int stepDirection = ranked.front().second == 0 ? -1 : 1;
        if (direction != 0 && stepDirection != direction) break;
        direction = stepDirection;
        int next = -1;
        for (const routebot::PlanEdge& e : plan.edges.at(spot))
            if (e.move == ranked.front().second) next = e.to;
        if (next < 0 || next / plan.width != spot / plan.width) break;
        spot = next;
        end = spot % plan.width;
    }
    return end;
}

// The way on needs a platform: the hero rides one now, or the next planned
// move lands on cells only a platform holds.
bool needsRide(const routebot::MapPlan& plan, int spot, const std::vector<std::pair<int, int>>& ranked) {
    if (ridingPlatform != noPlatform || plan.carries(spot)) return true;
    for (size_t i = 0; i < ranked.size() && i < ridingRanks; ++i)
        for (const routebot::PlanEdge& e : plan.edges.at(spot))
            if (e.move == ranked[i].second && e.to >= 0 && plan.carries(e.to)) return true;
    return false;
}

// Boarding, riding and stepping off a platform: the best few planned moves,
// each after every wait up to a whole cycle of the platforms, chosen when the
// wait is over from where the hero is then. A way without a hit wins; the
// waits stop once waiting alone costs more than the best way found.
bool chooseRide(Attempt& a, const routebot::MapPlan& plan, const std::map<int, int>& distance, int here) {
    double bestCost = -1;
    bool bestHurts = true;
    Attempt best;
    bool onGround = ridingPlatform == noPlatform && !plan.carries(plan.spotAt(player.x, player.y));
    for (int wait = 0; wait <= rideWaitLimit; wait += rideWaitStep) {
        if (bestCost >= 0 && !bestHurts && wait >= bestCost) break;
        for (int rank = 0; rank < static_cast<int>(ridingRanks); ++rank) {
            Attempt candidate;
            candidate.wait = wait;
            candidate.rank = rank;
            candidate.alignFirst = onGround;
            bool inCopy = false;
            Outcome o = tryAttempt(candidate, inCopy);
            if (inCopy) return true;
            double cost = outcomeCost(o, plan, distance, here);
            bool hurts = o.lifeLost > 0;
            if (bot.verbose)
                std::fprintf(stderr,
                             "  ride: wait %d, move of rank %d: ends %d at (%d, %d) after %d frames, lost %d "
                             "-> %.0f\n",
                             wait, rank, o.kind, (o.x + 32) / 32, (o.y + 64) / 32, o.frames, o.lifeLost,
                             cost);
            if (cost >= 0 &&
                (bestCost < 0 || (bestHurts && !hurts) || (hurts == bestHurts && cost < bestCost))) {
                bestCost = cost;
                bestHurts = hurts;
                best = candidate;
            }
        }
    }
    if (bestCost < 0) {
        if (++walker.stuck > stuckLimit) finish("stuck: no ride on a platform gets through");
        a.wait = idleWhenStuck;
        startAttempt(a);
        return false;
    }
    walker.stuck = 0;
    if (bot.verbose)
        std::fprintf(stderr, "  chose to ride: wait %d, move of rank %d\n", best.wait, best.rank);
    startAttempt(best);
    return false;
}

bool chooseAttempt() {
    Attempt a;
    if (!bot.goalMap.empty() && atPlanGoal()) {
        a.wait = doorHold;
        a.holdUp = true;
        startAttempt(a);
        return false;
    }
    int column = 0, floorRow = 0;
    if (!routebot::heroSpot(column, floorRow)) {
        a.wait = 1;
        startAttempt(a);
        return false;
    }
    const routebot::MapPlan* plan = &planFrom(column, floorRow);
    int spot = plan->spotAt(player.x, player.y);
    if (spot < 0) {
        walker.plans.erase(planKey());
        plan = &planFrom(column, floorRow);
        spot = plan->spotAt(player.x, player.y);
    }
    std::map<int, int> distance = plan->distances(bot.planGoal);
    auto here = distance.find(spot);
    if (spot < 0 || here == distance.end()) {
        // A way may yet open (a boss's wall falls after his finale): wait and look again.
        if (++walker.noWay > noWayLimit) finish("no way to the place from here");
        a.wait = idleWhenStuck;
        startAttempt(a);
        return false;
    }
    auto ranked = movesOn(*plan, distance, spot);
    walker.plan = plan;
    walker.distance = distance;
    if (needsRide(*plan, spot, ranked)) return chooseRide(a, *plan, distance, here->second);
    if (bot.verbose)
        std::fprintf(stderr, "routebot: frame %d at (%d, %d), %d frames away, %zu ways on\n", bot.waits,
                     spot % plan->width, spot / plan->width, here->second, ranked.size());
    bool oneWay = plan->oneWay.count(spot) && plan->oneWay.at(spot);
    // First the best few planned moves (a long walk when the way starts with
    // one), at once; then every planned move; then the best few after waits.
    std::vector<Attempt> first, rest;
    int walkEnd = walkRunEnd(*plan, distance, spot);
    if (walkEnd >= 0 && walkEnd != spot % plan->width) {
        Attempt walk;
        walk.walkTo = walkEnd;
        first.push_back(walk);
    }
    std::vector<int> moves;
    for (auto [cost, move] : ranked)
        if (std::find(moves.begin(), moves.end(), move) == moves.end()) moves.push_back(move);
    for (size_t i = 0; i < moves.size(); ++i) {
        Attempt candidate;
        candidate.move = moves[i];
        candidate.oneWay = oneWay;
        (i < movesTried ? first : rest).push_back(candidate);
    }
    std::vector<std::vector<Attempt>> rounds{first, rest};
    for (int wait : waitsBeforeMove) {
        if (wait == 0) continue;
        std::vector<Attempt> waited = first;
        for (Attempt& w : waited) w.wait = wait;
        rounds.push_back(waited);
    }
    double bestCost = -1;
    int bestLifeLost = 0;
    Attempt best;
    for (const std::vector<Attempt>& round : rounds) {
        for (const Attempt& candidate : round) {
            bool inCopy = false;
            Outcome o = tryAttempt(candidate, inCopy);
            if (inCopy) return true;
            double cost = outcomeCost(o, *plan, distance, here->second);
            if (bot.verbose)
                std::fprintf(stderr,
                             "  try wait %d %s %d: ends %d at (%d, %d) after %d frames, lost %d -> %.0f\n",
                             candidate.wait, candidate.walkTo >= 0 ? "walk to" : "move",
                             candidate.walkTo >= 0 ? candidate.walkTo : candidate.move, o.kind,
                             (o.x + 32) / 32, (o.y + 64) / 32, o.frames, o.lifeLost, cost);
            if (cost >= 0 && (bestCost < 0 || cost < bestCost)) {
                bestCost = cost;
                bestLifeLost = o.lifeLost;
                best = candidate;
            }
        }
        // A way on without a hit ends the search; one with a hit waits for
        // the rounds that wait for the enemies to move.
        if (bestCost >= 0 && bestLifeLost <= 0) break;
    }
    if (bestCost < 0) {
        if (++walker.stuck > stuckLimit) finish("stuck: no planned move gets through");
        a.wait = idleWhenStuck;
        startAttempt(a);
        return false;
    }
    walker.stuck = 0;
    if (bot.verbose)
        std::fprintf(stderr, "  chose wait %d %s %d, losing %d\n", best.wait,
                     best.walkTo >= 0 ? "walk to" : "move", best.walkTo >= 0 ? best.walkTo : best.move,
                     bestLifeLost);
    startAttempt(best);
    return false;
}

// One frame of plan walking: the pad bits to hold.
int planWalkFrame() {
    if (walker.reportPipe >= 0) {
        // A copy trying an attempt: report how it ends.
        Outcome o;
        bool ended = false;
        if (heroLost()) {
            o.kind = 2;
            ended = true;
        } else if (switchWalkDone()) {
            o.kind = 1;
            o.frames = bot.waits - walker.attempt.start;
            ended = true;
        } else if (liveMapName() != walker.attemptMap) {
            o.kind = !bot.goalMap.empty() && liveMapName() == bot.goalMap ? 1 : 4;
            o.frames = bot.waits - walker.attempt.start;
            ended = true;
        }
        int bits = 0;
        if (!ended) bits = attemptBits(o, ended);
        if (ended) {
            writeAll(walker.reportPipe, &o, sizeof o);
            std::_Exit(0);
        }
        return bits;
    }
    if (goalReached()) return actOver();
    if (heroLost()) finish("the hero was lost");
    if (bot.waits > bot.actStart + bot.limit) finish("frame limit reached");
    if (!walker.attempt.active) {
        walker.attemptMap = liveMapName();
        chooseAttempt();
        if (walker.reportPipe >= 0) return planWalkFrame();
    }
    Outcome o;
    bool ended = false;
    int bits = attemptBits(o, ended);
    if (ended) {
        walker.attempt.active = false;
        walker.attemptMap = liveMapName();
        chooseAttempt();
        if (walker.reportPipe >= 0) return planWalkFrame();
        bits = attemptBits(o, ended);
    }
    return bits;
}

// One frame of the greedy search (fights, seeking a map): the pad bits to hold.
int greedyFrame(int frame) {
    if (bot.reportPipe >= 0) {
        // A copy trying a move.
        if (goalReached() || heroLost() || leftTheFight() || frame >= bot.reportAt) report(scoreNow());
        if (bot.goalBoss >= 0 && bot.range > 0 && bot.depth == 1 && frame == bot.moveStart + bot.step)
            tryFollowUps();
    } else {
        if (goalReached()) return actOver();
        if (heroLost()) finish("the hero was lost");
        if (leftTheFight()) finish("the hero left the map of the fight");
        if (frame > bot.actStart + bot.limit) finish("frame limit reached");
        if (bot.goalMap.empty() && bot.fightMap.empty()) bot.fightMap = liveMapName();
        if ((frame - bot.actStart - 1) % bot.step == 0) {
            bot.currentMove = chooseMove();
            bot.moveStart = frame;
        }
    }
    int offset = frame - bot.moveStart;
    // A copy seeking a map holds up after its move, so standing at a door counts.
    bool lookingOn = bot.reportPipe >= 0 && offset >= bot.step && !bot.goalMap.empty();
    return lookingOn ? padUp : padFor(moves[bot.currentMove], offset);
}

// ---- itineraries --------------------------------------------------------------

struct Tour {
    bool active = false;
    routebot::Itinerary itinerary;
    size_t at = 0; // the running act
    bool begun = false;
    int box = -1;           // the box being opened
    std::vector<int> drink; // the menu keys of drinking the life potion, while it is drunk
    size_t drunk = 0;
    // Shopping: the keys that buy the offer, from the frame the shop opened.
    std::vector<int> shopKeys;
    int shopOpened = 0;
    int offer = -1, price = 0, coinsBefore = 0;
    int boxOpenedAt = -1; // frame of the box step its box was seen open
} tour;

constexpr int touchLimit = 120;
constexpr int padMenu = 1024;
// In a fight the hero drinks his life potion (through the field menu) when
// his life falls this low.
constexpr int drinkAtLife = 30;

// The field menu's keys that drink the potion: open the menu, down to the
// potion, decide, answer yes, close it again.
std::vector<int> drinkingKeys() {
    const std::pair<int, int> presses[] = {{padMenu, 1}, {0, 30}, {padDown, 40}, {0, 10}, {padZ, 1}, {0, 20},
                                           {padUp, 6},   {0, 15}, {padZ, 1},     {0, 30}, {padX, 1}, {0, 40}};
    std::vector<int> keys;
    for (auto [pad, frames] : presses) keys.insert(keys.end(), static_cast<size_t>(frames), pad);
    return keys;
}

// Fighting: the potion is drunk before the life runs out; then the fight goes on.
int fightFrame(int frame) {
    bool copy = bot.reportPipe >= 0;
    // Beaten: the hero stands through the boss's last explosions.
    if (!copy && worldFlags.bossDefeated[bot.goalBoss] != 0)
        return bossFinale.bossFinaleTimer > 0 ? 0 : actOver();
    if (!copy && tour.drink.empty() && player.ownedItem[ownedLifePotion] == 1 && player.life > 0 &&
        player.life <= drinkAtLife && !goalReached()) {
        std::fprintf(stderr, "routebot: frame %d: drinking the life potion at life %d\n", frame, player.life);
        tour.drink = drinkingKeys();
        tour.drunk = 0;
    }
    if (!tour.drink.empty()) {
        if (tour.drunk < tour.drink.size()) {
            bot.inMenu = true;
            return tour.drink[tour.drunk++];
        }
        tour.drink.clear();
        if (player.ownedItem[ownedLifePotion] == 1) finish("the life potion was not drunk");
        // The search goes on in steps from here.
        bot.actStart = frame - 1;
    }
    return greedyFrame(frame);
}
// Clearing the way: the greedy search without a goal, for the step's frames.
int clearFrame(const routebot::Act& act, int frame) {
    if (bot.reportPipe < 0 && frame > bot.actStart + act.frames) return actOver();
    return greedyFrame(frame);
}
constexpr int boxHold = 4, boxOpenLimit = 240, boxAfterClose = 20;

int actOver() {
    if (!tour.active) finish("goal reached");
    bot.done = true;
    return 0;
}

void beginAct(const routebot::Act& act, int frame) {
    using routebot::Act;
    bot.actStart = frame - 1;
    bot.planWalk = act.kind == Act::walk;
    bot.switchColumn = act.kind == Act::walk ? act.column : -1;
    bot.switchRow = act.row;
    bot.planGoal = routebot::PlanGoal{act.spots, act.top, act.bottom};
    bot.goalMap = act.kind == Act::walk || act.kind == Act::seek ? act.map : std::string();
    bot.goalBoss = act.kind == Act::fight ? act.boss : -1;
    bot.goalColumn = -1;
    bot.fightMap.clear();
    bot.range = act.range;
    bot.toward = act.toward;
    walker.attempt.active = false;
    walker.stuck = 0;
    walker.noWay = 0;
    tour.box = -1;
    tour.boxOpenedAt = -1;
    tour.shopKeys.clear();
    if (act.kind == Act::openBox)
        for (int i = 0; i < itemBoxCapacity; ++i)
            if (itemBoxes[i].column == act.column && itemBoxes[i].row == act.row) tour.box = i;
    if (bot.marks.empty() || bot.marks.back().second != act.step) {
        bot.marks.push_back({frame, act.step});
        std::fprintf(stderr, "routebot: frame %d (%s, life %d): %s\n", frame, liveMapName().c_str(),
                     player.life, act.step.c_str());
    }
    tour.begun = true;
}

// Walking into a switch until it is used.
int touchFrame(const routebot::Act& act, int frame) {
    for (int i = 0; i < mapSwitchCount; ++i) {
        const MapSwitch& s = mapSwitches[i];
        if (s.column == act.column && s.row == act.row && s.present == 0) return actOver();
    }
    if (frame - bot.actStart > touchLimit) finish("the switch was not used");
    int target = act.column * world::kTile + world::kTile / 2;
    return target > player.x + world::kTile ? padRight : padLeft;
}

// Holding up at a box until it has opened (its window is closed by the
// answer of every frame, boxWindowBits) and a little after.
int boxFrame(int frame) {
    if (tour.box < 0) finish("no box at that cell");
    int t = frame - bot.actStart;
    if (itemBoxes[tour.box].closed == 0) {
        if (t == 1) return actOver(); // opened before
        if (tour.boxOpenedAt < 0) tour.boxOpenedAt = t;
        return t < tour.boxOpenedAt + boxAfterClose ? 0 : actOver();
    }
    if (t > boxOpenLimit) finish("the box did not open");
    return t <= boxHold ? padUp : 0;
}

// Choosing the shot kind: the shot change button with the kind's direction
// (none, left, right, up, down), then the buttons let go.
constexpr int chooseShotFrames = 3;

const char* shotKindName(int kind) {
    static const char* const names[] = {"normal", "wide", "laser", "break", "magical"};
    return names[kind];
}

int chooseShotFrame(const routebot::Act& act, int frame) {
    static const int directions[] = {0, padLeft, padRight, padUp, padDown};
    int t = frame - bot.actStart;
    bot.inMenu = true; // choosing a shot is no race either
    if (t == 1) return directions[act.shotKind] | padC;
    if (t <= chooseShotFrames) return 0;
    if (player.shotKind != act.shotKind) {
        std::string why = std::string("the ") + shotKindName(act.shotKind) + " shot was not chosen (level " +
                          std::to_string(player.shotLevel[act.shotKind]) + ")";
        finish(why.c_str());
    }
    return actOver();
}

// Shopping: up at the shop icon opens the shop; the list cursor steps down to
// the offer, decide asks, up moves to yes, decide buys, and cancel closes the
// notice and leaves the shop.
constexpr int shopIconHold = 4;
constexpr int shopOpenLimit = 240; // frames from holding up to the shop scene
constexpr int shopFadeIn = 40;     // the shop's picture fades in
constexpr int cursorGlide = 14;    // a cursor step takes 9 frames (yes/no 8)
constexpr int windowOpens = 40;    // a message window opens or closes
constexpr int shopLeaveLimit = 240;

std::vector<int> buyingKeys(int offer) {
    std::vector<std::pair<int, int>> presses = {{0, shopFadeIn}};
    for (int i = 0; i < offer; ++i) presses.insert(presses.end(), {{padDown, 1}, {0, cursorGlide}});
    presses.insert(
        presses.end(),
        {{padZ, 1}, {0, windowOpens}, {padUp, 1}, {0, cursorGlide}, {padZ, 1}, {0, windowOpens}, {padX, 1}});
    std::vector<int> keys;
    for (auto [pad, frames] : presses) keys.insert(keys.end(), static_cast<size_t>(frames), pad);
    return keys;
}

int buyFrame(const routebot::Act& act, int frame) {
    int t = frame - bot.actStart;
    if (tour.shopKeys.empty()) {
        if (game.scene != sceneShop) {
            if (t > shopOpenLimit) finish("no shop opened here");
            return t <= shopIconHold ? padUp : 0;
        }
        tour.offer = -1;
        for (int i = 0; i < shopOfferCount; ++i)
            if (shop.shopItemId[i] == act.item && tour.offer < 0) tour.offer = i;
        if (tour.offer < 0) finish(("the shop does not sell item " + std::to_string(act.item)).c_str());
        tour.price = shop.shopPrice[tour.offer];
        int flag = shop.shopStockFlag[tour.offer];
        if (tour.price < 0 || (flag >= 0 && worldFlags.shopItemBought[flag] != 0))
            finish(("item " + std::to_string(act.item) + " is sold out").c_str());
        if (player.coins < tour.price)
            finish(("item " + std::to_string(act.item) + " costs " + std::to_string(tour.price) +
                    " coins, the hero has " + std::to_string(player.coins))
                       .c_str());
        tour.coinsBefore = player.coins;
        tour.shopKeys = buyingKeys(tour.offer);
        tour.shopOpened = frame;
    }
    size_t s = static_cast<size_t>(frame - tour.shopOpened);
    bot.inMenu = true;
    if (s < tour.shopKeys.size()) return tour.shopKeys[s];
    if (game.scene == sceneShop) {
        if (frame - tour.shopOpened > static_cast<int>(tour.shopKeys.size()) + shopLeaveLimit)
            finish("the shop was not left");
        return 0;
    }
    tour.shopKeys.clear();
    if (player.coins != tour.coinsBefore - tour.price)
        finish(("item " + std::to_string(act.item) + " was not bought").c_str());
    std::fprintf(stderr, "routebot: frame %d: bought item %d for %d coins, %d left\n", frame, act.item,
                 tour.price, player.coins);
    return actOver();
}

// One frame of the itinerary: the running act's pad bits; an act that is
// over gives way to the next in the same frame.
int tourFrame(int frame, bool& escape) {
    using routebot::Act;
    const std::vector<Act>& acts = tour.itinerary.acts;
    for (;;) {
        if (tour.at >= acts.size()) finish("the itinerary is done");
        const Act& act = acts[tour.at];
        if (!tour.begun) beginAct(act, frame);
        bot.done = false;
        int bits = 0;
        switch (act.kind) {
        case Act::keys: {
            size_t t = static_cast<size_t>(frame - bot.actStart - 1);
            if (t < act.pads.size()) {
                escape = act.escapes[t];
                return act.pads[t];
            }
            bot.done = true;
            break;
        }
        case Act::walk:
            bits = planWalkFrame();
            break;
        case Act::seek:
            bits = greedyFrame(frame);
            break;
        case Act::fight:
            bits = fightFrame(frame);
            break;
        case Act::touch:
            bits = touchFrame(act, frame);
            break;
        case Act::openBox:
            bits = boxFrame(frame);
            break;
        case Act::chooseShot:
            bits = chooseShotFrame(act, frame);
            break;
        case Act::shop:
            bits = buyFrame(act, frame);
            break;
        case Act::clear:
            bits = clearFrame(act, frame);
            break;
        }
        if (!bot.done) return bits;
        ++tour.at;
        tour.begun = false;
    }
}

// Walking into a closed box with a key in hand opens it, on whatever way the
// hero goes: while he stands at one the game is showing (or about to show)
// what it held, and the bot answers its window with decide now and then.
constexpr int boxAnswerFirst = 30, boxAnswerEvery = 20;
int boxWindowBits() {
    if (game.scene != sceneField || itemBoxCount <= 0 || player.keys <= 0 || itemBoxAtHero() < 0) {
        bot.atBox = 0;
        return -1;
    }
    ++bot.atBox;
    return bot.atBox >= boxAnswerFirst && (bot.atBox - boxAnswerFirst) % boxAnswerEvery == 0 ? padZ : 0;
}

// The shield: one press of its button raises it, when an enemy shot that its
// level stops is about to reach the hero's body and he has the magic for it.
// The same rule runs in every copy and in the game, so the input replays.
constexpr int padShield = 128;
constexpr int shieldLead = 8;  // frames a shot's flight is followed ahead
constexpr int shotMiddle = 12; // from the corner of a shot's picture
constexpr int bodyLeft = 20, bodyRight = 44, bodyTop = 8, bodyBottom = 56, bodySlack = 6;

bool shotAboutToHit() {
    if (player.shieldLevel <= 0 || player.shieldTimer > 0 || player.shieldLatch != 0 ||
        player.invulnerableTimer > shieldLead || player.magic < shieldCost())
        return false;
    for (const EnemyShot& shot : enemyShots) {
        if (shot.shotActive == 0 || shot.sizeColumn / 3 + 1 > player.shieldLevel) continue;
        double x = shot.shotX + shotMiddle, y = shot.shotY + shotMiddle, dx = shot.shotDX, dy = shot.shotDY;
        for (int k = 0; k <= shieldLead && k < shot.shotLife; ++k) {
            if (x >= player.x + bodyLeft - bodySlack && x <= player.x + bodyRight + bodySlack &&
                y >= player.y + bodyTop - bodySlack && y <= player.y + bodyBottom + bodySlack)
                return true;
            x += dx;
            y += dy;
            dx += shot.shotAX;
            dy += shot.shotAY;
        }
    }
    return false;
}

// Walking, seeking and fighting, the hero raises his shield by himself.
bool shieldsHimself() {
    using routebot::Act;
    if (!tour.active) return true;
    if (tour.at >= tour.itinerary.acts.size()) return false;
    Act::Kind kind = tour.itinerary.acts[tour.at].kind;
    return kind == Act::walk || kind == Act::seek || kind == Act::fight || kind == Act::clear;
}

// ---- the playtest: the itinerary played with a person's hands ----------------
//
// From every map entry of a route, copies of the game play the itinerary's
// steps on that map with input that reaches the game late, as a person's
// hands do: every press and release the bot chooses arrives `reaction`
// frames plus a random 0..`jitter` later. The bot's look-ahead copies know
// nothing of it: they try their moves with input that arrives at once, so
// the bot plans as it always does and is surprised as a person is. No try
// is played again; the copy's result is how the map went.

constexpr uint64_t escapeBit = uint64_t{1} << 40;
constexpr int handChannels = 41;

struct Hands {
    bool on = false;
    int reaction = 6;
    int jitter = 4;
    std::mt19937 random;
    uint64_t chosen = 0; // the buttons the bot holds, as it chose them
    uint64_t held = 0;   // the buttons the game is given
    struct Change {
        int frame;
        uint64_t bit;
        bool down;
    };
    std::vector<Change> coming;
    int lastArrival[handChannels] = {};
};

Hands hands;

// The buttons the game gets this frame when the bot holds `bits`: each
// change starts on its way now and arrives later; a button's changes keep
// their order and a press lasts at least a frame.
uint64_t handsFrame(int frame, uint64_t bits) {
    if (bot.inMenu) {
        // Keys typed into a menu (the potion drunk, a shop, the shot kind
        // chosen) are no race: they arrive as chosen, whatever was on its way.
        hands.coming.clear();
        hands.chosen = hands.held = bits;
        return bits;
    }
    for (int channel = 0; channel < handChannels; ++channel) {
        uint64_t bit = uint64_t{1} << channel;
        if ((bits & bit) == (hands.chosen & bit)) continue;
        std::uniform_int_distribution<int> late(0, hands.jitter);
        int arrival = std::max(frame + hands.reaction + late(hands.random), hands.lastArrival[channel] + 1);
        hands.lastArrival[channel] = arrival;
        hands.coming.push_back({arrival, bit, (bits & bit) != 0});
    }
    hands.chosen = bits;
    auto arrived = [frame](const Hands::Change& c) { return c.frame <= frame; };
    for (const Hands::Change& c : hands.coming)
        if (arrived(c)) hands.held = c.down ? hands.held | c.bit : hands.held & ~c.bit;
    hands.coming.erase(std::remove_if(hands.coming.begin(), hands.coming.end(), arrived), hands.coming.end());
    return hands.held;
}

// How one entry went.
struct EntryResult {
    enum Outcome : int { through, death, stuck };
    char map[32] = {};
    char reason[80] = {};
    int frame = 0; // the frame the map was entered
    int seed = 0;
    int outcome = through;
    int lifeAtEntry = 0, maxLife = 0;
    int lifeLost = 0; // all the damage taken
    int lowestLife = 0;
    int hits = 0;
    int frames = 0;
};

struct Playtest {
    bool on = false;
    int seeds = 3;
    int jobs = 6;
    int entryLimit = 36000; // frames an entry may last
    std::string maps;       // only maps whose names start so
    std::string rowsFile;
    std::string planName;
    // A route recorded beside the plan: it is replayed, and each entry plays
    // on from the step the route was at when it entered the map.
    bool fromRecording = false;
    int recordingEnd = 0;
    std::vector<std::pair<int, size_t>> stepFrames; // the frame a recorded step began, its act
    // The original: the copies playing entries, and what the finished ones found.
    struct Running {
        int pid;
        int fd;
    };
    std::vector<Running> running;
    std::vector<EntryResult> results;
    std::string lastMap;
    // A copy playing an entry.
    bool inEntry = false;
    int resultPipe = -1;
    int lastLife = 0;
    EntryResult entry;
} playtest;

bool inLookAhead() {
    return bot.reportPipe >= 0 || walker.reportPipe >= 0;
}

void copyText(char* to, size_t size, const std::string& text) {
    std::snprintf(to, size, "%s", text.c_str());
}

[[noreturn]] void endEntry(int outcome, const std::string& reason) {
    playtest.entry.outcome = outcome;
    copyText(playtest.entry.reason, sizeof playtest.entry.reason, reason);
    writeAll(playtest.resultPipe, &playtest.entry, sizeof playtest.entry);
    std::_Exit(0);
}

// Reaps one finished entry copy and keeps its result.
void reapEntry() {
    int status = 0;
    int pid = waitpid(-1, &status, 0);
    for (size_t i = 0; i < playtest.running.size(); ++i) {
        if (playtest.running[i].pid != pid) continue;
        EntryResult result;
        if (!readAll(playtest.running[i].fd, &result, sizeof result)) {
            result.outcome = EntryResult::stuck;
            copyText(result.reason, sizeof result.reason, "the copy ended without a result");
        }
        close(playtest.running[i].fd);
        playtest.results.push_back(result);
        playtest.running.erase(playtest.running.begin() + static_cast<long>(i));
        return;
    }
    if (pid < 0) playtest.running.clear();
}

// The act an entry at `frame` plays from: the first recorded step that began
// there or later. False when the route's steps are over.
bool recordedActAt(int frame, size_t& act) {
    for (auto [begun, index] : playtest.stepFrames)
        if (begun >= frame) {
            act = index;
            return true;
        }
    return false;
}

// In the original, on the first frame on a new map: one copy a seed plays the entry.
void startEntries(int frame) {
    std::string name = liveMapName();
    size_t act = 0;
    if (playtest.fromRecording && !recordedActAt(frame, act)) return;
    if (name.rfind(playtest.maps, 0) != 0) return;
    for (int seed = 1; seed <= playtest.seeds; ++seed) {
        while (static_cast<int>(playtest.running.size()) >= playtest.jobs) reapEntry();
        int fds[2];
        if (pipe(fds) != 0) return;
        int pid = kit::headless::forkGame();
        if (pid != 0) {
            close(fds[1]);
            if (pid > 0)
                playtest.running.push_back({pid, fds[0]});
            else
                close(fds[0]);
            continue;
        }
        close(fds[0]);
        playtest.running.clear();
        playtest.inEntry = true;
        playtest.resultPipe = fds[1];
        EntryResult& e = playtest.entry;
        copyText(e.map, sizeof e.map, name);
        e.frame = frame;
        e.seed = seed;
        e.lifeAtEntry = e.lowestLife = playtest.lastLife = player.life;
        e.maxLife = player.maxLife;
        hands.on = true;
        hands.random.seed(static_cast<unsigned>(seed) * 7919u + static_cast<unsigned>(frame));
        if (playtest.fromRecording) {
            tour.at = act;
            tour.begun = false;
            bot.from = frame - 1;
        }
        return;
    }
}

// In a copy playing an entry, before the frame's input: counts the hits and
// ends the entry when the map is left or the hero is lost.
void watchEntry(int frame) {
    EntryResult& e = playtest.entry;
    if (player.life < playtest.lastLife) {
        ++e.hits;
        e.lifeLost += playtest.lastLife - player.life;
    }
    playtest.lastLife = player.life;
    e.lowestLife = std::min(e.lowestLife, player.life);
    e.frames = frame - e.frame;
    if (player.life <= 0 || player.gameOver != 0) endEntry(EntryResult::death, "the hero was lost");
    if (game.scene == sceneField && liveMapName() != e.map)
        endEntry(EntryResult::through, "on to " + liveMapName());
    if (e.frames > playtest.entryLimit) endEntry(EntryResult::stuck, "the entry took too long");
}

void writeRows();
void printTable(const std::vector<EntryResult>& results);

// The end of the route in the original: waits for the last entries, writes
// what they found.
[[noreturn]] void concludePlaytest() {
    while (!playtest.running.empty()) reapEntry();
    std::sort(playtest.results.begin(), playtest.results.end(),
              [](const EntryResult& a, const EntryResult& b) {
                  return a.frame != b.frame ? a.frame < b.frame : a.seed < b.seed;
              });
    writeRows();
    printTable(playtest.results);
    std::fflush(stdout);
    std::_Exit(0);
}

// Where the bot would stop: an entry copy ends its entry (the itinerary done
// counts as through), the original concludes. False when no playtest runs.
bool playtestStops(const char* how) {
    if (!playtest.on || inLookAhead()) return false;
    if (playtest.inEntry) {
        // The itinerary's end, or the game ending itself (Escape on the
        // title after the ending), is as far as an entry can go.
        bool over = std::strcmp(how, "the itinerary is done") == 0 || std::strcmp(how, "the game ended") == 0;
        endEntry(over ? EntryResult::through : EntryResult::stuck, how);
    }
    std::fprintf(stderr, "routebot: %s at frame %d; the playtest waits for its last entries\n", how,
                 bot.waits);
    concludePlaytest();
}

// The frame playtest's part of the frame hook, before the bot's choice.
void playtestFrame(int frame) {
    if (!playtest.on || inLookAhead()) return;
    if (playtest.inEntry) {
        watchEntry(frame);
        return;
    }
    if (playtest.fromRecording && frame > playtest.recordingEnd) playtestStops("the route is over");
    if (game.scene != sceneField) return;
    std::string name = liveMapName();
    // The map the itinerary starts on counts as entered where it starts.
    bool starts = playtest.fromRecording && frame == tour.itinerary.startFrame + 1;
    if (name == playtest.lastMap && !starts) return;
    playtest.lastMap = name;
    if (!playtest.fromRecording || frame > tour.itinerary.startFrame) startEntries(frame);
}

// The rows: one an entry, tab-separated, with a head line.
constexpr const char* rowsHead =
    "plan\tmap\tframe\tseed\toutcome\tlife\tmax\tlost\tlowest\thits\tframes\treason";
const char* const outcomeNames[] = {"through", "death", "stuck"};

void writeRows() {
    if (playtest.rowsFile.empty()) return;
    std::ofstream rows(playtest.rowsFile);
    rows << rowsHead << "\n";
    for (const EntryResult& e : playtest.results)
        rows << playtest.planName << "\t" << e.map << "\t" << e.frame << "\t" << e.seed << "\t"
             << outcomeNames[e.outcome] << "\t" << e.lifeAtEntry << "\t" << e.maxLife << "\t" << e.lifeLost
             << "\t" << e.lowestLife << "\t" << e.hits << "\t" << e.frames << "\t" << e.reason << "\n";
    if (!rows) std::fprintf(stderr, "routebot: cannot write %s\n", playtest.rowsFile.c_str());
}

// Reads rows written by writeRows (head lines skipped); false when a file cannot be read.
bool readRows(const std::string& path, std::vector<EntryResult>& results) {
    std::ifstream rows(path);
    if (!rows) return false;
    for (std::string line; std::getline(rows, line);) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
        if (fields.size() < 11 || fields[0] == "plan") continue;
        EntryResult e;
        copyText(e.map, sizeof e.map, fields[1]);
        e.frame = std::atoi(fields[2].c_str());
        e.seed = std::atoi(fields[3].c_str());
        e.outcome = fields[4] == "death"   ? EntryResult::death
                    : fields[4] == "stuck" ? EntryResult::stuck
                                           : EntryResult::through;
        e.lifeAtEntry = std::atoi(fields[5].c_str());
        e.maxLife = std::atoi(fields[6].c_str());
        e.lifeLost = std::atoi(fields[7].c_str());
        e.lowestLife = std::atoi(fields[8].c_str());
        e.hits = std::atoi(fields[9].c_str());
        e.frames = std::atoi(fields[10].c_str());
        if (fields.size() > 11) copyText(e.reason, sizeof e.reason, fields[11]);
        results.push_back(e);
    }
    return true;
}

// One line of the table: what the entries of a map (or all of them) found.
struct MapFigures {
    std::string map;
    int entries = 0, deaths = 0, stuck = 0;
    double lostShare = 0; // the sum over entries of the damage taken, in max lives
    double lowestShare = 2;
    long hits = 0, frames = 0;

    void add(const EntryResult& e) {
        ++entries;
        deaths += e.outcome == EntryResult::death;
        stuck += e.outcome == EntryResult::stuck;
        double life = std::max(1, e.maxLife);
        lostShare += e.lifeLost / life;
        lowestShare = std::min(lowestShare, std::max(0, e.lowestLife) / life);
        hits += e.hits;
        frames += e.frames;
    }
    void print() const {
        double minutes = frames * frameMs / 60000.0;
        std::printf("| %s | %d | %d | %d | %.0f %% | %.0f %% | %.1f | %.1f s |\n", map.c_str(), entries,
                    deaths, stuck, 100 * lostShare / std::max(1, entries), 100 * lowestShare,
                    minutes > 0 ? hits / minutes : 0.0, frames * frameMs / 1000.0 / std::max(1, entries));
    }
};

// The table: a line a map in the order first entered, and the whole.
void printTable(const std::vector<EntryResult>& results) {
    std::vector<MapFigures> maps;
    MapFigures all;
    all.map = "all";
    for (const EntryResult& e : results) {
        auto found =
            std::find_if(maps.begin(), maps.end(), [&](const MapFigures& m) { return m.map == e.map; });
        if (found == maps.end()) {
            maps.push_back(MapFigures{});
            maps.back().map = e.map;
            found = maps.end() - 1;
        }
        found->add(e);
        all.add(e);
    }
    std::printf("| map | entries | deaths | stuck | life lost | lowest life | hits per minute | time |\n"
                "|---|---|---|---|---|---|---|---|\n");
    for (const MapFigures& m : maps) m.print();
    if (!results.empty()) all.print();
}

void onFrameWait() {
    int frame = ++bot.waits;
    playtestFrame(frame);
    bot.inMenu = false;
    int padBits = 0;
    bool escape = false;
    if (frame <= bot.from) {
        bot.recording.inputAt(frame, padBits, escape);
        kit::headless::setInput(padBits, escape);
        return;
    }
    int boxBits = boxWindowBits();
    if (boxBits >= 0)
        padBits = boxBits;
    else if (tour.active)
        padBits = tourFrame(frame, escape);
    else if (bot.planWalk)
        padBits = planWalkFrame();
    else
        padBits = greedyFrame(frame);
    if (boxBits < 0 && shieldsHimself() && shotAboutToHit()) padBits |= padShield;
    bot.chosen.push_back(padBits);
    bot.chosenEscapes.push_back(escape);
    if (hands.on && !inLookAhead()) {
        uint64_t held = handsFrame(frame, static_cast<uint64_t>(padBits) | (escape ? escapeBit : 0));
        padBits = static_cast<int>(held & ~escapeBit);
        escape = (held & escapeBit) != 0;
    }
    kit::headless::setInput(padBits, escape);
}

bool parsePlaces(const std::string& text, routebot::PlanGoal& goal) {
    if (text == "top" || text == "bottom") {
        (text == "top" ? goal.top : goal.bottom) = true;
        return true;
    }
    std::istringstream places(text);
    for (std::string place; std::getline(places, place, ';');) {
        int column = -1, row = -1;
        char comma = 0, extra = 0;
        if (std::sscanf(place.c_str(), "%d %c %d %c", &column, &comma, &row, &extra) != 3 || comma != ',' ||
            column < 0 || column > 998 || row < 0 || row > 14)
            return false;
        goal.spots.push_back({column, row});
    }
    return !goal.spots.empty();
}

std::string readWholeFile(const std::filesystem::path& path, bool& ok) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    ok = static_cast<bool>(file);
    return text.str();
}

// An itinerary, with the recorded route it starts from (named relative to it).
bool readPlan(const std::string& path, std::string& error) {
    bool ok = false;
    std::string text = readWholeFile(path, ok);
    if (!ok) {
        error = "cannot read " + path;
        return false;
    }
    if (!routebot::parseItinerary(text, tour.itinerary, error)) {
        error = path + ": " + error;
        return false;
    }
    tour.active = true;
    bot.wholeFile = true;
    bot.from = 0;
    if (tour.itinerary.startKeys.empty()) return true;
    std::filesystem::path keys = std::filesystem::path(path).parent_path() / tour.itinerary.startKeys;
    bot.startText = readWholeFile(keys, ok);
    std::vector<kit::InputScriptLine> script;
    if (!ok || !kit::parseInputScript(bot.startText, script, error)) {
        error = "cannot read " + keys.string() + (error.empty() ? "" : ": " + error);
        return false;
    }
    bot.recording = kit::InputScriptCursor(std::move(script));
    bot.from = tour.itinerary.startFrame;
    return true;
}

std::vector<std::string> tableFiles; // --table: the rows to sum up, no game played
std::string planPath;

// Trims blanks at both ends.
std::string trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The route recorded from a plan, ROUTE.keys beside ROUTE.plan, if there is
// one: the playtest replays it, and matches the step comments it holds (each
// before the first input of its step) with the itinerary's acts, in order.
bool readRecordedRoute(const std::string& plan, std::string& error) {
    std::filesystem::path keys = std::filesystem::path(plan).replace_extension(".keys");
    playtest.planName = std::filesystem::path(plan).stem().string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(keys, ec)) return true;
    bool ok = false;
    std::string text = readWholeFile(keys, ok);
    std::vector<kit::InputScriptLine> script;
    if (!ok || !kit::parseInputScript(text, script, error) || script.empty()) {
        error = "cannot read " + keys.string() + (error.empty() ? "" : ": " + error);
        return false;
    }
    playtest.fromRecording = true;
    playtest.recordingEnd = script.back().last;
    bot.recording = kit::InputScriptCursor(std::move(script));
    bot.from = playtest.recordingEnd;
    std::vector<std::pair<int, std::string>> steps;
    std::vector<std::string> waiting; // comments whose step's first input is not read yet
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::string body = trimmed(line);
        if (body.empty()) continue;
        if (body[0] == '#') {
            waiting.push_back(trimmed(body.substr(1)));
            continue;
        }
        std::vector<kit::InputScriptLine> parsed;
        std::string ignored;
        if (!kit::parseInputScript(body, parsed, ignored) || parsed.empty()) continue;
        for (const std::string& comment : waiting) steps.push_back({parsed[0].first, comment});
        waiting.clear();
    }
    for (const std::string& comment : waiting) steps.push_back({INT_MAX, comment});
    // The route was mended here and there after its plan was written, so
    // the comments and the acts are matched as the longest common sequence
    // of their steps: a comment out of place does not carry the match away.
    std::vector<std::pair<int, std::string>> after;
    for (const auto& step : steps)
        if (step.first > tour.itinerary.startFrame) after.push_back(step);
    const std::vector<routebot::Act>& acts = tour.itinerary.acts;
    std::vector<std::string> actSteps;
    for (const routebot::Act& act : acts) actSteps.push_back(trimmed(act.step));
    size_t n = after.size(), m = acts.size();
    std::vector<std::vector<int>> longest(n + 1, std::vector<int>(m + 1, 0)); // of after[i..], acts[j..]
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            longest[i][j] = after[i].second == actSteps[j] ? longest[i + 1][j + 1] + 1
                                                           : std::max(longest[i + 1][j], longest[i][j + 1]);
    for (size_t i = 0, j = 0; i < n && j < m;) {
        if (after[i].second == actSteps[j] && longest[i][j] == longest[i + 1][j + 1] + 1) {
            playtest.stepFrames.push_back({after[i].first, j});
            ++i;
            ++j;
        } else if (longest[i + 1][j] >= longest[i][j + 1]) {
            ++i;
        } else {
            ++j;
        }
    }
    std::fprintf(stderr, "routebot: %s: %zu of the itinerary's %zu acts found in the recorded route\n",
                 keys.string().c_str(), playtest.stepFrames.size(), acts.size());
    return true;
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
        } else if (arg == "--plan") {
            if (!readPlan(value, error)) return false;
            planPath = value;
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
        } else if (arg == "--range") {
            bot.range = std::max(0, std::atoi(value.c_str()));
        } else if (arg == "--care") {
            bot.care = std::max(0.0, std::atof(value.c_str()));
        } else if (arg == "--toward" && (value == "left" || value == "right")) {
            bot.toward = value == "left" ? -1 : 1;
        } else if (arg == "--goal" && value.rfind("cell:", 0) == 0) {
            bot.goalColumn = std::max(0, std::atoi(value.c_str() + 5));
        } else if (arg == "--goal" && value.rfind("map:", 0) == 0) {
            bot.goalMap = value.substr(4);
        } else if (arg == "--playtest") {
            playtest.on = true;
            playtest.seeds = std::clamp(std::atoi(value.c_str()), 1, 100);
        } else if (arg == "--reaction") {
            hands.reaction = std::clamp(std::atoi(value.c_str()), 0, 120);
        } else if (arg == "--jitter") {
            hands.jitter = std::clamp(std::atoi(value.c_str()), 0, 120);
        } else if (arg == "--jobs") {
            playtest.jobs = std::clamp(std::atoi(value.c_str()), 1, 64);
        } else if (arg == "--maps") {
            playtest.maps = value;
        } else if (arg == "--rows") {
            playtest.rowsFile = value;
        } else if (arg == "--table") {
            tableFiles.push_back(value);
        } else if (arg == "--verbose") {
            bot.verbose = value == "1";
        } else if (arg == "--to") {
            if (!parsePlaces(value, bot.planGoal)) {
                error = "--to needs COLUMN,ROW[;COLUMN,ROW...], top or bottom, not '" + value + "'";
                return false;
            }
            bot.planWalk = true;
        } else {
            error = "unknown argument '" + arg + "'";
            return false;
        }
    }
    if (argc % 2 == 0) error = "every option needs a value";
    if (!tableFiles.empty()) return error.empty();
    if (playtest.on && !tour.active) error = "--playtest plays an itinerary: --plan is needed";
    if (playtest.on && tour.active && !readRecordedRoute(planPath, error)) return false;
    bot.actStart = bot.from;
    if (tour.active) {
        if (bot.gameFolder.empty()) error = "--dir is needed";
    } else if (bot.gameFolder.empty() || bot.from < 1 ||
               (bot.goalBoss < 0 && bot.goalMap.empty() && bot.goalColumn < 0 && !bot.planWalk)) {
        error = "--dir, --from and --goal are needed";
    }
    return error.empty();
}

} // namespace

int main(int argc, char** argv) {
    std::string error;
    if (!parseArguments(argc, argv, error)) {
        std::fprintf(stderr, "routebot: %s\n%s", error.c_str(), usage);
        return 2;
    }
    if (!tableFiles.empty()) {
        std::vector<EntryResult> results;
        for (const std::string& file : tableFiles)
            if (!readRows(file, results)) {
                std::fprintf(stderr, "routebot: cannot read %s\n", file.c_str());
                return 2;
            }
        printTable(results);
        return 0;
    }
    std::error_code ec;
    std::filesystem::current_path(bot.gameFolder, ec);
    if (ec) {
        std::fprintf(stderr, "routebot: cannot enter %s\n", bot.gameFolder.c_str());
        return 2;
    }
    kit::headless::enable(0);
    kit::headless::keepShownPictures(false); // no picture is ever looked at
    kit::headless::drawNothing(true);        // nor drawn: drawing is most of a frame
    kit::headless::setFrameHook(onFrameWait);
    if (startGame() != 0) return 1;
    runMainLoop();
    finish("the game ended");
}
