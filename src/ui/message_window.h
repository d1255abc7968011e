// The message window and text drawing.
#pragma once

#include "frame/text_buffer.h"

#include <span>

// The ten text colours of drawShadowText; any other number draws white.
enum TextColour {
    colourWhite = 0,
    colourBlue = 1,
    colourRed = 2,
    colourMagenta = 3,
    colourDeepBlue = 4,
    colourCyan = 5,
    colourYellow = 6,
    colourGrey = 7,
    colourOrange = 8,
    colourLightBlue = 9,
};

// The text with a one-pixel black shadow, in one of the game's colours. The
// text is drawn as it is: nothing in it is interpreted.
void drawShadowText(int x, int y, const TextBuffer& text, int colour);
void drawShadowText(int x, int y, const char* text, int colour);

enum WindowStyle {
    windowStylePage = 0,     // message and boss pages, 544 x 160
    windowStyleNotice = 1,   // item and shop notices, 480 x 104
    windowStyleQuestion = 2, // yes/no questions, 480 x 104
};

// The picture of a window style: its border above its backing, two frames
// of width x height in one column.
struct WindowLook {
    const char* file; // a file of the data folder
    int width;
    int height;
};
// The looks of the styles, by WindowStyle.
std::span<const WindowLook> windowLooks();

// Captures the screen, plays the 16-frame opening of the window and leaves
// the open window on the back buffer, not yet shown, for the caller's text.
void openMessageWindow(int style);
// Plays the 16-frame closing over the screen captured at opening and
// releases the window images.
void closeMessageWindow(int style);

// A script page holds at most this many lines.
constexpr int messagePageLines = 6;

// Top of line index (0-based) of a page of count lines: the line tops are
// centred on y 230, 28 pixels apart.
int messagePageLineY(int index, int count);

// The modal page of a message or boss script: up to six lines centred in the
// window, until decide or cancel is newly pressed.
void showMessagePage(const TextBuffer* lines, int count);

// ---- the yes/no question shared by the return point and the shop ----------

// Cursor rows of the two answers.
constexpr int answerYesY = 234;
constexpr int answerNoY = 258;
// Below this the cursor counts as being on "はい" (it moves in steps of 3
// from 258, so it is never exactly 248).
constexpr int answerYesLimit = 248;
constexpr int answerCursorX = 96;

// Draws "はい" and "いいえ" in the open question window and puts the yes/no
// cursor (popupCursor) on "いいえ", at rest.
void drawYesNoAnswers();
// One frame of the yes/no cursor: up or down held starts an 8-frame glide to
// the other answer (with seSelect); a glide moves 3 pixels a frame.
void stepYesNoCursor();
