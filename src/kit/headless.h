// Headless mode: the same kit with no window and no audio output, a virtual
// clock and scripted input. Used by porukane-headless and the tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kit::headless {

// Must be called before start(). Seeds the random numbers with seed.
void enable(uint32_t seed);
bool enabled();

// Called inside every waitFrame, after the virtual clock has moved: the
// runner sets the input of the coming frame, takes screenshots, traces.
void setFrameHook(std::function<void()> hook);

// Scripted input for the coming frames: pad bits as padState() reports
// them, and whether Escape is held.
void setInput(int padBits, bool escape);
// Keyboard keys held (SDL key names), read through the keyboard map as the
// window would; OR-ed with the scripted pad bits.
void setKeysHeld(const std::vector<std::string>& sdlKeyNames);
// The next processMessages() reports the window closed.
void requestClose();

// Whether flips keep a copy of the picture they show (they do unless told
// otherwise). A runner that writes only some frames' pictures keeps them
// for those frames alone; when a frame flips nothing, its picture is
// taken from the back buffer as it stands.
void keepShownPictures(bool keep);

// Whether draws are skipped, leaving the screen as it was: for a search that
// never looks at a picture, where drawing is most of a frame's cost. What the
// game does never depends on its pictures, so the frames play the same.
void drawNothing(bool skip);

// The picture shown by the last flip, 640x480 pixels 0x00RRGGBB, row by row.
const uint32_t* shownPicture();
// Writes the shown picture as PNG to a native path; true on success.
bool saveShownPicture(const std::string& nativePngPath);

// File names (without folder) of the sound effects started since the last
// call, in order of playing: the latest 1,024 when more were started.
std::vector<std::string> takeStartedSounds();

// File name (without folder) of the music playing now; empty when none plays.
std::string playingMusic();

// Splits the running game in two (fork): the copy goes on from this very
// frame with the same state, which makes trying inputs cheap for a route
// search. Returns 0 in the copy, the copy's process id in the original, -1
// when it fails.
int forkGame();

} // namespace kit::headless
