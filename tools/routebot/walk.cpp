// The route bot's walk along the plan of the map (--to, and the itinerary's
// walks): at each stop it tries the planned moves that bring the hero nearer,
// a long walk, other moves, the same after waits, in copies of the game, and
// keeps the one that gets nearest for the least life; where the way needs a
// moving or blinking platform it waits for it and rides.
#include "bot.h"
#include "reach.h"
#include "world_links.h"

#include "enemies/enemies.h"
#include "enemies/enemy_shots.h"
#include "frame/game_state.h"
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
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace routebot {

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

bool inLookAhead() {
    return bot.reportPipe >= 0 || walker.reportPipe >= 0;
}

void resetWalk() {
    walker.attempt.active = false;
    walker.stuck = 0;
    walker.noWay = 0;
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

} // namespace routebot
