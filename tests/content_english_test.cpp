// The English texts of the shipped game: every script with text has a
// translation, and every English text fits where the game draws it,
// measured with the game's own font as the game measures it.
#include "frame/language.h"
#include "items/item_catalogue.h"
#include "kit/headless.h"
#include "kit/system.h"
#include "kit/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The build supplies this folder as a macro. Japanese scripts are read from its `text` folder and
// pictures from `data`, and the English form of each has the same file name in an `en` folder
// below.
const fs::path game = PORUKANE_GAME_DIR;
constexpr int gameFontSize = 18;

// Where scripts are drawn: a page centred in the 544-wide message window,
// a shop's greeting along the top of the shop, from x 32.
constexpr int pageRoom = 520;
// Blank lines inside a page count towards this limit too, while the line break that ends the last
// line does not.
constexpr int pageLines = 6;
constexpr int greetingRoom = 576;

// The kit is started once for the whole suite, because every width measured here needs a running
// kit with the font set. The language is shared state, so it goes back to Japanese after each test
// and a test that switches to English cannot affect the next.
class EnglishFit : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        kit::headless::enable(1);
        ASSERT_EQ(kit::start(), 0);
        ASSERT_EQ(kit::setFont("ＭＳ ゴシック", gameFontSize, true), 0);
    }
    static void TearDownTestSuite() { kit::shutdown(); }
    void TearDown() override { setLanguage(Language::japanese); }
};

