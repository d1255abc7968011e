// The game keeps every text, paths included, as Shift-JIS with Windows
// separators; the file system and the font want UTF-8. This is the edge.
#include "kit/internal.h"
#include "kit/system.h"

#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kit {
namespace {

constexpr char replacementUtf8[] = "\xEF\xBF\xBD"; // U+FFFD

bool isSjisLeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// One iconv descriptor per direction, opened on first use and kept.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (valid()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts text; a byte sequence the source encoding does not allow is
    // skipped one byte at a time and replaced by `replacement`.
    std::string convert(std::string_view text, std::string_view replacement) {
        std::string out;
        if (!valid()) return std::string(text);
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(text.data());
        size_t inLeft = text.size();
        std::vector<char> chunk(256 + text.size() * 4);
        while (inLeft > 0) {
            char* outPtr = chunk.data();
            size_t outLeft = chunk.size();
            size_t result = iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
            out.append(chunk.data(), outPtr);
            if (result != static_cast<size_t>(-1)) continue;
            if (errno == E2BIG) continue;
            // EILSEQ: an invalid sequence; EINVAL: cut off at the end.
            out.append(replacement);
            ++in;
            --inLeft;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    iconv_t cd_;
};

#if defined(__EMSCRIPTEN__)
// The page's C library converts plain Shift-JIS, not the Windows code page
// of the game's texts: seven characters come out as other code points
// (0x815F even as an ASCII backslash), so those are converted here. The
// NEC and IBM extensions are not known at all; no text of the game uses them.
constexpr const char* sjisCharset = "SHIFT_JIS";

struct CodePageCharacter {
    unsigned char lead, trail;
    const char* utf8;
};
constexpr CodePageCharacter windowsOnlyCharacters[] = {
    {0x81, 0x5F, "\uFF3C"}, {0x81, 0x60, "\uFF5E"}, {0x81, 0x61, "\u2225"}, {0x81, 0x7C, "\uFF0D"},
    {0x81, 0x91, "\uFFE0"}, {0x81, 0x92, "\uFFE1"}, {0x81, 0xCA, "\uFFE2"},
};

const CodePageCharacter* windowsOnlyFromSjis(std::string_view text, size_t at) {
    if (at + 1 >= text.size()) return nullptr;
    for (const CodePageCharacter& c : windowsOnlyCharacters)
        if (static_cast<unsigned char>(text[at]) == c.lead &&
            static_cast<unsigned char>(text[at + 1]) == c.trail)
            return &c;
    return nullptr;
}

const CodePageCharacter* windowsOnlyFromUtf8(std::string_view text, size_t at) {
    for (const CodePageCharacter& c : windowsOnlyCharacters)
        if (text.substr(at, std::strlen(c.utf8)) == c.utf8) return &c;
    return nullptr;
}

std::string sjisToUtf8Windows(Converter& converter, std::string_view sjis) {
    std::string out;
    size_t runStart = 0;
    for (size_t i = 0; i < sjis.size(); ++i) {
        const CodePageCharacter* special = windowsOnlyFromSjis(sjis, i);
        if (special == nullptr) {
            if (isSjisLeadByte(static_cast<unsigned char>(sjis[i]))) ++i;
            continue;
        }
        out += converter.convert(sjis.substr(runStart, i - runStart), replacementUtf8);
        out += special->utf8;
        runStart = i + 2;
        ++i;
    }
    if (runStart < sjis.size()) out += converter.convert(sjis.substr(runStart), replacementUtf8);
    return out;
}

std::string utf8ToSjisWindows(Converter& converter, std::string_view utf8) {
    std::string out;
    size_t runStart = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const CodePageCharacter* special = windowsOnlyFromUtf8(utf8, i);
        if (special == nullptr) continue;
        out += converter.convert(utf8.substr(runStart, i - runStart), "?");
        out += static_cast<char>(special->lead);
        out += static_cast<char>(special->trail);
        runStart = i + std::strlen(special->utf8);
        i = runStart - 1;
    }
    if (runStart < utf8.size()) out += converter.convert(utf8.substr(runStart), "?");
    return out;
}
#endif

} // namespace

namespace detail {

#if defined(__EMSCRIPTEN__)
std::string sjisToUtf8(std::string_view sjis) {
    static Converter converter("UTF-8", sjisCharset);
    return sjisToUtf8Windows(converter, sjis);
}

std::string utf8ToSjis(std::string_view utf8) {
    static Converter converter(sjisCharset, "UTF-8");
    return utf8ToSjisWindows(converter, utf8);
}
#else
std::string sjisToUtf8(std::string_view sjis) {
    static Converter converter("UTF-8", "CP932");
    return converter.convert(sjis, replacementUtf8);
}

std::string utf8ToSjis(std::string_view utf8) {
    static Converter converter("CP932", "UTF-8");
    return converter.convert(utf8, "?");
}
#endif

} // namespace detail

std::string nativePath(const char* sjisPath) {
    if (sjisPath == nullptr) return {};
    std::string path(sjisPath);
    for (size_t i = 0; i < path.size(); ++i) {
        unsigned char byte = static_cast<unsigned char>(path[i]);
        if (isSjisLeadByte(byte) && i + 1 < path.size()) {
            ++i; // the trail byte may be 0x5C and is no separator
        } else if (path[i] == '\\') {
            path[i] = '/';
        }
    }
    return detail::sjisToUtf8(path);
}

std::string utf8FromSjis(const char* sjisText) {
    return sjisText ? detail::sjisToUtf8(sjisText) : std::string();
}

std::string sjisFromUtf8(const std::string& utf8Text) {
    return detail::utf8ToSjis(utf8Text);
}

std::string currentDirectory() {
    std::vector<char> buffer(256);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return {};
        buffer.resize(buffer.size() * 2);
    }
    return detail::utf8ToSjis(buffer.data());
}

std::string programFolder() {
#if defined(__EMSCRIPTEN__)
    // The page packs the game folder here (see cmake/web.cmake).
    return "/porukane";
#endif
    std::vector<char> buffer(256);
    for (;;) {
        ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) return {};
        if (static_cast<size_t>(length) < buffer.size()) {
            std::string path(buffer.data(), static_cast<size_t>(length));
            size_t slash = path.rfind('/');
            if (slash == std::string::npos) return {};
            return detail::utf8ToSjis(slash == 0 ? "/" : path.substr(0, slash));
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string userDataFolder() {
    // A relative XDG_DATA_HOME is invalid and must be ignored.
    std::string folder;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (dataHome != nullptr && dataHome[0] == '/')
        folder = dataHome;
    else if (home != nullptr && home[0] == '/')
        folder = std::string(home) + "/.local/share";
    if (folder.empty()) return {};
    // Saves written to a garbled name would be lost.
    if (!pathSurvivesShiftJis(folder)) {
        std::fprintf(stderr, "porukane: cannot keep saves under %s: the game's paths cannot hold its name\n",
                     folder.c_str());
        return {};
    }
    return detail::utf8ToSjis(folder);
}

bool isFolder(const char* sjisPath) {
    struct stat info {};
    return sjisPath != nullptr && stat(nativePath(sjisPath).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool folderWritable(const char* sjisPath) {
    return isFolder(sjisPath) && access(nativePath(sjisPath).c_str(), W_OK | X_OK) == 0;
}

bool pathSurvivesShiftJis(const std::string& utf8Path) {
    return nativePath(detail::utf8ToSjis(utf8Path).c_str()) == utf8Path;
}

} // namespace kit
