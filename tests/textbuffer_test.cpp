/*
 * Builds small byte strings, changes, cuts, joins or converts them, and compares the resulting
 * text, length and capacity with values written out by hand. Two helpers serve the tests: one
 * turns a buffer into a std::string for comparing, the other looks for leftovers behind the text.
 * Cutting and number reading are driven by tables, where a new case is one more row. Each test
 * makes its own buffers, so the tests can run in any order.
 */
#include "frame/text_buffer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

// Going through std::string makes EXPECT_EQ compare the characters; two plain char pointers would
// be compared by address.
std::string str(const TextBuffer& b) {
    return b.text();
}

// Every byte after the terminator, up to the capacity, is zero.
bool zeroAfterText(const TextBuffer& b) {
    const char* bytes = b.text();
    // Starts at the length, so the terminator is checked too: "abc" in a block of 64 covers bytes
    // 3 to 63.
    for (int i = b.length(); i < b.capacity(); ++i)
        if (bytes[i] != 0) return false;
    return true;
}

TEST(TextBufferTest, NewBufferIsEmptyWith256ZeroBytes) {
    TextBuffer b;
    EXPECT_EQ(str(b), "");
    EXPECT_EQ(b.capacity(), 256);
    EXPECT_TRUE(zeroAfterText(b));
}

TEST(TextBufferTest, ConstructorCountRules) {
    EXPECT_EQ(str(TextBuffer("abcdef", 0)), "abcdef");
    EXPECT_EQ(str(TextBuffer("abcdef", -3)), "abcdef");
    EXPECT_EQ(str(TextBuffer("abcdef", 3)), "abc");
    TextBuffer longer("ab", 10); // copying stops at the source's terminator
    EXPECT_EQ(str(longer), "ab");
    // The constructor sizes the block by the count, 10 plus the terminator, even though two bytes
    // are copied. Assign and append differ here: their capacity follows the text actually copied.
    EXPECT_EQ(longer.capacity(), 11);
    TextBuffer fromNull(nullptr);
    EXPECT_EQ(str(fromNull), "");
    EXPECT_EQ(fromNull.capacity(), 256);
    TextBuffer source("xyz");
    EXPECT_EQ(str(TextBuffer(source, 2)), "xy");
}

TEST(TextBufferTest, CopiesOwnTheirBlock) {
    TextBuffer a("abc");
    TextBuffer b(a);
    a.assign("zz");
    EXPECT_EQ(str(b), "abc");
    // Equal text alone would not prove a separate block, so the addresses are compared as well.
    EXPECT_NE(a.text(), b.text());
}

TEST(TextBufferTest, AssignOfShorterTextLeavesNoOldBytes) {
    TextBuffer b("a rather long old text");
    int capacity = b.capacity();
    // Copying "new" and its terminator alone would leave "ther long old text" behind it, which the
    // zero check below would find.
    b.assign("new");
    EXPECT_EQ(str(b), "new");
    EXPECT_EQ(b.capacity(), capacity); // never shrinks
    EXPECT_TRUE(zeroAfterText(b));
}

TEST(TextBufferTest, AssignGrowsAndCountsBytes) {
    TextBuffer b("ab", 0);
    b.assign("0123456789", 4);
    EXPECT_EQ(str(b), "0123");
    b.assign(std::string(300, 'x').c_str());
    EXPECT_EQ(b.length(), 300);
    // A lower bound, 300 bytes plus the terminator, leaves the buffer free to grow by more than it
    // needs.
    EXPECT_GE(b.capacity(), 301);
    b.assign(nullptr);
    EXPECT_EQ(str(b), "");
}

TEST(TextBufferTest, AppendAddsAtMostCountBytes) {
    TextBuffer b("ab", 0);
    // The count limits the first call to "cd"; the second has none and takes its whole text.
    // Append returns the buffer, which lets the calls chain.
    b.append("cdef", 2).append("XYZ");
    EXPECT_EQ(str(b), "abcdXYZ");
    b.append("");
    EXPECT_EQ(str(b), "abcdXYZ");
}

// The buffer's own text (or part of it) as the source must survive the
// zero-fill of assign and the reallocation of append.
// A count is an upper bound: a text far shorter than it takes only the
// room it needs.
TEST(TextBufferTest, FarLargerCountsClaimOnlyWhatIsCopied) {
    constexpr int farTooMany = 1 << 24;
    TextBuffer b;
    b.assign("abc", farTooMany);
    EXPECT_STREQ(b.text(), "abc");
    EXPECT_EQ(b.capacity(), 256);
    b.append("de", farTooMany);
    EXPECT_STREQ(b.text(), "abcde");
    EXPECT_EQ(b.capacity(), 256);
    TextBuffer grown(std::string(300, 'x').c_str());
    grown.append("y", farTooMany);
    EXPECT_EQ(grown.length(), 301);
    // The text needs 302 bytes with its terminator. The bound allows spare room for growth but not
    // a block sized by the count of 16777216.
    EXPECT_LT(grown.capacity(), 1024);
}

