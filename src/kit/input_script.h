// Input scripts, the text form of what the pad delivered frame by frame:
// lines "A[-B] KEY..." hold the keys from frame A to frame B, key names
// up down left right z x c a s d q w esc space pad0..pad9, '#' comments.
// The headless runner reads them; the window records and replays them.
#pragma once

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
// The pad bits and Escape held in a frame.
void scriptedFrame(const std::vector<InputScriptLine>& script, int frame, int& padBits, bool& escape);
// One script line for a stretch of frames holding the same input.
std::string inputScriptLine(int first, int last, int padBits, bool escape);

} // namespace kit
