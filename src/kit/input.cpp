// The keyboard and the first game controller as the game's pad bits.
#include "kit/input.h"

#include "kit/headless.h"
#include "kit/input_script.h"
#include "kit/internal.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace kit {
namespace {

constexpr int bitDown = 1;
constexpr int bitLeft = 2;
constexpr int bitRight = 4;
constexpr int bitUp = 8;
// Button n has the bit firstButtonBit << n, so button 9 is 16 << 9 = 8192; the bits below 16
// belong to the directions.
constexpr int firstButtonBit = 16;
// How far a stick must lean before it counts as a direction.
constexpr int stickDeadZone = 8000;

// Several entries may share one bit, and holding any of their keys sets it.
struct KeyBit {
    SDL_Scancode key;
    int bit;
};

// Scan codes, so the keys sit where the game expects them on any layout.
constexpr std::array<KeyBit, 18> defaultKeyTable{{
    {SDL_SCANCODE_DOWN, bitDown},
    {SDL_SCANCODE_KP_2, bitDown},
    {SDL_SCANCODE_LEFT, bitLeft},
    {SDL_SCANCODE_KP_4, bitLeft},
    {SDL_SCANCODE_RIGHT, bitRight},
    {SDL_SCANCODE_KP_6, bitRight},
    {SDL_SCANCODE_UP, bitUp},
    {SDL_SCANCODE_KP_8, bitUp},
    {SDL_SCANCODE_Z, firstButtonBit << 0},
    {SDL_SCANCODE_X, firstButtonBit << 1},
    {SDL_SCANCODE_C, firstButtonBit << 2},
    {SDL_SCANCODE_A, firstButtonBit << 3},
    {SDL_SCANCODE_S, firstButtonBit << 4},
    {SDL_SCANCODE_D, firstButtonBit << 5},
    {SDL_SCANCODE_Q, firstButtonBit << 6},
    {SDL_SCANCODE_W, firstButtonBit << 7},
    {SDL_SCANCODE_ESCAPE, firstButtonBit << 8},
    {SDL_SCANCODE_SPACE, firstButtonBit << 9},
}};

// The bits of the remappable inputs, in the order of keyboardInputNames.
constexpr std::array<int, keyboardInputCount> inputBits{
    bitUp,
    bitDown,
    bitLeft,
    bitRight,
    firstButtonBit << 0,
    firstButtonBit << 1,
    firstButtonBit << 2,
    firstButtonBit << 3,
    firstButtonBit << 4,
    firstButtonBit << 5,
    firstButtonBit << 6,
    firstButtonBit << 7,
    firstButtonBit << 8,
    firstButtonBit << 9,
};

// The map in use: keyboardBits reads it each time, and setKeyboardMap and useDefaultKeyboardMap
// replace it as a whole.
std::vector<KeyBit> keyTable(defaultKeyTable.begin(), defaultKeyTable.end());

// Keys a headless test holds, as the keyboard state would show them.
std::array<Uint8, SDL_NUM_SCANCODES> headlessKeys{};

// Recording and replaying in the window: the input of each frame is taken
// once, when its frame wait ends, and held for the whole frame.
struct ScriptedRun {
    bool recording = false;
    bool replaying = false;
    // Open from recordInput until inputFinishRecording; while it is null, writeRun does nothing.
    std::FILE* record = nullptr;
    InputScriptCursor replay;
    int replayEnd = 0; // last frame the script names
    // Raised at the start of inputFrameBegins, so the first frame is number 1.
    int frame = 0;
    int padBits = 0;
    bool escape = false;
    // The stretch of frames not yet written, all holding the same input.
    int runFirst = 0;
    int runBits = 0;
    bool runEscape = false;
};
ScriptedRun scripted;

// Controller buttons in the order of the game's buttons 0..9.
constexpr std::array<SDL_GameControllerButton, 10> padButtons{
    SDL_CONTROLLER_BUTTON_A,
    SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_LEFTSTICK,
    SDL_CONTROLLER_BUTTON_RIGHTSTICK,
};

SDL_GameController* controller = nullptr;

// Does nothing while a controller is open, so plugging in a second one does not take over. One
// that fails to open is passed over for the next.
void openFirstController() {
    if (controller != nullptr) return;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        controller = SDL_GameControllerOpen(i);
        if (controller != nullptr) return;
    }
}

void closeController() {
    if (controller != nullptr) SDL_GameControllerClose(controller);
    controller = nullptr;
}

bool controllerButton(SDL_GameControllerButton button) {
    return SDL_GameControllerGetButton(controller, button) != 0;
}

// -1, 0 or +1 along one axis: the d-pad when pressed, else the stick.
int padDirection(SDL_GameControllerButton negative, SDL_GameControllerButton positive,
                 SDL_GameControllerAxis axis) {
    // Left and right pressed together cancel out to 0, and the stick then decides.
    int fromButtons = (controllerButton(positive) ? 1 : 0) - (controllerButton(negative) ? 1 : 0);
    if (fromButtons != 0) return fromButtons;
    int lean = SDL_GameControllerGetAxis(controller, axis);
    // The lean must pass the dead zone: 8000 still counts as 0, 8001 as a direction.
    if (lean > stickDeadZone) return 1;
    if (lean < -stickDeadZone) return -1;
    return 0;
}

