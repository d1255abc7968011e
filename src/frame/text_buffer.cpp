/*
 * Holds a text in one heap block together with the block's size. The length is not stored: it is
 * found by looking for the first zero byte within the capacity. Blocks are zero-filled when made
 * or grown, and copies leave at least one byte free, which keeps the text terminated. A count of 0
 * or less means the whole text, so functions that cut out a part have to handle an empty part
 * themselves. When memory runs out, assign and append leave the old text in place.
 */
#include "frame/text_buffer.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// Length of text, but never more than limit bytes are looked at.
int boundedLength(const char* text, int limit) {
    if (!text) return 0;
    // Stops at limit even without a terminator, so a count may cut a longer text and a larger
    // count does not read past its end.
    const void* end = std::memchr(text, 0, static_cast<size_t>(limit));
    return end ? static_cast<int>(static_cast<const char*>(end) - text) : limit;
}

int textLength(const char* text) {
    if (!text) return 0;
    size_t n = std::strlen(text);
    // Capped one below INT_MAX so that length + 1, the block size, still fits in an int.
    return n > INT_MAX - 1 ? INT_MAX - 1 : static_cast<int>(n);
}

char* allocateZeroed(int size) {
    return size > 0 ? static_cast<char*>(std::calloc(static_cast<size_t>(size), 1)) : nullptr;
}

// A private copy of a text the buffer is about to overwrite or move.
struct SourceCopy {
    char* bytes = nullptr;
    SourceCopy() = default;
    bool take(const char* text, int length) {
        // The extra byte makes even an empty text a real block, so null can only mean that memory
        // ran out.
        bytes = allocateZeroed(length + 1);
        if (bytes) std::memcpy(bytes, text, static_cast<size_t>(length));
        return bytes != nullptr;
    }
    ~SourceCopy() { std::free(bytes); }
    // A copied object would free the same bytes twice.
    SourceCopy(const SourceCopy&) = delete;
    SourceCopy& operator=(const SourceCopy&) = delete;
};

} // namespace

TextBuffer::TextBuffer() {
    block_ = allocateZeroed(initialCapacity);
    capacity_ = block_ ? initialCapacity : 0;
}

TextBuffer::TextBuffer(const char* text, int count) {
    if (!text) {
        block_ = allocateZeroed(initialCapacity);
        capacity_ = block_ ? initialCapacity : 0;
        return;
    }
    if (count <= 0) count = textLength(text);
    if (count > INT_MAX - 1) count = INT_MAX - 1;
    // Sized by count, not by the text found: "abc" with count 10 gets 11 bytes, of which 3 are
    // copied.
    block_ = allocateZeroed(count + 1);
    if (!block_) {
        // If the wanted size cannot be had, the buffer becomes an empty text in a block of the
        // usual size.
        block_ = allocateZeroed(initialCapacity);
        capacity_ = block_ ? initialCapacity : 0;
        return;
    }
    capacity_ = count + 1;
    std::memcpy(block_, text, static_cast<size_t>(boundedLength(text, count)));
}

TextBuffer::TextBuffer(const TextBuffer& other, int count) : TextBuffer(other.text(), count) {}

TextBuffer::TextBuffer(const TextBuffer& other) : TextBuffer(other.text(), 0) {}

// The source is left without a block; it then reads as empty and gets a new block at its next
// assign or append.
TextBuffer::TextBuffer(TextBuffer&& other) noexcept
    : block_(std::exchange(other.block_, nullptr)), capacity_(std::exchange(other.capacity_, 0)) {}

TextBuffer& TextBuffer::operator=(const TextBuffer& other) {
    if (this != &other) assign(other.text());
    return *this;
}

