// Trying again from the map's entrance after a death (an assist of the
// options): where and how the hero entered the map she is in.
#pragma once

// Remembers the hero as she is on the first field frame after each map
// entry; the field frame calls it before the hero moves.
void rememberEntrance();

// After a death: the hero stands again where she entered the map, with the
// life and magic she had then, and the map is entered afresh (its enemies
// and music too). What she gained on the way (items, coins, keys, levels)
// stays hers. Fades into the map at the end of the next frame.
void retryFromEntrance();
