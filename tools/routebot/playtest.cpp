// The route bot's playtest: the delayed hands, the entries played in copies
// of the game, their rows and table (see playtest.h).
#include "playtest.h"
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
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace routebot {

Hands hands;
Playtest playtest;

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

namespace {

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
        EntryResult result = playtest.running[i].entry; // where it began, should it tell nothing
        if (!readAll(playtest.running[i].fd, &result, sizeof result)) {
            result = playtest.running[i].entry;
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
// there or later, and the frame it began. False when the route's steps are over.
bool recordedActAt(int frame, size_t& act, int& begins) {
    for (auto [begun, index] : playtest.stepFrames)
        if (begun >= frame) {
            act = index;
            begins = begun;
            return true;
        }
    return false;
}

// In the original, on the first frame on a new map: one copy a seed plays the entry.
void startEntries(int frame) {
    std::string name = liveMapName();
    size_t act = 0;
    int begins = frame;
    if (playtest.fromRecording && !recordedActAt(frame, act, begins)) return;
    if (name.rfind(playtest.maps, 0) != 0) return;
    for (int seed = 1; seed <= playtest.seeds; ++seed) {
        while (static_cast<int>(playtest.running.size()) >= playtest.jobs) reapEntry();
        int fds[2];
        if (pipe(fds) != 0) return;
        EntryResult e;
        copyText(e.map, sizeof e.map, name);
        e.frame = frame;
        e.seed = seed;
        e.lifeAtEntry = e.lowestLife = player.life;
        e.maxLife = player.maxLife;
        int pid = kit::headless::forkGame();
        if (pid != 0) {
            close(fds[1]);
            if (pid > 0)
                playtest.running.push_back({pid, fds[0], e});
            else
                close(fds[0]);
            continue;
        }
        close(fds[0]);
        playtest.running.clear();
        playtest.inEntry = true;
        playtest.resultPipe = fds[1];
        playtest.entry = e;
        playtest.lastLife = player.life;
        hands.on = true;
        hands.random.seed(static_cast<unsigned>(seed) * 7919u + static_cast<unsigned>(frame));
        if (playtest.fromRecording) {
            // The route's own input plays on until that step begins (the
            // end of a wait, as a rule), so the bot starts where it did.
            tour.at = act;
            tour.begun = false;
            bot.from = begins - 1;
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

// Trims blanks at both ends.
std::string trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

} // namespace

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

namespace {

// One line of a table: what the entries of a map, an area or all of them found.
struct Figures {
    std::string name;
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
        std::printf("| %s | %d | %d | %d | %.0f %% | %.0f %% | %.1f | %.1f s |\n", name.c_str(), entries,
                    deaths, stuck, 100 * lostShare / std::max(1, entries), 100 * lowestShare,
                    minutes > 0 ? hits / minutes : 0.0, frames * frameMs / 1000.0 / std::max(1, entries));
    }
};

// The figures of each group of entries (`groupOf` names an entry's), in the
// order first met, and of all of them.
template <typename GroupOf>
void printFigures(const char* head, const std::vector<EntryResult>& results, GroupOf groupOf) {
    std::vector<Figures> groups;
    Figures all;
    all.name = "all";
    for (const EntryResult& e : results) {
        std::string group = groupOf(e);
        auto found =
            std::find_if(groups.begin(), groups.end(), [&](const Figures& m) { return m.name == group; });
        if (found == groups.end()) {
            groups.push_back(Figures{});
            groups.back().name = group;
            found = groups.end() - 1;
        }
        found->add(e);
        all.add(e);
    }
    std::printf("| %s | entries | deaths | stuck | life lost | lowest life | hits per minute | time |\n"
                "|---|---|---|---|---|---|---|---|\n",
                head);
    for (const Figures& m : groups) m.print();
    if (!results.empty()) all.print();
}

} // namespace

// The tables: a line a map, then a line an area (the maps of one name
// before their number), each in the order first entered, and the whole.
void printTable(const std::vector<EntryResult>& results) {
    printFigures("map", results, [](const EntryResult& e) { return std::string(e.map); });
    std::printf("\n");
    printFigures("area", results, [](const EntryResult& e) {
        std::string map = e.map;
        return map.substr(0, map.rfind('_'));
    });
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
    std::fprintf(stderr, "routebot: %s: %zu of its %zu step comments matched with the itinerary's steps\n",
                 keys.string().c_str(), playtest.stepFrames.size(), after.size());
    return true;
}

} // namespace routebot
