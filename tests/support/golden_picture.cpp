// The one golden-picture check of every suite.
#include "support/golden_picture.h"

#include "kit/headless.h"
#include "kit/screen.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace golden {

namespace {

// Copies the pixels out, so the result stays as it was when a later flip changes the shown
// picture.
std::vector<uint32_t> shownCopy() {
    const uint32_t* shown = kit::headless::shownPicture();
    return std::vector<uint32_t>(shown, shown + kit::screenWidth * kit::screenHeight);
}

// The golden decoded by the kit, as the headless screen shows it.
std::vector<uint32_t> decoded(int image) {
    // Blending off and a cleared screen keep earlier drawing out of the result. The flip replaces
    // the shown picture, so whatever was on show must be copied before this runs.
    kit::setBlend(kit::Blend::None, 0);
    kit::clearScreen();
    kit::drawImage(0, 0, image, false);
    kit::flip();
    return shownCopy();
}

fs::path goldenPath(const std::string& name) {
    return fs::path(PORUKANE_SOURCE_DIR) / "tests" / "golden" / (name + ".png");
}

// Only the variable's presence counts: set to 0, it still switches to writing.
bool updating() {
    return std::getenv("PORUKANE_UPDATE_GOLDEN") != nullptr;
}

// The region is not clamped, so it must lie within the screen; an empty one matches whatever the
// pictures hold.
std::string compareWithGolden(const fs::path& path, const std::vector<uint32_t>& picture, Region region) {
    if (!fs::exists(path))
        return "no golden picture " + path.string() + "; PORUKANE_UPDATE_GOLDEN=1 writes it";
    int image = kit::loadImage(path.string().c_str());
    if (image <= 0) return "cannot load " + path.string();
    std::vector<uint32_t> expected = decoded(image);
    kit::deleteImage(image);
    int differing = 0, firstX = -1, firstY = -1;
    for (int y = region.y1; y < region.y2; ++y) {
        for (int x = region.x1; x < region.x2; ++x) {
            size_t i = size_t(y) * kit::screenWidth + x;
            if (picture[i] == expected[i]) continue;
            // The count is tested before it grows, so only the first mismatch sets the position:
            // the topmost row's leftmost differing pixel.
            if (differing++ == 0) firstX = x, firstY = y;
        }
    }
    if (differing == 0) return "";
    return std::to_string(differing) + " pixels differ from " + path.string() + ", the first at (" +
           std::to_string(firstX) + ", " + std::to_string(firstY) + ")";
}

} // namespace

std::string compareShownPicture(const std::string& name, Region region) {
    fs::path path = goldenPath(name);
    if (updating()) {
        fs::create_directories(path.parent_path());
        return kit::headless::saveShownPicture(path.string()) ? "" : "could not write " + path.string();
    }
    // The argument is copied before the call begins, ahead of the flip that puts the golden on
    // show.
    return compareWithGolden(path, shownCopy(), region);
}

std::string comparePictureFile(const std::string& name, const std::string& file, Region region) {
    fs::path path = goldenPath(name);
    if (updating()) {
        fs::create_directories(path.parent_path());
        std::error_code ec;
        // With ec passed, a failed copy comes back as text for the test instead of a filesystem
        // exception.
        fs::copy_file(file, path, fs::copy_options::overwrite_existing, ec);
        return ec ? "could not write " + path.string() : "";
    }
    int image = kit::loadImage(file.c_str());
    if (image <= 0) return "cannot load " + file;
    // Both pictures go through the same drawing path, so they are compared as the screen shows
    // them, not as file bytes.
    std::vector<uint32_t> picture = decoded(image);
    kit::deleteImage(image);
    return compareWithGolden(path, picture, region);
}

} // namespace golden
