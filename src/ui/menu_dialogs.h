// Pieces the menu screens share: fades between scenes, the yes/no question,
// the one-line notice, the title's pop-up windows and the list cursors.
#pragma once

#include "frame/text_buffer.h"

constexpr int fullOpacity = 255;

// Loads a picture, draws it with its colour key at opacity (fullOpacity: as
// it is) and lets it go; the blend is None afterwards.
void drawPictureOnce(const TextBuffer& path, int x, int y, int opacity);

// Deletes a 640x480 work image and makes a new, empty one in its place.
void recreateWorkImage(int& handle);

// Fades from the picture on screen to a new one: the screen goes into
// screenShot, the back buffer is cleared and drawTarget (if any) draws the
// picture to arrive at; after the transition the back buffer is copied into
// screenShot again, ready for a requested transition.
void fadeToPicture(int kind, void (*drawTarget)());

// Requests transition kind 1 at the end of the next frame.
void requestEnterTransition();

// 1 when a modal loop must end at once: the program is quitting or Escape
// has taken the game to the title.
bool modalAborted();

enum QuestionAnswer {
    answerAborted = -1,  // quit or Escape: the caller's frame ends at once
    answerCancelled = 0, // closed by cancel; still the frame's cancel press
    answerNo = 1,        // decide on "いいえ"
    answerYes = 2,       // decide on "はい"
};
// The question window with "はい" and "いいえ", starting on "いいえ".
int askYesNo(const TextBuffer& question);

enum NoticeClose {
    noticeAborted = -1,
    noticeByDecide = 0,
    noticeByCancel = 1,
};
// A one-line notice centred in the notice window until decide or cancel.
int showNotice(const TextBuffer& text);

// The title's pop-up windows (start menu, settings): a framed window over a
// shaded layer that grows out of its centre line and shrinks back into it.
struct PopupWindowShape {
    const char* file;   // sheet of the window and its shade
    int x, y, w, h;     // at full size
    int insetX, insetY; // how far each side stands in per step of growth
};

// A list in a pop-up window, walked with up and down; the ends wrap.
struct PopupList {
    int firstY, lastY; // cursor heights of the first and last rows
    int spacing;       // between rows
    int step;          // pixels a frame while moving one row
    int lastIndex;
};

// Moves a gliding list cursor (menuCursor) of the home, the field menu or a
// shop one of its eight frames, the select sound on the first; it snaps to
// the target after the last.
void glideMenuCursor();

// Lets go of the pop-up window's pictures.
void deletePopupWindowImages();

// Draws the window k steps in from its full size.
void drawPopupWindowInset(const PopupWindowShape& shape, int k);

// One frame of the opening; after the last the window is active with a fresh
// cursor at cursorY.
void openPopupWindow(const PopupWindowShape& shape, int cursorY);

// One frame of the closing; true on the frame the window is gone and its
// images are deleted.
bool closePopupWindow(const PopupWindowShape& shape);

// Moves a gliding pop-up cursor one frame; false when it stands still.
bool glidePopupCursor();

// Starts the pop-up cursor gliding to the row at targetY, numbered index
// (eight frames, the select sound on the first).
void glidePopupCursorTo(int targetY, int index);

// Starts the pop-up cursor towards the row above or below on up or down.
void movePopupCursorByPad(const PopupList& list);
