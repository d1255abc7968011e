/*
 * Builds the names of script files from the hero's cell or a boss number, and reads those files
 * into message pages and map moves. The hero's position gives a cell, the cell gives a name,
 * gamePath turns the name into a full path, and readScriptLine then takes the lines in order. The
 * readers report a missing file by returning false, and showMessageScript then shows nothing.
 */
#include "events/scripts.h"

#include "frame/files.h"
#include "frame/game_state.h"
#include "hero/field_event.h"
#include "hero/player_state.h"
#include "kit/system.h"
#include "world/area.h"

#include <cstdio>
#include <string>

namespace {

constexpr int heroPointDx = 32; // the hero's point: the middle of its sprite
constexpr int heroPointDy = 16; // ... a little above its centre
constexpr int cellSize = 32;

// Shift-JIS lead bytes lie in two ranges; the half-width katakana at 0xA1 to 0xDF between them are
// single bytes. A trail byte can look like a lead byte or a letter, so text must be walked from
// its start.
bool isLeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// How many bytes of text fit into limit without splitting a double-byte
// character.
size_t fittingBytes(const std::string& text, size_t limit) {
    size_t used = 0;
    while (used < text.size()) {
        size_t width = isLeadByte(static_cast<unsigned char>(text[used])) ? 2 : 1;
        // With limit 255 and 254 bytes used, a double-byte character would reach 256, so the
        // result stays 254.
        if (used + width > limit) break;
        used += width;
    }
    return used;
}

// Owns an open handle and closes it on every return path. Copying is deleted because two owners
// would close the same handle twice.
class ScriptFile {
public:
    explicit ScriptFile(const TextBuffer& path) : handle_(kit::fileOpen(path.text())) {}
    ~ScriptFile() { kit::fileClose(handle_); }
    ScriptFile(const ScriptFile&) = delete;
    ScriptFile& operator=(const ScriptFile&) = delete;
    int handle() const { return handle_; }

private:
    int handle_;
};

} // namespace

TextBuffer scriptFileName(const char* prefix, const char* mapName, int column, int row, int number) {
    char numbers[64];
    TextBuffer name("\\text\\");
    name.append(prefix);
    if (mapName != nullptr) {
        name.append(mapName);
        std::snprintf(numbers, sizeof numbers, "-%03d-%02d", column, row);
    } else {
        std::snprintf(numbers, sizeof numbers, "%02d", number);
    }
    name.append(numbers);
    name.append(".txt");
    return name;
}

int heroScriptColumn() {
    // The division picks the cell: x = 100 gives 132 / 32, column 4.
    return (player.x + heroPointDx) / cellSize;
}

int heroScriptRow() {
    return (player.y + heroPointDy) / cellSize;
}

TextBuffer heroCellScriptName(const char* prefix) {
    return scriptFileName(prefix, area.mapName.text(), heroScriptColumn(), heroScriptRow(), 0);
}

bool readScriptLine(int file, TextBuffer& line) {
    std::string bytes;
    bool read = kit::fileReadLine(file, bytes);
    // assign takes 0 as "all of it", so an empty line is assigned as such.
    size_t kept = fittingBytes(bytes, scriptLineLimit);
    line.assign(kept == 0 ? "" : bytes.c_str(), static_cast<int>(kept));
    return read;
}

bool readMessageScript(int kind, int bossNumber, MessageScript& script) {
    script.count = 0;
    TextBuffer name = kind == scriptBoss ? scriptFileName(bossScriptPrefix, nullptr, 0, 0, bossNumber)
                                         : heroCellScriptName(messageScriptPrefix);
    TextBuffer path = gamePath(name.text());
    if (!fileExists(path)) return false;
    ScriptFile file(path);
    while (script.count < messagePageLines && kit::fileEof(file.handle()) == 0) {
        readScriptLine(file.handle(), script.lines[script.count]);
        script.count += 1;
    }
    return true;
}

bool readMoveScript(MoveScript& script) {
    // A missing file leaves script as it was. The three lines are read by position: map name,
    // column, row.
    TextBuffer path = gamePath(heroCellScriptName(moveScriptPrefix).text());
    if (!fileExists(path)) return false;
    ScriptFile file(path);
    TextBuffer number;
    readScriptLine(file.handle(), script.mapName);
    readScriptLine(file.handle(), number);
    script.column = number.toInt();
    readScriptLine(file.handle(), number);
    script.row = number.toInt();
    return true;
}

void showMessageScript(int kind, int bossNumber) {
    // Cleared before the file is looked for, so a cell without a script does not leave the event
    // pending.
    if (kind == scriptMessage) fieldEvent = fieldEventNone;
    MessageScript script;
    if (!readMessageScript(kind, bossNumber, script)) return;
    showMessagePage(script.lines, script.count);
}
