// The command line of the windowed game.
#pragma once

#include <string>

struct CommandLine {
    bool help = false;
    bool version = false;
    int windowMode = -1;    // this run only: 1 window, 0 full screen, -1 as configured
    std::string dataFolder; // --data DIR; empty = the program's own
    std::string recordFile; // --record FILE: the input played, as an input script
    std::string replayFile; // --replay FILE: input taken from a script
    std::string language;   // --lang en|ja: this run only; empty = as configured
};

// Exit status for a command line the game does not understand.
constexpr int badCommandLine = 2;

// Reads argv into options. On a mistake returns false with a message.
bool parseCommandLine(int argc, const char* const* argv, CommandLine& options, std::string& error);

// The usage text; saveFolder (native) is where saves and settings go.
std::string usageText(const std::string& saveFolder);
