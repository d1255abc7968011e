// Fuzz target: the profile writer. An old file from the input, then writes
// of sections, keys and values from the input; each written key must read
// back as written.
#include "fuzz_game.h"
#include "kit/system.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr size_t nameLimit = 24;
constexpr size_t valueLimit = 200;
constexpr int writesLimit = 4;
constexpr int readLimit = 1024;

// Names the writer can keep apart: whole Shift-JIS, no line break, no '=' or ']' (which
// would end the name), not blank-edged (blanks around names are ignored),
// not opening with ';' or '[' (comments and headings). Values without line
// breaks, not blank-edged, not in quotes.
bool shiftJisLead(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Every double-byte character whole (a name cut inside one would swallow
// the ']' or '=' after it, as any Shift-JIS reader does).
bool wholeShiftJis(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (!shiftJisLead(static_cast<unsigned char>(text[i]))) continue;
        if (++i == text.size()) return false;
        unsigned char trail = static_cast<unsigned char>(text[i]);
        if (trail < 0x40 || trail == 0x7F || trail > 0xFC) return false;
    }
    return true;
}

bool plain(const std::string& text, bool name) {
    if (text.empty()) return !name;
    if (!wholeShiftJis(text)) return false;
    // A value in quotes (double or single) reads without them, as on Windows.
    bool quoted =
        text.size() >= 2 && text.front() == text.back() && (text.front() == '"' || text.front() == '\'');
    if (!name && quoted) return false;
    if (text.front() == ' ' || text.back() == ' ' || text.front() == '\t' || text.back() == '\t')
        return false;
    if (name && (text.front() == ';' || text.front() == '[')) return false;
    for (char c : text) {
        if (c == '\r' || c == '\n' || c == '\0') return false;
        if (name && (c == '=' || c == ']')) return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    startFuzzGame();
    FuzzedDataProvider input(bytes, size);
    TextBuffer path = TextBuffer(fuzzFolder()) + "\\save\\written.ini";
    std::string old = input.ConsumeRandomLengthString(512);
    writeFuzzFile(path, reinterpret_cast<const uint8_t*>(old.data()), old.size());
    for (int i = 0; i < writesLimit && input.remaining_bytes() > 0; ++i) {
        std::string section = input.ConsumeRandomLengthString(nameLimit);
        std::string key = input.ConsumeRandomLengthString(nameLimit);
        std::string value = input.ConsumeRandomLengthString(valueLimit);
        if (!kit::profileWriteString(section.c_str(), key.c_str(), value.c_str(), path.text())) continue;
        if (!plain(section, true) || !plain(key, true) || !plain(value, false)) continue;
        char read[readLimit];
        kit::profileReadString(section.c_str(), key.c_str(), "\x01missing", read, readLimit, path.text());
        if (value != read) {
            std::fprintf(stderr, "[%s] %s=%s read back as %s\n", section.c_str(), key.c_str(), value.c_str(),
                         read);
            std::abort();
        }
    }
    return 0;
}
