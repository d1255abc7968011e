// The validator's reachability pass: what the hero cannot reach on each map,
// with which abilities it becomes reachable, and where he would be trapped.
#pragma once

#include "world_links.h"

#include <functional>
#include <string>

namespace world {

// where, what: one finding. Problems fail the validator; notes do not.
using Reporter = std::function<void(const std::string& where, const std::string& what)>;

void checkReachability(const World& world, const Reporter& problem, const Reporter& note);

// The world after every switch has been used and every boss beaten. Its map
// moves include the doors and portals that only those events put down.
World afterEveryEvent(const World& world);

// Draws a map as text with the cells where a new-game hero stands marked
// ('*' at his feet' row above the floor), for authors to see the search.
std::string drawReach(const World& world, const std::string& map);

} // namespace world
