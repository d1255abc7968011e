// The kit's system side: paths, files, profile files, random numbers, and
// the clock, waits and scripted input of headless mode.
#include "kit/headless.h"
#include "kit/input.h"
#include "kit/screen.h"
#include "kit/system.h"
#include "support/temp_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// ---- paths -------------------------------------------------------------------

struct PathCase {
    // The input bytes. Plain literals in these tests have to reach the program as Shift-JIS, while
    // u8 literals are UTF-8 whatever the compiler's setting.
    const char* sjis;
    const char8_t* expected;
};

class NativePath : public ::testing::TestWithParam<PathCase> {};

// In Shift-JIS the second byte of a character can be 0x5C, the code of the backslash. Replacing
// backslashes byte by byte would tear such characters apart, so the conversion must step over
// whole characters.
TEST_P(NativePath, KeepsTrailBytesAndConvertsToUtf8) {
    EXPECT_EQ(kit::nativePath(GetParam().sjis), utf8(GetParam().expected));
}

// ソ (0x83 0x5C), 表 (0x95 0x5C) and 能 (0x94 0x5C) end in the backslash byte. The other cases mix
// both separators, end in one, or are empty.
INSTANTIATE_TEST_SUITE_P(Names, NativePath,
                         ::testing::Values(PathCase{"/game\\data\\x.png", u8"/game/data/x.png"},
                                           PathCase{"\\data\\ソード.png", u8"/data/ソード.png"},
                                           PathCase{"\\text\\[MSG] 表示\\", u8"/text/[MSG] 表示/"},
                                           PathCase{"\\map\\能力.map", u8"/map/能力.map"},
                                           PathCase{"\\data\\enemy_スライム_青.png",
                                                    u8"/data/enemy_スライム_青.png"},
                                           PathCase{"ｱｲｳ\\x", u8"ｱｲｳ/x"}, // half-width kana are single bytes
                                           PathCase{"", u8""}));

TEST(NativePathBadBytes, BecomeReplacementCharacters) {
    // 0x81 cut off at the end, and 0xFD which is no Shift-JIS byte at all.
    EXPECT_EQ(kit::nativePath("a\\b\x81"), utf8(u8"a/b\uFFFD"));
    // The bad byte is replaced alone; it must not swallow the backslash after it, which still
    // becomes a slash.
    EXPECT_EQ(kit::nativePath("\xFD\\c"), utf8(u8"\uFFFD/c"));
    EXPECT_EQ(kit::nativePath(nullptr), "");
}

// The same decoding without the change of separators: the real backslash stays, and the one inside
// 表 is part of the character.
TEST(Utf8FromSjis, KeepsBackslashes) {
    EXPECT_EQ(kit::utf8FromSjis("表\\示\xFD"), utf8(u8"表\\示\uFFFD"));
    EXPECT_EQ(kit::utf8FromSjis(nullptr), "");
}

// Runs a test body inside another working directory and returns after.
class InFolder {
public:
    // The old folder is stored in the initialiser list, before the body changes it. The working
    // directory belongs to the whole process, so an object of this class affects all code running
    // meanwhile.
    explicit InFolder(const fs::path& folder) : previous_(fs::current_path()) { fs::current_path(folder); }
    // Restoring in the destructor also covers a test that leaves early through a failed ASSERT.
    ~InFolder() { fs::current_path(previous_); }

private:
    fs::path previous_;
};

TEST(CurrentDirectory, IsShiftJisOfAnyLengthAndLeadsBackToItself) {
    TempFolder temp;
    fs::path deep = temp.path() / utf8(u8"ソフト表示");
    // Twelve levels of 40 letters with their separators make 492 bytes, and the Japanese folder
    // adds 11 in Shift-JIS. That is 503 before the temporary folder's own path, hence the 500
    // below.
    for (int i = 0; i < 12; ++i) deep /= std::string(40, static_cast<char>('a' + i));
    fs::create_directories(deep);
    // Declared after temp and so destroyed first: the process has left the folder before temp goes
    // away.
    InFolder inside(deep);

    std::string sjis = kit::currentDirectory();
    EXPECT_GT(sjis.size(), 500u);
    EXPECT_NE(sjis.find("ソフト表示"), std::string::npos);
    // Compares with the system's own answer and not with deep, because the system may report a
    // resolved path where the temporary one led through a symbolic link.
    EXPECT_EQ(kit::nativePath(sjis.c_str()), fs::current_path().string());
}

