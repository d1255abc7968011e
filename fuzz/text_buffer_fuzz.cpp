// Fuzz target: the text type, driven by the input: each step takes an
// operation and its numbers from the input and checks the result's length.
#include "frame/text_buffer.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void expect(bool holds) {
    if (!holds) std::abort();
}

// Texts the game holds are short; doubling one by appending it to itself
// again and again only measures the memory allocator.
constexpr int lengthLimit = 1 << 16;

void step(FuzzedDataProvider& input, TextBuffer& text, TextBuffer& other) {
    if (text.length() > lengthLimit) text.assign("");
    if (other.length() > lengthLimit) other.assign("");
    int n = input.ConsumeIntegral<int>();
    int m = input.ConsumeIntegral<int>();
    switch (input.ConsumeIntegralInRange(0, 12)) {
    case 0:
        text.assign(input.ConsumeRandomLengthString(600).c_str(), n);
        break;
    case 1:
        text.append(input.ConsumeRandomLengthString(600).c_str(), n);
        break;
    case 2:
        text.append(text.text() + (text.length() > 0 ? std::abs(n % text.length()) : 0), m);
        break;
    case 3:
        text.assign(text.text() + (text.length() > 0 ? std::abs(n % text.length()) : 0), m);
        break;
    case 4:
        expect(text.left(n).length() <= text.length());
        break;
    case 5:
        expect(text.right(n).length() <= text.length());
        break;
    case 6:
        expect(text.mid(n, m).length() <= text.length());
        break;
    case 7:
        text.fromInt(n);
        expect(text.toInt() == n);
        break;
    case 8:
        text.toInt();
        break;
    case 9:
        other = text + other;
        break;
    case 10:
        text.reserve(n % 100000);
        break;
    case 11:
        std::swap(text, other);
        break;
    default:
        expect((compare(text, other) == 0) == (std::strcmp(text.text(), other.text()) == 0));
        break;
    }
    expect(static_cast<int>(std::strlen(text.text())) == text.length());
    expect(text.capacity() == 0 || text.length() < text.capacity());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzedDataProvider input(bytes, size);
    TextBuffer text, other;
    while (input.remaining_bytes() > 0) step(input, text, other);
    return 0;
}
