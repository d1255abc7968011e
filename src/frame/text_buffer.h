// The game's one text type: a growable, heap-backed, zero-terminated byte
// string. Texts are Shift-JIS; every length and position counts bytes.
#pragma once

#include <cstddef>

class TextBuffer {
public:
    static constexpr int initialCapacity = 256;

    // An empty text in a block of 256 zero bytes.
    TextBuffer();
    // A copy of at most count bytes of text (0 or negative = the whole text).
    // A null text gives the empty text.
    explicit TextBuffer(const char* text, int count = 0);
    TextBuffer(const TextBuffer& other, int count);
    TextBuffer(const TextBuffer& other);
    TextBuffer(TextBuffer&& other) noexcept;
    TextBuffer& operator=(const TextBuffer& other);
    TextBuffer& operator=(TextBuffer&& other) noexcept;
    ~TextBuffer();

    // Reallocates the block to exactly size bytes, keeping what fits.
    // Returns 1 on success, 0 on failure (the buffer is then unchanged).
    int reserve(int size);

    // Replaces the text by at most count bytes of text (0 = all of it). The
    // block never shrinks and is zero-filled before copying. text may point
    // into this buffer's own block.
    TextBuffer& assign(const char* text, int count = 0);
    TextBuffer& assign(const TextBuffer& other, int count = 0) { return assign(other.text(), count); }
    // Adds at most count bytes of text (0 = all of it) at the end. text may
    // point into this buffer's own block.
    TextBuffer& append(const char* text, int count = 0);
    TextBuffer& append(const TextBuffer& other, int count = 0) { return append(other.text(), count); }

    // The first n bytes: 0 = the whole text, negative = empty.
    TextBuffer left(int n) const;
    // The last n bytes for 0 <= n <= length (0 = empty); otherwise the whole text.
    TextBuffer right(int n) const;
    // At most count bytes from pos; a negative pos is moved to 0 and count
    // shortened by as much.
    TextBuffer mid(int pos, int count) const;

    // The leading decimal number (blanks, sign, digits), 0 when there is
    // none; saturates at the limits of int.
    int toInt() const;
    // Replaces the text by the decimal digits of n.
    TextBuffer& fromInt(int n);

    // Never null: a buffer without a block reads as the empty text.
    const char* text() const;
    int length() const;
    int capacity() const { return capacity_; }
    bool empty() const { return length() == 0; }

private:
    bool owns(const char* text) const;

    char* block_ = nullptr;
    int capacity_ = 0;
};

// The two texts joined; a null side counts as empty. The result block is
// exactly length + 1 bytes.
TextBuffer concat(const TextBuffer& a, const char* b);
TextBuffer concat(const TextBuffer& a, const TextBuffer& b);
TextBuffer concat(const char* a, const TextBuffer& b);

inline TextBuffer operator+(const TextBuffer& a, const char* b) {
    return concat(a, b);
}
inline TextBuffer operator+(const TextBuffer& a, const TextBuffer& b) {
    return concat(a, b);
}
inline TextBuffer operator+(const char* a, const TextBuffer& b) {
    return concat(a, b);
}

// Byte-wise comparison of the terminated texts, bytes as unsigned: <0, 0, >0.
int compare(const char* a, const char* b);
inline int compare(const TextBuffer& a, const TextBuffer& b) {
    return compare(a.text(), b.text());
}
inline int compare(const TextBuffer& a, const char* b) {
    return compare(a.text(), b);
}
