/*
 * Feeds scripted input to the game through the kit's headless frame hook, and adds helpers for
 * script files, started sounds and golden window pictures. An InputScript installs the hook when
 * built; each call of the hook asks the script for one frame's input and hands it to the kit,
 * until the destructor removes the hook. The hook and the active state are shared by the whole
 * program, so only one InputScript should be alive at a time.
 */
#include "support/modal_input.h"
#include "support/golden_picture.h"

#include "kit/headless.h"
#include "kit/kit.h"
#include "support/field_harness.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace modal {

namespace {

// frame is the number the next call will pass to the script, and so also the count of frames
// already asked for.
struct ScriptState {
    std::function<Held(int)> script;
    int frame = 0;
};
std::shared_ptr<ScriptState> activeScript;
// Frames 0 to 5000 follow the script alone; from 5001 on Escape is held in addition to the
// script's pad bits.
constexpr int safetyFrameLimit = 5000;

} // namespace

InputScript::InputScript(std::function<Held(int)> script) {
    activeScript = std::make_shared<ScriptState>(ScriptState{std::move(script), 0});
    // The hook keeps its own share of the state, so the state lives as long as the hook does.
    std::shared_ptr<ScriptState> state = activeScript;
    kit::headless::setFrameHook([state] {
        int frame = state->frame++;
        Held held = state->script(frame);
        // A modal loop that never ends would hang the test: Escape ends it.
        if (frame > safetyFrameLimit) held.escape = true;
        kit::headless::setInput(held.padBits, held.escape);
    });
}

InputScript::~InputScript() {
    kit::headless::setFrameHook(nullptr);
    // Input set by the last frame would otherwise stay held after the script is gone.
    kit::headless::setInput(0, false);
    activeScript.reset();
}

int InputScript::frames() const {
    return activeScript ? activeScript->frame : 0;
}

// Both ends of a range count: {3, 3} and {10, 12} hold bits in frames 3, 10, 11 and 12. The ranges
// are captured by copy, so the result may outlive the call.
std::function<Held(int)> pressIn(std::vector<std::pair<int, int>> ranges, int bits) {
    return [ranges, bits](int frame) {
        for (auto [first, last] : ranges)
            if (frame >= first && frame <= last) return Held{bits, false};
        return Held{};
    };
}

void writeScriptBytes(const std::string& utf8Name, const std::string& bytes) {
    fs::path folder = fs::path(harness::gameFolder()) / "text";
    fs::create_directories(folder);
    std::ofstream out(folder / utf8Name, std::ios::binary | std::ios::trunc);
    out << bytes;
}

void writeScript(const std::string& utf8Name, const std::vector<std::string>& lines,
                 const std::string& lineEnd) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + lineEnd;
    writeScriptBytes(utf8Name, bytes);
}

std::vector<std::string> takeSounds() {
    return kit::headless::takeStartedSounds();
}

bool contains(const std::vector<std::string>& sounds, const std::string& name) {
    return std::find(sounds.begin(), sounds.end(), name) != sounds.end();
}

std::string compareWithGolden(const std::string& name, golden::Region region) {
    return golden::compareShownPicture("windows/" + name, region);
}

} // namespace modal
