// Shared between the kit's own files only; game code never includes this.
#pragma once

#include <SDL.h>
#include <pixman.h>

#include <cstdint>

namespace kit::detail {

// ---- picture side (screen.cpp, window.cpp) ----------------------------------
// Creates the back buffer and, unless headless, the window and renderer.
bool videoStart(const char* utf8Title, bool windowed, bool software, bool headless);
void videoShutdown();
// Window events the picture side cares about (resize, Alt+Enter, exposure).
void videoHandleEvent(const SDL_Event& event);
// The 640x480 x8r8g8b8 back buffer.
pixman_image_t* backBuffer();
// Composes a premultiplied a8r8g8b8 image at (x, y) into the back buffer
// with the current blend mode (used for text).
void composeToScreen(pixman_image_t* premultiplied, int x, int y);

// ---- system side (system.cpp) ----------------------------------------------
bool headlessActive();
// Called by flip() in headless mode so the runner sees what was shown.
void headlessStoreShown(const uint32_t* pixels, int strideBytes);
// Records an effect start for the headless trace (file name, no folder).
void noteSoundStarted(const char* fileName);

} // namespace kit::detail
