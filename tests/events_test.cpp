// Script files, the message window and the field events, driven through the
// real field scene in headless mode with fixture maps and scripts.
#include "enemies/enemies.h"
#include "events/scripts.h"
#include "field/field.h"
#include "field/field_events.h"
#include "frame/assets.h"
#include "frame/game_state.h"
#include "frame/input.h"
#include "hero/field_event.h"
#include "hero/player_state.h"
#include "items/pickups.h"
#include "kit/headless.h"
#include "kit/kit.h"
#include "support/field_harness.h"
#include "support/modal_input.h"
#include "support/temp_folder.h"
#include "ui/message_window.h"
#include "ui/screen_state.h"
#include "world/area.h"
#include "world/tile_map.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using modal::Held;
using modal::InputScript;
using modal::pressIn;

constexpr int decideBits = buttonBit(0); // Z
constexpr int cancelBits = buttonBit(1); // X
// Script names use a column counted from 1 and a row counted from 0, and the expected names fit
// the hero's centre: (128 + 16) / 32 + 1 = 5 and (352 + 16) / 32 = 11. Most scripts below carry
// 005-11 in their name, so moving the hero here means renaming them.
constexpr int heroX = 128;               // the hero's cell: column 5 ...
constexpr int heroY = 352;               // ... row 11, standing on row 13

// Rows 0 to 12 are empty and rows 13 and 14 are solid floor. The floor begins at 13 * 32 = 416, 64
// pixels below heroY, so the hero starts on the ground.
fixture::MapLayout room() {
    fixture::MapLayout layout;
    layout.width = 20;
    layout.rows.assign(13, "");
    layout.rows.push_back("####################");
    layout.rows.push_back("####################");
    layout.legend['#'] = 20;
    layout.attributes[20] = 13;
    return layout;
}

// Home_01 is where every return to the surface lands; 25 columns wide.
fixture::MapLayout surface() {
    fixture::MapLayout layout = room();
    layout.width = 25;
    // The floor rows taken from room() are 20 cells long, so both are built again at the new
    // width; otherwise columns 20 to 24 would have no floor.
    layout.rows[13] = std::string(25, '#');
    layout.rows[14] = std::string(25, '#');
    return layout;
}

class EventsTest : public ::testing::Test {
protected:
    // The maps must be on disk before enterMap can load one. The sounds are taken last so that
    // what was played during set-up does not count in a test that looks for a sound.
    void SetUp() override {
        harness::start();
        harness::writeMap("Main_01", room());
        harness::writeMap("Main_02", room());
        harness::writeMap("Home_01", surface());
        ASSERT_TRUE(harness::enterMap("Main_01", heroX, heroY));
        modal::takeSounds();
    }
    // Scripts are found by map and cell, and the tests share the same cell, so a leftover file
    // would be picked up by a later test that relies on its script being missing.
    void TearDown() override {
        std::filesystem::remove_all(std::filesystem::path(harness::gameFolder()) / "text");
    }

    // Runs one field frame with the event pending; its handler runs at the
    // frame's end with the scripted input.
    void runEvent(int event, std::function<Held(int)> script) {
        // Event handlers run their own loops inside the single field frame asked for here, and
        // those loops draw on the same input. framesUsed therefore counts the main-loop frame plus
        // every frame the handler took: 19 for a recovery, 97 for the message page closed at frame
        // 80.
        InputScript input(std::move(script));
        fieldEvent = event;
        harness::runFrames(1);
        framesUsed = input.frames();
    }
    int framesUsed = 0;
};

// Returning a std::string makes EXPECT_EQ compare the characters of the name, not pointers.
std::string mapName() {
    return area.mapName.text();
}

// ---- script names -------------------------------------------------------------

struct NameCase {
    const char* prefix;
    const char* map; // nullptr: numbered by the boss
    int column, row, number;
    const char* expected;
};