// Headless runs go through the same table with keys set by setKeysHeld, so a changed keyboard map
// applies to them as well.
int keyboardBits() {
    const Uint8* keys = detail::headlessActive() ? headlessKeys.data() : SDL_GetKeyboardState(nullptr);
    if (keys == nullptr) return 0;
    int bits = 0;
    for (const KeyBit& entry : keyTable)
        if (keys[entry.key]) bits |= entry.bit;
    return bits;
}

int controllerBits() {
    if (controller == nullptr) return 0;
    int bits = 0;
    int horizontal = padDirection(SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
                                  SDL_CONTROLLER_AXIS_LEFTX);
    int vertical = padDirection(SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN,
                                SDL_CONTROLLER_AXIS_LEFTY);
    // SDL's vertical axis grows downwards, so a negative value means up.
    if (horizontal < 0) bits |= bitLeft;
    if (horizontal > 0) bits |= bitRight;
    if (vertical < 0) bits |= bitUp;
    if (vertical > 0) bits |= bitDown;
    for (size_t b = 0; b < padButtons.size(); ++b)
        if (controllerButton(padButtons[b])) bits |= firstButtonBit << b;
    return bits;
}

int liveBits() {
    return keyboardBits() | controllerBits();
}

// Reads the Escape key itself and not keyTable, so a changed keyboard map does not move it.
bool liveEscape() {
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    return keys != nullptr && keys[SDL_SCANCODE_ESCAPE];
}

// Writes the stretch from runFirst to lastFrame. Stretches with nothing held get no line, which
// also covers the call on frame 1, when no stretch has begun yet. Each line is flushed at once, so
// a crash loses at most the stretch still being held.
void writeRun(int lastFrame) {
    if (scripted.record == nullptr || (scripted.runBits == 0 && !scripted.runEscape)) return;
    std::string line = inputScriptLine(scripted.runFirst, lastFrame, scripted.runBits, scripted.runEscape);
    std::fprintf(scripted.record, "%s\n", line.c_str());
    std::fflush(scripted.record);
}

// A stretch is written only when the input changes. With right held in frames 1 to 3 and released
// in frame 4, frame 4 writes the line for 1 to 3 and opens an empty stretch at 4. Frame 1 always
// opens one, even with nothing held, so that runFirst starts at 1.
void recordFrame() {
    if (scripted.frame > 1 && scripted.padBits == scripted.runBits && scripted.escape == scripted.runEscape)
        return;
    writeRun(scripted.frame - 1);
    scripted.runFirst = scripted.frame;
    scripted.runBits = scripted.padBits;
    scripted.runEscape = scripted.escape;
}

bool readWholeFile(const char* path, std::string& text) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::ostringstream contents;
    contents << file.rdbuf();
    text = contents.str();
    return true;
}

// Blanks around each name are cut and empty parts dropped, while blanks inside stay: " Z, ,Left
// Shift " gives "Z" and "Left Shift".
std::vector<std::string> splitKeyNames(const std::string& text) {
    std::vector<std::string> names;
    std::istringstream parts(text);
    std::string name;
    while (std::getline(parts, name, ',')) {
        size_t first = name.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        names.push_back(name.substr(first, name.find_last_not_of(" \t") - first + 1));
    }
    return names;
}

} // namespace

// Works in two passes: the first checks the names and settles which input owns each key, the
// second builds keyTable from that. An input's list is taken whole or not at all, and on a clash
// the input earlier in the order keeps the key. The returned reports name the inputs whose lists
// were turned down.
std::vector<std::string> setKeyboardMap(const std::array<std::string, keyboardInputCount>& keys) {
    std::vector<std::string> reports;
    std::array<std::vector<SDL_Scancode>, keyboardInputCount> chosen;
    std::array<bool, keyboardInputCount> remapped{};
    // By scan code, the input that has been given the key, or -1 while it is free.
    std::array<int, SDL_NUM_SCANCODES> claimedBy;
    claimedBy.fill(-1);
    for (int input = 0; input < keyboardInputCount; ++input) {
        std::vector<std::string> names = splitKeyNames(keys[input]);
        if (names.empty()) continue;
        std::vector<SDL_Scancode> codes;
        std::string problem;
        for (const std::string& name : names) {
            SDL_Scancode code = SDL_GetScancodeFromName(name.c_str());
            if (code == SDL_SCANCODE_UNKNOWN) {
                problem = "unknown key '" + name + "'";
            } else if (claimedBy[code] >= 0 || std::find(codes.begin(), codes.end(), code) != codes.end()) {
                // A key named twice in one list is not claimed yet, so the report then names the
                // input itself.
                int other = claimedBy[code] >= 0 ? claimedBy[code] : input;
                problem = "key '" + name + "' is already given to " + keyboardInputNames[other];
            } else {
                codes.push_back(code);
                continue;
            }
            break;
        }
        if (!problem.empty()) {
            reports.push_back(std::string(keyboardInputNames[input]) + ": " + problem +
                              "; keeping its usual keys");
            continue;
        }
        remapped[input] = true;
        chosen[input] = codes;
        // Claimed only once the whole list has passed, so a list that was turned down holds no
        // keys back from later inputs.
        for (SDL_Scancode code : codes) claimedBy[code] = input;
    }
    // Needs the finished claims of every input. If button 0 is given the Up arrow, the up
    // direction keeps only keypad 8, and Z is no longer in the table unless another input names
    // it.
    keyTable.clear();
    for (int input = 0; input < keyboardInputCount; ++input) {
        for (SDL_Scancode code : chosen[input]) keyTable.push_back({code, inputBits[input]});
        if (remapped[input]) continue;
        // An input left alone keeps the usual keys that no other input took.
        for (const KeyBit& entry : defaultKeyTable)
            if (entry.bit == inputBits[input] && claimedBy[entry.key] < 0) keyTable.push_back(entry);
    }
    return reports;
}

