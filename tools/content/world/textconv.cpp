// textconv: turns the UTF-8 script sources (content/text/*.txt) into the
// Shift-JIS, CRLF files the game reads from text/, under the same names;
// with --file, one source (the default settings file) into one output.
// Refuses lines the game would cut (over 255 bytes) and characters CP932 lacks.
// With --translation-of JAPANESEDIR it converts a translation (text/en/):
// plain ASCII only, and every page or shop script the Japanese folder has
// without a translation is named in a warning (the game then shows the
// Japanese one).
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iconv.h>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Converts the .txt files lying directly in the source folder, line by line, and opens an output
// file only after all its lines have passed, so a script refused for its content leaves earlier
// output untouched. A failed script does not stop the others. Afterwards main removes output
// scripts that have no source. The exit code is 0 for success, 1 when a script failed, and 2 for
// wrong usage or an unreadable source folder.
constexpr size_t kMaxLineBytes = 255;
constexpr size_t kMaxMessageLines = 6;

bool toShiftJis(const std::string& utf8, std::string& out) {
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string input = utf8;
    // A character takes at least one byte in UTF-8 and at most two in CP932, so twice the input is
    // always enough. The extra 16 bytes keep the buffer non-empty for a blank line.
    std::vector<char> buffer(input.size() * 2 + 16);
    char* in = input.data();
    size_t inLeft = input.size();
    char* outPtr = buffer.data();
    size_t outLeft = buffer.size();
    size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1)) return false;
    out.assign(buffer.data(), buffer.size() - outLeft);
    return true;
}

bool isPageScript(const std::string& name) {
    return name.rfind("[MSG] ", 0) == 0 || name.rfind("[BOSS] ", 0) == 0;
}

// Scripts a player reads; move scripts hold only a map and a cell.
bool holdsText(const std::string& name) {
    return isPageScript(name) || name.rfind("[SHOP] ", 0) == 0;
}

bool isAscii(const std::string& line) {
    for (unsigned char c : line)
        if (c >= 0x80) return false;
    return true;
}

// Set for a translation: its lines must be plain ASCII.
bool asciiOnly = false;
// For a translation: the Japanese scripts. A shop's translation holds only
// its greeting; what the shop sells is read from the Japanese script, so the
// two can never sell different things.
fs::path japaneseDir;

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream split(text);
    while (std::getline(split, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string readWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

bool isShopScript(const std::string& name) {
    return name.rfind("[SHOP] ", 0) == 0;
}

bool convertOne(const fs::path& source, const fs::path& output) {
    std::string name = source.filename().string();
    std::vector<std::string> lines = splitLines(readWhole(source));
    if (!japaneseDir.empty() && isShopScript(name)) {
        std::vector<std::string> stock = splitLines(readWhole(japaneseDir / name));
        if (lines.size() != 1 || stock.empty()) {
            std::fprintf(stderr,
                         "textconv: %s: a shop's translation is its greeting, one line, beside a "
                         "Japanese script of the same name\n",
                         source.c_str());
            return false;
        }
        lines.insert(lines.end(), stock.begin() + 1, stock.end());
    }
    if (isPageScript(name) && lines.size() > kMaxMessageLines) {
        std::fprintf(stderr, "textconv: %s: %zu lines, a message page holds 6\n", source.c_str(),
                     lines.size());
        return false;
    }
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (asciiOnly && !isAscii(lines[i])) {
            std::fprintf(stderr, "textconv: %s:%zu: a translation is plain ASCII\n", source.c_str(), i + 1);
            return false;
        }
        std::string sjis;
        if (!toShiftJis(lines[i], sjis)) {
            std::fprintf(stderr, "textconv: %s:%zu: not convertible to Shift-JIS\n", source.c_str(), i + 1);
            return false;
        }
        if (sjis.size() > kMaxLineBytes) {
            std::fprintf(stderr, "textconv: %s:%zu: %zu bytes in Shift-JIS, at most 255\n", source.c_str(),
                         i + 1, sjis.size());
            return false;
        }
        out += sjis;
        out += "\r\n";
    }
    std::ofstream file(output, std::ios::binary | std::ios::trunc);
    file << out;
    if (!file) {
        std::fprintf(stderr, "textconv: cannot write %s\n", output.c_str());
        return false;
    }
    return true;
}

} // namespace

void warnOfMissingTranslations(const fs::path& japaneseDir, const fs::path& translationDir) {
    std::error_code ec;
    std::vector<std::string> missing;
    for (const auto& entry : fs::directory_iterator(japaneseDir, ec)) {
        std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".txt" && holdsText(name) && !fs::exists(translationDir / name))
            missing.push_back(name);
    }
    std::sort(missing.begin(), missing.end());
    for (const std::string& name : missing)
        std::fprintf(stderr,
                     "textconv: warning: %s has no translation in %s; the game shows the Japanese one\n",
                     name.c_str(), translationDir.c_str());
}

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--file") return convertOne(argv[2], argv[3]) ? 0 : 1;
    bool translation = argc == 5 && std::string(argv[3]) == "--translation-of";
    if (argc != 3 && !translation) {
        std::fprintf(stderr, "usage: textconv SOURCEDIR OUTDIR [--translation-of JAPANESEDIR] | textconv "
                             "--file SOURCE OUTPUT\n");
        return 2;
    }
    asciiOnly = translation;
    if (translation) {
        japaneseDir = argv[4];
        warnOfMissingTranslations(japaneseDir, argv[1]);
    }
    fs::path outDir = argv[2];
    std::error_code ec;
    fs::create_directories(outDir, ec);
    std::vector<fs::path> sources;
    for (const auto& entry : fs::directory_iterator(argv[1], ec))
        if (entry.is_regular_file() && entry.path().extension() == ".txt") sources.push_back(entry.path());
    if (ec) {
        std::fprintf(stderr, "textconv: cannot read %s\n", argv[1]);
        return 2;
    }
    bool ok = true;
    for (const fs::path& source : sources) ok = convertOne(source, outDir / source.filename()) && ok;
    // A script whose source was removed must not linger in the game folder.
    for (const auto& entry : fs::directory_iterator(outDir, ec))
        if (entry.path().extension() == ".txt" && !fs::exists(fs::path(argv[1]) / entry.path().filename()))
            fs::remove(entry.path(), ec);
    return ok ? 0 : 1;
}