// The column is padded to three digits and the row and the number to two. These are least widths,
// not limits: column 1000 keeps all four digits. With no map the cell is left out and the number
// alone names the file.
TEST(ScriptNames, FormedFromMapCellAndNumber) {
    const NameCase cases[] = {
        {"[MSG] ", "Home_01", 1, 0, 0, "\\text\\[MSG] Home_01-001-00.txt"},
        {"[MSG] ", "Main_03", 5, 11, 0, "\\text\\[MSG] Main_03-005-11.txt"},
        {"[MOVE] ", "Main_03", 120, 9, 0, "\\text\\[MOVE] Main_03-120-09.txt"},
        {"[SHOP] ", "Main_03", 1000, 14, 0, "\\text\\[SHOP] Main_03-1000-14.txt"},
        {"[BOSS] ", nullptr, 0, 0, 0, "\\text\\[BOSS] 00.txt"},
        {"[BOSS] ", nullptr, 0, 0, 3, "\\text\\[BOSS] 03.txt"},
        {"[BOSS] ", nullptr, 0, 0, 4, "\\text\\[BOSS] 04.txt"},
    };
    for (const NameCase& c : cases)
        EXPECT_STREQ(scriptFileName(c.prefix, c.map, c.column, c.row, c.number).text(), c.expected);
}

TEST_F(EventsTest, HeroCellNamesTheScript) {
    struct {
        int x, y;
        const char* expected;
    } cases[] = {
        {0, 0, "\\text\\[MSG] Main_01-001-00.txt"},
        {128, 300, "\\text\\[MSG] Main_01-005-09.txt"},
        {1000, 300, "\\text\\[MSG] Main_01-032-09.txt"},
        {31968, 447, "\\text\\[MSG] Main_01-1000-14.txt"},
    };
    // For x 1000 and y 300 the centre gives (1000 + 16) / 32 + 1 = 32 and (300 + 16) / 32 = 9. The
    // last case shows that the row goes by the centre too: 447 / 32 would be 13, but (447 + 16) /
    // 32 is 14.
    for (const auto& c : cases) {
        harness::placeHero(c.x, c.y);
        EXPECT_STREQ(heroCellScriptName(messageScriptPrefix).text(), c.expected);
    }
    harness::writeMap("Home_01", surface());
    ASSERT_TRUE(harness::enterMap("Home_01", 0, 0));
    EXPECT_STREQ(heroCellScriptName(messageScriptPrefix).text(), "\\text\\[MSG] Home_01-001-00.txt");
}

// ---- the line reader -------------------------------------------------------------

class LineReaderTest : public EventsTest {
protected:
    // Reads until the end of the file is reported, then reads once more: that call must return
    // false and also empty the line, so a caller never sees the previous text again.
    std::vector<std::string> readAll(const std::string& bytes) {
        modal::writeScriptBytes("lines.txt", bytes);
        int file = kit::fileOpen((std::string(game.baseFolder.text()) + "\\text\\lines.txt").c_str());
        std::vector<std::string> lines;
        TextBuffer line;
        while (kit::fileEof(file) == 0) {
            readScriptLine(file, line);
            lines.push_back(line.text());
        }
        EXPECT_FALSE(readScriptLine(file, line)) << "at the end";
        EXPECT_STREQ(line.text(), "") << "at the end the line is empty";
        kit::fileClose(file);
        return lines;
    }
};

TEST_F(LineReaderTest, OverlongLineKeeps255BytesAndDropsTheRest) {
    std::string longLine(300, 'a');
    // Of the 300 bytes 255 are kept and 45 are skipped up to the line end, so the next read begins
    // at "next".
    std::vector<std::string> lines = readAll(longLine + "\r\nnext\r\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(255, 'a'));
    EXPECT_EQ(lines[1], "next") << "the rest of a long line is not a line of its own";
}

TEST_F(LineReaderTest, NeverCutsADoubleByteCharacter) {
    // 254 ASCII bytes then "あ" (0x82 0xA0): the character would end at 256.
    std::string bytes = std::string(254, 'b') + "\x82\xA0" + "\r\n" + std::string(253, 'c') + "\x82\xA0";
    std::vector<std::string> lines = readAll(bytes);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(254, 'b'));
    EXPECT_EQ(lines[1], std::string(253, 'c') + "\x82\xA0") << "a character ending at byte 255 stays";
}

TEST_F(LineReaderTest, AcceptsLfOnlyFiles) {
    // The empty third line counts as a line, and so does "four" although no line end follows it.
    EXPECT_EQ(readAll("one\ntwo\n\nfour"), (std::vector<std::string>{"one", "two", "", "four"}));
}