// ---- files -------------------------------------------------------------------

class Files : public ::testing::Test {
protected:
    TempFolder temp;
    // Joins with a backslash, so each path used by these tests also passes through the conversion
    // of separators.
    std::string sjisPath(const char* sjisName) const { return temp.native() + "\\" + sjisName; }
};

TEST_F(Files, ReadLinesEndingInCrLfLfOrNothing) {
    // Four lines: one ended by CR LF, one by LF, an empty one, and a last one without an ending,
    // which must still be returned.
    writeWholeFile(temp.path() / "lines.txt", "one\r\ntwo\n\r\nlast");
    int handle = kit::fileOpen(sjisPath("lines.txt").c_str());
    ASSERT_GT(handle, 0);
    std::vector<std::string> lines;
    std::string line;
    // The end is not reported before the first read.
    EXPECT_EQ(kit::fileEof(handle), 0);
    while (kit::fileReadLine(handle, line)) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "", "last"}));
    EXPECT_EQ(kit::fileEof(handle), 1);
    // A read past the end fails and also clears the line, so the caller does not see the last text
    // again.
    EXPECT_FALSE(kit::fileReadLine(handle, line));
    EXPECT_TRUE(line.empty());
    kit::fileClose(handle);
}

TEST_F(Files, ReadBytesUpToTheEnd) {
    // The length is given because the third byte is zero and would otherwise end the string after
    // two bytes.
    writeWholeFile(temp.path() / "bytes.bin", std::string("\x01\x02\x00\x04\x05", 5));
    int handle = kit::fileOpen(sjisPath("bytes.bin").c_str());
    ASSERT_GT(handle, 0);
    char buffer[8] = {};
    EXPECT_EQ(kit::fileRead(handle, buffer, 3), 3u);
    EXPECT_EQ(kit::fileRead(handle, buffer + 3, 8), 2u);
    EXPECT_EQ(std::string(buffer, 5), std::string("\x01\x02\x00\x04\x05", 5));
    // At the end a read gives 0 bytes, not an error value.
    EXPECT_EQ(kit::fileRead(handle, buffer, 8), 0u);
    EXPECT_EQ(kit::fileEof(handle), 1);
    kit::fileClose(handle);
}

TEST_F(Files, JapaneseNamesWithBackslashTrailBytes) {
    // Created under its UTF-8 name and then looked up by its Shift-JIS name; each of the three
    // characters ends in the backslash byte.
    writeWholeFile(temp.path() / utf8(u8"ソ表能.txt"), "x");
    EXPECT_EQ(kit::fileIsRegular(sjisPath("ソ表能.txt").c_str()), 1);
    int handle = kit::fileOpen(sjisPath("ソ表能.txt").c_str());
    EXPECT_GT(handle, 0);
    kit::fileClose(handle);
}

TEST_F(Files, OnlyRegularFilesExist) {
    writeWholeFile(temp.path() / "file", "x");
    fs::create_directory(temp.path() / "folder");
    EXPECT_EQ(kit::fileIsRegular(sjisPath("file").c_str()), 1);
    EXPECT_EQ(kit::fileIsRegular(sjisPath("folder").c_str()), 0);
    EXPECT_EQ(kit::fileIsRegular(sjisPath("missing").c_str()), 0);
    // On Linux fopen can open a folder for reading, so the kit has to refuse it itself. A failed
    // open gives 0, unlike loadSound, which gives -1.
    EXPECT_EQ(kit::fileOpen(sjisPath("folder").c_str()), 0);
    EXPECT_EQ(kit::fileOpen(sjisPath("missing").c_str()), 0);
}

