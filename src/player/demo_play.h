// Demo play: the hero walks the four demo maps by himself.
#pragma once

// 1 while the hero plays by himself.
extern int demoPlay;

// The hero's own input while demo play is on: walks right, jumps, shoots
// and changes shot kind at random, refills life and moves on to the next
// demo map at the end of each.
void demoInput();

// Beyond this x the hero has reached the end of a demo map.
constexpr int demoMapEndX = 6080;