// ---- message and boss scripts ---------------------------------------------------------

TEST_F(EventsTest, MessageScriptReadsSixOfEightLinesAndKeepsEmptyOnes) {
    // The name matches the cell where SetUp places the hero, which is how readMessageScript finds
    // the file without being given a name.
    modal::writeScript("[MSG] Main_01-005-11.txt", {"1", "2", "", "4", "5", "6", "7", "8"});
    MessageScript script;
    ASSERT_TRUE(readMessageScript(scriptMessage, 0, script));
    ASSERT_EQ(script.count, 6);
    EXPECT_STREQ(script.lines[2].text(), "");
    EXPECT_STREQ(script.lines[5].text(), "6");
}

TEST_F(EventsTest, BossScriptByNumberAndMissingFiles) {
    modal::writeScript("[BOSS] 03.txt", {"ふふふ……", "よくぞここまで来た。"});
    MessageScript script;
    ASSERT_TRUE(readMessageScript(scriptBoss, 3, script));
    EXPECT_EQ(script.count, 2);
    EXPECT_STREQ(script.lines[1].text(), "よくぞここまで来た。");
    // Only number 3 was written, so asking for 2 fails instead of falling back to another boss
    // script.
    EXPECT_FALSE(readMessageScript(scriptBoss, 2, script));
    EXPECT_FALSE(readMessageScript(scriptMessage, 0, script));
    MoveScript move;
    EXPECT_FALSE(readMoveScript(move));
}

TEST(MessagePageLayout, LineTopsCentredOn230) {
    // Lines stand 28 pixels apart and the block is centred, so the top is 230 - 14 * (count - 1) +
    // 28 * index. For the last of six lines that is 230 - 70 + 140 = 300.
    EXPECT_EQ(messagePageLineY(0, 1), 230);
    EXPECT_EQ(messagePageLineY(0, 6), 160);
    EXPECT_EQ(messagePageLineY(5, 6), 300);
    EXPECT_EQ(messagePageLineY(1, 2), 244);
}

// ---- text drawing -----------------------------------------------------------------------

TEST_F(EventsTest, ShadowTextColours) {
    // Indexes outside the table, here 10 and -1, fall back to white, the same as colour 0.
    const std::pair<int, uint32_t> cases[] = {
        {0, 0xFFFFFF}, {1, 0x0000FF}, {2, 0xFF0000}, {3, 0xFF00FF}, {4, 0x0000FE},  {5, 0x00FFFF},
        {6, 0xFFFF00}, {7, 0x808080}, {8, 0xFFA040}, {9, 0x50E0FF}, {10, 0xFFFFFF}, {-1, 0xFFFFFF},
    };
    for (auto [colour, rgb] : cases) {
        // The screen is cleared and painted green for each colour, so the sampled pixel cannot
        // come from the round before. The last check looks for this green, 0x006000, beside the
        // text.
        kit::clearScreen();
        kit::drawBox(0, 0, 200, 100, kit::rgb(0, 96, 0), true);
        drawShadowText(50, 40, "■", colour); // a full block: its middle is pure text colour
        kit::flip();
        int w = kit::textWidth("■");
        EXPECT_EQ(harness::shownPixel(50 + w / 2, 49), rgb) << "colour " << colour;
    }
    EXPECT_EQ(harness::shownPixel(150, 49), 0x006000u) << "the background elsewhere";
}

// ---- the message page ---------------------------------------------------------------

TEST_F(EventsTest, PageWaitsForANewPressThenCloses) {
    modal::writeScript("[MSG] Main_01-005-11.txt", {"ここは始まりの場所。"});
    // Decide held from the start (a press made before the page) never closes
    // it; only the press at frame 80 does.
    runEvent(fieldEventMessage, [](int frame) {
        // The release from frame 60 to 79 separates the two presses. A page that merely tested
        // whether the button is down would close as soon as it had opened, long before the 97
        // frames expected below.
        if (frame < 60) return Held{decideBits};
        return Held{frame >= 80 && frame <= 81 ? decideBits : 0};
    });
    EXPECT_EQ(fieldEvent, fieldEventNone);
    EXPECT_EQ(game.scene, sceneField);
    // 1 main-loop frame, 16 opening, the wait up to frame 80, 16 closing.
    EXPECT_EQ(framesUsed, 1 + 80 + 16);
    std::vector<std::string> sounds = modal::takeSounds();
    EXPECT_TRUE(modal::contains(sounds, "se_windowopen.wav"));
    EXPECT_TRUE(modal::contains(sounds, "se_windowclose.wav"));
    EXPECT_EQ(playerLatches.jumpLatch, 1) << "the closing press must not jump";
    EXPECT_EQ(player.shieldLatch, 1);
}

