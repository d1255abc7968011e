// The configuration pop-up's second page: the player's options (the effects
// volume and the assists), in the same window as the first page.
#pragma once

// The page's rows under its heading: the options, then "設定保存" on the
// same line as on the first page.
int optionsPageRowCount();
int optionsPageSaveRow();
// The cursor height of a row.
int optionsPageCursorY(int row);

// Draws the heading, the rows with their values and the note of the row
// under the cursor.
void drawOptionsPage(int cursorRow);
// Decide (+1) or cancel (-1) on an option row changes its value.
void changeOptionRow(int row, int direction);
// The row above (-1) or below (+1) the given one that the cursor can stand
// on; the ends wrap.
int nextOptionsPageRow(int row, int direction);
