// State shared by the title, its pop-ups, the home, the field menu and the
// picture scenes.
#pragma once

#include "frame/text_buffer.h"

constexpr int titleImageCount = 5;
enum TitleImage {
    titleSky = 0, // also the opening, ending and game-over pictures
    titleForeground = 1,
    titleLogo = 2,
    titleWindow = 3,
    titleWindowShade = 4,
};

struct TitleScreen {
    int titleImage[titleImageCount];
    int titleSkyScroll;   // 0..1280; the ending's page number
    int titleFrontScroll; // 0..640; the ending's frame counter
    int startChoice;      // 0 nothing chosen, 1 continue, 2 new game
};
extern TitleScreen titleScreen;

// The list cursor of the title's main menu, the home and the field menu.
struct MenuCursor {
    int x, y;
    int index;
    int stepX, stepY;
    int targetX, targetY;
    int moving; // 1 while gliding to the target
    int moveFrame;
};
extern MenuCursor menuCursor;

// The cursor of pop-up lists and yes/no questions.
struct PopupCursor {
    int y;
    int index;
    int step;
    int target;
    int moving;
    int moveFrame;
    int decided;
};
extern PopupCursor popupCursor;

enum PopupPhase { popupOpening = 0, popupActive = 1, popupClosing = 2 };
constexpr int popupWindowFrames = 2; // window, shade

// The start menu and the configuration pop-up over the title.
struct PopupWindow {
    int popupPhase;
    int popupFrame; // 0..15 while opening or closing
    int popupWindowImage[popupWindowFrames];
};
extern PopupWindow popup;

constexpr int menuEntryTexts = 4;
constexpr int menuNoteLines = 2;
// Entry names and description lines of the title and the home.
struct MenuTexts {
    TextBuffer menuLabel[menuEntryTexts];
    TextBuffer menuNote[menuNoteLines][menuEntryTexts];
};
extern MenuTexts menuTexts;