TEST_F(EventsTest, PageTextIsShownAsItIsNeverAsAFormat) {
    // Given to a printf-style call as its format, %s and %n would use arguments that are not
    // there, and "%%" would shrink to one sign.
    modal::writeScript("[MSG] Main_01-005-11.txt", {"100%の力で%s%n%d", "%%"});
    MessageScript script;
    ASSERT_TRUE(readMessageScript(scriptMessage, 0, script));
    EXPECT_STREQ(script.lines[0].text(), "100%の力で%s%n%d");
    runEvent(fieldEventMessage, pressIn({{30, 30}}, decideBits));
    EXPECT_EQ(game.scene, sceneField);
}

TEST_F(EventsTest, EscapeDuringAPageGoesToTheTitleWithoutClosing) {
    modal::writeScript("[MSG] Main_01-005-11.txt", {"line"});
    // The second member of Held is the escape key. It goes down at frame 40, well after the 16
    // opening frames, so the page is fully open and waiting when it is left.
    runEvent(fieldEventMessage, [](int frame) { return Held{0, frame >= 40 && frame < 42}; });
    EXPECT_EQ(game.scene, sceneTitle);
    EXPECT_FALSE(modal::contains(modal::takeSounds(), "se_windowclose.wav"));
}

TEST_F(EventsTest, MissingMessageScriptConsumesTheEvent) {
    // No button is ever pressed, so a page opened by mistake would wait without end. The single
    // frame counted is the main loop's own, and the event must be cleared or it would be handled
    // again on the next frame.
    runEvent(fieldEventMessage, [](int) { return Held{}; });
    EXPECT_EQ(fieldEvent, fieldEventNone);
    EXPECT_EQ(framesUsed, 1);
}

// ---- recovery --------------------------------------------------------------------------

TEST_F(EventsTest, RecoveryRefillsLifeAndMagicWithTwoFlashes) {
    // Both values are lowered first so that the refill shows. The frame count is one main-loop
    // frame and two flashes of nine frames each.
    player.life = 3;
    player.magic = 1.5;
    runEvent(fieldEventRecovery, [](int) { return Held{}; });
    EXPECT_EQ(player.life, player.maxLife);
    EXPECT_DOUBLE_EQ(player.magic, player.maxMagic);
    EXPECT_EQ(fieldEvent, fieldEventNone);
    EXPECT_EQ(framesUsed, 1 + 9 + 9);
    EXPECT_TRUE(modal::contains(modal::takeSounds(), "se_recovery.wav"));
    // Full already: the flash plays all the same.
    runEvent(fieldEventRecovery, [](int) { return Held{}; });
    EXPECT_EQ(framesUsed, 1 + 9 + 9);
}

// ---- map moves ---------------------------------------------------------------------------

TEST_F(EventsTest, MoveWithDashRepositionsOnTheSameMap) {
    // "-" stands for the current map. The row shows how numbers are read: leading blanks are
    // skipped and the text after the digits is ignored, giving 5.
    modal::writeScript("[MOVE] Main_01-005-11.txt", {"-", "10", "  5 and more"});
    // The pickup serves as a marker: entering a map empties the pickups, so one that is still
    // counted afterwards proves that the hero was only repositioned.
    pickups[3] = Pickup{600, 0, 0, 0, 0, 100, 1}; // far from the hero
    pickupCount = 1;
    player.vx = 3;
    runEvent(fieldEventMapMove, [](int) { return Held{}; });
    EXPECT_EQ(mapName(), "Main_01");
    EXPECT_EQ(player.x, 10 * 32 - 16);
    EXPECT_EQ(player.y, 5 * 32);
    EXPECT_EQ(player.fineX, 10 * 32 - 16);
    EXPECT_EQ(player.vx, 0);
    EXPECT_EQ(pickupCount, 1) << "the map was not entered again";
    // Still pending after the pass: the hold kept it for the next frame.
    EXPECT_EQ(game.pendingTransition, 2);
    EXPECT_TRUE(modal::contains(modal::takeSounds(), "se_warp.wav"));
}

