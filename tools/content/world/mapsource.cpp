// The map source reader: header lines, legend and attributes, the tile grid
// (written whole, or assembled from named chunks with overrides) and objects.
#include "mapdata.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

namespace world {

namespace {

// The file given to parseMapSource has depth 0, and an include line is refused at depth 4, so a
// chain can hold five files. The limit also ends the recursion when a file includes itself.
constexpr int kMaxIncludeDepth = 4;

// One line of text with the file and number it came from. Lines of included files keep their own
// origin, so a refusal points to where the text was written and not to the include.
struct SourceLine {
    std::string file;
    int number = 0;
    std::string text;
};

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// The trailing slash is kept so that a file name can be appended directly. A path without a slash
// gives empty text, which leaves the included name relative to the working directory.
std::string directoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string where(const SourceLine& line) {
    return line.file + ":" + std::to_string(line.number) + ": ";
}

// Reads a source file with its includes expanded, keeping each line's origin.
bool readLines(const std::string& path, std::vector<SourceLine>& out, MapError& error, int depth = 0) {
    std::ifstream in(path);
    if (!in) {
        error.message = path + ": cannot open";
        return false;
    }
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        // The carriage return has to go from the stored text, not just from the trimmed copy: grid
        // rows are measured and read from the raw text, and it would count as one more column.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        std::string t = trim(text);
        // Includes are expanded before any line is interpreted, so one may stand inside a grid or
        // chunk and supply its rows. The include line itself is not passed on.
        if (t.rfind("include ", 0) == 0) {
            SourceLine here{path, number, text};
            if (depth >= kMaxIncludeDepth) {
                error.message = where(here) + "includes nested too deeply";
                return false;
            }
            if (!readLines(directoryOf(path) + trim(t.substr(8)), out, error, depth + 1)) {
                // An open failure names only the file, so the include's place is put in front;
                // other messages already start with a place. Through nested includes each level
                // adds its own, as in "a:3: b:5: c: cannot open".
                if (error.message.find(": cannot open") != std::string::npos)
                    error.message = where(here) + error.message;
                return false;
            }
            continue;
        }
        out.push_back({path, number, text});
    }
    return true;
}

bool parseInt(const std::string& word, int& value) {
    if (word.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(word.c_str(), &end, 10);
    // A non-zero rest rejects words such as "12x". The bounds also catch overflow, because strtol
    // then returns the extreme long value, and they keep later sums of columns and widths well
    // within an int. On failure the caller's value is left as it was.
    if (*end != '\0' || v < -1000000 || v > 1000000) return false;
    value = static_cast<int>(v);
    return true;
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// Reads exactly `count` integers from words[first..]; false when any is missing or malformed.
bool intsFrom(const std::vector<std::string>& w, size_t first, size_t count, std::vector<int>& out) {
    // The count must match exactly, so surplus words are refused as well as missing ones. A remark
    // at the end of a number line therefore makes it malformed.
    if (w.size() != first + count) return false;
    out.assign(count, 0);
    for (size_t i = 0; i < count; ++i)
        if (!parseInt(w[first + i], out[i])) return false;
    return true;
}

// "16-31" or "5" -> inclusive range.
bool parseRange(const std::string& word, int& from, int& to) {
    // The search starts at position 1 so that a leading minus is read as a sign: "-5" is the
    // single number -5, while "16-31" splits at position 2.
    size_t dash = word.find('-', 1);
    if (dash == std::string::npos) {
        if (!parseInt(word, from)) return false;
        to = from;
        return true;
    }
    return parseInt(word.substr(0, dash), from) && parseInt(word.substr(dash + 1), to) && from <= to;
}

// A grid row line holds tile characters only; a line with a space is a directive.
bool isDirective(const std::string& text) {
    return text.find_first_of(" \t") != std::string::npos;
}

// Where one tile character was written, for refusals about it.
struct CharOrigin {
    const SourceLine* line = nullptr;
    int column = -1; // position in the line; -1 when the whole line is the place
};

// Objects a chunk carries, with columns counted from the chunk's left edge.
struct ChunkObject {
    enum Kind { kEnemy, kBox, kPlatform } kind;
    Placement place;
    const SourceLine* line;
};

// A block of rows that can be placed many times. The rows point to source lines instead of copying
// them, so the reader's lines must outlive the chunk.
struct Chunk {
    const SourceLine* header = nullptr;
    std::vector<const SourceLine*> rows;
    int width = 0;
    std::vector<ChunkObject> objects;
};

// One step that writes tiles into the assembled grid, in source order.
struct GridEdit {
    enum Kind { kPlace, kCell, kRect } kind;
    const SourceLine* line;
    const Chunk* chunk = nullptr;
    int column = 0, row = 0, lastColumn = 0, lastRow = 0;
    char tile = 0;
};

// Works in two passes. readLine collects settings, objects, chunks and edits; then assembleGrid
// builds the tiles. Waiting until all lines are read lets the legend, width and fill stand below
// the rows that need them. Chunks are the exception: a placement finds only those defined above
// it. One reader serves one source, since its state is never reset.
class SourceReader {
public:
    SourceReader(std::vector<SourceLine> lines, MapError& error) : lines_(std::move(lines)), error_(error) {}

    std::optional<MapData> read(const std::string& path);

private:
    // Always returns false, so that a check can record its message and leave its method in one
    // statement.
    bool fail(const SourceLine& line, const std::string& what) {
        error_.message = where(line) + what;
        return false;
    }
    // The index is passed by reference because a grid or chunk takes up several lines. Such a
    // reader leaves it on the closing "end", and the loop in read() steps past that.
    bool readLine(size_t& i);
    bool readHeader(const SourceLine& line, const std::vector<std::string>& w);
    bool readLegend(const SourceLine& line, const std::vector<std::string>& w);
    bool readAttr(const SourceLine& line, const std::vector<std::string>& w);
    bool readObject(const SourceLine& line, const std::vector<std::string>& w, int columnOffset);
    bool readGrid(size_t& i);
    bool readChunk(size_t& i);
    bool readWidth(const SourceLine& line, const std::vector<std::string>& w);
    bool readPlace(const SourceLine& line, const std::vector<std::string>& w);
    bool readOverride(const SourceLine& line, const std::vector<std::string>& w);
    bool checkCharacters(const std::vector<const SourceLine*>& rows, const std::string& what);
    bool knownTile(char c, const SourceLine& line, const std::string& what);
    bool assembleGrid(const std::string& path);
    bool applyEdit(const GridEdit& edit);
    bool objectsFromChunk(const Chunk& chunk, int column);

    // Rows, chunks, edits and origins all point into this vector, so it must not grow, shrink or
    // be reordered once reading has begun.
    std::vector<SourceLine> lines_;
    MapError& error_;
    MapData map_;
    std::map<char, int> legend_;
    std::vector<const SourceLine*> gridRows_;
    // The three pointers below also record that the line has been seen: null means no grid, no
    // width or no fill was written.
    const SourceLine* gridLine_ = nullptr;
    const SourceLine* widthLine_ = nullptr;
    const SourceLine* fillLine_ = nullptr;
    int declaredWidth_ = 0;
    char fill_ = 0;
    std::map<std::string, std::unique_ptr<Chunk>> chunks_;
    std::vector<GridEdit> edits_;
    // Both vectors are indexed row * width + column and are written together, so each character
    // has its origin at the same position.
    std::vector<char> cells_;
    std::vector<CharOrigin> origins_;
};

bool SourceReader::readLine(size_t& i) {
    const SourceLine& line = lines_[i];
    std::string t = trim(line.text);
    // Blank lines and comments are skipped here, but lines inside a grid never come this way:
    // there, a line starting with # is a row like any other.
    if (t.empty() || t[0] == '#') return true;
    std::vector<std::string> w = words(t);
    const std::string& key = w[0];
    if (key == "grid") return readGrid(i);
    if (key == "chunk") return readChunk(i);
    if (key == "format" || key == "chips" || key == "background" || key == "music" || key == "itembox")
        return readHeader(line, w);
    if (key == "legend") return readLegend(line, w);
    if (key == "attr") return readAttr(line, w);
    if (key == "width" || key == "fill") return readWidth(line, w);
    if (key == "place" || key == "repeat") return readPlace(line, w);
    if (key == "cell" || key == "rect") return readOverride(line, w);
    if (key == "enemy" || key == "box" || key == "platform") return readObject(line, w, 0);
    std::vector<int> n;
    if (key == "spawn") {
        size_t count = w.size() - 1;
        if ((count != 4 && count != 6) || !intsFrom(w, 1, count, n))
            return fail(line, "spawn needs four or six flags");
        // Any non-zero flag is stored as 1. When only four flags are given, the last two slots
        // keep what they had, which is 0 unless an earlier spawn line set them.
        for (size_t s = 0; s < count; ++s) map_.spawn[s] = n[s] != 0;
        return true;
    }
    if (key == "switch") {
        if (!intsFrom(w, 1, 4, n)) return fail(line, "switch needs number present column row");
        if (n[0] < 0 || n[0] >= kSwitches) return fail(line, "switch number outside 0..3");
        // A second line for the same switch replaces the first without a refusal.
        map_.switches[n[0]] = {n[1], n[2], n[3]};
        return true;
    }
    return fail(line, "unknown key \"" + key + "\"");
}

bool SourceReader::readHeader(const SourceLine& line, const std::vector<std::string>& w) {
    const std::string& key = w[0];
    if (key == "format") {
        std::vector<int> n;
        if (!intsFrom(w, 1, 1, n)) return fail(line, "format needs one number");
        map_.format = n[0];
        return true;
    }
    if (w.size() != 2) return fail(line, key + " needs one file name or -");
    // A lone dash stands for no file and is stored as empty text, since splitting into words could
    // not yield an empty name.
    std::string value = w[1] == "-" ? "" : w[1];
    if (value.size() > kMaxText) return fail(line, key + " name longer than 255 bytes");
    (key == "chips"        ? map_.chipFile
     : key == "background" ? map_.backgroundFile
     : key == "music"      ? map_.musicFile
                           : map_.itemBoxFile) = value;
    return true;
}

bool SourceReader::readLegend(const SourceLine& line, const std::vector<std::string>& w) {
    int tileNumber = 0;
    if (w.size() != 3 || w[1].size() != 1 || !parseInt(w[2], tileNumber))
        return fail(line, "legend needs a character and a tile number");
    if (tileNumber < 0 || tileNumber >= kTileNumbers) return fail(line, "tile " + w[2] + " outside 0..255");
    // A repeated character takes the later number, and this holds for the whole map, even for rows
    // above the line, because characters become tile numbers only at the end of assembleGrid.
    legend_[w[1][0]] = tileNumber;
    return true;
}

bool SourceReader::readAttr(const SourceLine& line, const std::vector<std::string>& w) {
    int from = 0, to = 0, value = 0;
    if (w.size() != 4 || w[2] != "=" || !parseRange(w[1], from, to) || !parseInt(w[3], value))
        return fail(line, "attr needs \"attr A[-B] = V\"");
    if (from < 0 || to >= kTileNumbers) return fail(line, "attribute range outside tiles 0..255");
    // Later lines win where ranges overlap, so a wide range can come first and its exceptions
    // after it: "attr 0-255 = 13" followed by "attr 0 = 0" leaves tile 0 empty.
    for (int t = from; t <= to; ++t) map_.attr[t] = value;
    return true;
}

// The column offset is added to the column as written. Positions are not compared with the map's
// width here, because the width may not be known yet.
bool SourceReader::readObject(const SourceLine& line, const std::vector<std::string>& w, int columnOffset) {
    const std::string& key = w[0];
    std::vector<int> n;
    if (key == "enemy") {
        if (!intsFrom(w, 1, 3, n)) return fail(line, "enemy needs column row slot");
        if (n[2] < 0 || n[2] > kMaxRosterSlot) return fail(line, "roster slot " + w[3] + " outside 0..13");
        // The count is tested before adding, so the list never exceeds its limit and the refusal
        // names the line that would have done so.
        if (map_.enemies.size() >= kMaxEnemies) return fail(line, "more than 256 enemies");
        map_.enemies.push_back({n[0] + columnOffset, n[1], n[2]});
    } else if (key == "box") {
        if (!intsFrom(w, 1, 3, n)) return fail(line, "box needs column row item");
        if (map_.boxes.size() >= kMaxBoxes) return fail(line, "more than 10 item boxes");
        map_.boxes.push_back({n[0] + columnOffset, n[1], n[2]});
    } else {
        if (!intsFrom(w, 1, 3, n)) return fail(line, "platform needs column row kind");
        if (n[2] < 0 || n[2] > kMaxPlatformKind) return fail(line, "platform kind outside 0..7");
        if (map_.platforms.size() >= kMaxPlatforms) return fail(line, "more than 64 platforms");
        map_.platforms.push_back({n[0] + columnOffset, n[1], n[2]});
    }
    return true;
}

bool SourceReader::readGrid(size_t& i) {
    const SourceLine& line = lines_[i];
    if (gridLine_) return fail(line, "second grid");
    if (widthLine_) return fail(line, "a grid and a \"width\" line: use one of them");
    gridLine_ = &line;
    // Every line up to "end" is taken as a row, blank ones included. The number of rows, their
    // widths and their characters are checked later in assembleGrid, when the legend is complete.
    for (++i; i < lines_.size() && trim(lines_[i].text) != "end"; ++i) gridRows_.push_back(&lines_[i]);
    if (i == lines_.size()) return fail(line, "grid without \"end\"");
    return true;
}

// chunk NAME, then 15 rows of the same width, then optional enemy/box/platform
// lines with columns counted inside the chunk, then "end".
bool SourceReader::readChunk(size_t& i) {
    const SourceLine& line = lines_[i];
    std::vector<std::string> w = words(trim(line.text));
    if (w.size() != 2) return fail(line, "chunk needs one name");
    if (chunks_.count(w[1])) return fail(line, "second chunk named \"" + w[1] + "\"");
    auto chunk = std::make_unique<Chunk>();
    chunk->header = &line;
    for (++i; i < lines_.size(); ++i) {
        const SourceLine& inner = lines_[i];
        std::string t = trim(inner.text);
        if (t == "end") break;
        // The first 15 lines must all be rows, so a blank line or one with a space means that the
        // block is too short. Widths are compared on the raw text, where a trailing space counts
        // as a column.
        if (chunk->rows.size() < kRows) {
            if (t.empty() || isDirective(t))
                return fail(inner, "chunk \"" + w[1] + "\" has " + std::to_string(chunk->rows.size()) +
                                       " rows, needs 15");
            if (!chunk->rows.empty() && inner.text.size() != chunk->rows[0]->text.size())
                return fail(inner, "ragged chunk \"" + w[1] + "\": row " +
                                       std::to_string(chunk->rows.size()) + " has " +
                                       std::to_string(inner.text.size()) + " columns, row 0 has " +
                                       std::to_string(chunk->rows[0]->text.size()));
            chunk->rows.push_back(&inner);
            continue;
        }
        if (t.empty() || t[0] == '#') continue;
        std::vector<std::string> iw = words(t);
        // With 15 rows taken, a line of a single word can only be one row too many, since each
        // object line has four words.
        if (iw.size() == 1) return fail(inner, "chunk \"" + w[1] + "\" has more than 15 rows");
        if (iw[0] != "enemy" && iw[0] != "box" && iw[0] != "platform")
            return fail(inner,
                        "a chunk holds only rows and enemy, box or platform lines, not \"" + iw[0] + "\"");
        std::vector<int> n;
        if (!intsFrom(iw, 1, 3, n))
            return fail(inner, iw[0] + " needs column row " +
                                   (iw[0] == "enemy" ? "slot"
                                    : iw[0] == "box" ? "item"
                                                     : "kind"));
        ChunkObject::Kind kind = iw[0] == "enemy" ? ChunkObject::kEnemy
                                 : iw[0] == "box" ? ChunkObject::kBox
                                                  : ChunkObject::kPlatform;
        chunk->objects.push_back({kind, {n[0], n[1], n[2]}, &inner});
    }
    if (i == lines_.size()) return fail(line, "chunk without \"end\"");
    // Reached when "end" comes before the fifteenth row. The width below can then be taken from
    // row 0, which exists and is not empty.
    if (chunk->rows.size() != kRows)
        return fail(line,
                    "chunk \"" + w[1] + "\" has " + std::to_string(chunk->rows.size()) + " rows, needs 15");
    chunk->width = static_cast<int>(chunk->rows[0]->text.size());
    if (chunk->width > kMaxWidth) return fail(line, "chunk \"" + w[1] + "\" wider than 998 columns");
    chunks_[w[1]] = std::move(chunk);
    return true;
}

bool SourceReader::readWidth(const SourceLine& line, const std::vector<std::string>& w) {
    // Refuses a width or fill written after a grid; readGrid has the matching test for a grid that
    // follows a width.
    if (gridLine_) return fail(line, "\"" + w[0] + "\" with a grid: a grid sets its own width");
    if (w[0] == "fill") {
        if (w.size() != 2 || w[1].size() != 1) return fail(line, "fill needs one tile character");
        fill_ = w[1][0];
        fillLine_ = &line;
        return true;
    }
    std::vector<int> n;
    if (!intsFrom(w, 1, 1, n)) return fail(line, "width needs one number");
    // Only the width is limited to one line. A further fill line replaces the earlier one.
    if (widthLine_) return fail(line, "second width");
    if (n[0] < kMinWidth || n[0] > kMaxWidth) return fail(line, "width " + w[1] + " outside 20..998");
    declaredWidth_ = n[0];
    widthLine_ = &line;
    return true;
}

// place NAME COLUMN [COLUMN ...]  |  repeat NAME COLUMN COUNT
bool SourceReader::readPlace(const SourceLine& line, const std::vector<std::string>& w) {
    bool repeat = w[0] == "repeat";
    if (w.size() < 3 || (repeat && w.size() != 4))
        return fail(line, repeat ? "repeat needs a chunk name, a column and a count"
                                 : "place needs a chunk name and one or more columns");
    auto found = chunks_.find(w[1]);
    if (found == chunks_.end()) return fail(line, "no chunk named \"" + w[1] + "\" above this line");
    const Chunk* chunk = found->second.get();
    std::vector<int> n;
    if (!intsFrom(w, 2, w.size() - 2, n)) return fail(line, w[0] + " needs whole numbers after the name");
    std::vector<int> columns = n;
    if (repeat) {
        if (n[1] < 1) return fail(line, "repeat count must be at least 1");
        columns.clear();
        // A chunk 8 wide with "repeat NAME 10 3" gives columns 10, 18 and 26. The list stops at
        // 999 entries however large the count is. This hides nothing: a chunk is at least one
        // column wide, so that many copies already run past the widest map and applyEdit refuses
        // them.
        for (int k = 0; k < n[1] && k <= kMaxWidth; ++k) columns.push_back(n[0] + k * chunk->width);
    }
    for (int column : columns) {
        // Only the left edge can be checked here. The width line may still follow, so the right
        // edge is left to applyEdit.
        if (column < 0)
            return fail(line, "chunk \"" + w[1] + "\" placed at column " + std::to_string(column));
        GridEdit edit{GridEdit::kPlace, &line};
        edit.chunk = chunk;
        edit.column = column;
        edits_.push_back(edit);
    }
    return true;
}

// cell COLUMN ROW CHAR  |  rect COLUMN ROW LAST-COLUMN LAST-ROW CHAR
bool SourceReader::readOverride(const SourceLine& line, const std::vector<std::string>& w) {
    bool rect = w[0] == "rect";
    size_t numbers = rect ? 4 : 2;
    std::vector<int> n;
    // The last word is the tile character and may itself be a digit, so it is cut off before the
    // numbers are read. "rect 3 12 6 14 X" has 4 + 2 words, of which four are numbers.
    if (w.size() != numbers + 2 || w.back().size() != 1 ||
        !intsFrom(std::vector<std::string>(w.begin(), w.end() - 1), 1, numbers, n))
        return fail(line, rect ? "rect needs column row last-column last-row character"
                               : "cell needs column row character");
    GridEdit edit{rect ? GridEdit::kRect : GridEdit::kCell, &line};
    edit.column = n[0];
    edit.row = n[1];
    // A cell becomes a rectangle with equal corners, so applyEdit fills both kinds with the same
    // loop.
    edit.lastColumn = rect ? n[2] : n[0];
    edit.lastRow = rect ? n[3] : n[1];
    edit.tile = w.back()[0];
    if (edit.column > edit.lastColumn || edit.row > edit.lastRow)
        return fail(line, "rect corners must be top-left then bottom-right");
    if (edit.column < 0 || edit.row < 0 || edit.lastRow >= kRows)
        return fail(line, w[0] + " outside the map's rows 0..14 or left of column 0");
    edits_.push_back(edit);
    return true;
}

bool SourceReader::knownTile(char c, const SourceLine& line, const std::string& what) {
    // The test uses count because operator[] would insert the missing character as tile 0 and make
    // it look known from then on.
    if (legend_.count(c)) return true;
    return fail(line, std::string("unknown legend character '") + c + "'" + what);
}

bool SourceReader::checkCharacters(const std::vector<const SourceLine*>& rows, const std::string& what) {
    for (const SourceLine* row : rows)
        for (size_t column = 0; column < row->text.size(); ++column)
            if (!knownTile(row->text[column], *row, " at column " + std::to_string(column) + what))
                return false;
    return true;
}

bool SourceReader::objectsFromChunk(const Chunk& chunk, int column) {
    for (const ChunkObject& object : chunk.objects) {
        Placement p = object.place;
        // The shift is made on a copy, since the chunk may be placed again. An enemy at column 3
        // of a chunk placed at 20 and 40 appears at columns 23 and 43.
        p.column += column;
        const SourceLine& line = *object.line;
        if (object.kind == ChunkObject::kEnemy) {
            if (p.value < 0 || p.value > kMaxRosterSlot)
                return fail(line, "roster slot " + std::to_string(p.value) + " outside 0..13");
            // The limit covers the whole map: objects written directly are already in the list at
            // this point, and each placement of a chunk adds its own.
            if (map_.enemies.size() >= kMaxEnemies) return fail(line, "more than 256 enemies");
            map_.enemies.push_back(p);
        } else if (object.kind == ChunkObject::kBox) {
            if (map_.boxes.size() >= kMaxBoxes) return fail(line, "more than 10 item boxes");
            map_.boxes.push_back(p);
        } else {
            if (p.value < 0 || p.value > kMaxPlatformKind) return fail(line, "platform kind outside 0..7");
            if (map_.platforms.size() >= kMaxPlatforms) return fail(line, "more than 64 platforms");
            map_.platforms.push_back(p);
        }
    }
    return true;
}

bool SourceReader::applyEdit(const GridEdit& edit) {
    const int width = map_.width;
    if (edit.kind == GridEdit::kPlace) {
        const Chunk& chunk = *edit.chunk;
        // In a map 100 wide, a chunk of 8 fits at column 92 but not at 93, where 93 + 8 = 101 and
        // its last column would be 100. The check comes before any cell is written, so the loops
        // stay inside the vector.
        if (edit.column + chunk.width > width)
            return fail(*edit.line, "chunk \"" + words(trim(chunk.header->text))[1] + "\" at column " +
                                        std::to_string(edit.column) + " ends at column " +
                                        std::to_string(edit.column + chunk.width - 1) +
                                        ", past the map's last column " + std::to_string(width - 1));
        for (int row = 0; row < kRows; ++row)
            for (int c = 0; c < chunk.width; ++c) {
                cells_[row * width + edit.column + c] = chunk.rows[row]->text[c];
                origins_[row * width + edit.column + c] = {chunk.rows[row], c};
            }
        return objectsFromChunk(chunk, edit.column);
    }
    // The rows were checked when the line was read; only the right edge had to wait for the map's
    // width.
    if (edit.lastColumn >= width)
        return fail(*edit.line, "column " + std::to_string(edit.lastColumn) + " past the map's last column " +
                                    std::to_string(width - 1));
    for (int row = edit.row; row <= edit.lastRow; ++row)
        for (int column = edit.column; column <= edit.lastColumn; ++column) {
            cells_[row * width + column] = edit.tile;
            origins_[row * width + column] = {edit.line, -1};
        }
    return true;
}

// Lays the plain grid or the fill down first, then every placement and
// override in source order: a later one wins where they overlap.
bool SourceReader::assembleGrid(const std::string& path) {
    if (gridLine_) {
        if (gridRows_.size() != kRows) {
            error_.message = path + ": grid has " + std::to_string(gridRows_.size()) + " rows, needs 15";
            return false;
        }
        map_.width = static_cast<int>(gridRows_[0]->text.size());
        for (int row = 0; row < kRows; ++row)
            if (static_cast<int>(gridRows_[row]->text.size()) != map_.width)
                return fail(*gridRows_[row], "ragged grid: row " + std::to_string(row) + " has " +
                                                 std::to_string(gridRows_[row]->text.size()) +
                                                 " columns, row 0 has " + std::to_string(map_.width));
        if (map_.width < kMinWidth || map_.width > kMaxWidth)
            return fail(*gridRows_[0], "width " + std::to_string(map_.width) + " outside 20..998");
        if (!checkCharacters(gridRows_, "")) return false;
    } else if (widthLine_) {
        map_.width = declaredWidth_;
    } else {
        error_.message = path + ": no grid (write a grid, or a width and chunks)";
        return false;
    }
    // All chunks are checked, even those that are never placed, so a bad character is reported at
    // its own line and column.
    for (const auto& [name, chunk] : chunks_)
        if (!checkCharacters(chunk->rows, " of chunk \"" + name + "\"")) return false;
    for (const GridEdit& edit : edits_)
        if (edit.kind != GridEdit::kPlace && !knownTile(edit.tile, *edit.line, "")) return false;
    if (fillLine_ && !knownTile(fill_, *fillLine_, "")) return false;

    const size_t cellCount = static_cast<size_t>(map_.width) * kRows;
    cells_.assign(cellCount, fillLine_ ? fill_ : '\0');
    // Without a fill the origin's line is null, and this is what marks a cell as not yet covered.
    // The character alone is not used for that test.
    origins_.assign(cellCount, {fillLine_, -1});
    if (gridLine_)
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < map_.width; ++column) {
                cells_[row * map_.width + column] = gridRows_[row]->text[column];
                origins_[row * map_.width + column] = {gridRows_[row], column};
            }
    for (const GridEdit& edit : edits_)
        if (!applyEdit(edit)) return false;
    for (size_t at = 0; at < cellCount; ++at)
        if (!origins_[at].line)
            return fail(*widthLine_, "column " + std::to_string(at % map_.width) + " row " +
                                         std::to_string(at / map_.width) +
                                         " is covered by no chunk (place one there, or add \"fill\")");
    map_.tiles.assign(cellCount, 0);
    // The lookup cannot add an entry here: characters from rows, overrides and the fill have all
    // been checked against the legend, and uncovered cells were refused just above.
    for (size_t at = 0; at < cellCount; ++at) map_.tiles[at] = legend_[cells_[at]];
    return true;
}

std::optional<MapData> SourceReader::read(const std::string& path) {
    for (size_t i = 0; i < lines_.size(); ++i)
        if (!readLine(i)) return std::nullopt;
    // assembleGrid would refuse this case too, but with the general message that no grid was
    // found; this one names the line that is needed.
    if (!gridLine_ && !edits_.empty() && !widthLine_) {
        error_.message = path + ": chunks placed without a \"width\" line";
        return std::nullopt;
    }
    if (!assembleGrid(path)) return std::nullopt;
    // Limits are checked last, on the finished map, because objects from chunks and the final
    // width are known only now. The result belongs to the map as a whole, so the message carries
    // the path without a line number.
    std::string limits = checkLimits(map_);
    if (!limits.empty()) {
        error_.message = path + ": " + limits;
        return std::nullopt;
    }
    return map_;
}

} // namespace

std::optional<MapData> parseMapSource(const std::string& path, MapError& error) {
    std::vector<SourceLine> lines;
    if (!readLines(path, lines, error)) return std::nullopt;
    // The lines are moved into the reader before it takes any pointer to them. The reader holds a
    // reference to the caller's error and writes its refusals straight there.
    SourceReader reader(std::move(lines), error);
    return reader.read(path);
}

} // namespace world
