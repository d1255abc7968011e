// Shared between the kit's own files only; game code never includes this.
#pragma once

#include <SDL.h>
#include <pixman.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace kit::detail {

// ---- files the game cannot read (unreadable_files.cpp) ----------------------
// Names on stderr a picture or sound (what) at path that cannot be read, why,
// and what the game does instead; each path once per run.
void reportUnreadable(const char* what, const std::string& path, const std::string& why,
                      const char* consequence = "the game runs on without it");

// ---- picture side (screen.cpp, window.cpp) ----------------------------------
// Decides how the window will be shown (software = the player asked for no
// acceleration). Runs before SDL's video starts: it may ask a child process
// what the accelerated renderer is.
void choosePresentation(bool software);
// Creates the back buffer and, unless headless, the window and its presenter.
bool videoStart(const char* utf8Title, bool windowed, bool headless);
void videoShutdown();
// Window events the picture side cares about (resize, Alt+Enter, exposure).
void videoHandleEvent(const SDL_Event& event);
// The rows from first to last that a flip sends to the display; first -1
// when none changed.
struct RowBand {
    int first = -1, last = -1;
};
// Copies into target (a picture the display keeps, 640x480, pitches in bytes)
// the rows of source that differ from it, and returns the band they span.
RowBand copyChangedRows(const uint32_t* source, int sourcePitch, uint32_t* target, int targetPitch);
// F12: the shown picture into the screenshot folder (screenshots.cpp).
void screenshotKeyPressed();
// The 640x480 x8r8g8b8 back buffer.
pixman_image_t* backBuffer();
// Called at every flip: decoded picture files unused for a few frames go.
void screenFrameEnds();
// Composes a premultiplied a8r8g8b8 image at (x, y) into the back buffer
// with the current blend mode (used for text).
void composeToScreen(pixman_image_t* premultiplied, int x, int y);
// Draws take the eight-pixel (AVX2) forms when wanted and the processor has
// them (screenStart wants them); returns whether it has them. The pictures
// are the same either way: for tests that show it.
bool useWideVectors(bool wanted);
// The back buffer and image store alone (videoStart calls it; no window).
bool screenStart();
void screenShutdown();

// ---- pictures decoded ahead (pictures_ahead.cpp) ---------------------------
// A picture file as decoded ahead: palette indices (one or two bytes a
// pixel) into ARGB colours as SDL_image reads them, or (too many colours)
// the ARGB pixels themselves. Rows follow each other without gaps.
struct AheadPicture {
    int width = 0, height = 0;
    const uint32_t* palette = nullptr;
    int paletteSize = 0;
    const uint8_t* indices8 = nullptr;
    const uint16_t* indices16 = nullptr;
    const uint32_t* raw = nullptr;
};
// The picture decoded ahead from sjisPath, when it was listed: waits for its
// decode when under way, decodes it now when not yet begun. False when it
// was not listed, cannot be read (the caller's own load says why) or the
// file's size or modification time differ from what was decoded. What out
// points to lasts until picturesAheadShutdown.
bool pictureDecodedAhead(const char* sjisPath, int64_t size, int64_t modifiedNs, AheadPicture& out);
// Stops the decoding thread after its current picture and forgets them all.
void picturesAheadShutdown();
// Waits until the thread decoding ahead has done its whole list and ended;
// what it decoded stays available. A fork copies only the thread that forks,
// so it must not happen while another thread may hold the allocator's lock.
void picturesAheadFinish();

// ---- system side (system.cpp) ----------------------------------------------
bool headlessActive();
// The headless runner's switch that skips every draw.
bool headlessDrawsNothing();
// Called by flip() in headless mode so the runner sees what was shown.
void headlessStoreShown(pixman_image_t* back);
// Records an effect start for the headless trace (file name, no folder).
void noteSoundStarted(const char* fileName);

// Polls every pending SDL event: hands each to the picture side, the input
// side, and notes a close request. Safe to call before start().
void pumpEvents();
// True once the window was closed or the program was told to end.
bool quitSignalled();
// Sleeps ms inside a wait of the game's (in a page: hands the page back).
void pause(int ms);

// Headless stand-ins for the virtual clock and the scripted input.
int64_t headlessClock();
void headlessAdvanceClock(int64_t ms);
int headlessPadBits();
bool headlessEscape();
// True once (and clears) when the runner asked for the window to close.
bool headlessTakeCloseRequest();
// Seed given to headless::enable().
uint32_t headlessSeed();
void headlessRunFrameHook();

// ---- encodings (paths.cpp) ---------------------------------------------------
// Shift-JIS (CP932) to UTF-8; an invalid or cut-off byte becomes U+FFFD.
std::string sjisToUtf8(std::string_view sjis);
// UTF-8 to Shift-JIS; a character CP932 cannot hold becomes '?'.
std::string utf8ToSjis(std::string_view utf8);

// ---- the page around the web build (web_page.cpp; nothing elsewhere) --------
// A frame wait ends: the page may hold the game here (its tests read the
// picture of an exact frame) and measures the cost of each frame.
void pageFrameWaitEnds();
// A frame wait begins: the game's work for the frame is done; the deadline
// is on the page's clock (milliseconds, as emscripten_get_now).
void pageFrameWaitBegins(int64_t deadlineMs);
// The game paused on purpose (a timed wait, a sound waited for) for ms:
// not counted as the frame's work.
void pagePaused(double ms);
// A file was written whole: the page stores the save folder.
void pageFileWritten();
// Shows the 640x480 xRGB picture on the page's canvas (only what changed).
void pagePresent(const uint32_t* pixels, int stride);

// ---- reading files (files.cpp) ------------------------------------------------
// Opens a regular file for reading without ever waiting on it: a FIFO, a
// device or a folder in a file's place gives -1 at once, as a missing file
// does (errno says why; ENODEV for a file that is not a regular one). The
// descriptor blocks again once open and is closed on exec. Safe on any
// thread.
int openRegularFile(const std::string& nativePath);
// The same file as an SDL stream that closes it with itself; nullptr (and
// the reason in SDL_GetError) when it is no readable regular file.
SDL_RWops* openRegularStream(const std::string& nativePath);

// ---- the other services' start and stop -------------------------------------
void inputStart();
void inputShutdown();
void inputHandleEvent(const SDL_Event& event);
// True while the window's input is recorded or replayed.
bool inputScripted();
// Called when a frame wait ends in the window: takes the frame's input.
void inputFrameBegins();
// Writes what a recording still holds and closes its file.
void inputFinishRecording();
// Opens the mixer (for decoding only in headless mode). False when no audio
// output exists; the game then runs silent.
bool soundStart(bool headless);
void soundShutdown();
// Frees the sounds played through playSoundFile that have finished.
void soundCollectFinished();
// File name (without folder) of the music playing now; empty when none plays.
std::string playingMusicFile();
// Finds the Japanese font; false (with the reason on stderr) when none exists.
bool textStart();
void textShutdown();

} // namespace kit::detail
