// Trying again from the map's entrance after a death (an assist of the
// options): where and how the hero entered the map he is in.
#pragma once

// Remembers the hero as he is on the first field frame after each map
// entry; the field frame calls it before the hero moves.
void rememberEntrance();

// After a death: the hero stands again where he entered the map, with the
// life and magic he had then, and the map is entered afresh (its enemies
// and music too). What he gained on the way (items, coins, keys, levels)
// stays his. Fades into the map at the end of the next frame.
void retryFromEntrance();
