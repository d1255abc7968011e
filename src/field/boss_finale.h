// The explosions after a boss falls, the white flash while its room changes
// and the boss's last words.
#pragma once

// One frame of the finale while bossFinale runs; once per field frame.
void runBossFinale();
