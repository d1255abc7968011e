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

} // namespace

namespace detail {

std::string sjisToUtf8(std::string_view sjis) {
    static Converter converter("UTF-8", "CP932");
    return converter.convert(sjis, replacementUtf8);
}

std::string utf8ToSjis(std::string_view utf8) {
    static Converter converter("CP932", "UTF-8");
    return converter.convert(utf8, "?");
}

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
