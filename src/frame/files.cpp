#include "frame/files.h"

#include "frame/game_state.h"
#include "kit/system.h"

TextBuffer gamePath(const char* relative) {
    return concat(game.baseFolder, relative);
}

TextBuffer gamePath(const char* folder, const TextBuffer& name) {
    return gamePath(folder) + name;
}

int fileExists(const char* path) {
    return kit::fileIsRegular(path) ? 1 : 0;
}
