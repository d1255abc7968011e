// The kit's desktop services in the real (not headless) mode on SDL's dummy
// drivers: F12 screenshots, the player's controller mappings, and the input
// scripts that the window records and replays.
#include "kit/input.h"
#include "kit/input_script.h"
#include "kit/screen.h"
#include "kit/system.h"
#include "support/temp_folder.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs the kit on SDL's dummy drivers and checks what it leaves outside itself: PNG files, SDL's
// mapping table and recorded key scripts. Driver names, mapping file, replay and recording are set
// before kit::start(), the screenshot folder after it. These settings belong to the whole process,
// so the tests take back the folder, the mapping file and the mapping variable, while the driver
// names and the replay stay. The line format test needs no window and calls writer and parser
// directly.
void useDummyDrivers() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// SDL_PushEvent() only queues the key; processMessages() hands it to the kit, so a caller
// capturing stderr must wrap this whole call.
void pressF12() {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = SDLK_F12;
    event.key.keysym.scancode = SDL_SCANCODE_F12;
    SDL_PushEvent(&event);
    kit::processMessages();
}

// A failed load gives 0xFFFFFFFF, which no real pixel can equal because the top byte is masked off
// below.
uint32_t pixelOf(const std::string& png, int x, int y) {
    SDL_Surface* loaded = IMG_Load(png.c_str());
    if (loaded == nullptr) return 0xFFFFFFFFu;
    SDL_Surface* picture = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(loaded);
    // The pitch counts bytes and a pixel takes four: with a pitch of 2560, (10, 10) is element 10
    // * 2560 / 4 + 10 = 6410.
    uint32_t pixel = static_cast<const uint32_t*>(picture->pixels)[y * picture->pitch / 4 + x] & 0xFFFFFF;
    EXPECT_EQ(picture->w, kit::screenWidth);
    EXPECT_EQ(picture->h, kit::screenHeight);
    SDL_FreeSurface(picture);
    return pixel;
}

TEST(Screenshots, F12WritesTheShownPictureUnderTheNextFreeNumber) {
    TempFolder temp;
    fs::path shots = temp.path() / "save" / "screenshots"; // made by the first shot
    useDummyDrivers();
    ASSERT_EQ(kit::start(), 0);
    kit::setScreenshotFolder(shots.c_str());
    kit::clearScreen();
    // Covers only the top left part, so (10, 10) must come out in this colour and (400, 300) in
    // the cleared black.
    kit::drawBox(0, 0, 320, 240, kit::rgb(200, 40, 10), true);
    kit::flip();

    testing::internal::CaptureStderr();
    pressF12();
    std::string first = testing::internal::GetCapturedStderr();
    EXPECT_EQ(first, "porukane: screenshot " + (shots / "porukane-0001.png").string() + "\n");
    EXPECT_EQ(pixelOf((shots / "porukane-0001.png").string(), 10, 10), kit::rgb(200, 40, 10));
    EXPECT_EQ(pixelOf((shots / "porukane-0001.png").string(), 400, 300), kit::rgb(0, 0, 0));

    // A file already there is never overwritten.
    writeWholeFile(shots / "porukane-0002.png", "kept");
    testing::internal::CaptureStderr();
    pressF12();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(readWholeFile(shots / "porukane-0002.png"), "kept");
    // Number 2 is taken by the file written above, so the second shot moves on to 3.
    EXPECT_TRUE(fs::is_regular_file(shots / "porukane-0003.png"));
    kit::setScreenshotFolder(nullptr);
    kit::shutdown();
}

