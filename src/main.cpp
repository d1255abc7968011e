// The entry point: the command line, the data check, then the game.
#include "frame/command_line.h"
#include "frame/config.h"
#include "frame/game_folders.h"
#include "frame/language.h"
#include "game/startup.h"
#include "kit/input.h"

#include <cstdio>
#include <string>

namespace {

// Shares the value 1 with gameFailed, so the exit status alone does not tell the two apart; the
// text on stderr does.
constexpr int noGameData = 1;
constexpr int gameFailed = 1;

std::string saveFolderOf(const TextBuffer& base) {
    return shownPath(chooseSaveRoot(base) + "\\save");
}

void reportMissingData(const TextBuffer& base, const std::string& missing) {
    std::fprintf(stderr,
                 "porukane: no game data in %s (missing: %s)\n"
                 "porukane: start the game the build assembled (build/game/porukane) or an installed copy\n"
                 "porukane: (cmake --install build --prefix ~/.local), or name the folder that holds\n"
                 "porukane: data/ sound/ map/ text/ with --data DIR\n",
                 shownPath(base).c_str(), missing.c_str());
}

// Record and replay files are named by the player: native paths as given.
bool prepareInputScripts(const CommandLine& options) {
    // An empty name skips its step. Replay goes first, and its failure returns before recordInput
    // is called.
    std::string error;
    if (!options.replayFile.empty() && !kit::replayInput(options.replayFile.c_str(), error)) {
        std::fprintf(stderr, "porukane: --replay: %s\n", error.c_str());
        return false;
    }
    if (!options.recordFile.empty() && !kit::recordInput(options.recordFile.c_str(), error)) {
        std::fprintf(stderr, "porukane: --record: %s\n", error.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    CommandLine options;
    std::string error;
    if (!parseCommandLine(argc, argv, options, error)) {
        // After a failed parse the options are not relied on: the usage text shows the save folder
        // of the default base, even if a data folder was named.
        std::fprintf(stderr, "porukane: %s\n%s", error.c_str(),
                     usageText(saveFolderOf(defaultBaseFolder())).c_str());
        return badCommandLine;
    }
    // Answered before a base folder is worked out, and ahead of help when both are set.
    if (options.version) {
        std::printf("porukane %s\n", PORUKANE_VERSION);
        return 0;
    }
    TextBuffer base =
        options.dataFolder.empty() ? defaultBaseFolder() : baseFolderFromOption(options.dataFolder);
    // Help needs the base for the save folder it prints, but comes before the data check, so it
    // works without game data.
    if (options.help) {
        std::printf("%s", usageText(saveFolderOf(base)).c_str());
        return 0;
    }
    std::string missing = missingDataFolders(base);
    if (!missing.empty()) {
        reportMissingData(base, missing);
        return noGameData;
    }
    // Comes after the data check, so a run without data never reaches recordInput.
    if (!prepareInputScripts(options)) return badCommandLine;
    windowModeThisRun = options.windowMode;
    Language language;
    // A code that is not recognised leaves languageThisRun as it was. Both settings must be in
    // place before runGame, which is passed only the base folder.
    if (languageFromCode(options.language, language)) languageThisRun = language == Language::english ? 1 : 0;
    // Folds every nonzero result into 1: a 256 passed on as it is would reach a POSIX shell as 0,
    // which means success.
    return runGame(base.text()) == 0 ? 0 : gameFailed;
}
