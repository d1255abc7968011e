// Pieces the menu screens share: fades between scenes, the yes/no question
// and the one-line notice.
#pragma once

#include "frame/text_buffer.h"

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
