// Pictures decoded ahead: a thread of their own decodes the listed picture
// files once, at start-up, into palette indices (the game's pictures have a
// few hundred colours at most: one or two bytes a pixel instead of eight for
// the two pictures an image keeps), so that loading one later only expands
// the indices. The main thread never reads a picture still being decoded: it
// waits for that one, or decodes one not yet begun itself.
#include "kit/internal.h"
#include "kit/screen.h"
#include "kit/system.h"

#include <SDL_image.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace kit {
namespace {

using detail::AheadPicture;

enum class State { queued, decoding, ready, failed };

struct Entry {
    std::string sjisPath;
    // Made on the main thread: the path conversion is no thread's to share.
    std::string native;
    // Set under the lock; the pixels below are written by whoever decodes
    // and only read once the state is ready.
    State state = State::queued;
    int64_t size = -1;
    int64_t modifiedNs = 0;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> palette; // ARGB as decoded; empty: raw holds the pixels
    std::vector<uint8_t> indices8;
    std::vector<uint16_t> indices16;
    std::vector<uint32_t> raw;
};

struct Ahead {
    std::mutex lock;
    std::condition_variable decoded;
    std::vector<std::unique_ptr<Entry>> entries; // fixed before the thread starts
    std::unordered_map<std::string, Entry*> byPath;
    std::thread worker;
    bool stopping = false;

    // A game ended by exit() (the display gone under it, say) never shuts the
    // kit down: the thread is stopped here, or the std::thread left joinable
    // would turn that exit into an abort.
    ~Ahead() {
        {
            std::lock_guard<std::mutex> guard(lock);
            stopping = true;
        }
        if (worker.joinable()) worker.join();
    }
};

Ahead ahead;

// Opens the picture file (regular files only, never waiting on one) and
// notes its size and modification time.
SDL_RWops* openWithStamp(const std::string& native, int64_t& size, int64_t& modifiedNs) {
    int fd = detail::openRegularFile(native);
    if (fd < 0) return nullptr;
    struct stat info {};
    FILE* file = fstat(fd, &info) == 0 ? fdopen(fd, "rb") : nullptr;
    if (file == nullptr) {
        close(fd);
        return nullptr;
    }
    size = info.st_size;
    modifiedNs = int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    SDL_RWops* stream = SDL_RWFromFP(file, SDL_TRUE);
    if (stream == nullptr) std::fclose(file);
    return stream;
}

// Colours to indices in the order they first appear: open addressing over
// a table sized for the most colours indices can hold.
class Palette {
public:
    static constexpr size_t largest = 65536;
    Palette() : keys(tableSize), values(tableSize), used(tableSize, 0) {}

    // The colour's index, new if unseen; -1 once there are too many.
    int indexOf(uint32_t argb) {
        size_t slot = (argb * 0x9E3779B1u) >> (32 - tableBits);
        while (used[slot]) {
            if (keys[slot] == argb) return values[slot];
            slot = (slot + 1) & (tableSize - 1);
        }
        if (colours.size() >= largest) return -1;
        used[slot] = 1;
        keys[slot] = argb;
        values[slot] = uint16_t(colours.size());
        colours.push_back(argb);
        return int(colours.size() - 1);
    }

    std::vector<uint32_t> colours;

private:
    static constexpr int tableBits = 17;
    static constexpr size_t tableSize = size_t(1) << tableBits;
    std::vector<uint32_t> keys;
    std::vector<uint16_t> values;
    std::vector<uint8_t> used;
};

// Decodes the file as the kit's own loading does (SDL_image, then ARGB8888)
// into entry's indices. Runs on either thread; touches no other entry and
// nothing of the kit's own (SDL, SDL_image and the file opening alone).
bool decodeInto(Entry& entry) {
    SDL_RWops* stream = openWithStamp(entry.native, entry.size, entry.modifiedNs);
    if (stream == nullptr) return false;
    SDL_Surface* loaded = IMG_Load_RW(stream, 1);
    if (!loaded) return false;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!argb) return false;
    int w = argb->w, h = argb->h;
    bool made = w > 0 && h > 0;
    if (made) {
        SDL_LockSurface(argb);
        size_t count = size_t(w) * size_t(h);
        Palette palette;
        std::vector<uint16_t> indices(count);
        bool fits = true;
        for (int y = 0; fits && y < h; ++y) {
            auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) +
                                                          size_t(y) * size_t(argb->pitch));
            uint16_t* target = indices.data() + size_t(y) * size_t(w);
            uint32_t last = ~row[0];
            int lastIndex = 0;
            for (int x = 0; x < w; ++x) {
                if (row[x] != last) {
                    last = row[x];
                    lastIndex = palette.indexOf(last);
                    if (lastIndex < 0) {
                        fits = false;
                        break;
                    }
                }
                target[x] = uint16_t(lastIndex);
            }
        }
        if (!fits) {
            // Too many colours for indices: kept as decoded.
            entry.raw.resize(count);
            for (int y = 0; y < h; ++y)
                std::memcpy(entry.raw.data() + size_t(y) * size_t(w),
                            static_cast<const uint8_t*>(argb->pixels) + size_t(y) * size_t(argb->pitch),
                            size_t(w) * sizeof(uint32_t));
        } else if (palette.colours.size() <= 256) {
            entry.indices8.assign(indices.begin(), indices.end());
            entry.palette = std::move(palette.colours);
        } else {
            entry.indices16 = std::move(indices);
            entry.palette = std::move(palette.colours);
        }
        entry.palette.shrink_to_fit();
        SDL_UnlockSurface(argb);
        entry.width = w;
        entry.height = h;
    }
    SDL_FreeSurface(argb);
    return made;
}

