// Playing input scripts frame by frame: lines out of order, overlapping and
// ending at different frames give the same input as a script read whole.
#include "kit/input_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int up = 8, down = 1, right = 4, z = 16, x = 32;

std::vector<kit::InputScriptLine> script(const std::string& text) {
    std::vector<kit::InputScriptLine> lines;
    std::string error;
    EXPECT_TRUE(kit::parseInputScript(text, lines, error)) << error;
    return lines;
}

struct Held {
    int frame, bits;
    bool escape;
};

// Lines written out of order, one inside another, a single frame, Escape.
const char* const tangled = "20-30 x\n"
                            "1-40 right\n"
                            "5 z\n"
                            "3-6 up\n"
                            "25-26 esc\n"
                            "6-8 down # overlaps the up line by one frame\n";

const Held tangledFrames[] = {
    {1, right, false},
    {2, right, false},
    {3, right | up, false},
    {5, right | up | z, false},
    {6, right | up | down, false},
    {7, right | down, false},
    {8, right | down, false},
    {9, right, false},
    {20, right | x, false},
    {25, right | x | 4096, true},
    {26, right | x | 4096, true},
    {27, right | x, false},
    {30, right | x, false},
    {31, right, false},
    {40, right, false},
    {41, 0, false},
};

} // namespace

TEST(InputScriptCursor, EachFrameHoldsExactlyTheLinesThatNameIt) {
    kit::InputScriptCursor cursor(script(tangled));
    size_t next = 0;
    for (int frame = 1; frame <= 45; ++frame) {
        int bits = -1;
        bool escape = true;
        cursor.inputAt(frame, bits, escape);
        if (next < std::size(tangledFrames) && tangledFrames[next].frame == frame) {
            EXPECT_EQ(bits, tangledFrames[next].bits) << "frame " << frame;
            EXPECT_EQ(escape, tangledFrames[next].escape) << "frame " << frame;
            ++next;
        }
    }
    EXPECT_EQ(next, std::size(tangledFrames));
}

TEST(InputScriptCursor, SkippedAndRepeatedFramesAndGoingBackStillAnswerRight) {
    kit::InputScriptCursor cursor(script(tangled));
    int bits = 0;
    bool escape = false;
    // A jump past whole lines (3-6, 5) leaves none of them held.
    cursor.inputAt(25, bits, escape);
    EXPECT_EQ(bits, right | x | 4096);
    EXPECT_TRUE(escape);
    cursor.inputAt(25, bits, escape);
    EXPECT_EQ(bits, right | x | 4096);
    // Back to an earlier frame: the walk starts again.
    cursor.inputAt(5, bits, escape);
    EXPECT_EQ(bits, right | up | z);
    EXPECT_FALSE(escape);
}

TEST(InputScriptCursor, EmptyScriptHoldsNothing) {
    kit::InputScriptCursor cursor;
    int bits = -1;
    bool escape = true;
    cursor.inputAt(1, bits, escape);
    EXPECT_EQ(bits, 0);
    EXPECT_FALSE(escape);
}
