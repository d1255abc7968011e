// Profile (INI) files with the behaviour of the Windows profile functions:
// "[section]" lines and "key=value" lines, names matched without regard to
// the case of ASCII letters after trimming blanks, values trimmed and
// unquoted. Everything works on Shift-JIS bytes, so a scan for ']' or a case
// fold never touches the trail byte of a double-byte character.
#include "kit/system.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace kit {
namespace {

constexpr std::string_view blanks = " \t";

bool isSjisLeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

std::string_view trimmed(std::string_view text) {
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

char foldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Equal as Shift-JIS text, ASCII letters compared without case.
bool namesMatch(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (isSjisLeadByte(static_cast<unsigned char>(a[i])) && i + 1 < a.size()) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
            ++i;
        } else if (foldAscii(a[i]) != foldAscii(b[i])) {
            return false;
        }
    }
    return true;
}

// Position of the first single-byte character c, skipping double-byte ones.
size_t findSjisChar(std::string_view text, char c) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (isSjisLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) {
            ++i;
        } else if (text[i] == c) {
            return i;
        }
    }
    return std::string_view::npos;
}

// The name of a "[name]" line, or nothing when the line is no section line.
std::optional<std::string_view> sectionName(std::string_view line) {
    std::string_view text = trimmed(line);
    if (text.empty() || text.front() != '[') return std::nullopt;
    text.remove_prefix(1);
    size_t close = findSjisChar(text, ']');
    if (close != std::string_view::npos) text = text.substr(0, close);
    return trimmed(text);
}

struct KeyLine {
    std::string_view name;
    std::optional<std::string_view> value; // a line without '=' has none
};

KeyLine parseKeyLine(std::string_view line) {
    size_t equals = line.find('=');
    if (equals == std::string_view::npos) return {trimmed(line), std::nullopt};
    return {trimmed(line.substr(0, equals)), trimmed(line.substr(equals + 1))};
}

std::string_view unquoted(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

std::vector<std::string> readLines(const char* sjisFilePath) {
    std::vector<std::string> lines;
    int handle = fileOpen(sjisFilePath);
    if (handle == 0) return lines;
    std::string line;
    while (fileReadLine(handle, line)) lines.push_back(line);
    fileClose(handle);
    return lines;
}

// Where a section's lines are: the header line and one past its last line.
struct SectionSpan {
    size_t header;
    size_t end;
};

std::optional<SectionSpan> findSection(const std::vector<std::string>& lines, std::string_view section) {
    for (size_t i = 0; i < lines.size(); ++i) {
        auto name = sectionName(lines[i]);
        if (!name || !namesMatch(*name, section)) continue;
        size_t end = i + 1;
        while (end < lines.size() && !sectionName(lines[end])) ++end;
        return SectionSpan{i, end};
    }
    return std::nullopt;
}

constexpr size_t noLine = std::string::npos;

// The line of key inside the section, or noLine.
size_t findKey(const std::vector<std::string>& lines, SectionSpan span, std::string_view key) {
    for (size_t i = span.header + 1; i < span.end; ++i) {
        if (trimmed(lines[i]).empty()) continue;
        if (namesMatch(parseKeyLine(lines[i]).name, key)) return i;
    }
    return noLine;
}

int copyOut(std::string_view text, char* out, int size) {
    if (out == nullptr || size <= 0) return 0;
    size_t count = std::min(text.size(), static_cast<size_t>(size - 1));
    // An empty value may have no characters behind it at all: never copy
    // from its null pointer.
    if (count > 0) std::memcpy(out, text.data(), count);
    out[count] = '\0';
    return static_cast<int>(count);
}

bool writeLines(const std::vector<std::string>& lines, const char* sjisFilePath) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return writeFileAtomic(sjisFilePath, text.data(), text.size());
}

} // namespace

int profileReadString(const char* section, const char* key, const char* defaultValue, char* out, int size,
                      const char* sjisFilePath) {
    // Windows drops the default's trailing blanks too.
    std::string_view fallback = defaultValue == nullptr ? "" : defaultValue;
    fallback = fallback.substr(0, fallback.find_last_not_of(blanks) + 1);
    if (section == nullptr || key == nullptr || sjisFilePath == nullptr) return copyOut(fallback, out, size);
    std::vector<std::string> lines = readLines(sjisFilePath);
    auto span = findSection(lines, trimmed(section));
    if (!span) return copyOut(fallback, out, size);
    size_t line = findKey(lines, *span, trimmed(key));
    if (line == noLine) return copyOut(fallback, out, size);
    KeyLine entry = parseKeyLine(lines[line]);
    if (!entry.value) return copyOut(fallback, out, size);
    return copyOut(unquoted(*entry.value), out, size);
}

// As with Windows, a null value removes the key and a null key removes the
// whole section.
bool profileWriteString(const char* section, const char* key, const char* value, const char* sjisFilePath) {
    if (section == nullptr || sjisFilePath == nullptr) return false;
    std::string_view sectionText = trimmed(section);
    std::vector<std::string> lines = readLines(sjisFilePath);
    auto span = findSection(lines, sectionText);

    if (key == nullptr) {
        if (!span) return true;
        lines.erase(lines.begin() + static_cast<long>(span->header),
                    lines.begin() + static_cast<long>(span->end));
        return writeLines(lines, sjisFilePath);
    }
    std::string_view keyText = trimmed(key);
    size_t keyLine = span ? findKey(lines, *span, keyText) : noLine;

    if (value == nullptr) {
        if (keyLine == noLine) return true;
        lines.erase(lines.begin() + static_cast<long>(keyLine));
        return writeLines(lines, sjisFilePath);
    }
    std::string entry = std::string(keyText) + "=" + value;
    if (keyLine != noLine) {
        // The key keeps the spelling it has in the file.
        lines[keyLine] = std::string(parseKeyLine(lines[keyLine]).name) + "=" + value;
    } else if (span) {
        // After the section's last non-blank line, before any blank lines
        // that separate it from the next section.
        size_t insertAt = span->end;
        while (insertAt > span->header + 1 && trimmed(lines[insertAt - 1]).empty()) --insertAt;
        lines.insert(lines.begin() + static_cast<long>(insertAt), entry);
    } else {
        lines.push_back("[" + std::string(sectionText) + "]");
        lines.push_back(entry);
    }
    return writeLines(lines, sjisFilePath);
}

} // namespace kit
