#include "runner_options.h"

#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

struct KeyName {
    const char* name;
    int bits;
    bool escape;
};

// Escape is button 8 and also the quit key.
constexpr KeyName keyNames[] = {
    {"down", 1, false}, {"left", 2, false}, {"right", 4, false}, {"up", 8, false},       {"z", 16, false},
    {"x", 32, false},   {"c", 64, false},   {"a", 128, false},   {"s", 256, false},      {"d", 512, false},
    {"q", 1024, false}, {"w", 2048, false}, {"esc", 4096, true}, {"space", 8192, false},
};

bool parseInt(const std::string& text, long long low, long long high, long long& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty() && value >= low && value <= high;
}

bool parseKey(std::string word, ScriptLine& line) {
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const KeyName& key : keyNames) {
        if (word == key.name) {
            line.padBits |= key.bits;
            line.escape = line.escape || key.escape;
            return true;
        }
    }
    long long button = 0;
    if (word.size() == 4 && word.compare(0, 3, "pad") == 0 && parseInt(word.substr(3), 0, 9, button)) {
        line.padBits |= 16 << button;
        return true;
    }
    return false;
}

bool parseFrameRange(const std::string& word, ScriptLine& line) {
    size_t dash = word.find('-');
    long long first = 0, last = 0;
    if (!parseInt(word.substr(0, dash), 1, INT32_MAX, first)) return false;
    last = first;
    if (dash != std::string::npos && !parseInt(word.substr(dash + 1), first, INT32_MAX, last)) return false;
    line.first = static_cast<int>(first);
    line.last = static_cast<int>(last);
    return true;
}

std::string absolute(const std::string& path) {
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(path, ec);
    return ec ? path : full.string();
}

bool readWholeFile(const std::string& path, std::string& text) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::ostringstream contents;
    contents << file.rdbuf();
    text = contents.str();
    return true;
}

} // namespace

bool parseInputScript(const std::string& text, std::vector<ScriptLine>& script, std::string& error) {
    std::istringstream lines(text);
    std::string raw;
    for (int number = 1; std::getline(lines, raw); ++number) {
        std::string content = raw.substr(0, raw.find('#'));
        std::istringstream words(content);
        std::string word;
        if (!(words >> word)) continue;
        ScriptLine line{0, 0, 0, false};
        if (!parseFrameRange(word, line)) {
            error = "input script line " + std::to_string(number) + ": bad frame range '" + word + "'";
            return false;
        }
        while (words >> word) {
            if (!parseKey(word, line)) {
                error = "input script line " + std::to_string(number) + ": unknown key '" + word + "'";
                return false;
            }
        }
        script.push_back(line);
    }
    return true;
}

void scriptedInput(const std::vector<ScriptLine>& script, int frame, int& padBits, bool& escape) {
    padBits = 0;
    escape = false;
    for (const ScriptLine& line : script) {
        if (frame < line.first || frame > line.last) continue;
        padBits |= line.padBits;
        escape = escape || line.escape;
    }
}

bool parseRunnerOptions(int argc, char** argv, RunnerOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool takesValue = arg == "--dir" || arg == "--frames" || arg == "--input" || arg == "--seed" ||
                          arg == "--shot" || arg == "--trace" || arg == "--check";
        if (arg == "--state") {
            options.printState = true;
            continue;
        }
        if (!takesValue) {
            error = "unknown argument '" + arg + "'";
            return false;
        }
        if (i + 1 >= argc) {
            error = arg + " needs a value";
            return false;
        }
        std::string value = argv[++i];
        long long number = 0;
        if (arg == "--dir") {
            options.gameFolder = value;
        } else if (arg == "--frames") {
            if (!parseInt(value, 1, INT32_MAX - 1, number)) {
                error = "--frames needs a positive number, not '" + value + "'";
                return false;
            }
            options.frameLimit = static_cast<int>(number);
        } else if (arg == "--seed") {
            if (!parseInt(value, 0, UINT32_MAX, number)) {
                error = "--seed needs a number 0..4294967295, not '" + value + "'";
                return false;
            }
            options.seed = static_cast<uint32_t>(number);
        } else if (arg == "--shot") {
            size_t colon = value.find(':');
            if (colon == std::string::npos || colon + 1 == value.size() ||
                !parseInt(value.substr(0, colon), 1, INT32_MAX, number)) {
                error = "--shot needs N:FILE.png, not '" + value + "'";
                return false;
            }
            options.shots.push_back({static_cast<int>(number), absolute(value.substr(colon + 1))});
        } else if (arg == "--trace") {
            options.traceFile = absolute(value);
        } else if (arg == "--input") {
            std::string text;
            if (!readWholeFile(value, text)) {
                error = "cannot read the input script '" + value + "'";
                return false;
            }
            if (!parseInputScript(text, options.script, error)) return false;
        } else if (arg == "--check") {
            std::string text;
            if (!readWholeFile(value, text)) {
                error = "cannot read the checkpoint file '" + value + "'";
                return false;
            }
            if (!parseCheckpoints(text, options.checkpoints, error)) return false;
        }
    }
    if (options.gameFolder.empty()) {
        error = "--dir GAMEFOLDER is required";
        return false;
    }
    return true;
}
