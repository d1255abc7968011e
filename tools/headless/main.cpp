// porukane-headless: the real game with no window and no sound output, a
// virtual clock and scripted input; writes screenshots, a per-frame trace and
// the final state.
#include "route_check.h"
#include "runner_options.h"

#include "enemies/enemies.h"
#include "frame/game_state.h"
#include "game/startup.h"
#include "hero/player_state.h"
#include "kit/headless.h"
#include "kit/input_script.h"
#include "kit/system.h"
#include "persist/save_slots.h"
#include "world/area.h"
#include "world/tile_map.h"
#include "world/world_flags.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Runs the game from start to exit under scripted input and reports on its frames. main reads the
// options, opens the trace, enters the game folder, installs onFrameWait as the frame hook and
// hands control to the game. Each frame wait then calls back: the hook finishes the frame before
// (screenshots, trace line, checkpoints) and sets the input of the next one. The single Runner
// object carries the frame count, the open trace and the failure count between those calls. The
// exit status is 0, 1 when the game cannot start, 2 for bad arguments or paths, or 3 when a
// checkpoint failed.
constexpr int badUsage = 2;
constexpr int startFailed = 1;
constexpr int checkpointsFailed = 3;

const char* const usage =
    "usage: porukane-headless --dir GAMEFOLDER [--frames N] [--input FILE] [--seed S]\n"
    "                         [--shot N:FILE.png]... [--trace FILE] [--state] [--check FILE]\n"
    "                         [--lang en|ja]\n"
    "without --frames the game runs until it quits\n";

struct Runner {
    RunnerOptions options;
    kit::InputScriptCursor input;
    int waits = 0;         // frame waits so far; frame k begins with wait k
    int finishedFrame = 0; // last frame whose outputs were written
    // Set in the wait that asks the game to close. From then on no further frame is written, and
    // main leaves out its own last finishFrame and printState.
    bool limitReached = false;
    bool statePrinted = false;
    bool quit = false; // the game ended itself: its last frame is being finished
    // Counts checkpoints, not single expectations: a checkpoint with three wrong values adds 1.
    int checkpointFailures = 0;
    std::FILE* trace = nullptr;
};

Runner runner;

// Map and area names hold no backslash, so the kit's path conversion is a
// plain Shift-JIS to UTF-8 conversion for them.
std::string utf8(const TextBuffer& sjis) {
    return kit::nativePath(sjis.text());
}