void useDefaultKeyboardMap() {
    keyTable.assign(defaultKeyTable.begin(), defaultKeyTable.end());
}

bool recordInput(const char* nativePath, std::string& error) {
    // Mode "w" empties a file that already exists.
    std::FILE* file = std::fopen(nativePath, "w");
    if (file == nullptr) {
        error = std::string("cannot write '") + nativePath + "'";
        return false;
    }
    std::fputs("# Recorded in the game window: one line per stretch of frames holding the same keys.\n"
               "# Replay: porukane --replay FILE, or porukane-headless --input FILE (seed 0).\n",
               file);
    std::fflush(file);
    scripted.record = file;
    scripted.recording = true;
    return true;
}

bool replayInput(const char* nativePath, std::string& error) {
    std::string text;
    if (!readWholeFile(nativePath, text)) {
        error = std::string("cannot read '") + nativePath + "'";
        return false;
    }
    std::vector<InputScriptLine> script;
    if (!parseInputScript(text, script, error)) {
        error = std::string(nativePath) + ": " + error;
        return false;
    }
    scripted.replayEnd = 0;
    // The largest last frame of all lines, so their order does not matter. It has to be found
    // before the next line moves the script away.
    for (const InputScriptLine& line : script) scripted.replayEnd = std::max(scripted.replayEnd, line.last);
    scripted.replay = InputScriptCursor(std::move(script));
    scripted.replaying = true;
    return true;
}

namespace headless {

// Replaces the whole set of held keys, so an empty list releases them all; names SDL does not know
// are skipped.
void setKeysHeld(const std::vector<std::string>& sdlKeyNames) {
    headlessKeys.fill(0);
    for (const std::string& name : sdlKeyNames) {
        SDL_Scancode code = SDL_GetScancodeFromName(name.c_str());
        if (code != SDL_SCANCODE_UNKNOWN) headlessKeys[code] = 1;
    }
}

} // namespace headless

namespace detail {

bool inputScripted() {
    return scripted.recording || scripted.replaying;
}

// Must run once per frame, since each call moves the script on by one frame. After the last frame
// the script names, the live keyboard and controller take over. When recording as well, the input
// settled here is what gets recorded, replayed or live.
void inputFrameBegins() {
    if (!inputScripted()) return;
    ++scripted.frame;
    if (scripted.replaying && scripted.frame <= scripted.replayEnd) {
        scripted.replay.inputAt(scripted.frame, scripted.padBits, scripted.escape);
    } else {
        scripted.padBits = liveBits();
        scripted.escape = liveEscape();
    }
    if (scripted.recording) recordFrame();
}

void inputFinishRecording() {
    if (scripted.record == nullptr) return;
    // The last stretch has seen no change that would write it, so it is written here, up to the
    // current frame.
    writeRun(scripted.frame);
    std::fclose(scripted.record);
    // Makes a second call return at once instead of closing the file twice.
    scripted.record = nullptr;
}

void inputStart() {
    // Headless runs open no controller, so a pad that happens to be plugged in cannot change their
    // input.
    if (!headlessActive()) openFirstController();
}

void inputShutdown() {
    closeController();
    inputFinishRecording();
}

void inputHandleEvent(const SDL_Event& event) {
    if (headlessActive()) return;
    if (event.type == SDL_CONTROLLERDEVICEADDED) {
        openFirstController();
    } else if (event.type == SDL_CONTROLLERDEVICEREMOVED && controller != nullptr &&
               SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller)) == event.cdevice.which) {
        // Closing comes first, because openFirstController returns at once while controller is
        // set.
        closeController();
        openFirstController(); // another pad may still be plugged in
    }
}

} // namespace detail

// During a recording or replay this gives the bits held since inputFrameBegins, so all reads
// within a frame agree and match the script. Otherwise the devices are read at each call.
int padState() {
    if (detail::headlessActive()) return detail::headlessPadBits() | keyboardBits();
    if (detail::inputScripted()) return scripted.padBits;
    return liveBits();
}

int escapeDown() {
    if (detail::headlessActive()) return detail::headlessEscape() ? 1 : 0;
    if (detail::inputScripted()) return scripted.escape ? 1 : 0;
    return liveEscape() ? 1 : 0;
}

} // namespace kit