// A mod's script may name any number: far cells are held at the map
// positions' limit instead of wrapping round to the other side.
TEST_F(EventsTest, MoveToAHugeCellStaysOnItsSide) {
    struct Case {
        const char* column;
        const char* row;
    };
    // 99999999 * 32 is 3199999968, more than an int holds, so plain arithmetic would wrap to a
    // negative position. The column must stay on the right and the row must keep its sign.
    for (Case c : {Case{"2147483647", "2147483647"}, Case{"99999999", "-99999999"}}) {
        modal::writeScript("[MOVE] Main_01-005-11.txt", {"-", c.column, c.row});
        runEvent(fieldEventMapMove, [](int) { return Held{}; });
        int column = TextBuffer(c.column).toInt(), row = TextBuffer(c.row).toInt();
        EXPECT_EQ(player.x, tileToPixel(column) - 16) << c.column;
        EXPECT_GT(player.x, 0) << c.column;
        EXPECT_EQ(player.y > 0, row > 0) << c.row;
    }
}

TEST_F(EventsTest, MoveNamingTheCurrentMapEntersItAgain) {
    modal::writeScript("[MOVE] Main_01-005-11.txt", {"Main_01", "3", "11"});
    // The same marker as in the dash test, with the opposite outcome: naming the map, even the
    // current one, is a full entry.
    pickups[3] = Pickup{600, 0, 0, 0, 0, 100, 1};
    pickupCount = 1;
    runEvent(fieldEventMapMove, [](int) { return Held{}; });
    EXPECT_EQ(mapName(), "Main_01");
    EXPECT_EQ(pickupCount, 0) << "map entry empties the pickups";
    EXPECT_EQ(player.x, 3 * 32 - 16);
    EXPECT_EQ(player.y, 11 * 32);
}

TEST_F(EventsTest, MoveToAnotherMapAndToAMissingOne) {
    modal::writeScript("[MOVE] Main_01-005-11.txt", {"Main_02", "7", "11"});
    runEvent(fieldEventMapMove, [](int) { return Held{}; });
    EXPECT_EQ(mapName(), "Main_02");
    EXPECT_EQ(player.x, 7 * 32 - 16);

    // A script naming a map that does not exist moves nothing.
    harness::placeHero(heroX, heroY);
    modal::writeScript("[MOVE] Main_02-005-11.txt", {"Nowhere_01", "7", "3"});
    // Cleared because the successful move before may have left a transition pending; the 0
    // expected below then shows that a failed move starts none.
    game.pendingTransition = 0;
    runEvent(fieldEventMapMove, [](int) { return Held{}; });
    EXPECT_EQ(mapName(), "Main_02");
    EXPECT_EQ(player.x, heroX);
    EXPECT_EQ(game.pendingTransition, 0);
}

// A script names a map of map/ itself: a name that leads into another
// folder is refused, even when the file it reaches exists; a backslash that
// is the second byte of a double-byte character (ソ is 0x83 0x5C) is none.
struct MapNameCase {
    const char* scriptName; // Shift-JIS, as the script holds it
    bool accepted;
};