TEST_F(Files, InvalidAndClosedHandlesFailQuietly) {
    writeWholeFile(temp.path() / "file", "abc");
    int handle = kit::fileOpen(sjisPath("file").c_str());
    kit::fileClose(handle);
    char buffer[4];
    std::string line = "old";
    // Zero is what a failed open returns, -1 was not handed out, and the last was closed above.
    for (int bad : {0, -1, handle}) {
        EXPECT_EQ(kit::fileRead(bad, buffer, sizeof buffer), 0u);
        EXPECT_FALSE(kit::fileReadLine(bad, line));
        // A bad handle reads as being at its end, so a loop that runs until the end of the file
        // stops.
        EXPECT_EQ(kit::fileEof(bad), 1);
        kit::fileClose(bad);
    }
    EXPECT_NE(kit::fileOpen(sjisPath("file").c_str()), handle) << "handles are never reused";
}

TEST_F(Files, AtomicWriteReplacesTheWholeFile) {
    // The old content is longer than the new, so writing over it in place without truncating would
    // leave a visible tail.
    writeWholeFile(temp.path() / "save.dat", "a much longer old content");
    ASSERT_TRUE(kit::writeFileAtomic(sjisPath("save.dat").c_str(), "new", 3));
    EXPECT_EQ(readWholeFile(temp.path() / "save.dat"), "new");
    // One entry in the folder means that no temporary stayed behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), fs::directory_iterator()), 1);
}

TEST_F(Files, FailedAtomicWriteKeepsTheOldAndLeavesNoTemporary) {
    // A folder stands where the file should go. A file cannot be renamed over a folder, so the
    // write has to fail and clean up after itself.
    fs::create_directory(temp.path() / "occupied");
    writeWholeFile(temp.path() / "occupied" / "inner", "kept");
    EXPECT_FALSE(kit::writeFileAtomic(sjisPath("occupied").c_str(), "new", 3));
    EXPECT_EQ(readWholeFile(temp.path() / "occupied" / "inner"), "kept");
    // Here the parent folder is missing, so there is no place for a temporary either.
    EXPECT_FALSE(kit::writeFileAtomic(sjisPath("no folder\\file").c_str(), "new", 3));
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), fs::directory_iterator()), 1);
}

// A save killed between making its temporary and the rename leaves the
// temporary; the next write of that file removes it, and only it.
TEST_F(Files, AtomicWriteRemovesTemporariesLeftByAnEndedWriteAndNothingElse) {
    // The pattern is the file's name, ".tmp-" and exactly six letters or digits. The unfilled
    // mkstemp template fits it too.
    const std::vector<std::string> left = {"save.dat.tmp-a1B2c3", "save.dat.tmp-XXXXXX"};
    for (const std::string& name : left) writeWholeFile(temp.path() / name, "half a save");
    const std::vector<std::string> kept = {
        "save.dat.tmp-a1B2c",   // not six letters
        "save.dat.tmp-a1B2c3d", // nor seven
        "save.dat.tmp-a1B2.3",  // not letters or digits
        "save.datx.tmp-a1B2c3", // another file's
        "xsave.dat.tmp-a1B2c3", "save.dat.bad", "other.dat",
    };
    for (const std::string& name : kept) writeWholeFile(temp.path() / name, "kept");
    // "folder" and "linked" have six letters each, so both names fit the pattern. These two
    // survive because of their type: just regular files are removed.
    fs::create_directory(temp.path() / "save.dat.tmp-folder");
    fs::create_symlink(temp.path() / "other.dat", temp.path() / "save.dat.tmp-linked");

    ASSERT_TRUE(kit::writeFileAtomic(sjisPath("save.dat").c_str(), "new", 3));
    EXPECT_EQ(readWholeFile(temp.path() / "save.dat"), "new");
    for (const std::string& name : left) EXPECT_FALSE(fs::exists(temp.path() / name)) << name;
    for (const std::string& name : kept) EXPECT_TRUE(fs::exists(temp.path() / name)) << name;
    EXPECT_TRUE(fs::is_directory(temp.path() / "save.dat.tmp-folder"));
    // is_symlink looks at the link itself, so this shows that the link is still there and not
    // merely its target.
    EXPECT_TRUE(fs::is_symlink(temp.path() / "save.dat.tmp-linked"));
    EXPECT_EQ(readWholeFile(temp.path() / "other.dat"), "kept");
}

