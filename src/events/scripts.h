// Text script files under \text\: message pages, boss speeches, map moves
// and (read by the shop) shop stock.
#pragma once

#include "frame/text_buffer.h"
#include "ui/message_window.h"

enum ScriptKind { scriptMessage = 0, scriptBoss = 1 };

// The prefixes of the script files, each ending in one space.
constexpr const char* messageScriptPrefix = "[MSG] ";
constexpr const char* bossScriptPrefix = "[BOSS] ";
constexpr const char* moveScriptPrefix = "[MOVE] ";
constexpr const char* shopScriptPrefix = "[SHOP] ";

// "\text\" + prefix + map name + "-" + column (3 digits) + "-" + row
// (2 digits) + ".txt"; without a map name (nullptr) "\text\" + prefix +
// number (2 digits) + ".txt". Wider numbers are written in full.
TextBuffer scriptFileName(const char* prefix, const char* mapName, int column, int row, int number);
// The cell of the hero's point (x + 32, y + 16), whose icon names the script.
int heroScriptColumn();
int heroScriptRow();
// The script file of the hero's cell on the current map, after baseFolder.
TextBuffer heroCellScriptName(const char* prefix);

// Longest line a script keeps, in bytes.
constexpr int scriptLineLimit = 255;
// Reads one line of an open script: at most 255 bytes of it, never half a
// double-byte character; the rest of an overlong line is dropped. CR LF or
// LF ends a line. At the end of the file the line is empty and the result
// false.
bool readScriptLine(int file, TextBuffer& line);

struct MessageScript {
    TextBuffer lines[messagePageLines];
    int count;
};
// Reads the message script of the hero's cell (kind scriptMessage) or the
// boss script of bossNumber. false when the file does not exist.
bool readMessageScript(int kind, int bossNumber, MessageScript& script);

struct MoveScript {
    TextBuffer mapName; // "-" = stay on the current map
    int column;
    int row;
};
// Reads the move script of the hero's cell; false when there is none.
bool readMoveScript(MoveScript& script);

// Reads the message script of the hero's cell (or the boss script of
// bossNumber) and shows it as one page when it exists.
void showMessageScript(int kind, int bossNumber);
