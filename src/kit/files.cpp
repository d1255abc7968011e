// File reading by handle, whole-file atomic writes and directories.
#include "kit/internal.h"
#include "kit/system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <utility>
#include <vector>

namespace kit {
namespace {

struct OpenFiles {
    std::map<int, FILE*> byHandle;
    int lastHandle = 0; // handles are never reused
};

// Built on the first call, so it is ready even when a file is opened during start-up of other
// static objects.
OpenFiles& openFiles() {
    static OpenFiles files;
    return files;
}

FILE* fileFor(int handle) {
    auto& files = openFiles().byHandle;
    auto found = files.find(handle);
    return found == files.end() ? nullptr : found->second;
}

// One write may take only part of the data, so the loop moves on by what was taken: of 100 bytes
// with 60 written, the next round offers the last 40. A call interrupted by a signal is tried
// again.
bool writeAll(int fd, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t written = write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

std::function<bool(WriteStep)>& writeStepHook() {
    static std::function<bool(WriteStep)> hook;
    return hook;
}

// Asks the hook whether a step may run; with no hook set, every step runs. A refused step leaves
// errno as a full disk would.
bool stepRuns(WriteStep step) {
    const auto& hook = writeStepHook();
    if (!hook || hook(step)) return true;
    errno = ENOSPC;
    return false;
}

// So the rename itself survives a power loss.
void syncDirectoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    // "save.dat" gives ".", "/save.dat" gives "/" and "a/b/save.dat" gives "a/b".
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// The name mkstemp gives a temporary of target: the target's name, the
// marker, then six letters or digits.
constexpr const char* temporaryMarker = ".tmp-";
constexpr size_t temporaryLetters = 6;

bool isTemporaryOf(const std::string& name, const std::string& targetName) {
    std::string prefix = targetName + temporaryMarker;
    // The exact length is checked first, so the compare and the range below stay inside name. For
    // the target "a.dat" only names of 5 + 5 + 6 = 16 characters go on.
    if (name.size() != prefix.size() + temporaryLetters || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    return std::all_of(name.begin() + static_cast<long>(prefix.size()), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// The name of the file whose temporary name is, or empty when name is
// no temporary's name.
std::string targetOfTemporary(const std::string& name) {
    size_t marker = name.size() >= std::strlen(temporaryMarker) + temporaryLetters
                        ? name.size() - temporaryLetters - std::strlen(temporaryMarker)
                        : std::string::npos;
    if (marker == std::string::npos || marker == 0) return {};
    std::string target = name.substr(0, marker);
    return isTemporaryOf(name, target) ? target : std::string();
}

// A write ended by a crash or a power cut leaves its temporary beside the
// file. Only what such a write makes is removed: a regular file of ours,
// named as mkstemp names it after a file isOwnTarget accepts (UTF-8 name);
// a link, a folder or anyone else's file of that name stays.
void removeLeftTemporaries(const std::string& folder,
                           const std::function<bool(const std::string&)>& isOwnTarget) {
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr) return;
    int folderFd = dirfd(listing);
    while (const dirent* entry = readdir(listing)) {
        std::string name = entry->d_name;
        std::string target = targetOfTemporary(name);
        if (target.empty() || !isOwnTarget(target)) continue;
        struct stat info {};
        if (fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(info.st_mode) || info.st_uid != geteuid()) continue;
        if (unlinkat(folderFd, name.c_str(), 0) == 0)
            std::fprintf(stderr, "porukane: removed %s/%s, left by a write that never ended\n",
                         folder.c_str(), name.c_str());
    }
    closedir(listing);
}

void removeLeftTemporariesOf(const std::string& target) {
    size_t slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    std::string targetName = slash == std::string::npos ? target : target.substr(slash + 1);
    removeLeftTemporaries(folder, [&targetName](const std::string& name) { return name == targetName; });
}

// The folder lock this process holds (one at most), by the identity of its
// lock file.
struct HeldFolderLock {
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
};

HeldFolderLock& heldFolderLock() {
    static HeldFolderLock held;
    return held;
}

// A shared holder is alone with the lock for as long as it cleans up; long
// enough for any such clean-up, short enough for a game waiting to be told.
constexpr int sharedLockTries = 100;
constexpr long sharedLockPauseNs = 20'000'000;

bool takeSharedLock(int fd) {
    for (int attempt = 0; attempt < sharedLockTries; ++attempt) {
        if (flock(fd, LOCK_SH | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK) return false;
        timespec pause{0, sharedLockPauseNs};
        nanosleep(&pause, nullptr);
    }
    return false;
}

} // namespace

FolderLock lockFolder(const char* sjisPath, bool shared, const std::function<void()>& whileAlone) {
    if (sjisPath == nullptr) return FolderLock::unavailable;
    std::string path = nativePath(sjisPath) + "/" + folderLockFile;
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0644);
    if (fd < 0) return FolderLock::unavailable;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return FolderLock::unavailable;
    }
    HeldFolderLock& held = heldFolderLock();
    if (held.fd >= 0 && held.device == info.st_dev && held.inode == info.st_ino) {
        close(fd);
        return FolderLock::held;
    }
    bool locked = false;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        if (whileAlone) whileAlone();
        // Letting go of the exclusive lock may leave a moment without any:
        // then it is taken again like any other shared one.
        locked = !shared || flock(fd, LOCK_SH | LOCK_NB) == 0 || takeSharedLock(fd);
    } else if (errno == EWOULDBLOCK) {
        locked = shared && takeSharedLock(fd);
    } else {
        std::fprintf(stderr, "porukane: cannot lock %s (%s)\n", path.c_str(), std::strerror(errno));
        close(fd);
        return FolderLock::unavailable;
    }
    if (!locked) {
        close(fd);
        return FolderLock::heldElsewhere;
    }
    if (held.fd >= 0) close(held.fd);
    held = {fd, info.st_dev, info.st_ino};
    return FolderLock::held;
}

void removeLeftTemporariesIn(const char* sjisPath, const std::function<bool(const std::string&)>& isOwnFile) {
    if (sjisPath == nullptr || !isOwnFile) return;
    removeLeftTemporaries(nativePath(sjisPath), [&isOwnFile](const std::string& utf8Name) {
        return isOwnFile(detail::utf8ToSjis(utf8Name));
    });
}

namespace detail {

int openRegularFile(const std::string& nativePath) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a
    // writer that may never come.
    int fd = open(nativePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        errno = ENODEV;
        return -1;
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

SDL_RWops* openRegularStream(const std::string& nativePath) {
    int fd = openRegularFile(nativePath);
    if (fd < 0) {
        SDL_SetError("%s", errno == ENODEV ? "not a regular file" : std::strerror(errno));
        return nullptr;
    }
    FILE* file = fdopen(fd, "rb");
    if (file == nullptr) {
        close(fd);
        SDL_SetError("%s", std::strerror(errno));
        return nullptr;
    }
    SDL_RWops* stream = SDL_RWFromFP(file, SDL_TRUE);
    if (stream == nullptr) std::fclose(file);
    return stream;
}

} // namespace detail

std::vector<std::string> filesInFolder(const char* sjisPath) {
    std::vector<std::string> names;
    if (!sjisPath) return names;
    DIR* listing = opendir(nativePath(sjisPath).c_str());
    if (listing == nullptr) return names;
    int folderFd = dirfd(listing);
    while (const dirent* entry = readdir(listing)) {
        struct stat info {};
        // Links are followed here, so a link to a regular file is listed too, while folders and
        // entries that cannot be examined are left out.
        if (fstatat(folderFd, entry->d_name, &info, 0) != 0 || !S_ISREG(info.st_mode)) continue;
        names.push_back(detail::utf8ToSjis(entry->d_name));
    }
    closedir(listing);
    // readdir gives no fixed order. The sort compares the converted names, so the order is that of
    // their Shift_JIS bytes.
    std::sort(names.begin(), names.end());
    return names;
}

int fileIsRegular(const char* sjisPath) {
    if (sjisPath == nullptr) return 0;
    int fd = detail::openRegularFile(nativePath(sjisPath));
    if (fd < 0) return 0;
    close(fd);
    return 1;
}

int fileOpen(const char* sjisPath) {
    if (sjisPath == nullptr) return 0;
    int fd = detail::openRegularFile(nativePath(sjisPath));
    if (fd < 0) return 0;
    FILE* file = fdopen(fd, "rb");
    if (file == nullptr) {
        close(fd);
        return 0;
    }
    OpenFiles& files = openFiles();
    int handle = ++files.lastHandle;
    files.byHandle[handle] = file;
    return handle;
}

size_t fileRead(int handle, void* buffer, size_t size) {
    FILE* file = fileFor(handle);
    if (file == nullptr || buffer == nullptr) return 0;
    return std::fread(buffer, 1, size, file);
}

// An empty line returns true with empty text; false means the end of the file or an unknown
// handle. A last line without a newline is still returned.
bool fileReadLine(int handle, std::string& line) {
    line.clear();
    FILE* file = fileFor(handle);
    if (file == nullptr) return false;
    int c = std::getc(file);
    if (c == EOF) return false;
    while (c != EOF && c != '\n') {
        line.push_back(static_cast<char>(c));
        c = std::getc(file);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

// Reads one byte ahead and puts it back, since the stream's own end mark is set only after a read
// has failed. An unknown handle counts as ended, so a loop that waits for the end stops.
int fileEof(int handle) {
    FILE* file = fileFor(handle);
    if (file == nullptr) return 1;
    int c = std::getc(file);
    if (c == EOF) return 1;
    std::ungetc(c, file);
    return 0;
}

void fileClose(int handle) {
    auto& files = openFiles().byHandle;
    auto found = files.find(handle);
    if (found == files.end()) return;
    std::fclose(found->second);
    files.erase(found);
}

bool writeFileAtomic(const char* sjisPath, const void* data, size_t size) {
    if (sjisPath == nullptr || (data == nullptr && size > 0)) return false;
    std::string target = nativePath(sjisPath);
    removeLeftTemporariesOf(target);
    std::string temporary = target + temporaryMarker + std::string(temporaryLetters, 'X');
    int fd = stepRuns(WriteStep::createTemporary) ? mkstemp(temporary.data()) : -1;
    if (fd < 0) return false;
    bool ok = stepRuns(WriteStep::writeData) && writeAll(fd, data, size);
    ok = ok && stepRuns(WriteStep::flushData) && fsync(fd) == 0;
    bool closes = stepRuns(WriteStep::closeFile);
    ok = close(fd) == 0 && closes && ok;
    // mkstemp makes the file private; a profile or save is an ordinary file.
    ok = ok && stepRuns(WriteStep::setPermissions) && chmod(temporary.c_str(), 0644) == 0;
    ok = ok && stepRuns(WriteStep::replace) && rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        unlink(temporary.c_str());
        return false;
    }
    if (stepRuns(WriteStep::syncFolder)) syncDirectoryOf(target);
    detail::pageFileWritten();
    return true;
}

void setWriteStepHook(std::function<bool(WriteStep)> hook) {
    writeStepHook() = std::move(hook);
}

bool makeDirectory(const char* sjisPath) {
    if (sjisPath == nullptr) return false;
    std::string path = nativePath(sjisPath);
    // The folders above first: a save folder in the player's home may be the
    // first thing ever written under ~/.local/share.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0755);
    mkdir(path.c_str(), 0755);
    // The results of mkdir are not looked at, because it also fails for a folder that already
    // exists. What stands at the path in the end decides.
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace kit