// At start-up the temporaries of every file the game writes into a folder
// go, and only those.
TEST_F(Files, LeftTemporariesOfAFoldersOwnFilesGo) {
    const std::vector<std::string> left = {"SaveData01.sav.tmp-a1B2c3", "config.ini.tmp-Zz9yX8"};
    const std::vector<std::string> kept = {"notes.txt.tmp-a1B2c3", "SaveData01.sav.tmp-a1B2c",
                                           "SaveData01.sav", ".tmp-a1B2c3"};
    for (const std::string& name : left) writeWholeFile(temp.path() / name, "half a save");
    for (const std::string& name : kept) writeWholeFile(temp.path() / name, "kept");
    fs::create_directory(temp.path() / "SaveData02.sav.tmp-folder");
    kit::removeLeftTemporariesIn(temp.native().c_str(), [](const std::string& name) {
        return name == "config.ini" || name == "SaveData01.sav" || name == "SaveData02.sav";
    });
    for (const std::string& name : left) EXPECT_FALSE(fs::exists(temp.path() / name)) << name;
    for (const std::string& name : kept) EXPECT_TRUE(fs::exists(temp.path() / name)) << name;
    EXPECT_TRUE(fs::is_directory(temp.path() / "SaveData02.sav.tmp-folder"));
}

// ---- the lock of a folder --------------------------------------------------------

// Another holder of a folder's lock, as another process would be: a lock
// of its own on the lock file (flock locks of two opens conflict even in
// one process).
class OtherHolder {
public:
    OtherHolder(const fs::path& folder, int how)
        : fd_(open((folder / kit::folderLockFile).c_str(), O_RDWR | O_CREAT, 0644)) {
        locked_ = fd_ >= 0 && flock(fd_, how | LOCK_NB) == 0;
    }
    ~OtherHolder() {
        if (fd_ >= 0) close(fd_);
    }
    bool locked() const { return locked_; }

private:
    int fd_;
    bool locked_ = false;
};

bool othersCanLock(const fs::path& folder, int how) {
    return OtherHolder(folder, how).locked();
}

TEST_F(Files, AnExclusiveFolderLockKeepsEveryOtherHolderOut) {
    int alone = 0;
    ASSERT_EQ(kit::lockFolder(temp.native().c_str(), false, [&alone] { ++alone; }), kit::FolderLock::held);
    EXPECT_EQ(alone, 1);
    EXPECT_FALSE(othersCanLock(temp.path(), LOCK_EX));
    EXPECT_FALSE(othersCanLock(temp.path(), LOCK_SH));
    // Asked again (the same game), it is held already; nothing runs again.
    EXPECT_EQ(kit::lockFolder(temp.native().c_str(), false, [&alone] { ++alone; }), kit::FolderLock::held);
    EXPECT_EQ(alone, 1);

    // A copy forked from the game (the route bot's) shares the lock: its end
    // does not end the game's.
    pid_t child = fork();
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    waitpid(child, nullptr, 0);
    EXPECT_FALSE(othersCanLock(temp.path(), LOCK_EX));

    // Locking another folder lets go of this one.
    TempFolder other;
    ASSERT_EQ(kit::lockFolder(other.native().c_str(), false, {}), kit::FolderLock::held);
    EXPECT_TRUE(othersCanLock(temp.path(), LOCK_EX));
}

TEST_F(Files, AFolderHeldElsewhereIsRefused) {
    OtherHolder game(temp.path(), LOCK_EX);
    ASSERT_TRUE(game.locked());
    bool ran = false;
    EXPECT_EQ(kit::lockFolder(temp.native().c_str(), false, [&ran] { ran = true; }),
              kit::FolderLock::heldElsewhere);
    EXPECT_EQ(kit::lockFolder(temp.native().c_str(), true, [&ran] { ran = true; }),
              kit::FolderLock::heldElsewhere);
    EXPECT_FALSE(ran);
}

