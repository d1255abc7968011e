// Item boxes: opened with a key by walking into them.
#pragma once

// Once per field frame: runs the whole box sequence (its own frame loop)
// when the hero walks into a closed box while holding a key.
void openItemBox();

// The index (0..9) of the closed box the hero stands at, or -1; the box's
// cell must not be solid.
int itemBoxAtHero();
