// System services of the kit: start-up, window messages, clock, waits,
// random numbers, file reading and writing, profile (INI) files and paths.
// Every text handed to the kit is Shift-JIS, as the game keeps it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kit {

// ---- lifecycle -----------------------------------------------------------
// Settings take effect at start().
void setWindowTitle(const char* sjisTitle);
void setWindowMode(bool windowed);    // false = full screen
void setNoAccelerator(bool software); // true = software presentation only
// The window's class (X11 WM_CLASS, Wayland app id): the name a desktop
// entry's StartupWMClass matches.
void setWindowClass(const char* name);
// The window's icon: the first frameSize x frameSize frame of a picture
// sheet, its colour key transparent (sjisPath empty: none).
void setWindowIcon(const char* sjisPath, int frameSize);

// A file of SDL game controller mappings (gamecontrollerdb.txt), read at
// start() after SDL's own and those of SDL_GAMECONTROLLERCONFIG; a missing
// file is no mistake.
void setControllerMappingFile(const char* sjisPath);

// Starts SDL, the window (or the headless stand-ins), audio and the font
// engine. Returns 0 on success, -1 on failure (a line on stderr says why),
// also when there is no display to show the window on (unless the player
// chose a video driver by SDL_VIDEODRIVER).
int start();
void shutdown();

// A message box with an error sign, shown before or without the game's
// window (needs a display; does nothing in headless mode or without one).
void showErrorBox(const char* sjisTitle, const char* sjisText);

// Processes pending window events. Returns 0 normally, -1 once the window
// has been closed or the program was told to end (stays -1 afterwards).
int processMessages();

// ---- time ------------------------------------------------------------------
// Milliseconds since start (64-bit: never wraps). In headless mode this is
// the virtual clock.
int64_t clockMs();
// Waits ms milliseconds while processing window events; returns early when
// the window is closed. Headless: advances the virtual clock at once.
void waitMs(int ms);
// Frame pacing: returns once clockMs() >= deadline, early in the deadline's
// millisecond. Sleeps to the deadline on the monotonic clock and spins only
// the fraction of a millisecond the sleeps have lately overslept by, then
// processes the window's events once. Returns at once (after the events)
// when the deadline has passed.
// Headless: sets the virtual clock to the deadline (if later) and counts a
// frame (the headless frame hook runs here).
void waitFrame(int64_t deadline);

// ---- random ----------------------------------------------------------------
void seedRandom(uint32_t seed);
int random(int n); // uniform 0..n inclusive; n < 0 gives 0

// ---- files (paths are the game's Windows-style Shift-JIS paths) -------------
// Turns "C:\game\map\x.map"-style Shift-JIS text into a native UTF-8 path:
// a backslash becomes '/' unless it is the trail byte of a double-byte
// character; then Shift-JIS (CP932) is converted to UTF-8.
std::string nativePath(const char* sjisPath);
// Names on stderr a file the game looked for and did not find (what: "music"
// and the like), with what it does instead; each file once per run, as the
// kit names the pictures and sounds it cannot read.
void reportMissingFile(const char* what, const char* sjisPath, const char* consequence);
// Shift-JIS text as UTF-8, backslashes kept (for tools and logs); an
// invalid byte becomes U+FFFD.
std::string utf8FromSjis(const char* sjisText);
// UTF-8 text (a command-line argument) as Shift-JIS.
std::string sjisFromUtf8(const std::string& utf8Text);
// The process's working directory as Shift-JIS text (any length).
std::string currentDirectory();
// The folder holding the running program (from /proc/self/exe), as
// Shift-JIS text; empty when it cannot be found.
std::string programFolder();
// The player's own data folder as Shift-JIS text: $XDG_DATA_HOME when it is
// an absolute path, else $HOME/.local/share; empty when neither is known.
std::string userDataFolder();
// True when sjisPath names an existing folder.
bool isFolder(const char* sjisPath);
// True when the program may create files in the existing folder sjisPath.
bool folderWritable(const char* sjisPath);
// True when the Shift-JIS text names the same native path after a round
// trip, i.e. the folder name has no character Shift-JIS cannot hold.
bool pathSurvivesShiftJis(const std::string& utf8Path);
// 1 for an existing regular file that can be opened for reading, else 0;
// a FIFO or a device never makes it wait.
int fileIsRegular(const char* sjisPath);
// The names (Shift-JIS, no folder) of the regular files in the folder
// sjisPath, sorted; empty when it cannot be read.
std::vector<std::string> filesInFolder(const char* sjisPath);