TEST_F(Files, SharedFolderLocksGoTogetherAndOnlyTheFirstIsAlone) {
    {
        OtherHolder runner(temp.path(), LOCK_SH);
        ASSERT_TRUE(runner.locked());
        bool ran = false;
        EXPECT_EQ(kit::lockFolder(temp.native().c_str(), false, {}), kit::FolderLock::heldElsewhere);
        ASSERT_EQ(kit::lockFolder(temp.native().c_str(), true, [&ran] { ran = true; }),
                  kit::FolderLock::held);
        EXPECT_FALSE(ran) << "another copy holds the folder";
        EXPECT_TRUE(othersCanLock(temp.path(), LOCK_SH));
        EXPECT_FALSE(othersCanLock(temp.path(), LOCK_EX));
    }
    TempFolder other;
    bool ran = false;
    ASSERT_EQ(kit::lockFolder(other.native().c_str(), true,
                              [&ran, &other] {
                                  ran = true;
                                  EXPECT_FALSE(othersCanLock(other.path(), LOCK_SH)) << "alone while it runs";
                              }),
              kit::FolderLock::held);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(othersCanLock(other.path(), LOCK_SH));
}

TEST_F(Files, AFolderThatCannotBeWrittenHasNoLock) {
    EXPECT_EQ(kit::lockFolder(sjisPath("missing").c_str(), false, {}), kit::FolderLock::unavailable);
    fs::create_directory(temp.path() / kit::folderLockFile);
    EXPECT_EQ(kit::lockFolder(temp.native().c_str(), false, {}), kit::FolderLock::unavailable);
}

TEST_F(Files, MakeDirectoryOneLevel) {
    EXPECT_TRUE(kit::makeDirectory(sjisPath("セーブ").c_str()));
    EXPECT_TRUE(fs::is_directory(temp.path() / utf8(u8"セーブ")));
    EXPECT_TRUE(kit::makeDirectory(sjisPath("セーブ").c_str())) << "an existing folder is fine";
    writeWholeFile(temp.path() / "plain", "x");
    // A plain file of that name is a failure, although an existing folder counts as success.
    EXPECT_FALSE(kit::makeDirectory(sjisPath("plain").c_str()));
}

// ---- profile files -------------------------------------------------------------

class Profile : public Files {
protected:
    // The base class is built first, so temp is ready when this path is made.
    std::string file = sjisPath("config.ini");
    // Reads one value and checks on the way that the returned count is the text's length without
    // the terminator. The size passed must be at least 1, or nothing terminates the buffer.
    std::string read(const char* section, const char* key, const char* fallback = "none", int size = 256) {
        // Filled with '#' and not with zeros, so the terminator found below must have been written
        // by the call.
        std::vector<char> out(size > 0 ? size : 1, '#');
        int count = kit::profileReadString(section, key, fallback, out.data(), size, file.c_str());
        std::string text(out.data());
        EXPECT_EQ(count, static_cast<int>(text.size()));
        return text;
    }
};

TEST_F(Profile, RoundTripWithJapaneseKeys) {
    ASSERT_TRUE(kit::profileWriteString("DebugUse", "debug.iniを使用するか", "1", file.c_str()));
    ASSERT_TRUE(kit::profileWriteString("PlayerData", "マジック自然回復LV", "3", file.c_str()));
    ASSERT_TRUE(kit::profileWriteString("PlayerData", "ノーマルショットLV", "2", file.c_str()));
    // Writing a key again replaces its value where it stands: the file below has 5 in the first
    // place, before the key added later, and no second line.
    ASSERT_TRUE(kit::profileWriteString("PlayerData", "マジック自然回復LV", "5", file.c_str()));
    EXPECT_EQ(read("DebugUse", "debug.iniを使用するか"), "1");
    EXPECT_EQ(read("PlayerData", "マジック自然回復LV"), "5");
    EXPECT_EQ(read("PlayerData", "ノーマルショットLV"), "2");
    EXPECT_EQ(readWholeFile(temp.path() / "config.ini"),
              std::string("[DebugUse]\r\ndebug.iniを使用するか=1\r\n[PlayerData]\r\n"
                          "マジック自然回復LV=5\r\nノーマルショットLV=2\r\n"));
}

