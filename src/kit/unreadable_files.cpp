// Naming a picture or sound file that cannot be read, once per run.
#include "kit/internal.h"
#include "kit/system.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <string>

namespace kit::detail {

namespace {

// A game that keeps asking for a file it lacks (every return to the title,
// every map that names it) would otherwise fill the log with the same line.
// Past this many names the log is what a run of that size deserves anyway,
// and the names are no longer kept.
constexpr size_t rememberedNames = 1024;

std::mutex namedLock;
std::set<std::string> named;

} // namespace

void reportUnreadable(const char* what, const std::string& path, const std::string& why,
                      const char* consequence) {
    {
        std::lock_guard<std::mutex> hold(namedLock);
        if (named.count(path) != 0) return;
        if (named.size() < rememberedNames) named.insert(path);
    }
    std::fprintf(stderr, "porukane: cannot read the %s %s (%s); %s\n", what, path.c_str(), why.c_str(),
                 consequence);
}

} // namespace kit::detail

namespace kit {

void reportMissingFile(const char* what, const char* sjisPath, const char* consequence) {
    if (what == nullptr || sjisPath == nullptr || consequence == nullptr) return;
    detail::reportUnreadable(what, nativePath(sjisPath), "missing", consequence);
}

} // namespace kit
