/*
 * Defines the shared progress flags, all 0 when the program starts.
 */
#include "world/world_flags.h"

WorldFlags worldFlags{};
