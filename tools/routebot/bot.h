// The route bot's shared state: its options and the goal of the running
// step, the input it has chosen, the itinerary it plays; and the calls its
// parts make on one another: the greedy search (search.cpp), the walk along
// the map's plan (walk.cpp), the itinerary's acts (tour.cpp), the frame hook
// and the keys it prints (play.cpp).
#pragma once

#include "itinerary.h"
#include "map_plan.h"

#include "kit/input_script.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace routebot {

constexpr int padDown = 1, padLeft = 2, padRight = 4, padUp = 8, padZ = 16, padX = 32, padC = 64;
constexpr int firePeriod = 8; // a held shot button fires once: pressed anew this often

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

extern Bot bot;

// The itinerary being played (--plan).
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
};

extern Tour tour;

// The greedy search (fights, seeking a map): the pad bits of this frame.
int greedyFrame(int frame);
// The running goal is reached; the hero is lost (or out of the field).
bool goalReached();
bool heroLost();
// The live enemies' life, all together.
int enemyLife();
// The hero stands at one of the walk's places; the switch a walk goes to is used.
bool atPlanGoal();
bool switchWalkDone();

// One frame of the walk along the map's plan: the pad bits to hold.
int planWalkFrame();
// A new act walks afresh.
void resetWalk();
// 0 no live enemy in front that his shot can reach, 1 one at his standing shot's height, 2 lower.
int enemyInLine();
// This process is a copy trying a move or a walk for the original.
bool inLookAhead();

// One frame of the itinerary: the running act's pad bits (and Escape).
int tourFrame(int frame, bool& escape);
// The running act is over (ends the bot when no itinerary runs).
int actOver();

// The frame hook: the input of the coming frame.
void onFrameWait();
// Ends the bot: says how on standard error and prints the input chosen.
[[noreturn]] void finish(const char* how);
std::string liveMapName();
bool readAll(int fd, void* buffer, std::size_t size);
void writeAll(int fd, const void* buffer, std::size_t size);
std::string readWholeFile(const std::filesystem::path& path, bool& ok);

} // namespace routebot
