/*
 * Runs the game's screens on queued input and compares the shown picture with goldens under
 * tests/fixtures/screens_i. Helpers append entries to a queue, and the frame hook, called at the
 * game's frame waits, takes them from the front: comparisons at once, input one entry per wait.
 * runPass advances the main loop, which sets off those waits. The queue, the last result and the
 * wait counter are shared by the whole program and outlive a single test.
 */
#include "support/screen_driver_i.h"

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

namespace screens_i {

namespace {

// A frame's input, or (with a name) a golden comparison at that point.
struct Entry {
    int bits = 0;
    // Decides the kind of entry: the hook compares if it is not empty, and otherwise plays bits.
    std::string golden;
};
std::deque<Entry> queue;
std::string goldenResult;
// Only waits with nothing queued count. From the 3001st in a row Escape is held, until an input
// entry is taken and resets the count.
int emptyWaits = 0;
bool hooked = false;
// A modal loop waiting for a press that never comes would hang the test;
// Escape ends it.
constexpr int emptyWaitLimit = 3000;

void installHook() {
    // The hook is set once and stays for the rest of the program, so every entry point can call
    // this freely.
    if (hooked) return;
    hooked = true;
    kit::headless::setFrameHook([] {
        int bits = 0;
        // Runs before this wait's input is taken, so the comparison sees the picture that followed
        // the entries queued ahead of it.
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
        // Escape travels in the same number as the pad bits but goes to the kit as a separate
        // flag, so it is masked out here.
        kit::headless::setInput(bits & ~escapeBit, (bits & escapeBit) != 0);
    });
}

std::vector<uint32_t> shownCopy() {
    const uint32_t* p = harness::shownPicture();
    return std::vector<uint32_t>(p, p + kit::screenWidth * kit::screenHeight);
}

} // namespace

void hold(int bits, int frames) {
    installHook();
    for (int i = 0; i < frames; ++i) queue.push_back(Entry{bits, ""});
}

void press(int bits) {
    hold(bits, 1);
    // The empty frame releases the buttons, so two presses in a row stay two presses and do not
    // merge into one long hold.
    hold(0, 1);
}

void idle(int frames) {
    hold(0, frames);
}

void clearQueue() {
    queue.clear();
}

// Pending comparisons are counted too, though they take no frame.
int queuedFrames() {
    return static_cast<int>(queue.size());
}

void compareGoldenHere(const std::string& name) {
    installHook();
    // Replaces the result of any earlier comparison, so a stale match cannot be read before this
    // one is made.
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
    // One pass may take several entries, if the game waits for several frames inside it.
    do runPass();
    while (!queue.empty());
}

std::string compareWithGolden(const std::string& name) {
    fs::path folder = fs::path(PORUKANE_SOURCE_DIR) / "tests" / "fixtures" / "screens_i";
    fs::path golden = folder / (name + ".png");
    // A missing golden is written from the shown picture and gives an empty result, just as a
    // requested update does.
    if (std::getenv("PORUKANE_UPDATE_GOLDEN") != nullptr || !fs::exists(golden)) {
        fs::create_directories(folder);
        return harness::saveShownPicture(golden.string()) ? "" : "could not write " + golden.string();
    }
    // Copied first, because showing the golden below overwrites the game's picture.
    std::vector<uint32_t> picture = shownCopy();
    int image = kit::loadImage(golden.c_str());
    if (image <= 0) return "cannot load " + golden.string();
    // The golden is drawn without blending on a cleared screen, so the state the game left behind
    // does not alter its pixels.
    kit::setBlend(kit::Blend::None, 0);
    kit::clearScreen();
    kit::drawImage(0, 0, image, false);
    kit::flip();
    kit::deleteImage(image);
    std::vector<uint32_t> expected = shownCopy();
    int differing = 0, first = -1;
    for (size_t i = 0; i < picture.size(); ++i) {
        if (picture[i] == expected[i]) continue;
        // The index doubles as the position: at a width of 640, 1283 is reported as (3, 2), the
        // remainder and the quotient.
        if (first < 0) first = static_cast<int>(i);
        ++differing;
    }
    if (differing == 0) return "";
    return std::to_string(differing) + " pixels differ from " + golden.string() + ", the first at (" +
           std::to_string(first % kit::screenWidth) + ", " + std::to_string(first / kit::screenWidth) + ")";
}

} // namespace screens_i