// Binary mode keeps the bytes as they are, which the picture comparison relies on. A file that
// cannot be opened gives an empty string, not an error.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Splits at each line feed and drops one carriage return before it, so both kinds of line ending
// give the same lines. "a\r\n\r\nb\r\n" gives "a", "" and "b", with no empty line at the end, and
// empty text gives no lines at all.
std::vector<std::string> crlfLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream split(text);
    for (std::string line; std::getline(split, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool holdsText(const std::string& name) {
    return name.rfind("[MSG] ", 0) == 0 || name.rfind("[BOSS] ", 0) == 0 || name.rfind("[SHOP] ", 0) == 0;
}

bool isAscii(std::string_view text) {
    // Where char is signed, a byte such as 0x83 is negative and would pass as below 0x80 without
    // the cast.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::vector<std::string> shippedScriptsWithText() {
    std::vector<std::string> names;
    // The iterator does not go down into `en`, so only the Japanese scripts are listed. Its order
    // is unspecified, hence the sort below.
    for (const auto& entry : fs::directory_iterator(game / "text")) {
        std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && holdsText(name)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The widest English form among some Japanese words, for the "%s" of a
// phrase that takes one of them.
std::string widestEnglish(const std::vector<const char*>& words) {
    // Words are compared by drawn width, not by length. The language must already be English when
    // this is called, and an empty list gives an empty string.
    std::string widest;
    for (const char* word : words)
        if (kit::textWidth(localized(word)) > kit::textWidth(widest.c_str())) widest = localized(word);
    return widest;
}

TEST_F(EnglishFit, EveryScriptAPlayerReadsIsTranslated) {
    std::vector<std::string> names = shippedScriptsWithText();
    // Without a lower bound, a nearly empty folder would let the loop below pass having checked
    // next to nothing.
    ASSERT_GT(names.size(), 80u);
    for (const std::string& name : names)
        EXPECT_TRUE(fs::exists(game / "text" / "en" / name)) << name << " has no English form";
}

TEST_F(EnglishFit, EveryTranslatedPageFitsTheMessageWindow) {
    int pages = 0;
    for (const std::string& name : shippedScriptsWithText()) {
        // Shops have their own test, and a script with no translation is reported by the test
        // above.
        if (name.rfind("[SHOP] ", 0) == 0 || !fs::exists(game / "text" / "en" / name)) continue;
        SCOPED_TRACE(name);
        std::vector<std::string> lines = crlfLines(readAll(game / "text" / "en" / name));
        EXPECT_LE(static_cast<int>(lines.size()), pageLines) << "split the page";
        for (const std::string& line : lines) {
            EXPECT_TRUE(isAscii(line)) << line;
            EXPECT_LE(kit::textWidth(line.c_str()), pageRoom) << "too wide: " << line;
        }
        ++pages;
    }
    EXPECT_GT(pages, 80);
}

TEST_F(EnglishFit, ShopsGreetInEnglishAndSellWhatTheJapaneseShopsSell) {
    for (const std::string& name : shippedScriptsWithText()) {
        if (name.rfind("[SHOP] ", 0) != 0) continue;
        SCOPED_TRACE(name);
        std::vector<std::string> english = crlfLines(readAll(game / "text" / "en" / name));
        std::vector<std::string> japanese = crlfLines(readAll(game / "text" / name));
        ASSERT_FALSE(english.empty());
        EXPECT_TRUE(isAscii(english[0])) << english[0];
        EXPECT_LE(kit::textWidth(english[0].c_str()), greetingRoom) << english[0];
        // Only the greeting on the first line may differ; everything after it must match line for
        // line.
        EXPECT_EQ(std::vector<std::string>(english.begin() + 1, english.end()),
                  std::vector<std::string>(japanese.begin() + 1, japanese.end()));
    }
}

TEST_F(EnglishFit, EveryTextInCodeFitsItsPlaceAndHasOneEnglishForm) {
    // The words the phrases take: every item the shop or the field menu can
    // name, every area name, the widest button number.
    std::vector<const char*> itemsJapanese;
    for (int item = 0; item < itemKindCount; ++item)
        if (*itemShopName(item) != '\0') itemsJapanese.push_back(itemShopName(item));
    // The switch has to come before the widest words are picked, since localized() follows the
    // current language.
    setLanguage(Language::english);
    const std::string widestItem = widestEnglish(itemsJapanese);
    const std::string widestArea =
        widestEnglish({"地上", "チュートリアルダンジョン", "スライムダンジョン", "メインダンジョン",
                       "石の回廊", "幻想空間", "地中神殿", "深淵の大地"});
    EXPECT_FALSE(widestItem.empty());
    std::set<std::string_view> seen;
    for (const TranslatedText& text : englishTexts()) {
        SCOPED_TRACE(text.english);
        EXPECT_TRUE(seen.insert(text.japanese).second) << "listed twice";
        EXPECT_TRUE(isAscii(text.english));
        std::string shown = text.english;
        size_t slot = shown.find("%s");
        if (slot != std::string::npos) {
            std::string_view japanese = text.japanese;
            // The Japanese phrase tells which kind of word fills the slot: an area, a button
            // number, or otherwise an item. The reference keeps the chosen string alive until the
            // replacement below, which swaps the two characters of "%s" for it.
            const std::string& word = japanese.find("現在位置") != std::string_view::npos ? widestArea
                                      : japanese.find("ボタン") != std::string_view::npos ? std::string("10")
                                                                                          : widestItem;
            shown.replace(slot, 2, word);
        }
        EXPECT_LE(kit::textWidth(shown.c_str()), text.room) << shown;
    }
}

TEST_F(EnglishFit, EveryPictureWithTextHasAnEnglishFormOfTheSameSize) {
    const char* pictures[] = {"bg_title03.png",   "bg_opening.png",   "bg_ending_01.png", "bg_ending_02.png",
                              "bg_ending_03.png", "bg_ending_04.png", "bg_ending_05.png", "bg_ending_06.png",
                              "bg_ending_07.png", "st_gameover.png"};
    for (const char* picture : pictures) {
        SCOPED_TRACE(picture);
        fs::path japanese = game / "data" / picture, english = game / "data" / "en" / picture;
        ASSERT_TRUE(fs::exists(english));
        int a = kit::loadImage(japanese.c_str()), b = kit::loadImage(english.c_str());
        ASSERT_GT(a, 0);
        ASSERT_GT(b, 0);
        int aw = 0, ah = 0, bw = 0, bh = 0;
        kit::imageSize(a, &aw, &ah);
        kit::imageSize(b, &bw, &bh);
        EXPECT_EQ(aw, bw);
        EXPECT_EQ(ah, bh);
        // A copy of the Japanese picture would pass the size checks, so the bytes must differ as
        // well.
        EXPECT_NE(readAll(japanese), readAll(english)) << "the English picture is the Japanese one";
        kit::deleteImage(a);
        kit::deleteImage(b);
    }
}

} // namespace
