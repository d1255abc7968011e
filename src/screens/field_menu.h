// The field menu: the hero's status, owned shots and items, and the use of
// the two consumables.
#pragma once

#include "frame/text_buffer.h"

// Composes the status window over the dimmed field and switches to the
// field menu scene.
void openFieldMenu();
// The frame function of the field menu scene.
void fieldMenuFrame();

constexpr int fieldMenuEntryCount = 22;
enum FieldMenuEntry {
    menuEntryLife = 0,
    menuEntryFirstShot = 7, // 7..11: the five shot kinds
    menuEntryPotion = 12,
    menuEntryCrystal = 13,
    menuEntryFirstEventItem = 14, // 14..21: ownedItem 2..9
};

// The three description lines of an entry as drawn; all empty for an
// absent entry.
void describeFieldMenuEntry(int entry, TextBuffer& title, TextBuffer& line2, TextBuffer& line3);
// Where the cursor of an entry stands.
void fieldMenuEntryPosition(int entry, int& x, int& y);
