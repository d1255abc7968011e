// routebot's command line: reads the options, enters the game folder and
// starts the headless game with the bot's frame hook (play.cpp). The bot
// plays on from the end of a recorded route until a goal (a boss beaten, a
// map entered), choosing its input a few frames at a time: at every step it
// splits the game, tries each move in a copy, and keeps the one that hurts
// the enemies most and the hero least (search.cpp). Given a place to go
// (--to), it walks there along a plan of the map made with the game's own
// hero code (walk.cpp, map_plan.cpp). Given an itinerary (--plan), it plays
// its steps one after another (tour.cpp); with --playtest, from every map
// entry with a person's hands (playtest.cpp). Prints the input it chose in
// the runner's --input format.
#include "../headless/runner_options.h"
#include "bot.h"
#include "playtest.h"

#include "enemies/enemies.h"
#include "game/startup.h"
#include "kit/headless.h"
#include "kit/input_script.h"
#include "kit/system.h"
#include "world/world_flags.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace routebot;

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
