// The route bot's frame hook: the recorded route played up to where the bot
// takes over, then the input the bot chooses, frame by frame (with the box
// windows answered and the shield raised whatever the step); and the keys
// file it prints at the end.
#include "bot.h"
#include "playtest.h"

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

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace routebot {

Bot bot;

std::string liveMapName() {
    return kit::nativePath(area.mapName.text());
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

std::string readWholeFile(const std::filesystem::path& path, bool& ok) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    ok = static_cast<bool>(file);
    return text.str();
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

[[noreturn]] void finish(const char* how) {
    playtestStops(how);
    std::fprintf(stderr, "routebot: %s at frame %d (map %s, life %d, enemies' life %d)\n", how, bot.waits,
                 kit::nativePath(area.mapName.text()).c_str(), player.life, enemyLife());
    printChosen();
    std::_Exit(0);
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

} // namespace routebot
