// Runs a content tool as a process, the way the build runs it, and gives back
// its exit status and everything it printed.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

struct ToolRun {
    int status = -1;
    std::string output; // standard output and standard error together
};

inline ToolRun runTool(const std::string& command) {
    ToolRun r;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return r;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) r.output += buffer;
    int raw = pclose(pipe);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

// A path in single quotes for the shell (test paths hold no quotes).
inline std::string quoted(const std::filesystem::path& p) {
    // Appended piece by piece: "'" + string trips a false -Wrestrict in GCC 12.
    std::string text = "'";
    text += p.string();
    text += '\'';
    return text;
}
