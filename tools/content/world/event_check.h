// The validator's event pass: switch and boss events applied to their maps and
// the maps checked again (end walls, holes into the map below, icon scripts).
#pragma once

#include "reach_check.h"
#include "world_links.h"

#include <string>

namespace world {

void checkEvents(const World& world, const std::string& gameDir, const Reporter& problem);

} // namespace world