TEST(ControllerMappings, PlayersFileAndEnvironmentAreBothRead) {
    TempFolder temp;
    const char* fromFile = "03000000000000000000000000f00d00";
    const char* fromEnvironment = "03000000000000000000000000beef00";
    writeWholeFile(temp.path() / "gamecontrollerdb.txt",
                   "# the player's own pads\n" + std::string(fromFile) +
                       ",Porukane File Pad,a:b0,b:b1,x:b2,y:b3,platform:Linux,\n");
    // SDL reads this variable when its controller support starts, so it has to be set before
    // kit::start().
    setenv("SDL_GAMECONTROLLERCONFIG",
           (std::string(fromEnvironment) + ",Porukane Env Pad,a:b0,b:b1,").c_str(), 1);
    useDummyDrivers();
    kit::setControllerMappingFile((temp.path() / "gamecontrollerdb.txt").c_str());
    ASSERT_EQ(kit::start(), 0);
    for (auto [guid, name] :
         {std::pair{fromFile, "Porukane File Pad"}, {fromEnvironment, "Porukane Env Pad"}}) {
        char* mapping = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(guid));
        ASSERT_NE(mapping, nullptr) << name;
        EXPECT_NE(std::string(mapping).find(name), std::string::npos) << mapping;
        // SDL allocates the returned string and the caller must free it.
        SDL_free(mapping);
    }
    kit::shutdown();
    unsetenv("SDL_GAMECONTROLLERCONFIG");
    kit::setControllerMappingFile(nullptr);
}

// Escape and pad8 share bit 4096 (16 << 8), so only the escape flag tells "3 esc" from "3-4 pad8".
struct LineCase {
    int first, last, bits;
    bool escape;
    const char* text;
};

TEST(InputScripts, LinesAreWrittenAsTheyAreRead) {
    const LineCase cases[] = {
        {5, 5, 16, false, "5 z"},
        {10, 20, 8 | 4, false, "10-20 up right"},
        {3, 3, 4096, true, "3 esc"},
        {3, 4, 4096, false, "3-4 pad8"},
        {7, 9, 1 | 2 | 32 | 64 | 128 | 256 | 512 | 1024 | 2048 | 8192, false,
         "7-9 down left x c a s d q w space"},
    };
    for (const LineCase& which : cases) {
        // The text must match exactly: a range of one frame shrinks to "5", and 8 | 4 gives "up
        // right", not the order of the bit values.
        EXPECT_EQ(kit::inputScriptLine(which.first, which.last, which.bits, which.escape), which.text);
        std::vector<kit::InputScriptLine> script;
        std::string error;
        ASSERT_TRUE(kit::parseInputScript(which.text, script, error)) << error;
        // Stops here on a wrong count, since script[0] is read next.
        ASSERT_EQ(script.size(), 1u);
        EXPECT_EQ(script[0].first, which.first);
        EXPECT_EQ(script[0].last, which.last);
        EXPECT_EQ(script[0].padBits, which.bits) << which.text;
        EXPECT_EQ(script[0].escape, which.escape) << which.text;
    }
}

// Last: once a replay is set it stays for the rest of the program.
TEST(InputScripts, WindowReplaysAndRecordsFrameByFrame) {
    TempFolder temp;
    writeWholeFile(temp.path() / "in.keys", "# a route\n2-3 right z\n5 esc\n");
    std::string error;
    ASSERT_TRUE(kit::replayInput((temp.path() / "in.keys").c_str(), error)) << error;
    ASSERT_TRUE(kit::recordInput((temp.path() / "out.keys").c_str(), error)) << error;
    useDummyDrivers();
    ASSERT_EQ(kit::start(), 0);
    // Entry 0 is frame 1: nothing, then right and z for frames 2 and 3, a gap, and Escape's bit in
    // frame 5.
    const int expectedBits[] = {0, 4 | 16, 4 | 16, 0, 4096};
    for (int frame = 1; frame <= 5; ++frame) {
        kit::waitFrame(kit::clockMs());
        EXPECT_EQ(kit::padState(), expectedBits[frame - 1]) << "frame " << frame;
        EXPECT_EQ(kit::escapeDown(), frame == 5 ? 1 : 0) << "frame " << frame;
    }
    // Escape is still held in the last frame, so the file is read only after the kit has shut
    // down.
    kit::shutdown();
    std::string recorded = readWholeFile(temp.path() / "out.keys");
    // Frames 2 and 3 must be joined into one line, and the empty frame 4 must leave no line
    // between the two.
    EXPECT_NE(recorded.find("\n2-3 right z\n5 esc\n"), std::string::npos) << recorded;
    EXPECT_EQ(recorded.find("1 "), std::string::npos) << recorded;
}

} // namespace