TEST(TextBufferTest, AssignAndAppendFromOwnText) {
    TextBuffer b("Main_03");
    // The source points into the block being rewritten, so clearing that block before saving "03"
    // would lose it.
    b.assign(b.text() + 5);
    EXPECT_EQ(str(b), "03");

    TextBuffer c("abc", 0); // capacity 4: appending itself must reallocate
    c.append(c.text());
    EXPECT_EQ(str(c), "abcabc");
    c.append(c);
    EXPECT_EQ(str(c), "abcabcabcabc");

    TextBuffer d("hello");
    d.assign(d);
    EXPECT_EQ(str(d), "hello");
    // Goes through operator= instead of assign; releasing the old block before copying would
    // destroy the source.
    d = d;
    EXPECT_EQ(str(d), "hello");
}

TEST(TextBufferTest, ReserveKeepsTextAndZeroesNewBytes) {
    TextBuffer b("abc", 0);
    EXPECT_EQ(b.reserve(64), 1);
    EXPECT_EQ(b.capacity(), 64);
    EXPECT_EQ(str(b), "abc");
    EXPECT_TRUE(zeroAfterText(b));
    EXPECT_EQ(b.reserve(0), 0);
}

// One row of the cutting table. The name becomes part of the test's name, so it must be unique and
// hold only letters, digits and underscores; b matters only for 'm'.
struct CutCase {
    const char* name;
    const char* text;
    char op; // 'l' left(a), 'r' right(a), 'm' mid(a, b)
    int a, b;
    const char* expected;
};

class TextBufferCutTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(TextBufferCutTest, GivesExpectedPart) {
    const CutCase& c = GetParam();
    TextBuffer t(c.text);
    // An op other than 'l' or 'r' falls through to mid.
    TextBuffer result = c.op == 'l' ? t.left(c.a) : c.op == 'r' ? t.right(c.a) : t.mid(c.a, c.b);
    EXPECT_EQ(str(result), c.expected);
}

// Left and right treat odd counts in opposite ways: zero is the whole text for left and nothing
// for right, while a negative count is nothing for left and the whole text for right. Mid counts
// from the position given, even before the start: position -2 with count 5 spans -2 to 2 and keeps
// "abc". INT_MIN plus INT_MAX ends at -1, still before the text, hence empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextBufferCutTest,
    ::testing::Values(
        CutCase{"LeftZeroIsWhole", "abcdef", 'l', 0, 0, "abcdef"},
        CutCase{"LeftNegativeIsEmpty", "abcdef", 'l', -1, 0, ""},
        CutCase{"LeftBeyondIsWhole", "abcdef", 'l', 9, 0, "abcdef"},
        CutCase{"LeftTwo", "abcdef", 'l', 2, 0, "ab"}, CutCase{"RightZeroIsEmpty", "abcdef", 'r', 0, 0, ""},
        CutCase{"RightNegativeIsWhole", "abcdef", 'r', -1, 0, "abcdef"},
        CutCase{"RightLengthPlusOneIsWhole", "abcdef", 'r', 7, 0, "abcdef"},
        CutCase{"RightLengthIsWhole", "abcdef", 'r', 6, 0, "abcdef"},
        CutCase{"RightTwo", "Main_03", 'r', 2, 0, "03"},
        CutCase{"MidNegativePosition", "abcdef", 'm', -2, 5, "abc"},
        CutCase{"MidAtEnd", "abcdef", 'm', 6, 1, ""}, CutCase{"MidPastEnd", "abcdef", 'm', 7, 1, ""},
        CutCase{"MidZeroCount", "abcdef", 'm', 1, 0, ""}, CutCase{"MidClipped", "abcdef", 'm', 4, 10, "ef"},
        CutCase{"MidOfEmpty", "", 'm', 0, 3, ""}, CutCase{"MidMiddle", "abcdef", 'm', 1, 3, "bcd"},
        // Whatever a script or a damaged file hands over: no wrap-around.
        CutCase{"MidLowestPositionNegativeCount", "abcdef", 'm', INT_MIN, -1, ""},
        CutCase{"MidNegativePositionLowestCount", "abcdef", 'm', -1, INT_MIN, ""},
        CutCase{"MidLowestPositionHighestCount", "abcdef", 'm', INT_MIN, INT_MAX, ""},
        CutCase{"MidHighestPosition", "abcdef", 'm', INT_MAX, INT_MAX, ""},
        CutCase{"MidHighestCount", "abcdef", 'm', 2, INT_MAX, "cdef"}),
    [](const auto& info) { return std::string(info.param.name); });

