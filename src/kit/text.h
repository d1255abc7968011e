// Text drawing: a Japanese monospaced Gothic through the font engine.
#pragma once

#include "kit/screen.h"

namespace kit {

// Chooses the face (Shift-JIS name, e.g. "ＭＳ ゴシック", resolved through
// fontconfig to a Japanese Gothic), pixel size and whether text is edged.
// Returns 0, or -1 when no suitable font exists (start-up reports it).
int setFont(const char* sjisFace, int size, bool edged);
// Draws Shift-JIS text with its top-left at (x, y). Edged type draws a
// one-pixel outline in edgeColor under the text. Invalid bytes draw a
// replacement character.
void drawText(int x, int y, const char* sjisText, Color color, Color edgeColor);
// Width in pixels of the first byteCount bytes (0 or negative = all).
int textWidth(const char* sjisText, int byteCount = 0);

} // namespace kit