TEST_F(EventsTest, MoveScriptsNameOnlyMapsOfTheMapFolder) {
    // The map file is created under a UTF-8 name, while the script and the expected map name hold
    // the same name in Shift-JIS. Its second byte equals a backslash, so a search byte by byte
    // would wrongly take it for a folder.
    harness::writeMap(utf8(u8"ソ_02"), room());
    std::filesystem::create_directories(std::filesystem::path(harness::gameFolder()) / "map" / "sub");
    // This map has to exist. If it did not, the move would fail for want of a file and the refusal
    // of the name would not be tested.
    fixture::writeMap(harness::gameFolder(), "sub/Main_02", room());
    const MapNameCase cases[] = {
        {"../map/Main_02", false}, {"..\\map\\Main_02", false},
        {"sub/Main_02", false},    {"sub\\Main_02", false},
        {"sub/../Main_02", false}, {"..", false},
        {"Main..02", false},       {"ソ_02", true},
        {"Main_02", true},
    };
    for (const MapNameCase& c : cases) {
        // An accepted name leaves the hero on another map, where his cell would name a different
        // script, so each case starts from Main_01 again.
        ASSERT_TRUE(harness::enterMap("Main_01", heroX, heroY));
        modal::writeScript("[MOVE] Main_01-005-11.txt", {c.scriptName, "7", "11"});
        game.pendingTransition = 0;
        runEvent(fieldEventMapMove, [](int) { return Held{}; });
        EXPECT_EQ(mapName(), c.accepted ? std::string(c.scriptName) : "Main_01") << c.scriptName;
        EXPECT_EQ(player.x, c.accepted ? 7 * 32 - 16 : heroX) << c.scriptName;
    }
}

TEST_F(EventsTest, MissingMoveScriptOnlyPlaysTheWarpSound) {
    // The sound belongs to the event, not to a successful move: it plays although the hero stays
    // where he is and no transition is set.
    runEvent(fieldEventMapMove, [](int) { return Held{}; });
    EXPECT_EQ(fieldEvent, fieldEventNone);
    EXPECT_EQ(player.x, heroX);
    EXPECT_EQ(game.pendingTransition, 0);
    EXPECT_TRUE(modal::contains(modal::takeSounds(), "se_warp.wav"));
}

TEST_F(EventsTest, ReturnCrystalAlwaysLandsAt464And352OnHome01) {
    // The second pass starts on Home_01, where the first one ended, so returning while already
    // there is covered too. At y 100 the hero is in the air, and the landing must clear that
    // state.
    for (int x : {heroX, 500}) {
        harness::placeHero(x, 100);
        runEvent(fieldEventReturnCrystal, [](int) { return Held{}; });
        EXPECT_EQ(mapName(), "Home_01");
        EXPECT_EQ(player.x, 464);
        EXPECT_EQ(player.y, 352);
        EXPECT_EQ(player.airborne, 0);
        EXPECT_EQ(framesUsed, 1 + 17) << "one white fade";
    }
}

// ---- the return point's question ------------------------------------------------------------

// The question's loop starts after the main-loop frame and 16 opening frames.
constexpr int questionLoopStart = 17;

TEST_F(EventsTest, ReturnQuestionStartsOnNo) {
    // The press comes five frames into the loop with no cursor move before it, so it confirms the
    // answer the question starts on and the hero stays on Main_01.
    runEvent(fieldEventReturnPoint, pressIn({{questionLoopStart + 5, questionLoopStart + 5}}, decideBits));
    EXPECT_EQ(mapName(), "Main_01");
    EXPECT_EQ(popupCursor.y, answerNoY);
    EXPECT_EQ(fieldEvent, fieldEventNone);
    EXPECT_EQ(playerLatches.fireLatch, 1);
}

TEST_F(EventsTest, ReturnQuestionYesAfterTheCursorGlides) {
    // One frame of up is enough to start the glide, which then runs on by itself. It takes 8 steps
    // of 3 pixels, from 258 to 234, so the press 18 frames later finds the cursor at rest.
    runEvent(fieldEventReturnPoint, [](int frame) {
        if (frame == questionLoopStart + 2) return Held{padUp};
        return Held{frame == questionLoopStart + 20 ? decideBits : 0};
    });
    EXPECT_EQ(popupCursor.y, answerYesY);
    EXPECT_EQ(mapName(), "Home_01");
    EXPECT_EQ(player.x, 464);
    EXPECT_EQ(player.y, 352);
}

TEST_F(EventsTest, ReturnQuestionDecisionWhileGlidingCountsByHalfway) {
    // 258 - 3k: after 3 steps 249 (still "いいえ"), after 4 steps 246 ("はい").
    for (int steps : {3, 4}) {
        harness::start();
        ASSERT_TRUE(harness::enterMap("Main_01", heroX, heroY));
        int up = questionLoopStart + 2;
        runEvent(fieldEventReturnPoint, [up, steps](int frame) {
            if (frame == up) return Held{padUp};
            // The frame that presses up already makes the first step, so the decision falls on
            // step number "steps". The midpoint between 258 and 234 is 246, and a cursor exactly
            // there counts as yes.
            return Held{frame == up + steps - 1 ? decideBits : 0};
        });
        EXPECT_EQ(popupCursor.y, 258 - 3 * steps);
        EXPECT_EQ(mapName(), steps == 4 ? "Home_01" : "Main_01") << steps << " steps";
    }
}