// Two-byte prefix idiom: left with length - 2 of a two-byte name is left(0),
// the whole text.
TEST(TextBufferTest, PrefixOfTwoByteNameIsItself) {
    TextBuffer name("05");
    EXPECT_EQ(str(name.left(name.length() - 2)), "05");
    EXPECT_EQ(name.right(2).toInt(), 5);
}

TEST(TextBufferTest, ConcatJoinsInOrderWithExactBlock) {
    TextBuffer a("C:\\game");
    TextBuffer joined = concat(a, "\\data\\");
    EXPECT_EQ(str(joined), "C:\\game\\data\\");
    // The joined text has 13 bytes, so the block must have exactly 14, with no spare room.
    EXPECT_EQ(joined.capacity(), joined.length() + 1);
    EXPECT_EQ(str(concat("x", TextBuffer("y"))), "xy");
    EXPECT_EQ(str(concat(TextBuffer("p"), TextBuffer("q"))), "pq");
    EXPECT_EQ(str(concat(TextBuffer(""), TextBuffer("right"))), "right");
    EXPECT_EQ(str(concat(TextBuffer("left"), TextBuffer(""))), "left");
    EXPECT_EQ(str(concat(TextBuffer("left"), nullptr)), "left");
    EXPECT_EQ(str(concat(nullptr, TextBuffer("right"))), "right");
    // Evaluated left to right, each + yields a buffer, which is why the plain literals can follow.
    EXPECT_EQ(str(a + "\\map\\" + TextBuffer("Main_01") + ".map"), "C:\\game\\map\\Main_01.map");
}

TEST(TextBufferTest, CompareIsBytewiseUnsignedAndIgnoresCapacity) {
    TextBuffer small("abc", 0);
    TextBuffer big;
    big.assign("abc");
    // Makes sure the two blocks really differ in size, or the equality below would prove nothing
    // about capacity.
    EXPECT_NE(small.capacity(), big.capacity());
    EXPECT_EQ(compare(small, big), 0);
    EXPECT_LT(compare("abc", "abd"), 0);
    EXPECT_GT(compare("abcd", "abc"), 0);
    // Byte 0x83 is 131 unsigned, above 'a' at 97; read as a signed char it would be -125 and sort
    // below.
    EXPECT_GT(compare("\x83\x5c", "a"), 0); // Shift-JIS lead bytes sort above ASCII
    EXPECT_EQ(compare(TextBuffer("地上"), "地上"), 0);
}

struct IntCase {
    const char* text;
    int expected;
};

class TextBufferToIntTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(TextBufferToIntTest, ReadsLeadingNumber) {
    EXPECT_EQ(TextBuffer(GetParam().text).toInt(), GetParam().expected);
}

// Leading blanks and one sign are accepted, reading stops at the first other character, and text
// without digits gives 0. Values out of range stick to the nearest limit: 2147483648 is one too
// many and gives INT_MAX, while -2147483648 still fits exactly.
INSTANTIATE_TEST_SUITE_P(Cases, TextBufferToIntTest,
                         ::testing::Values(IntCase{"42", 42}, IntCase{"  -17abc", -17}, IntCase{"+8", 8},
                                           IntCase{"abc", 0}, IntCase{"", 0}, IntCase{"-", 0},
                                           IntCase{"03", 3}, IntCase{"2147483647", INT_MAX},
                                           IntCase{"2147483648", INT_MAX},
                                           IntCase{"99999999999999999999", INT_MAX},
                                           IntCase{"-2147483648", INT_MIN},
                                           IntCase{"-99999999999999999999", INT_MIN}, IntCase{"12 34", 12}));

TEST(TextBufferTest, FromIntRoundTrips) {
    TextBuffer b("some longer old text");
    // INT_MIN has no positive counterpart in an int, so it catches a conversion that simply
    // negates first. The initial 0 replaces a much longer text, which tests the clearing of old
    // bytes.
    for (int n : {0, 7, -7, 1234, INT_MAX, INT_MIN}) {
        b.fromInt(n);
        EXPECT_EQ(str(b), std::to_string(n));
        EXPECT_EQ(b.toInt(), n);
        EXPECT_TRUE(zeroAfterText(b));
    }
}

TEST(TextBufferTest, MovedFromBufferReadsEmpty) {
    TextBuffer a("moved");
    TextBuffer b(std::move(a));
    EXPECT_EQ(str(b), "moved");
    EXPECT_EQ(str(a), ""); // NOLINT: a null block reads as the empty text
    // A moved-from buffer must stay usable: append has to obtain a new block before it can copy.
    a.append("again");
    EXPECT_EQ(str(a), "again");
}

} // namespace
