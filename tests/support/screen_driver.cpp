/*
 * Queues input and golden comparisons, and lets the kit's frame hook work them off while the game
 * runs. Each call of the hook takes one input entry, first making any comparisons queued ahead of
 * it. hold, press and idle fill the queue; runPass and its relatives run the main loop, whose
 * frame waits empty it. The queue and the last result are shared by the whole program, so a test
 * should clear the queue before it starts.
 */
#include "support/screen_driver.h"
#include "support/golden_picture.h"

#include "frame/loop.h"
#include "game/startup.h"
#include "kit/headless.h"
#include "kit/kit.h"
#include "support/field_harness.h"

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace screen_driver {

namespace {

// A frame's input, or (with a name) a golden comparison at that point.
struct Entry {
    int bits = 0;
    // An empty name marks an input entry; with a name, bits is not used.
    std::string golden;
};
std::deque<Entry> queue;
std::string goldenResult;
// Counts waits in a row without queued input; taking an input entry sets it back to 0.
int emptyWaits = 0;
bool hooked = false;
// A modal loop waiting for a press that never comes would hang the test;
// Escape ends it.
constexpr int emptyWaitLimit = 3000;

void installHook() {
    if (hooked) return;
    hooked = true;
    kit::headless::setFrameHook([] {
        int bits = 0;
        // Comparisons use up no frame, and several in a row are made in the same wait. Each
        // overwrites goldenResult, so read it before the next one is reached.
        while (!queue.empty() && !queue.front().golden.empty()) {
            goldenResult = compareWithGolden(queue.front().golden);
            queue.pop_front();
        }
        if (!queue.empty()) {
            bits = queue.front().bits;
            queue.pop_front();
            emptyWaits = 0;
        } else if (++emptyWaits > emptyWaitLimit) {
            bits = escapeBit;
        }
        kit::headless::setInput(bits & ~escapeBit, (bits & escapeBit) != 0);
    });
}

} // namespace

void hold(int bits, int frames) {
    installHook();
    for (int i = 0; i < frames; ++i) queue.push_back(Entry{bits, ""});
}

void press(int bits) {
    hold(bits, 1);
    hold(0, 1);
}

void idle(int frames) {
    hold(0, frames);
}

void clearQueue() {
    queue.clear();
}

int queuedFrames() {
    return static_cast<int>(queue.size());
}

void compareGoldenHere(const std::string& name) {
    installHook();
    // Stays until the hook gets to the entry, so a comparison that was never made cannot pass for
    // a match.
    goldenResult = "not reached";
    queue.push_back(Entry{0, name});
}

const std::string& goldenHereResult() {
    return goldenResult;
}

void runPass() {
    installHook();
    runMainLoopPass();
    checkQuit();
}

void runPasses(int count) {
    for (int i = 0; i < count; ++i) runPass();
}

void runQueued() {
    do runPass();
    while (!queue.empty());
}

std::string compareWithGolden(const std::string& name) {
    return golden::compareShownPicture("screens/" + name);
}

} // namespace screen_driver
