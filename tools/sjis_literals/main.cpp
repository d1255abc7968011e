// Build tool: copies a UTF-8 game source with every non-ASCII character inside
// its string and character literals written as Shift-JIS (CP932) octal byte
// escapes, so a compiler without a Shift-JIS execution character set (clang)
// builds the same bytes the game keeps. Comments and code stay as they are.
//
//   sjis_literals <source> <copy>
#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

// One UTF-8 character as CP932 bytes; false when CP932 cannot hold it.
bool toShiftJis(const std::string& utf8, std::string& sjis) {
    iconv_t convert = iconv_open("CP932", "UTF-8");
    if (convert == reinterpret_cast<iconv_t>(-1)) return false;
    char out[16];
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* outAt = out;
    size_t outLeft = sizeof out;
    bool ok = iconv(convert, &in, &inLeft, &outAt, &outLeft) != static_cast<size_t>(-1) && inLeft == 0;
    iconv_close(convert);
    if (ok) sjis.assign(out, outAt);
    return ok;
}

size_t utf8Length(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

void appendOctal(std::string& out, unsigned char byte) {
    char escape[5];
    std::snprintf(escape, sizeof escape, "\\%03o", byte);
    out += escape;
}

bool identifierCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

class Converter {
public:
    Converter(const std::string& text, const std::string& name) : text(text), name(name) {}

    bool run(std::string& out) {
        while (at < text.size()) {
            char c = text[at];
            if (c == '/' && peek(1) == '/')
                copyUntil("\n");
            else if (c == '/' && peek(1) == '*')
                copyUntil("*/");
            else if (c == '"' || (c == '\'' && !(at > 0 && identifierCharacter(text[at - 1])))) {
                if (!literal(out, c)) return false;
                continue;
            } else
                out += text[at++];
            if (!pending.empty()) {
                out += pending;
                pending.clear();
            }
        }
        return true;
    }

private:
    char peek(size_t ahead) const { return at + ahead < text.size() ? text[at + ahead] : '\0'; }

    void copyUntil(const std::string& end) {
        size_t stop = text.find(end, at + 2);
        stop = stop == std::string::npos ? text.size() : stop + end.size();
        pending = text.substr(at, stop - at);
        at = stop;
    }

    // A literal from its opening quote to its closing one, escapes kept.
    bool literal(std::string& out, char quote) {
        out += text[at++];
        while (at < text.size() && text[at] != quote) {
            unsigned char c = static_cast<unsigned char>(text[at]);
            if (c == '\\') {
                out += text.substr(at, 2);
                at += 2;
            } else if (c < 0x80) {
                out += text[at++];
            } else {
                size_t length = utf8Length(c);
                std::string sjis;
                if (!toShiftJis(text.substr(at, length), sjis)) {
                    std::fprintf(stderr, "%s: a character Shift-JIS cannot hold at byte %zu\n", name.c_str(),
                                 at);
                    return false;
                }
                for (unsigned char byte : sjis) appendOctal(out, byte);
                at += length;
            }
        }
        if (at < text.size()) out += text[at++];
        return true;
    }

    const std::string& text;
    const std::string& name;
    std::string pending;
    size_t at = 0;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: sjis_literals <source> <copy>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "sjis_literals: cannot read %s\n", argv[1]);
        return 1;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string converted;
    if (!Converter(text, argv[1]).run(converted)) return 1;
    // Unchanged copies keep their time, so nothing above them rebuilds.
    std::ifstream old(argv[2], std::ios::binary);
    std::string before((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
    if (old && before == converted) return 0;
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << converted;
    return out ? 0 : 1;
}