// Blanks around keys and values and a pair of quotes around a value are dropped, and the same key
// in two sections stays separate.
TEST_F(Profile, ReadsAFileWrittenByHandWithCrLf) {
    writeWholeFile(temp.path() / "config.ini", "; written by hand\r\n"
                                               "[Config]\r\n"
                                               "スクリーンモード=1\r\n"
                                               "  BGMボリューム  =  80  \r\n"
                                               "決定=\"2\"\r\n"
                                               "空=\r\n"
                                               "\r\n"
                                               "[Other]\r\n"
                                               "スクリーンモード=9\r\n");
    EXPECT_EQ(read("Config", "スクリーンモード"), "1");
    EXPECT_EQ(read("Config", "BGMボリューム"), "80");
    EXPECT_EQ(read("Config", "決定"), "2");
    EXPECT_EQ(read("Config", "空"), "");
    // The default is used when the key is missing, and below also when the whole section is.
    EXPECT_EQ(read("Config", "ショット", "3"), "3");
    EXPECT_EQ(read("Other", "スクリーンモード"), "9");
    EXPECT_EQ(read("Missing", "スクリーンモード", "0"), "0");
}

// A key that is present counts as set even if nothing, blanks, a tab or empty quotes follow the
// equals sign. Just a missing key gives the default.
TEST_F(Profile, EmptyAndBlankValuesReadAsEmptyNotAsTheDefault) {
    writeWholeFile(temp.path() / "config.ini", "[Config]\r\nBGMボリューム=\r\nマップファイル=   \r\n"
                                               "引用=\"\"\r\nnothing at all=\t\r\n");
    EXPECT_EQ(read("Config", "BGMボリューム", "80"), "");
    EXPECT_EQ(read("Config", "マップファイル", "Home_01"), "");
    EXPECT_EQ(read("Config", "引用", "x"), "");
    EXPECT_EQ(read("Config", "nothing at all", "x", 1), "");
}

TEST_F(Profile, ReadsLfOnlyFiles) {
    // The last line has no line ending and must still be read.
    writeWholeFile(temp.path() / "config.ini", "[Config]\nA=1\nB=2");
    EXPECT_EQ(read("Config", "A"), "1");
    EXPECT_EQ(read("Config", "B"), "2");
}

TEST_F(Profile, MissingFileGivesTheDefaultWithoutTrailingBlanks) {
    EXPECT_EQ(read("Config", "A", "80"), "80");
    // Trailing blanks are cut from the default as well, but leading and inner ones stay.
    EXPECT_EQ(read("Config", "A", " 8 0  "), " 8 0");
    EXPECT_EQ(read("Config", "A", "   "), "");
    // A null default reads as an empty one.
    EXPECT_EQ(read("Config", "A", nullptr), "");
}

TEST_F(Profile, NamesIgnoreAsciiCaseAndBlanksButNotDoubleByteCharacters) {
    // ア is 0x83 0x41 and ヂ 0x83 0x61: only their trail bytes differ, by
    // what would be ASCII case. ゾ ends in ']'.
    writeWholeFile(temp.path() / "config.ini", "[ config ]\r\nKey=upper\r\nア=a\r\n[ゾ]\r\nx=zo\r\n");
    EXPECT_EQ(read("CONFIG", "key"), "upper");
    // Blanks, tabs included, are trimmed from the names asked for, as they are from "[ config ]"
    // in the file.
    EXPECT_EQ(read(" Config\t", " KEY "), "upper");
    EXPECT_EQ(read("config", "ア"), "a");
    // Folding case byte by byte would turn 0x41 into 0x61 and find the value of ア here.
    EXPECT_EQ(read("config", "ヂ"), "none");
    // The trail byte of ゾ is 0x5D, so a plain search for the closing bracket would end the section
    // name in the middle of the character.
    EXPECT_EQ(read("ゾ", "x"), "zo");
}

