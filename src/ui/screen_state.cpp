/*
 * Defines the single shared instances of the screen state, empty at start.
 */
#include "ui/screen_state.h"

TitleScreen titleScreen{};
MenuCursor menuCursor{};
PopupCursor popupCursor{};
PopupWindow popup{};
MenuTexts menuTexts;
