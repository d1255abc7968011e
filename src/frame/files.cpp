// Paths under the game folder (saves under the save root) and the existence test.
#include "frame/files.h"

#include "frame/game_state.h"
#include "frame/language.h"
#include "kit/system.h"

namespace {

// "\save" itself or anything in it.
bool isSavePath(const char* relative) {
    constexpr char saveFolder[] = "\\save";
    constexpr size_t length = sizeof saveFolder - 1;
    return compare(TextBuffer(relative, length), saveFolder) == 0 &&
           (relative[length] == '\0' || relative[length] == '\\');
}

} // namespace

TextBuffer gamePath(const char* relative) {
    // An installed copy reads its data from its own folder but keeps the
    // player's saves and settings elsewhere.
    if (!game.saveRoot.empty() && relative != nullptr && isSavePath(relative))
        return concat(game.saveRoot, relative);
    // Pictures and scripts may have a variant in the player's language.
    return localizedFilePath(game.baseFolder, relative);
}

TextBuffer gamePath(const char* folder, const TextBuffer& name) {
    return gamePath((TextBuffer(folder) + name).text());
}

int fileExists(const char* path) {
    return kit::fileIsRegular(path) ? 1 : 0;
}
