// The route bot's greedy search, for fights and for seeking a map: every
// step it splits the game, tries each of its moves in a copy for the step
// and a look ahead, and keeps the one that leaves the enemies the least life
// and the hero the most (and, seeking, the most way made).
#include "bot.h"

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
#include <cstdlib>
#include <iterator>
#include <vector>

namespace routebot {

constexpr int jumpHold = 14;
constexpr double progressWeight = 2.0; // per pixel toward the goal map's door
constexpr double facingAwayCost = 24;  // pixels of way a boss fight pays for turning his back
constexpr double inFrontCost = 48;     // and for standing where the boss's shots fly
constexpr int shotReach = 200;         // how far the hero's first shot flies, about
constexpr int shotReachSlack = 16;
constexpr double failed = -1e12;
constexpr double reached = 1e9;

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

} // namespace routebot
