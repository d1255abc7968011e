// Reading the windowed game's options and its usage text.
#include "frame/command_line.h"

#include "frame/language.h"

namespace {

// Options that take the next argument as their value.
struct ValueOption {
    const char* name;
    // A pointer to member lets the one matching loop write each option's text into its own field
    // of the caller's CommandLine.
    std::string CommandLine::*value;
};
const ValueOption valueOptions[] = {
    {"--data", &CommandLine::dataFolder},
    {"--record", &CommandLine::recordFile},
    {"--replay", &CommandLine::replayFile},
    {"--lang", &CommandLine::language},
};

} // namespace

// The error text is set only when false is returned, and options may already be partly filled by
// then. --help and --version do not end the reading, so a mistake after them still fails. A
// repeated option overwrites the earlier one.
bool parseCommandLine(int argc, const char* const* argv, CommandLine& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            continue;
        }
        if (arg == "--version") {
            options.version = true;
            continue;
        }
        if (arg == "--window" || arg == "--fullscreen") {
            options.windowMode = arg == "--window" ? 1 : 0;
            continue;
        }
        const ValueOption* option = nullptr;
        std::string value;
        for (const ValueOption& candidate : valueOptions) {
            std::string name = candidate.name;
            if (arg == name) {
                option = &candidate;
                // Checked before ++i so that argv is never read past argc. Whatever follows is
                // taken as the value, even if it looks like an option: "--data --help" makes
                // "--help" the folder.
                if (i + 1 >= argc) {
                    error = arg + " needs a value";
                    return false;
                }
                value = argv[++i];
            } else if (arg.compare(0, name.size() + 1, name + "=") == 0) {
                // The "=" is part of the comparison, so "--database" does not pass for "--data".
                // For "--data=x" the name has 6 characters and substr(7) gives "x".
                option = &candidate;
                value = arg.substr(name.size() + 1);
            }
            if (option != nullptr) break;
        }
        if (option == nullptr) {
            error = "unknown option '" + arg + "'";
            return false;
        }
        // Catches both "--data=" and an empty next argument; an empty field has to keep meaning
        // that the option was not given.
        if (value.empty()) {
            error = arg + " needs a value";
            return false;
        }
        options.*(option->value) = value;
    }
    // Filled only to test the code; options keeps the text as typed.
    Language language;
    if (!options.language.empty() && !languageFromCode(options.language, language)) {
        error = "--lang takes en (English) or ja (Japanese), not '" + options.language + "'";
        return false;
    }
    // Waiting until the loop has ended catches the clash in either order. Without the empty test,
    // a command line with neither option would fail, as two empty names are equal.
    if (!options.recordFile.empty() && options.recordFile == options.replayFile) {
        error = "--record would overwrite the file that --replay plays";
        return false;
    }
    return true;
}

std::string usageText(const std::string& saveFolder) {
    return "usage: porukane [OPTION]...\n"
           "Starts the game Porukane! in its window.\n"
           "\n"
           "  --window        play in a window this time (the settings stay as they are)\n"
           "  --fullscreen    play full screen this time\n"
           "  --data DIR      take the game's data (data/ sound/ map/ text/) from DIR\n"
           "  --record FILE   write the keys played to FILE, as an input script\n"
           "  --replay FILE   play the input script FILE (then the keyboard takes over)\n"
           "  --lang en|ja    play in English (en) or Japanese (ja) this time; the\n"
           "                  Language setting of the options page keeps its value\n"
           "  --version       print the version and end\n"
           "  --help          print this text and end\n"
           "\n"
           "Saves and settings (config.ini, screenshots/, gamecontrollerdb.txt): " +
           saveFolder + "\n";
}