TextBuffer& TextBuffer::operator=(TextBuffer&& other) noexcept {
    if (this != &other) {
        std::free(block_);
        block_ = std::exchange(other.block_, nullptr);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

TextBuffer::~TextBuffer() {
    std::free(block_);
}

bool TextBuffer::owns(const char* text) const {
    // Compared as integers: pointers into different objects cannot be
    // ordered portably.
    auto p = reinterpret_cast<uintptr_t>(text);
    auto begin = reinterpret_cast<uintptr_t>(block_);
    return block_ && p >= begin && p < begin + static_cast<uintptr_t>(capacity_);
}

int TextBuffer::reserve(int size) {
    // Size 0 is refused because realloc with 0 may free the block that block_ still points to.
    if (size <= 0) return 0;
    char* grown = static_cast<char*>(std::realloc(block_, static_cast<size_t>(size)));
    if (!grown) return 0;
    // realloc leaves the added bytes undefined, so they are zeroed while capacity_ still holds the
    // old size.
    if (size > capacity_) std::memset(grown + capacity_, 0, static_cast<size_t>(size - capacity_));
    // A shrunk block must still end in a terminator.
    if (size < capacity_) grown[size - 1] = 0;
    block_ = grown;
    capacity_ = size;
    return 1;
}

TextBuffer& TextBuffer::assign(const char* text, int count) {
    if (!text) text = "";
    if (count <= 0) count = textLength(text);
    if (count > INT_MAX - 1) count = INT_MAX - 1;
    int copyLength = boundedLength(text, count);
    // The block is zeroed below, so a text taken from it is saved first.
    SourceCopy saved;
    // Covers calls such as assign(text() + 2): clearing the block would otherwise wipe the source
    // before it is copied.
    if (owns(text)) {
        if (!saved.take(text, copyLength)) return *this;
        text = saved.bytes;
    }
    // Room for what is copied: a count far beyond the text (a script's
    // number taken as a length) must not claim gigabytes.
    if (capacity_ < copyLength + 1 && !reserve(copyLength + 1)) return *this;
    std::memset(block_, 0, static_cast<size_t>(capacity_));
    std::memcpy(block_, text, static_cast<size_t>(copyLength));
    return *this;
}

TextBuffer& TextBuffer::append(const char* text, int count) {
    if (!text) text = "";
    if (count <= 0) count = textLength(text);
    int length = this->length();
    // Keeps length + count + 1 within int, so the sum for needed below cannot overflow.
    if (count > INT_MAX - 1 - length) count = INT_MAX - 1 - length;
    int copyLength = boundedLength(text, count);
    // Growing may move the block, so a text taken from it is saved first.
    SourceCopy saved;
    if (owns(text)) {
        if (!saved.take(text, copyLength)) return *this;
        text = saved.bytes;
    }
    int needed = length + copyLength + 1;
    // Grows to exactly the needed size, so once the block is full each further append that adds
    // bytes reallocates.
    if (capacity_ < needed && !reserve(needed)) return *this;
    std::memcpy(block_ + length, text, static_cast<size_t>(copyLength));
    block_[length + copyLength] = 0;
    return *this;
}

TextBuffer TextBuffer::left(int n) const {
    if (n < 0) return TextBuffer();
    int length = this->length();
    // The constructor would also read 0 as the whole text; stating it here keeps the rule visible.
    if (n == 0 || n >= length) return TextBuffer(text(), 0);
    return TextBuffer(text(), n);
}

TextBuffer TextBuffer::right(int n) const {
    int length = this->length();
    if (n < 0 || n > length) return TextBuffer(text(), 0);
    if (n == 0) return TextBuffer();
    return TextBuffer(text() + (length - n), n);
}

TextBuffer TextBuffer::mid(int pos, int count) const {
    // Wide enough that a negative start shortens the count without wrapping.
    long long start = pos;
    long long wanted = count;
    // For pos -2 and count 5 the start becomes 0 and 3 bytes are wanted.
    if (start < 0) {
        wanted += start;
        start = 0;
    }
    long long length = this->length();
    // An empty result has to leave here, since a count of 0 passed on would copy everything from
    // start to the end.
    if (wanted <= 0 || length == 0 || start >= length) return TextBuffer();
    return TextBuffer(text() + start, static_cast<int>(std::min(wanted, length - start)));
}

int TextBuffer::toInt() const {
    const char* p = text();
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    long long value = 0;
    // The negative limit is one larger, 2147483648, so that INT_MIN itself can be read.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Held at the limit, value * 10 + 9 always fits in long long, however many digits follow:
        // "99999999999" gives 2147483647.
        if (value > limit) value = limit; // saturate, keep reading the digits
    }
    return static_cast<int>(negative ? -value : value);
}

TextBuffer& TextBuffer::fromInt(int n) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", n);
    return assign(digits);
}

const char* TextBuffer::text() const {
    return block_ ? block_ : "";
}

int TextBuffer::length() const {
    return block_ ? boundedLength(block_, capacity_) : 0;
}

namespace {

TextBuffer joined(const char* a, const char* b) {
    int lengthA = textLength(a);
    int lengthB = textLength(b);
    // An overlong second text is cut so that the total plus its terminator still fits in an int.
    if (lengthB > INT_MAX - 1 - lengthA) lengthB = INT_MAX - 1 - lengthA;
    int total = lengthA + lengthB;
    if (total == 0) return TextBuffer("", 0);
    char* scratch = allocateZeroed(total + 1);
    if (!scratch) return TextBuffer();
    if (lengthA) std::memcpy(scratch, a, static_cast<size_t>(lengthA));
    if (lengthB) std::memcpy(scratch + lengthA, b, static_cast<size_t>(lengthB));
    // total is above 0 here, so it is taken as a real count and the result gets total + 1 bytes.
    TextBuffer result(scratch, total);
    std::free(scratch);
    return result;
}

} // namespace

TextBuffer concat(const TextBuffer& a, const char* b) {
    return joined(a.text(), b);
}
TextBuffer concat(const TextBuffer& a, const TextBuffer& b) {
    return joined(a.text(), b.text());
}
TextBuffer concat(const char* a, const TextBuffer& b) {
    return joined(a, b.text());
}

int compare(const char* a, const char* b) {
    return std::strcmp(a ? a : "", b ? b : ""); // strcmp compares bytes as unsigned char
}
