// The command line and the input script of porukane-headless.
#pragma once

#include "route_check.h"

#include <cstdint>
#include <string>
#include <vector>

struct ScriptLine {
    int first, last; // frames, inclusive
    int padBits;
    bool escape;
};

struct ShotRequest {
    int frame;
    std::string file; // absolute
};

struct RunnerOptions {
    std::string gameFolder;
    int frameLimit = 0; // 0 = until the game quits
    std::vector<ScriptLine> script;
    uint32_t seed = 0;
    std::vector<ShotRequest> shots;
    std::string traceFile; // absolute; empty = no trace
    bool printState = false;
    std::vector<Checkpoint> checkpoints; // --check
};

// Parses the command line (and reads the input script). On a mistake
// returns false with a message in error.
bool parseRunnerOptions(int argc, char** argv, RunnerOptions& options, std::string& error);

// Parses script text: lines "A[-B] KEY..." with '#' comments.
bool parseInputScript(const std::string& text, std::vector<ScriptLine>& script, std::string& error);

// The pad bits and Escape held in a frame.
void scriptedInput(const std::vector<ScriptLine>& script, int frame, int& padBits, bool& escape);
