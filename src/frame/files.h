// Paths under the game folder and the existence test.
#pragma once

#include "frame/text_buffer.h"

// baseFolder followed by a path that begins with a backslash; paths under
// \save go under game.saveRoot instead when it is set. Pictures and scripts
// (under \data\ and \text\) come from their language's variant if any.
TextBuffer gamePath(const char* relative);
TextBuffer gamePath(const char* folder, const TextBuffer& name);

// 1 when path names a regular file that can be read, else 0 (a folder
// never counts, so an empty music name does not "exist" as \sound\).
int fileExists(const char* path);
inline int fileExists(const TextBuffer& path) {
    return fileExists(path.text());
}
