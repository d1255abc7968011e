// The title screen and its start menu.
#pragma once

#include "frame/text_buffer.h"

// Enters the title scene: pictures, slot labels, the fade and the music.
void setUpTitle();
// Loads the title's pictures and slot labels again, in the current language.
void refreshTitleTexts();
// After a map that could not be entered (the map entry has said why): says
// so on stderr and sets up the title, so the hero never falls through an
// empty screen.
void leaveForTitle(const char* sjisMapName);
// The frame function of the title scene.
void titleFrame();
// The start menu pop-up opened for the slot in currentSlot (1..3).
void startMenuFrame();
// "データ" n " [LIFE:" maxLife "]", or "NO DATA]" for a slot that cannot be
// read. Reads the slot, which replaces the live progress.
TextBuffer buildSlotLabel(int slot);

// The title's sub-screens by currentSlot.
enum TitleSubScreen {
    titleMainMenu = 0, // 1..3: the start menu of that slot
    titleConfig = 4,
    titleQuit = 5,
};
