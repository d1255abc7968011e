// The two picture scenes: the opening picture before the tutorial, and the
// seven pages of the ending.
#pragma once

// The frame function of the practice entry scene: the opening picture until
// decide, then the tutorial map.
void practiceEntryFrame();
// The frame function of the ending scene. Whoever starts the ending loads
// the first page into titleImage 0 and zeroes the ending's counters.
void endingFrame();

constexpr int endingPageCount = 7;
// Pages 0 and 6 wait for decide once this many frames have passed; pages
// 1..5 leave by themselves after endingPageFrames.
constexpr int endingDecideDelay = 40;
constexpr int endingPageFrames = 300;
