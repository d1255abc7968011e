/*
 * Drives modal loops with input scripted per frame, writes script files into the game's text
 * folder, and compares the shown picture with goldens under tests/fixtures/items_h. InputScript
 * puts its state behind the kit's single frame hook, which calls the script once per call and
 * passes the answer on as input; its destructor undoes this. Only one InputScript should therefore
 * be alive at a time. compareWithGolden replaces the picture on the screen while it works.
 */
#include "support/modal_input_h.h"

#include "kit/headless.h"
#include "kit/kit.h"
#include "support/field_harness.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace modal_h {

namespace {

// The count starts at 0 and rises before the script runs, so a script that asks for frames() in
// its first call already reads 1.
struct ScriptState {
    std::function<Held(int)> script;
    int frame = 0;
};
// Lets frames() reach the state that the hook is advancing; it is empty while no script is alive.
std::shared_ptr<ScriptState> activeScript;
// The comparison is strict, so frame 5001 is the first in which Escape is forced.
constexpr int safetyFrameLimit = 5000;

// Copies the pixels, since compareWithGolden needs the game's picture after the golden has taken
// its place on the screen.
std::vector<uint32_t> shownCopy() {
    const uint32_t* p = harness::shownPicture();
    return std::vector<uint32_t>(p, p + kit::screenWidth * kit::screenHeight);
}

} // namespace

InputScript::InputScript(std::function<Held(int)> script) {
    activeScript = std::make_shared<ScriptState>(ScriptState{std::move(script), 0});
    // A second owner beside activeScript: the lambda needs the state on every call, whatever
    // happens to activeScript.
    std::shared_ptr<ScriptState> state = activeScript;
    kit::headless::setFrameHook([state] {
        int frame = state->frame++;
        Held held = state->script(frame);
        // A modal loop that never ends would hang the test: Escape ends it.
        if (frame > safetyFrameLimit) held.escape = true;
        kit::headless::setInput(held.padBits, held.escape);
    });
}

// The hook goes first, so nothing sets new input after the release on the next line.
InputScript::~InputScript() {
    kit::headless::setFrameHook(nullptr);
    kit::headless::setInput(0, false);
    activeScript.reset();
}

int InputScript::frames() const {
    return activeScript ? activeScript->frame : 0;
}

// Ranges include both ends and may overlap; a frame in none of them holds nothing. A single press
// in frame 5 is the range {5, 5}.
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
    // Binary mode writes the bytes unchanged, so the line ends chosen in writeScript reach the
    // file as they are.
    std::ofstream out(folder / utf8Name, std::ios::binary | std::ios::trunc);
    out << bytes;
}

void writeScript(const std::string& utf8Name, const std::vector<std::string>& lines,
                 const std::string& lineEnd) {
    std::string bytes;
    // The line end follows the last line too; an empty list gives an empty file.
    for (const std::string& line : lines) bytes += line + lineEnd;
    writeScriptBytes(utf8Name, bytes);
}

std::vector<std::string> takeSounds() {
    return kit::headless::takeStartedSounds();
}

bool contains(const std::vector<std::string>& sounds, const std::string& name) {
    return std::find(sounds.begin(), sounds.end(), name) != sounds.end();
}

std::string compareWithGolden(const std::string& name, Region region) {
    fs::path golden = fs::path(PORUKANE_SOURCE_DIR) / "tests" / "fixtures" / "items_h" / (name + ".png");
    if (std::getenv("PORUKANE_UPDATE_GOLDEN") != nullptr || !fs::exists(golden)) {
        fs::create_directories(golden.parent_path());
        harness::saveShownPicture(golden.string());
        // The text is not empty, so a run that writes a golden does not count as a match. A later
        // run without the variable compares against it.
        return "golden picture written afresh: " + golden.string();
    }
    // Has to come before the golden is drawn and flipped below.
    std::vector<uint32_t> picture = shownCopy();
    int image = kit::loadImage(golden.c_str());
    if (image <= 0) return "cannot load " + golden.string();
    kit::clearScreen();
    kit::drawImage(0, 0, image, false);
    kit::flip();
    // The image can go once it is drawn and flipped; the comparison reads the screen copy.
    kit::deleteImage(image);
    std::vector<uint32_t> expected = shownCopy();
    int differing = 0, firstX = -1, firstY = -1;
    for (int y = region.y1; y < region.y2; ++y) {
        for (int x = region.x1; x < region.x2; ++x) {
            size_t i = size_t(y) * kit::screenWidth + x;
            if (picture[i] == expected[i]) continue;
            // Rows are scanned from the top and each from the left, so this keeps the topmost
            // differing pixel, leftmost in its row.
            if (differing++ == 0) firstX = x, firstY = y;
        }
    }
    if (differing == 0) return "";
    return std::to_string(differing) + " pixels differ from " + golden.string() + ", first at (" +
           std::to_string(firstX) + ", " + std::to_string(firstY) + ")";
}

} // namespace modal_h