TEST_F(EventsTest, ReturnQuestionCancelAndHeldUpSlidesBackAndForth) {
    // Holding up keeps the cursor sliding between the answers every 8 frames.
    std::vector<int> cursorY;
    runEvent(fieldEventReturnPoint, [&](int frame) {
        // The position is read before the frame's own step, so the first entry, taken one frame
        // after up goes down, shows one step. Entry 7 then shows eight steps, the whole way up,
        // and entry 15 sixteen, back at the start.
        if (frame > questionLoopStart + 1) cursorY.push_back(popupCursor.y);
        if (frame == questionLoopStart + 40) return Held{cancelBits};
        return Held{frame > questionLoopStart ? padUp : 0};
    });
    EXPECT_EQ(mapName(), "Main_01") << "cancel answers nothing";
    ASSERT_GE(cursorY.size(), 17u);
    EXPECT_EQ(cursorY[7], answerYesY);
    EXPECT_EQ(cursorY[15], answerNoY);
}

TEST_F(EventsTest, WindowOpensFromItsCentreLineIn16FramesAndCloses) {
    // Pixels differing from the picture under the window, after each frame.
    std::vector<int> changed;
    std::vector<uint32_t> before;
    runEvent(fieldEventReturnPoint, [&](int frame) {
        const uint32_t* shown = harness::shownPicture();
        // The picture at frame 1 is the one left by the main-loop frame, before the window shows,
        // and serves as the reference. The count of differing pixels then stands for the size of
        // the window.
        if (frame == 1) before.assign(shown, shown + kit::screenWidth * kit::screenHeight);
        if (frame >= 1) {
            int n = 0;
            for (size_t i = 0; i < before.size(); ++i) n += shown[i] != before[i];
            changed.push_back(n);
        }
        return Held{frame == 17 + 2 ? cancelBits : 0};
    });
    // changed[i] is the picture shown when frame i + 1 begins.
    ASSERT_EQ(changed.size(), 35u);
    EXPECT_EQ(changed[0], 0) << "the first step has no width";
    for (int k = 1; k < 16; ++k) EXPECT_GT(changed[k], changed[k - 1]) << "opening step " << k;
    EXPECT_EQ(changed[16], changed[15]) << "the open window is drawn but not shown";
    int open = changed[17];
    EXPECT_GT(open, changed[15]) << "the full window only after the loop";
    // Closing starts from the full size and shrinks every frame.
    EXPECT_GT(changed[19], changed[15]);
    for (int k = 20; k < 35; ++k) EXPECT_LT(changed[k], changed[k - 1]) << "closing step " << k;
}

// ---- golden pictures ------------------------------------------------------------------------

TEST_F(EventsTest, GoldenMessagePageAndReturnQuestion) {
    // Four lines with a gap: tops at 188, (216), 244 and 272.
    modal::writeScript(
        "[MSG] Main_01-005-11.txt",
        {"ようこそ、冒険者さん。", "", "宝箱を開けるには鍵が必要です。", "鍵はショップでも買えますよ。"});
    std::string pageDifference, questionDifference;
    runEvent(fieldEventMessage, [&](int frame) {
        // Frame 30 lies after the 16 opening frames and before the press at 32, so the window is
        // fully open and at rest. The difference is kept and checked after the event has ended; an
        // empty string means that the pictures match.
        if (frame == 30) pageDifference = modal::compareWithGolden("message_page", {48, 160, 592, 320});
        return Held{frame == 32 ? decideBits : 0};
    });
    EXPECT_EQ(pageDifference, "");
    runEvent(fieldEventReturnPoint, [&](int frame) {
        if (frame == 30)
            questionDifference = modal::compareWithGolden("return_question", {80, 188, 560, 292});
        return Held{frame == 32 ? cancelBits : 0};
    });
    EXPECT_EQ(questionDifference, "");
}

} // namespace
