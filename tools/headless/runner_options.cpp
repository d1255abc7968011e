/*
 * Turns the argument list into a filled options structure, or into one message saying what is
 * wrong with it. A single loop takes the arguments from left to right and stops at the first
 * mistake, so the options may be partly filled when parsing fails. Script and checkpoint files are
 * read and parsed during the loop, while shot and trace paths are only made absolute for later
 * use.
 */
#include "runner_options.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The whole text must be one decimal number: "12x" stops before the end and fails, as do a leading
// space or plus sign. The value may already be overwritten when the range test fails.
bool parseInt(const std::string& text, long long low, long long high, long long& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty() && value >= low && value <= high;
}

// Resolves against the folder current during parsing, so a later change of folder does not move
// the output. If that fails, the path stays as given.
std::string absolute(const std::string& path) {
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(path, ec);
    return ec ? path : full.string();
}

// Binary mode keeps line endings as they are in the file. An empty file succeeds with empty text.
bool readWholeFile(const std::string& path, std::string& text) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::ostringstream contents;
    contents << file.rdbuf();
    text = contents.str();
    return true;
}

} // namespace

bool parseRunnerOptions(int argc, char** argv, RunnerOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // A new option with a value must be added both here and in the chain below; if it is only
        // here, its value is swallowed silently.
        bool takesValue = arg == "--dir" || arg == "--frames" || arg == "--input" || arg == "--seed" ||
                          arg == "--shot" || arg == "--trace" || arg == "--check" || arg == "--lang";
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
            // The first colon splits, so "60:C:/a.png" gives frame 60 and file "C:/a.png"; "60:"
            // and ":a.png" are refused.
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
            if (!kit::parseInputScript(text, options.script, error)) {
                error = "input script " + error;
                return false;
            }
        } else if (arg == "--lang") {
            if (!languageFromCode(value, options.language)) {
                error = "--lang takes en or ja, not '" + value + "'";
                return false;
            }
            // Tells an explicit "--lang ja" from the default, which is Japanese too.
            options.languageChosen = true;
        } else if (arg == "--check") {
            std::string text;
            if (!readWholeFile(value, text)) {
                error = "cannot read the checkpoint file '" + value + "'";
                return false;
            }
            if (!parseCheckpoints(text, options.checkpoints, error)) return false;
        }
    }
    // Tested after the loop because --dir may stand anywhere among the arguments.
    if (options.gameFolder.empty()) {
        error = "--dir GAMEFOLDER is required";
        return false;
    }
    return true;
}