TEST_F(Profile, ValuesAreTruncatedToTheBuffer) {
    writeWholeFile(temp.path() / "config.ini", "[S]\r\nk=abcdef\r\n");
    // Four bytes hold three characters and the terminator; the count is then 3, not the full
    // length of 6.
    EXPECT_EQ(read("S", "k", "", 4), "abc");
    EXPECT_EQ(read("S", "k", "", 1), "");
    char untouched = '#';
    // With size 0 not even a terminator may be written. The call is made directly because the
    // helper needs a terminated buffer.
    EXPECT_EQ(kit::profileReadString("S", "k", "", &untouched, 0, file.c_str()), 0);
    EXPECT_EQ(untouched, '#');
}

TEST_F(Profile, WriteKeepsEveryOtherLine) {
    writeWholeFile(temp.path() / "config.ini", "; comment\r\n"
                                               "[Config]\r\n"
                                               "  A = 1 \r\n"
                                               "odd line\r\n"
                                               "B=2\r\n"
                                               "\r\n"
                                               "[Next]\n"
                                               "C=3\n");
    // The names match without regard to case, and the line keeps the file's spelling: "B=20", not
    // "b=20".
    ASSERT_TRUE(kit::profileWriteString("config", "b", "20", file.c_str()));
    // A new key goes after the last line of its section that is not blank, so the empty line
    // before the next section stays where it was.
    ASSERT_TRUE(kit::profileWriteString("Config", "New", "n", file.c_str()));
    // An unknown section is added at the end of the file.
    ASSERT_TRUE(kit::profileWriteString("Added", "D", "4", file.c_str()));
    // The text of the other lines is unchanged, down to the blanks in "  A = 1 ", but their
    // endings are not: the LF lines of [Next] come back with CR LF.
    EXPECT_EQ(readWholeFile(temp.path() / "config.ini"), "; comment\r\n"
                                                         "[Config]\r\n"
                                                         "  A = 1 \r\n"
                                                         "odd line\r\n"
                                                         "B=20\r\n"
                                                         "New=n\r\n"
                                                         "\r\n"
                                                         "[Next]\r\n"
                                                         "C=3\r\n"
                                                         "[Added]\r\n"
                                                         "D=4\r\n");
}

TEST_F(Profile, NullValueRemovesTheKeyAndNullKeyTheSection) {
    writeWholeFile(temp.path() / "config.ini", "[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n");
    ASSERT_TRUE(kit::profileWriteString("A", "x", nullptr, file.c_str()));
    // A null key drops the section's heading together with its keys.
    ASSERT_TRUE(kit::profileWriteString("B", nullptr, nullptr, file.c_str()));
    EXPECT_EQ(readWholeFile(temp.path() / "config.ini"), "[A]\r\ny=2\r\n");
}

TEST_F(Profile, WriteFailsInAMissingFolder) {
    // Points the fixture's path into a folder that does not exist; the write must not create it.
    file = sjisPath("missing\\config.ini");
    EXPECT_FALSE(kit::profileWriteString("A", "x", "1", file.c_str()));
}

// ---- random numbers ----------------------------------------------------------

TEST(Random, SameSeedSameNumbers) {
    kit::seedRandom(1234);
    std::vector<int> first;
    for (int i = 0; i < 50; ++i) first.push_back(kit::random(1000));
    // Seeding again restarts the sequence, however many numbers were drawn before.
    kit::seedRandom(1234);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(kit::random(1000), first[i]);
}

TEST(Random, CoversZeroToNInclusive) {
    kit::seedRandom(7);
    std::set<int> seen;
    // The argument is the largest result, so 3 allows four values. With 2000 draws a missing value
    // is practically impossible, and the fixed seed makes the run repeatable.
    for (int i = 0; i < 2000; ++i) seen.insert(kit::random(3));
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3}));
    EXPECT_EQ(kit::random(0), 0);
    // A negative limit gives 0 and not a negative number.
    EXPECT_EQ(kit::random(-5), 0);
}

