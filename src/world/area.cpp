#include "world/area.h"

#include "frame/text_buffer.h"

AreaState area;

namespace {

// Areas by the prefix of their map names: name, flag-table base row and
// the random spawner's interval and limit.
constexpr AreaInfo areaTable[] = {
    {"Home_", "地上", 0, 0, 0},
    {"Practice_", "チュートリアルダンジョン", 2, 999, 0},
    {"Slime_", "スライムダンジョン", 4, 320, 3},
    {"Main_", "メインダンジョン", 8, 160, 3},
    {"Stone_", "石の回廊", 18, 160, 3},
    {"Fantasy_", "幻想空間", 34, 160, 3},
    {"Temple_", "地中神殿", 45, 140, 4},
    {"Earth_", "深淵の大地", 56, 120, 5},
    {"Demo1_", "デモマップ1", 64, 60, 8},
    {"Demo2_", "デモマップ2", 65, 60, 8},
    {"Demo3_", "デモマップ3", 66, 60, 8},
    {"Demo4_", "デモマップ4", 67, 60, 8},
};

bool isShiftJisLeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

} // namespace

bool mapNameStaysInMapFolder(const TextBuffer& name) {
    const char* text = name.text();
    for (int i = 0; text[i] != '\0'; ++i) {
        unsigned char byte = static_cast<unsigned char>(text[i]);
        if (isShiftJisLeadByte(byte) && text[i + 1] != '\0') {
            ++i; // the second byte may be 0x5C and is no separator
            continue;
        }
        if (text[i] == '/' || text[i] == '\\') return false;
        if (text[i] == '.' && text[i + 1] == '.') return false;
    }
    return true;
}

const AreaInfo* findArea(const char* prefix) {
    for (const AreaInfo& row : areaTable)
        if (compare(row.prefix, prefix) == 0) return &row;
    return nullptr;
}
