// Reading the route bot's itinerary: each line a step, turned into the acts
// the bot plays.
#include "itinerary.h"

#include "kit/input_script.h"

#include <cstdio>
#include <sstream>

namespace routebot {

namespace {

// Each button is one bit, so they combine with |: up and shot together are 40.
constexpr int padUp = 8, padX = 32;
// The shot button pressed once every this many frames: the normal shot's
// fire interval, so that every press fires.
constexpr int firePeriod = 8;
// Holding up at an icon: long enough for the game to see it newly pressed.
constexpr int iconHold = 4;
// Longest hold, fire or clear, in frames. For the first two it also bounds the vectors keysFor
// fills, one entry a frame.
constexpr int maxHold = 100000;
constexpr int maxColumn = 998, maxRow = 14;
constexpr int maxItem = 31;

// `extra` catches trailing text, so the count must be exactly 3: "5,7" gives 3, "5,7x" gives 4 and
// "5" gives 1. column and row may be changed even when this returns false.
bool parseCell(const std::string& text, int& column, int& row) {
    char comma = 0, extra = 0;
    return std::sscanf(text.c_str(), "%d %c %d %c", &column, &comma, &row, &extra) == 3 && comma == ',' &&
           column >= 0 && column <= maxColumn && row >= 0 && row <= maxRow;
}

// Appends to spots. A trailing ';' is accepted, since getline yields no empty last piece, but an
// empty piece between two places fails in parseCell.
bool parseSpots(const std::string& text, std::vector<std::pair<int, int>>& spots) {
    std::istringstream places(text);
    for (std::string place; std::getline(places, place, ';');) {
        int column = 0, row = 0;
        if (!parseCell(place, column, row)) return false;
        spots.push_back({column, row});
    }
    return !spots.empty();
}

// The count must be 1: "12" passes, "12x" reads a second field and is refused. Both bounds are
// inclusive.
bool parseCount(const std::string& text, int low, int high, int& value) {
    char extra = 0;
    return std::sscanf(text.c_str(), "%d%c", &value, &extra) == 1 && value >= low && value <= high;
}

// The places to stand to reach an object in the cell: his body covers the
// cell's row, so his feet stand one or two rows lower.
std::vector<std::pair<int, int>> spotsAt(int column, int row) {
    // Rows count downwards: an object at 10,5 gives the spots 10,6 and 10,7, and the walk may end
    // on either.
    return {{column, row + 1}, {column, row + 2}};
}

// pads and escapes must stay equally long, because the bot reads both with the same frame index.
// frames must not be negative, as the cast would turn it into a huge size.
Act keysFor(int frames, int pad, const std::string& step) {
    Act act;
    act.kind = Act::keys;
    act.pads.assign(static_cast<size_t>(frames), pad);
    act.escapes.assign(static_cast<size_t>(frames), false);
    act.step = step;
    return act;
}

// Firing on the spot: the shot button pressed anew every period (a held
// button fires only once), with up held throughout to aim the shots up.
Act fireKeys(int frames, bool up, const std::string& step) {
    Act act = keysFor(frames, up ? padUp : 0, step);
    // Starts at frame 0, so even a one-frame fire shoots. For 20 frames the button goes down at 0,
    // 8 and 16; with up, those frames hold 40 and the others 8.
    for (size_t t = 0; t < act.pads.size(); t += firePeriod) act.pads[t] |= padX;
    return act;
}

// One line, its words after the verb in `words`; appends its acts.
bool parseStep(const std::string& verb, const std::vector<std::string>& words, const std::string& line,
               Itinerary& itinerary, std::string& problem) {
    // Each verb calls this before it touches words[0] or words[1], so the indexing below relies on
    // it.
    auto need = [&](size_t low, size_t high) {
        if (words.size() >= low && words.size() <= high) return true;
        problem = "'" + verb + "' takes " + std::to_string(low) +
                  (high > low ? " to " + std::to_string(high) : std::string()) + " values";
        return false;
    };
    std::vector<Act>& acts = itinerary.acts;
    Act act;
    // Acts made from one line share this text; the bot marks a step only when the text differs
    // from the last mark, so the line appears once above their input.
    act.step = line;
    int column = 0, row = 0;
    if (verb == "start") {
        if (!need(2, 2)) return false;
        // Words are never empty, so a filled startKeys is proof of an earlier 'start'.
        if (!acts.empty() || !itinerary.startKeys.empty()) {
            problem = "'start' comes first, once";
            return false;
        }
        itinerary.startKeys = words[0];
        if (!parseCount(words[1], 1, maxHold * 100, itinerary.startFrame)) {
            problem = "'start' needs a frame number";
            return false;
        }
        return true;
    }
    if (verb == "hold") {
        if (!need(1, 16)) return false;
        int frames = 0;
        if (!parseCount(words[0], 1, maxHold, frames)) {
            problem = "'hold' needs a number of frames";
            return false;
        }
        // The key names go through the input script's own parser, as a one-line script for frame
        // 1. Only the buttons and the escape flag are kept from it; the length comes from
        // `frames`.
        std::string keyLine = "1";
        for (size_t i = 1; i < words.size(); ++i) keyLine += " " + words[i];
        std::vector<kit::InputScriptLine> parsed;
        std::string error;
        if (!kit::parseInputScript(keyLine, parsed, error) || parsed.size() != 1) {
            problem = "unknown key in '" + line + "'";
            return false;
        }
        act = keysFor(frames, parsed[0].padBits, line);
        act.escapes.assign(static_cast<size_t>(frames), parsed[0].escape);
        acts.push_back(act);
        return true;
    }
    if (verb == "fire") {
        if (!need(1, 2)) return false;
        int frames = 0;
        if (!parseCount(words[0], 1, maxHold, frames) || (words.size() == 2 && words[1] != "up")) {
            problem = "'fire' needs a number of frames and may take up";
            return false;
        }
        // Any second word but "up" was refused above, so the word count alone tells whether to aim
        // up.
        acts.push_back(fireKeys(frames, words.size() == 2, line));
        return true;
    }
    if (verb == "walk") {
        if (!need(1, 1)) return false;
        act.kind = Act::walk;
        if (!parseSpots(words[0], act.spots)) {
            problem = "'walk' needs COLUMN,ROW[;COLUMN,ROW...]";
            return false;
        }
        acts.push_back(act);
        return true;
    }
    if (verb == "door") {
        if (!need(2, 2)) return false;
        if (!parseCell(words[0], column, row)) {
            problem = "'door' needs the door's COLUMN,ROW";
            return false;
        }
        act.kind = Act::walk;
        act.spots = spotsAt(column, row);
        // With a map set, standing on a spot no longer ends the walk; entering that map does.
        act.map = words[1];
        acts.push_back(act);
        return true;
    }
    if (verb == "edge") {
        if (!need(2, 2)) return false;
        if (words[0] != "top" && words[0] != "bottom") {
            problem = "'edge' needs top or bottom";
            return false;
        }
        // No spots here: the plan's goal is the edge itself, and the act ends when the map is
        // entered.
        act.kind = Act::walk;
        (words[0] == "top" ? act.top : act.bottom) = true;
        act.map = words[1];
        acts.push_back(act);
        return true;
    }
    if (verb == "seek") {
        if (!need(1, 2)) return false;
        act.kind = Act::seek;
        act.map = words[0];
        if (words.size() == 2) {
            if (words[1] != "left" && words[1] != "right") {
                problem = "'seek' goes left or right";
                return false;
            }
            // Without this word toward keeps its default of 1, to the right.
            act.toward = words[1] == "left" ? -1 : 1;
        }
        acts.push_back(act);
        return true;
    }
    if (verb == "fight") {
        if (!need(1, 2)) return false;
        act.kind = Act::fight;
        // The bot uses the boss number as an index into its defeated flags without another check,
        // so the bound has to hold here. An omitted range stays 0, which means not closing in on
        // the boss.
        if (!parseCount(words[0], 0, 31, act.boss) ||
            (words.size() == 2 && !parseCount(words[1], 0, 10000, act.range))) {
            problem = "'fight' needs a boss number 0..31 and may take a range in pixels";
            return false;
        }
        acts.push_back(act);
        return true;
    }
    if (verb == "clear") {
        if (!need(1, 1)) return false;
        if (!parseCount(words[0], 1, maxHold, act.frames)) {
            problem = "'clear' needs a number of frames";
            return false;
        }
        act.kind = Act::clear;
        acts.push_back(act);
        return true;
    }
    if (verb == "shot") {
        if (!need(1, 1)) return false;
        // The position in this list is the stored shotKind, and the bot's tables of directions and
        // names are indexed by it, so the orders must agree. An unknown word leaves it at -1.
        static const char* const kinds[] = {"normal", "wide", "laser", "break", "magical"};
        for (int kind = 0; kind < 5; ++kind)
            if (words[0] == kinds[kind]) act.shotKind = kind;
        if (act.shotKind < 0) {
            problem = "'shot' needs normal, wide, laser, break or magical";
            return false;
        }
        act.kind = Act::chooseShot;
        acts.push_back(act);
        return true;
    }
    if (verb == "buy") {
        if (!need(2, 2)) return false;
        if (!parseCell(words[0], column, row) || !parseCount(words[1], 0, maxItem, act.item)) {
            problem = "'buy' needs the shop's COLUMN,ROW and an item number 0.." + std::to_string(maxItem);
            return false;
        }
        act.kind = Act::walk;
        act.spots = spotsAt(column, row);
        // push_back copies, so the same act can be turned into the second one. The walk has no map
        // and ends at the shop's icon, where the shop act takes over.
        acts.push_back(act);
        act.kind = Act::shop;
        act.spots.clear();
        acts.push_back(act);
        return true;
    }
    if (verb == "box" || verb == "switch" || verb == "use") {
        if (!need(1, 1)) return false;
        if (!parseCell(words[0], column, row)) {
            problem = "'" + verb + "' needs the cell COLUMN,ROW";
            return false;
        }
        if (verb == "switch") {
            // A switch is walked into from beside it, or stood on where it
            // hangs over a floor (a blinking stone); touching it on the way
            // ends the walk.
            act.kind = Act::walk;
            // Both sides come before the switch's own column: for 10,5 the spots are 9,6 9,7 11,6
            // 11,7 10,6 and 10,7.
            for (int side : {-1, 1, 0})
                for (auto [c, r] : spotsAt(column + side, row)) act.spots.push_back({c, r});
            // The cell on a walk makes the bot watch that switch and end the walk once it is used.
            // The walks to a box or an icon leave it at -1 and end at their spots.
            act.column = column;
            act.row = row;
            acts.push_back(act);
            act.kind = Act::touch;
        } else {
            act.kind = Act::walk;
            act.spots = spotsAt(column, row);
            acts.push_back(act);
            if (verb == "use") {
                // A use is a plain key press after the walk, so it needs no cell and returns
                // before the shared ending.
                acts.push_back(keysFor(iconHold, padUp, line));
                return true;
            }
            act.kind = Act::openBox;
        }
        // Shared by touch and openBox, which find their switch or box by its cell; the spots
        // served only the walk.
        act.spots.clear();
        act.column = column;
        act.row = row;
        acts.push_back(act);
        return true;
    }
    problem = "unknown step '" + verb + "'";
    return false;
}

} // namespace

bool parseItinerary(const std::string& text, Itinerary& itinerary, std::string& error) {
    // Clears what an earlier call left. After a mistake the steps before the bad line remain in
    // it.
    itinerary = Itinerary{};
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        // Without a '#', find gives npos and substr keeps the whole line.
        std::string body = line.substr(0, line.find('#'));
        std::istringstream words(body);
        std::string verb;
        // Blank and comment lines are skipped but still counted, so error messages match the file.
        // It also ensures that body has a first word for the substr below.
        if (!(words >> verb)) continue;
        std::vector<std::string> values;
        for (std::string word; words >> word;) values.push_back(word);
        // The text later heads the step's input in the keys file, so trailing blanks and the
        // carriage return of a CRLF file are cut.
        while (!body.empty() && (body.back() == ' ' || body.back() == '\t' || body.back() == '\r'))
            body.pop_back();
        std::string problem;
        if (!parseStep(verb, values, body.substr(body.find_first_not_of(" \t")), itinerary, problem)) {
            error = "line " + std::to_string(number) + ": " + problem;
            return false;
        }
    }
    // A lone 'start' ends here too, since it adds no act.
    if (itinerary.acts.empty()) {
        error = "the itinerary has no steps";
        return false;
    }
    return true;
}

} // namespace routebot