// ---- headless clock, input and shown picture -----------------------------------

class Headless : public ::testing::Test {
protected:
    void SetUp() override {
        kit::headless::enable(42);
        ASSERT_EQ(kit::start(), 0);
    }
    void TearDown() override {
        // A test's hook may refer to its local variables, which are gone by now, so it is removed
        // before anything can call it again.
        kit::headless::setFrameHook(nullptr);
        kit::shutdown();
    }
};

TEST_F(Headless, VirtualClockMovesOnlyByWaits) {
    EXPECT_EQ(kit::clockMs(), 0);
    kit::waitMs(400);
    EXPECT_EQ(kit::clockMs(), 400);
    int frames = 0;
    kit::headless::setFrameHook([&] { ++frames; });
    // waitFrame takes a point on the clock, while waitMs takes a duration: from 400 this moves by
    // 16.
    kit::waitFrame(416);
    EXPECT_EQ(kit::clockMs(), 416);
    kit::waitFrame(100); // a deadline already passed: the clock never goes back
    EXPECT_EQ(kit::clockMs(), 416);
    // Both calls of waitFrame ran the hook, also the one whose deadline had passed.
    EXPECT_EQ(frames, 2);
    // A negative wait counts as none.
    kit::waitMs(-5);
    EXPECT_EQ(kit::clockMs(), 416);
}

TEST_F(Headless, ScriptedInputAndClose) {
    // Sets two separate bits, 8 and 8192; padState has to hand back the same 8200.
    kit::headless::setInput(8 | (16 << 9), true);
    EXPECT_EQ(kit::padState(), 8 | (16 << 9));
    EXPECT_EQ(kit::escapeDown(), 1);
    EXPECT_EQ(kit::processMessages(), 0);
    kit::headless::requestClose();
    EXPECT_EQ(kit::processMessages(), -1);
    EXPECT_EQ(kit::processMessages(), -1) << "stays closed";
    // Releases the scripted input, so that nothing stays held for whatever runs next.
    kit::headless::setInput(0, false);
}

TEST_F(Headless, SeedFixesTheRandomNumbers) {
    std::vector<int> first;
    for (int i = 0; i < 10; ++i) first.push_back(kit::random(99));
    // Starts the kit again with the seed from SetUp. The numbers must repeat from the first one,
    // so no call in between may draw any. TearDown then ends this second run.
    kit::shutdown();
    kit::headless::enable(42);
    ASSERT_EQ(kit::start(), 0);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(kit::random(99), first[i]);
}

TEST_F(Headless, FlipStoresTheShownPictureAndSavesIt) {
    kit::clearScreen();
    kit::drawBox(10, 20, 30, 40, kit::rgb(255, 0, 128), true);
    // The picture read below is the one handed over here, so the drawing has to come first.
    kit::flip();
    const uint32_t* shown = kit::headless::shownPicture();
    // Pixels lie row by row, so the index is y times the width plus x. The point (15, 25) is
    // inside the box, and the colour is packed as red, green, blue: 255, 0, 128 gives FF, 00, 80.
    EXPECT_EQ(shown[25 * kit::screenWidth + 15], 0xFF0080u);
    // The corner lies outside the box and shows the cleared black.
    EXPECT_EQ(shown[0], 0u);

    TempFolder temp;
    std::string png = temp.native("shot.png");
    ASSERT_TRUE(kit::headless::saveShownPicture(png));
    int image = kit::loadImage(png.c_str());
    int w = 0, h = 0;
    // Loads the saved file back, so the test also fails if the file is not a readable image.
    ASSERT_EQ(kit::imageSize(image, &w, &h), 0);
    EXPECT_EQ(w, kit::screenWidth);
    EXPECT_EQ(h, kit::screenHeight);
    // Saving does not create missing folders; it reports failure.
    EXPECT_FALSE(kit::headless::saveShownPicture(temp.native("missing/shot.png")));
}

} // namespace
