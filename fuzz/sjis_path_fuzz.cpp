// Fuzz target: Shift-JIS paths and texts turned into native UTF-8 and back.
#include "kit/system.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool validUtf8(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2) return false;
        i += length;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    std::string sjis(reinterpret_cast<const char*>(bytes), size);
    std::string text = sjis.substr(0, sjis.find('\0'));
    std::string native = kit::nativePath(text.c_str());
    std::string utf8 = kit::utf8FromSjis(text.c_str());
    if (!validUtf8(native) || !validUtf8(utf8)) std::abort();
    // What came out as UTF-8 goes back to Shift-JIS and out again unchanged.
    std::string back = kit::sjisFromUtf8(utf8);
    if (kit::utf8FromSjis(back.c_str()) != utf8 && utf8.find('?') == std::string::npos &&
        utf8.find("\xEF\xBF\xBD") == std::string::npos)
        std::abort();
    kit::sjisFromUtf8(sjis);
    kit::pathSurvivesShiftJis(sjis);
    return 0;
}
