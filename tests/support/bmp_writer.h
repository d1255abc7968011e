// Writes small 24-bit BMP pictures for tests (the kit's image loader reads
// them like PNG files).
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>

// colourAt(x, y) gives 0x00RRGGBB for every pixel of a w x h picture.
inline bool writeBmp(const std::string& nativePath, int w, int h,
                     const std::function<uint32_t(int, int)>& colourAt) {
    int rowBytes = (w * 3 + 3) & ~3;
    uint32_t pixelBytes = uint32_t(rowBytes) * uint32_t(h);
    auto le32 = [](std::ofstream& out, uint32_t v) {
        for (int i = 0; i < 4; ++i) out.put(char((v >> (8 * i)) & 0xFF));
    };
    auto le16 = [](std::ofstream& out, uint16_t v) {
        out.put(char(v & 0xFF));
        out.put(char(v >> 8));
    };
    std::ofstream out(nativePath, std::ios::binary | std::ios::trunc);
    out.write("BM", 2);
    le32(out, 54 + pixelBytes);
    le32(out, 0);
    le32(out, 54);
    le32(out, 40);
    le32(out, uint32_t(w));
    le32(out, uint32_t(h));
    le16(out, 1);
    le16(out, 24);
    le32(out, 0);
    le32(out, pixelBytes);
    le32(out, 2835);
    le32(out, 2835);
    le32(out, 0);
    le32(out, 0);
    for (int y = h - 1; y >= 0; --y) { // bottom row first
        int written = 0;
        for (int x = 0; x < w; ++x) {
            uint32_t c = colourAt(x, y);
            out.put(char(c & 0xFF));
            out.put(char((c >> 8) & 0xFF));
            out.put(char((c >> 16) & 0xFF));
            written += 3;
        }
        for (; written < rowBytes; ++written) out.put(0);
    }
    return bool(out);
}