std::string jsonText(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

void writeTraceHeader() {
    std::fputs(
        "frame\tscene\tmap\tx\ty\tvx\tvy\tairborne\tlife\tmagic\tcoins\tkeys\tenemies\tsounds\tmusic\n",
        runner.trace);
}

void writeTraceLine(int frame) {
    std::string sounds;
    // The list of started sounds is fetched before the check for a trace, so runs without a trace
    // fetch it once per finished frame too.
    for (const std::string& name : kit::headless::takeStartedSounds())
        sounds += (sounds.empty() ? "" : ",") + name;
    if (!runner.trace) return;
    std::string music = kit::headless::playingMusic();
    // An empty map, sound list or music is written as "-", so no column is blank. The temporary
    // strings behind c_str() live until the whole call has ended.
    std::fprintf(runner.trace, "%d\t%d\t%s\t%d\t%d\t%.3f\t%.3f\t%d\t%d\t%.2f\t%d\t%d\t%d\t%s\t%s\n", frame,
                 game.scene, area.mapName.empty() ? "-" : utf8(area.mapName).c_str(), player.x, player.y,
                 player.vx, player.vy, player.airborne, player.life, player.magic, player.coins, player.keys,
                 enemyCount, sounds.empty() ? "-" : sounds.c_str(), music.empty() ? "-" : music.c_str());
}

// Returns the indices of the owned items in ascending order, not the stored values; a route file
// has to list them in that same order.
std::vector<int> ownedItems() {
    std::vector<int> items;
    for (int i = 0; i < ownedItemCount; ++i)
        if (player.ownedItem[i] != 0) items.push_back(i);
    return items;
}

std::vector<int> beatenBosses() {
    std::vector<int> bosses;
    for (int i = 0; i < bossCount; ++i)
        if (worldFlags.bossDefeated[i] != 0) bosses.push_back(i);
    return bosses;
}

std::string jsonList(const std::vector<int>& values) {
    std::string text = "[";
    for (size_t i = 0; i < values.size(); ++i) text += (i ? ", " : "") + std::to_string(values[i]);
    return text + "]";
}

RouteSnapshot takeSnapshot() {
    RouteSnapshot snapshot;
    snapshot.scene = game.scene;
    snapshot.map = utf8(area.mapName);
    snapshot.x = player.x;
    snapshot.y = player.y;
    snapshot.life = player.life;
    snapshot.coins = player.coins;
    snapshot.keys = player.keys;
    snapshot.items = ownedItems();
    snapshot.shotLevels.assign(player.shotLevel, player.shotLevel + shotKindCount);
    snapshot.bosses = beatenBosses();
    snapshot.music = kit::headless::playingMusic();
    snapshot.quit = runner.quit;
    // A slot that cannot be read gets no entry in savedItems. The comparison then shows "no save",
    // which differs from a save with no items, shown as "-".
    for (int slot = 1; slot <= 3; ++slot) {
        std::vector<int> owned;
        if (readSavedOwnedItems(slot, owned)) snapshot.savedItems[slot] = owned;
    }
    return snapshot;
}

void reportCheckpoint(const Checkpoint& checkpoint, const std::vector<std::string>& failures) {
    std::fprintf(stderr, "checkpoint %s (frame %d): %s\n", checkpoint.name.c_str(), checkpoint.frame,
                 failures.empty() ? "ok" : "FAILED");
    for (const std::string& failure : failures) std::fprintf(stderr, "    %s\n", failure.c_str());
    if (!failures.empty()) ++runner.checkpointFailures;
}

// Several checkpoints may name the same frame; each is compared with a snapshot of its own.
void checkFrame(int frame) {
    for (const Checkpoint& checkpoint : runner.options.checkpoints)
        if (checkpoint.frame == frame)
            reportCheckpoint(checkpoint, checkCheckpoint(checkpoint, takeSnapshot()));
}

// Checkpoints after the last frame the game ran are failures too.
void reportUnreachedCheckpoints() {
    for (const Checkpoint& checkpoint : runner.options.checkpoints)
        if (checkpoint.frame > runner.finishedFrame)
            reportCheckpoint(checkpoint, {"not reached: the run ended after frame " +
                                          std::to_string(runner.finishedFrame)});
}

int exitStatus() {
    return runner.checkpointFailures > 0 ? checkpointsFailed : 0;
}

// A picture that cannot be written is reported on stderr but leaves the exit status as it is.
void writeShots(int frame) {
    for (const ShotRequest& shot : runner.options.shots) {
        if (shot.frame != frame) continue;
        if (!kit::headless::saveShownPicture(shot.file))
            std::fprintf(stderr, "porukane-headless: cannot write %s\n", shot.file.c_str());
    }
}

bool shotWanted(int frame) {
    for (const ShotRequest& shot : runner.options.shots)
        if (shot.frame == frame) return true;
    return false;
}

// The picture of a frame is the one shown when the next frame begins (or
// when the game ends).
void finishFrame(int frame) {
    writeShots(frame);
    writeTraceLine(frame);
    checkFrame(frame);
    // Set last, once all outputs of the frame are done. printState and reportUnreachedCheckpoints
    // read it, so both have to run after the last finishFrame.
    runner.finishedFrame = frame;
}

void printState(bool quit) {
    if (!runner.options.printState || runner.statePrinted) return;
    runner.statePrinted = true;
    std::printf(
        "{\"frame\": %d, \"scene\": %d, \"quit\": %s, \"map\": %s, \"areaName\": %s, \"mapWidth\": %d, "
        "\"player\": {\"x\": %d, \"y\": %d, \"life\": %d, \"maxLife\": %d, \"magic\": %.2f, "
        "\"maxMagic\": %d, \"coins\": %d, \"keys\": %d, \"shotKind\": %d, \"gameOver\": %d, "
        "\"shotLevels\": %s, \"items\": %s}, \"enemyCount\": %d, \"currentSlot\": %d, \"music\": %s, "
        "\"bossesDefeated\": %s}\n",
        runner.finishedFrame, game.scene, quit ? "true" : "false", jsonText(utf8(area.mapName)).c_str(),
        jsonText(utf8(area.areaName)).c_str(), map.width, player.x, player.y, player.life, player.maxLife,
        player.magic, player.maxMagic, player.coins, player.keys, player.shotKind, player.gameOver,
        jsonList(std::vector<int>(player.shotLevel, player.shotLevel + shotKindCount)).c_str(),
        jsonList(ownedItems()).c_str(), enemyCount, currentSlot,
        jsonText(kit::headless::playingMusic()).c_str(), jsonList(beatenBosses()).c_str());
    std::fflush(stdout);
}

void closeTrace() {
    if (runner.trace) std::fclose(runner.trace);
    runner.trace = nullptr;
}

// Runs inside every frame wait: finishes the frame before and sets the
// input of the coming one.
void onFrameWait() {
    // With a limit of 3, wait 1 sets the input of frame 1, waits 2 and 3 finish frames 1 and 2,
    // and wait 4 finishes frame 3 and asks the game to close. A fifth wait would end the process.
    int frame = ++runner.waits;
    int limit = runner.options.frameLimit;
    if (runner.limitReached) {
        // The game ran on after the close request (a loop of its own that
        // does not check for it): everything is written, so stop here.
        closeTrace();
        reportUnreachedCheckpoints();
        std::fflush(stdout);
        // _Exit runs no destructors or exit handlers and need not flush open streams, which is why
        // the trace is closed and stdout flushed first.
        std::_Exit(exitStatus());
    }
    // The first wait has no frame before it, so there is nothing to finish yet.
    if (frame > 1) finishFrame(frame - 1);
    // A limit of 0 or less never stops the run; it then lasts until the game quits.
    if (limit > 0 && frame - 1 >= limit) {
        runner.limitReached = true;
        printState(false);
        // Pad and escape are released so that the last scripted keys are not still held while the
        // game closes.
        kit::headless::setInput(0, false);
        kit::headless::requestClose();
        return;
    }
    int padBits = 0;
    bool escape = false;
    runner.input.inputAt(frame, padBits, escape);
    // Has to come after finishFrame, which saves the picture of the frame before, and ahead of the
    // coming frame, whose picture is saved in the next wait.
    kit::headless::keepShownPictures(shotWanted(frame));
    kit::headless::setInput(padBits, escape);
}

bool enterGameFolder(const std::string& folder, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        error = "the game folder '" + folder + "' does not exist or is no folder";
        return false;
    }
    // Opening a listing tests that the folder can be read, since changing into a folder can
    // succeed without that right. Both steps use the path as given, so a relative one is resolved
    // before the working folder changes.
    std::filesystem::directory_iterator listing(folder, ec);
    if (!ec) std::filesystem::current_path(folder, ec);
    if (ec) {
        error = "cannot read the game folder '" + folder + "': " + ec.message();
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::string error;
    if (!parseRunnerOptions(argc, argv, runner.options, error)) {
        std::fprintf(stderr, "porukane-headless: %s\n%s", error.c_str(), usage);
        return badUsage;
    }
    // Opened before the working folder changes, so a relative trace path counts from the folder
    // the program was started in.
    if (!runner.options.traceFile.empty()) {
        runner.trace = std::fopen(runner.options.traceFile.c_str(), "w");
        if (!runner.trace) {
            std::fprintf(stderr, "porukane-headless: cannot write the trace '%s'\n",
                         runner.options.traceFile.c_str());
            return badUsage;
        }
        writeTraceHeader();
    }
    if (!enterGameFolder(runner.options.gameFolder, error)) {
        std::fprintf(stderr, "porukane-headless: %s\n", error.c_str());
        closeTrace();
        return badUsage;
    }
    runner.input = kit::InputScriptCursor(runner.options.script);
    kit::headless::enable(runner.options.seed);
    // Pictures are copied only in the frames whose screenshots are written.
    kit::headless::keepShownPictures(false);
    // Installed before startGame, so any frame wait made during startup is counted and gets
    // scripted input as well.
    kit::headless::setFrameHook(onFrameWait);
    // Without a language option languageThisRun keeps its value. The choice is made before
    // startGame so that startup already sees it.
    if (runner.options.languageChosen) languageThisRun = runner.options.language == Language::english ? 1 : 0;
    if (startGame() != 0) {
        std::fprintf(stderr, "porukane-headless: the game could not start\n");
        closeTrace();
        return startFailed;
    }
    runMainLoop();
    // The game quit by itself, so no later wait will finish the frame in progress; that is done
    // here. quit is set first because takeSnapshot copies it, and a "quit" checkpoint on this
    // frame depends on it. With no waits at all there is no frame to finish, and the state shows
    // frame 0.
    if (!runner.limitReached) {
        runner.quit = true;
        if (runner.waits > 0) finishFrame(runner.waits);
        printState(true);
    }
    closeTrace();
    // Runs after the last finishFrame; earlier, a checkpoint on the final frame would be reported
    // as not reached.
    reportUnreachedCheckpoints();
    shutDownGame();
    return exitStatus();
}