// Decodes entry, which the caller marked as being decoded, and publishes it.
void decodeAndPublish(Entry& entry) {
    bool read = decodeInto(entry);
    std::lock_guard<std::mutex> guard(ahead.lock);
    entry.state = read ? State::ready : State::failed;
    ahead.decoded.notify_all();
}

void decodeQueued() {
    for (;;) {
        Entry* next = nullptr;
        {
            std::lock_guard<std::mutex> guard(ahead.lock);
            if (ahead.stopping) return;
            for (auto& entry : ahead.entries)
                if (entry->state == State::queued) {
                    next = entry.get();
                    break;
                }
            if (!next) return;
            next->state = State::decoding;
        }
        decodeAndPublish(*next);
    }
}

void work() {
    decodeQueued();
    // SDL keeps a thread's error text in storage of that thread, and frees it
    // by itself only for threads it started.
    SDL_TLSCleanup();
    // The decodes' passing memory (surfaces, colour tables) goes back to the
    // system instead of staying with this thread's heap for good.
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace

void decodePicturesAhead(const std::vector<std::string>& sjisPaths) {
#if defined(__EMSCRIPTEN__)
    // A page has no second thread: every picture is decoded when first loaded.
    (void)sjisPaths;
    return;
#endif
    if (ahead.worker.joinable() || !ahead.entries.empty()) return;
    for (const std::string& path : sjisPaths) {
        if (path.empty() || ahead.byPath.count(path)) continue;
        auto entry = std::make_unique<Entry>();
        entry->sjisPath = path;
        entry->native = nativePath(path.c_str());
        ahead.byPath.emplace(path, entry.get());
        ahead.entries.push_back(std::move(entry));
    }
    if (ahead.entries.empty()) return;
    ahead.stopping = false;
    try {
        ahead.worker = std::thread(work);
    } catch (const std::system_error&) {
        // No thread: every picture is decoded when it is first loaded.
    }
}

namespace detail {

bool pictureDecodedAhead(const char* sjisPath, int64_t size, int64_t modifiedNs, AheadPicture& out) {
    if (!sjisPath || ahead.byPath.empty()) return false;
    auto found = ahead.byPath.find(sjisPath);
    if (found == ahead.byPath.end()) return false;
    Entry& entry = *found->second;
    {
        std::unique_lock<std::mutex> guard(ahead.lock);
        ahead.decoded.wait(guard, [&entry] { return entry.state != State::decoding; });
        if (entry.state == State::queued) {
            entry.state = State::decoding;
            guard.unlock();
            decodeAndPublish(entry);
            guard.lock();
        }
        if (entry.state != State::ready) return false;
    }
    // Written again since: the caller decodes the new file.
    if (entry.size != size || entry.modifiedNs != modifiedNs) return false;
    out.width = entry.width;
    out.height = entry.height;
    out.palette = entry.palette.data();
    out.paletteSize = int(entry.palette.size());
    out.indices8 = entry.indices8.empty() ? nullptr : entry.indices8.data();
    out.indices16 = entry.indices16.empty() ? nullptr : entry.indices16.data();
    out.raw = entry.raw.empty() ? nullptr : entry.raw.data();
    return true;
}

void picturesAheadFinish() {
    if (ahead.worker.joinable()) ahead.worker.join();
}

void picturesAheadShutdown() {
    {
        std::lock_guard<std::mutex> guard(ahead.lock);
        ahead.stopping = true;
    }
    if (ahead.worker.joinable()) ahead.worker.join();
    ahead.byPath.clear();
    ahead.entries.clear();
    ahead.stopping = false;
}

} // namespace detail
} // namespace kit
