// Input scripts, the text form of what the pad delivered frame by frame:
// lines "A[-B] KEY..." hold the keys from frame A to frame B, key names
// up down left right z x c a s d q w esc space pad0..pad9, '#' comments.
// The headless runner reads them; the window records and replays them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kit {

struct InputScriptLine {
    int first, last; // frames, inclusive
    int padBits;
    bool escape;
};

// Parses a whole script; on a mistake returns false with the line number.
bool parseInputScript(const std::string& text, std::vector<InputScriptLine>& script, std::string& error);
// Plays a script frame by frame: lines sorted once by their first frame, so
// each frame looks only at the lines that hold it and a long route replays
// in time proportional to its length. Frames asked in rising order; an
// earlier frame starts the walk again from the beginning.
class InputScriptCursor {
public:
    explicit InputScriptCursor(std::vector<InputScriptLine> script = {});
    void inputAt(int frame, int& padBits, bool& escape);

private:
    std::vector<InputScriptLine> byFirstFrame;
    size_t nextLine = 0;
    std::vector<InputScriptLine> holding; // lines begun that may still hold
    int lastFrame = 0;
};

// One script line for a stretch of frames holding the same input.
std::string inputScriptLine(int first, int last, int padBits, bool escape);

} // namespace kit
