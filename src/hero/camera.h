// The field camera: which part of the map is on screen, from the hero's x.
#pragma once

// The hero stays at this screen x while the map scrolls under him.
constexpr int heroScreenX = 288;

// The part of the map on screen, from the hero's x.
struct FieldView {
    int viewColumn; // map column at the screen's left edge
    int viewShift;  // pixels of that column left of the screen, 0..31
    int left() const { return viewColumn * 32 + viewShift; }
};
FieldView fieldViewFor(int playerX);

// The screen x of map pixel column mapX. The hero stays at screen x 288
// except near the ends of a scrolling map.
int fieldScreenX(int mapX);
// The hero's screen x.
int playerScreenX();
