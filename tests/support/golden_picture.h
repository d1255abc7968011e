// The one golden-picture check of every suite: the picture the game shows
// now against a PNG kept under tests/golden/.
#pragma once

#include <string>

namespace golden {

// The part of the picture a comparison looks at (x2, y2 exclusive), so that
// pictures owned by others around it may change.
struct Region {
    int x1 = 0, y1 = 0, x2 = 640, y2 = 480;
};

// Compares the shown picture inside region with tests/golden/<name>.png
// (name like "screens/title"). Returns an empty text when they match,
// otherwise what differs; a missing golden is a difference. Only with
// PORUKANE_UPDATE_GOLDEN in the environment is the golden written from the
// shown picture instead (the result is then empty): look at it before
// committing.
std::string compareShownPicture(const std::string& name, Region region = {});

// The same check for a picture written to file (a screenshot of a game run
// as a process, e.g. porukane-headless --shot): with PORUKANE_UPDATE_GOLDEN
// the file becomes the golden. Needs the kit started in headless mode.
std::string comparePictureFile(const std::string& name, const std::string& file, Region region = {});

} // namespace golden