// Read handles: > 0 on success, 0 on failure. Only regular files open (a
// FIFO, a device or a folder fails at once). Operations on 0 or a closed
// handle do nothing and report failure / end of file.
int fileOpen(const char* sjisPath);
// Reads up to size bytes; returns the number read (0 at end or on error).
size_t fileRead(int handle, void* buffer, size_t size);
// Reads one line (without its CR LF or LF) into line. Returns false when the
// file was already at its end (line is then empty).
bool fileReadLine(int handle, std::string& line);
int fileEof(int handle); // 1 when nothing is left to read
void fileClose(int handle);

// Writes data to path as a whole: into a temporary file beside it, flushed
// to disk, then renamed over the old file. On any failure the old file is
// kept, the temporary removed, and false returned. Temporaries of the same
// file left by a write that never ended (the process killed) are removed
// first: regular files of this user named path.tmp-XXXXXX, nothing else.
bool writeFileAtomic(const char* sjisPath, const void* data, size_t size);
// The steps of writeFileAtomic, in order, for tests of full and failing
// disks: a hook set here runs before each step; when it returns false the
// step fails as it would on such a disk (a hook may also end the process
// there). A failed folder sync only skips the sync: the file is in place.
enum class WriteStep {
    createTemporary,
    writeData,
    flushData,
    closeFile,
    setPermissions,
    replace,
    syncFolder
};
void setWriteStepHook(std::function<bool(WriteStep)> hook); // empty = every step runs
// Creates a directory, and the folders above it, when missing; true when it
// exists after.
bool makeDirectory(const char* sjisPath);

// ---- the lock of a folder ----------------------------------------------------
// The file in a locked folder that carries its lock.
constexpr const char* folderLockFile = "porukane.lock";
enum class FolderLock {
    held,          // this process holds it, alone or shared
    heldElsewhere, // another process holds it in a way that keeps this one out
    unavailable    // it cannot be locked there (a folder that cannot be written): none is held
};
// Locks the folder sjisPath, through the file folderLockFile in it, for the
// rest of the process: a forked copy shares the lock (it ends with the last
// of them), a program started from the game does not. Exclusive: while it is
// held, no other process holds the folder at all. Shared: other shared
// holders may hold it too, but no exclusive one (a shared holder briefly
// alone with it, below, is waited for). whileAlone runs while no other
// process holds it: always for an exclusive lock; for a shared one only when
// nobody held it, before it is shared. Locking the same folder again gives
// held at once; locking another lets go of the first.
FolderLock lockFolder(const char* sjisPath, bool shared, const std::function<void()>& whileAlone);

// Removes the temporaries writeFileAtomic left in the folder sjisPath (a
// write that never ended) of the files whose names (Shift-JIS, no folder)
// isOwnFile accepts: regular files of this user named <name>.tmp-XXXXXX,
// nothing else. Each removal is said on stderr.
void removeLeftTemporariesIn(const char* sjisPath, const std::function<bool(const std::string&)>& isOwnFile);

// ---- profile (INI) files, with the semantics of the Windows functions -------
// Section and key names are matched ASCII-case-insensitively on their
// Shift-JIS bytes, surrounding blanks ignored. Returns the number of bytes
// copied into out (at most size-1, always terminated).
int profileReadString(const char* section, const char* key, const char* defaultValue, char* out, int size,
                      const char* sjisFilePath);
// Writes key=value in section, creating file, section and key as needed,
// keeping every other line; CRLF lines; replaces the file through a
// temporary file and a rename. Returns true on success.
bool profileWriteString(const char* section, const char* key, const char* value, const char* sjisFilePath);

} // namespace kit
