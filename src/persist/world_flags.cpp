/*
 * Defines the shared worldFlags object, value-initialised, which save_slots.cpp reads and fills.
 */
#include "persist/world_flags.h"

WorldFlags worldFlags{};
