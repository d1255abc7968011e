// Reading and writing input script lines.
#include "kit/input_script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <sstream>

namespace kit {
namespace {

// Turns script text into pad bits and an Escape flag for each frame, and writes such input back as
// text. parseInputScript fills one InputScriptLine per line that has words, through
// parseFrameRange and parseKey. InputScriptCursor then merges the lines that cover the frame asked
// for. Reading and writing share the keyNames table, so a name changed there changes in both
// directions.
struct KeyName {
    const char* name;
    int bits;
    bool escape;
};

// Escape is button 8 and also the quit key; in the order lines are written.
constexpr KeyName keyNames[] = {
    {"up", 8, false},   {"down", 1, false}, {"left", 2, false},  {"right", 4, false},    {"z", 16, false},
    {"x", 32, false},   {"c", 64, false},   {"a", 128, false},   {"s", 256, false},      {"d", 512, false},
    {"q", 1024, false}, {"w", 2048, false}, {"esc", 4096, true}, {"space", 8192, false},
};
constexpr int escapeButtonBit = 4096;
constexpr int lastButton = 9;

// The whole text must be the number: "12x" fails because from_chars stops before its end. value
// may already be overwritten when the range check fails.
bool parseInt(const std::string& text, long long low, long long high, long long& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty() && value >= low && value <= high;
}

bool parseKey(std::string word, InputScriptLine& line) {
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const KeyName& key : keyNames) {
        if (word == key.name) {
            line.padBits |= key.bits;
            line.escape = line.escape || key.escape;
            return true;
        }
    }
    long long button = 0;
    // Four characters leave room for one digit, so "pad10" is an unknown key. "pad3" gives 16 << 3
    // = 128, the same bit as "a"; "pad8" sets 4096 but not the Escape flag.
    if (word.size() == 4 && word.compare(0, 3, "pad") == 0 &&
        parseInt(word.substr(3), 0, lastButton, button)) {
        line.padBits |= 16 << button;
        return true;
    }
    return false;
}

bool parseFrameRange(const std::string& word, InputScriptLine& line) {
    size_t dash = word.find('-');
    long long first = 0, last = 0;
    if (!parseInt(word.substr(0, dash), 1, INT32_MAX, first)) return false;
    last = first;
    // Using first as the lower bound refuses a backward range such as "7-3"; "5-" fails on its
    // empty end.
    if (dash != std::string::npos && !parseInt(word.substr(dash + 1), first, INT32_MAX, last)) return false;
    line.first = static_cast<int>(first);
    line.last = static_cast<int>(last);
    return true;
}

} // namespace

bool parseInputScript(const std::string& text, std::vector<InputScriptLine>& script, std::string& error) {
    std::istringstream lines(text);
    std::string raw;
    for (int number = 1; std::getline(lines, raw); ++number) {
        // Without a '#', find returns npos and substr keeps the whole line.
        std::istringstream words(raw.substr(0, raw.find('#')));
        std::string word;
        if (!(words >> word)) continue;
        InputScriptLine line{0, 0, 0, false};
        if (!parseFrameRange(word, line)) {
            error = "line " + std::to_string(number) + ": bad frame range '" + word + "'";
            return false;
        }
        while (words >> word) {
            if (!parseKey(word, line)) {
                error = "line " + std::to_string(number) + ": unknown key '" + word + "'";
                return false;
            }
        }
        // Lines are appended, so those before a mistake stay in script when a later one fails.
        script.push_back(line);
    }
    return true;
}

InputScriptCursor::InputScriptCursor(std::vector<InputScriptLine> script) : byFirstFrame(std::move(script)) {
    // inputAt stops at the first line that begins later, so it relies on this order.
    std::stable_sort(byFirstFrame.begin(), byFirstFrame.end(),
                     [](const InputScriptLine& a, const InputScriptLine& b) { return a.first < b.first; });
}

void InputScriptCursor::inputAt(int frame, int& padBits, bool& escape) {
    if (frame < lastFrame) {
        nextLine = 0;
        holding.clear();
    }
    lastFrame = frame;
    while (nextLine < byFirstFrame.size() && byFirstFrame[nextLine].first <= frame)
        holding.push_back(byFirstFrame[nextLine++]);
    // Dropping comes after adding: on a jump from frame 2 to 50, a line "10-20" is added above and
    // removed here.
    std::erase_if(holding, [frame](const InputScriptLine& line) { return line.last < frame; });
    padBits = 0;
    escape = false;
    for (const InputScriptLine& line : holding) {
        padBits |= line.padBits;
        escape = escape || line.escape;
    }
}

std::string inputScriptLine(int first, int last, int padBits, bool escape) {
    std::string line = std::to_string(first);
    if (last != first) line += "-" + std::to_string(last);
    for (const KeyName& key : keyNames) {
        // "esc" follows the flag, not bit 4096: bits 4097 without Escape on frame 5 give "5 down
        // pad8".
        if (key.escape ? !escape : (padBits & key.bits) == 0) continue;
        line += std::string(" ") + key.name;
    }
    // Button 8 from a pad, without the Escape key.
    if (!escape && (padBits & escapeButtonBit) != 0) line += " pad8";
    return line;
}

} // namespace kit
