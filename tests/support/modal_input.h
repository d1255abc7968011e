// Helpers for driving modal sequences (windows, questions, the shop) in
// headless mode: input chosen frame by frame inside any frame loop, script
// files written as the game keeps them, and golden pictures.
#pragma once

#include "support/golden_picture.h"

#include <functional>
#include <string>
#include <vector>

namespace modal {

// What to hold in one frame.
struct Held {
    int padBits = 0;
    bool escape = false;
};

// While alive, every frame wait of the game (main loop, transitions, modal
// loops) asks script for the input of the coming frame; frame counts from 0
// at construction.
class InputScript {
public:
    explicit InputScript(std::function<Held(int frame)> script);
    ~InputScript();
    InputScript(const InputScript&) = delete;
    InputScript& operator=(const InputScript&) = delete;
    int frames() const;
};

// Holds bits in the frames listed as [first, last] ranges, nothing else.
std::function<Held(int)> pressIn(std::vector<std::pair<int, int>> ranges, int bits);

// Writes gameDir/text/<utf8Name> with the lines each ended by CR LF. The
// lines are Shift-JIS, as plain literals of the test sources are.
void writeScript(const std::string& utf8Name, const std::vector<std::string>& lines,
                 const std::string& lineEnd = "\r\n");
// Raw bytes as gameDir/text/<utf8Name>.
void writeScriptBytes(const std::string& utf8Name, const std::string& bytes);

// The sounds started since the last call (file names).
std::vector<std::string> takeSounds();
bool contains(const std::vector<std::string>& sounds, const std::string& name);

// Compares the shown picture inside region with the golden window picture
// tests/golden/windows/<name>.png (see golden::compareShownPicture).
std::string compareWithGolden(const std::string& name, golden::Region region = {});

} // namespace modal
