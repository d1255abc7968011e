// The command line of porukane-headless; the input script it reads is the
// kit's (kit/input_script.h).
#pragma once

#include "route_check.h"

#include "frame/language.h"
#include "kit/input_script.h"

#include <cstdint>
#include <string>
#include <vector>

struct ShotRequest {
    int frame;
    std::string file; // absolute
};

struct RunnerOptions {
    std::string gameFolder;
    int frameLimit = 0;                       // 0 = until the game quits
    std::vector<kit::InputScriptLine> script; // --input
    uint32_t seed = 0;
    std::vector<ShotRequest> shots;
    std::string traceFile; // absolute; empty = no trace
    bool printState = false;
    std::vector<Checkpoint> checkpoints; // --check
    bool languageChosen = false;         // --lang: overrides config.ini for the run
    Language language = Language::japanese;
};

// Parses the command line (and reads the input script). On a mistake
// returns false with a message in error.
bool parseRunnerOptions(int argc, char** argv, RunnerOptions& options, std::string& error);
