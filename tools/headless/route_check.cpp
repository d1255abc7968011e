// Reading route checkpoint files and comparing a checkpoint with the game.
#include "route_check.h"

#include <charconv>
#include <climits>
#include <set>
#include <sstream>

namespace {

// Turns the text of a route file into checkpoints and compares them with snapshots of the running
// game. parseCheckpoints splits each line into frame, name and expectations, and parseExpectation
// checks every expectation against the table of known keys, whose kind decides how the value is
// read. Later checkCheckpoint asks holds about each expectation and words the failures. Numbers
// are compared as ranges, lists and texts by their written form, so the same text that is compared
// also appears in the message.
enum class Kind { Number, List, Text };

struct KeyRule {
    const char* key;
    Kind kind;
};

// The keys a route file may use. A new number key also needs a branch in numberOf, and a new list
// or text key one in actualText; otherwise it falls through to the hero's keys.
constexpr KeyRule keyRules[] = {
    {"scene", Kind::Number},    {"x", Kind::Number},        {"y", Kind::Number},
    {"life", Kind::Number},     {"coins", Kind::Number},    {"keys", Kind::Number},
    {"map", Kind::Text},        {"music", Kind::Text},      {"items", Kind::List},
    {"shots", Kind::List},      {"bosses", Kind::List},     {"save1items", Kind::List},
    {"save2items", Kind::List}, {"save3items", Kind::List}, {"quit", Kind::Number},
};

// The slot a save key names ("save2items": 2), or 0.
int slotOf(const std::string& key) {
    // Length and prefix are enough here because the keys passed in come from the table, where only
    // the three save keys fit both.
    return key.size() == 10 && key.compare(0, 4, "save") == 0 ? key[4] - '0' : 0;
}

const KeyRule* ruleFor(const std::string& key) {
    for (const KeyRule& rule : keyRules)
        if (key == rule.key) return &rule;
    return nullptr;
}

// Accepts a whole decimal number with an optional minus sign. The test against end refuses
// trailing characters such as "12a", and a number too large for long long fails through ec.
bool parseNumber(const std::string& text, long long& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty();
}

// "V", "A..B", "A.." or "..B".
bool parseRange(const std::string& text, Expectation& expectation) {
    // "5" gives 5 to 5, "10..20" gives 10 to 20, and "10.." runs from 10 to LLONG_MAX. A bare ".."
    // and a reversed range such as "20..10" are refused.
    size_t dots = text.find("..");
    if (dots == std::string::npos) {
        if (!parseNumber(text, expectation.low)) return false;
        expectation.high = expectation.low;
        return true;
    }
    std::string low = text.substr(0, dots);
    std::string high = text.substr(dots + 2);
    if (low.empty() && high.empty()) return false;
    expectation.low = LLONG_MIN;
    expectation.high = LLONG_MAX;
    if (!low.empty() && !parseNumber(low, expectation.low)) return false;
    if (!high.empty() && !parseNumber(high, expectation.high)) return false;
    return expectation.low <= expectation.high;
}

// "-" stands for the empty list. An empty text is refused, so a list expected to be empty has to
// be written out.
bool parseList(const std::string& text, std::vector<int>& values) {
    values.clear();
    if (text == "-") return true;
    std::istringstream parts(text);
    std::string part;
    long long value = 0;
    while (std::getline(parts, part, ','))
        if (!parseNumber(part, value) || value < INT_MIN || value > INT_MAX)
            return false;
        else
            values.push_back(static_cast<int>(value));
    return !values.empty();
}

std::string listText(const std::vector<int>& values) {
    if (values.empty()) return "-";
    std::string text;
    for (int value : values) text += (text.empty() ? "" : ",") + std::to_string(value);
    return text;
}

bool parseExpectation(const std::string& word, Expectation& expectation, std::string& why) {
    if (word == "alive") { // the hero has life left
        // The second field is only the wording for the failure message, as in "life is 0, expected
        // above 0"; the comparison uses the two bounds.
        expectation = {"life", "above 0", 1, LLONG_MAX};
        return true;
    }
    if (word == "quit") { // the game ended itself in this frame
        expectation = {"quit", "1 (the game ended)", 1, 1};
        return true;
    }
    size_t equals = word.find('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == word.size()) {
        why = "expected key=value, 'alive' or 'quit', not '" + word + "'";
        return false;
    }
    // Only the first equals sign splits the word, so a text value may contain further ones.
    expectation.key = word.substr(0, equals);
    expectation.text = word.substr(equals + 1);
    const KeyRule* rule = ruleFor(expectation.key);
    if (rule == nullptr) {
        why = "unknown key '" + expectation.key + "'";
        return false;
    }
    std::vector<int> list;
    // For a number key parseRange also stores the bounds in the expectation. The parsed list is
    // dropped after the check, and holds reads it again from the text. Text values are taken as
    // they are.
    bool valid = rule->kind == Kind::Text ||
                 (rule->kind == Kind::Number && parseRange(expectation.text, expectation)) ||
                 (rule->kind == Kind::List && parseList(expectation.text, list));
    if (!valid) why = "bad value '" + expectation.text + "' for " + expectation.key;
    return valid;
}

long long numberOf(const std::string& key, const RouteSnapshot& game) {
    if (key == "scene") return game.scene;
    if (key == "x") return game.x;
    if (key == "y") return game.y;
    if (key == "life") return game.life;
    if (key == "coins") return game.coins;
    if (key == "quit") return game.quit ? 1 : 0;
    // Reached for "keys", the one number key without a branch of its own.
    return game.keys;
}

std::string actualText(const std::string& key, const RouteSnapshot& game) {
    if (key == "map") return game.map.empty() ? "-" : game.map;
    if (key == "music") return game.music.empty() ? "-" : game.music;
    if (key == "items") return listText(game.items);
    if (key == "shots") return listText(game.shotLevels);
    if (key == "bosses") return listText(game.bosses);
    if (int slot = slotOf(key); slot != 0) {
        auto saved = game.savedItems.find(slot);
        // No list is ever written as "no save", so a missing save fails even "save1items=-".
        return saved == game.savedItems.end() ? "no save" : listText(saved->second);
    }
    return std::to_string(numberOf(key, game));
}

// The rule is used without a null check: parseExpectation lets only keys from the table through,
// and "alive" and "quit" map to such keys.
bool holds(const Expectation& expectation, const RouteSnapshot& game) {
    const KeyRule* rule = ruleFor(expectation.key);
    if (rule->kind == Kind::Number) {
        long long value = numberOf(expectation.key, game);
        return value >= expectation.low && value <= expectation.high;
    }
    if (rule->kind == Kind::List) {
        std::vector<int> wanted;
        parseList(expectation.text, wanted);
        // The wanted list is parsed and written again, so "01,2" equals "1,2". Order counts: "2,1"
        // does not match "1,2".
        return actualText(expectation.key, game) == listText(wanted);
    }
    return actualText(expectation.key, game) == expectation.text;
}

} // namespace

// A line reads like "120 shop coins=10.. alive # note". Reading stops at the first bad line;
// checkpoints from the lines before it stay in the output list.
bool parseCheckpoints(const std::string& text, std::vector<Checkpoint>& checkpoints, std::string& error) {
    std::istringstream lines(text);
    std::string raw;
    std::set<std::string> names;
    for (int number = 1; std::getline(lines, raw); ++number) {
        std::istringstream words(raw.substr(0, raw.find('#')));
        std::string word;
        // Blank and comment-only lines are skipped but still counted, so the line numbers in
        // errors match the file.
        if (!(words >> word)) continue;
        std::string where = "checkpoint line " + std::to_string(number) + ": ";
        Checkpoint checkpoint;
        checkpoint.line = number;
        long long frame = 0;
        // The upper bound leaves room for frame + 1 in an int, the number of the wait that
        // finishes this frame.
        if (!parseNumber(word, frame) || frame < 1 || frame > INT_MAX - 1) {
            error = where + "bad frame '" + word + "'";
            return false;
        }
        checkpoint.frame = static_cast<int>(frame);
        // A name with an equals sign is refused, so "120 coins=5" is reported as lacking a name
        // instead of using the expectation as one.
        if (!(words >> checkpoint.name) || checkpoint.name.find('=') != std::string::npos) {
            error = where + "a frame is followed by a checkpoint name";
            return false;
        }
        if (!names.insert(checkpoint.name).second) {
            error = where + "the name '" + checkpoint.name + "' is used twice";
            return false;
        }
        while (words >> word) {
            Expectation expectation;
            std::string why;
            if (!parseExpectation(word, expectation, why)) {
                error = where + why;
                return false;
            }
            checkpoint.expected.push_back(expectation);
        }
        if (checkpoint.expected.empty()) {
            error = where + "checkpoint '" + checkpoint.name + "' expects nothing";
            return false;
        }
        checkpoints.push_back(checkpoint);
    }
    return true;
}

// Returns one message for each expectation that does not hold, such as "coins is 5, expected
// 10.."; an empty result means the checkpoint passed.
std::vector<std::string> checkCheckpoint(const Checkpoint& checkpoint, const RouteSnapshot& snapshot) {
    std::vector<std::string> failures;
    for (const Expectation& expectation : checkpoint.expected) {
        if (holds(expectation, snapshot)) continue;
        failures.push_back(expectation.key + " is " + actualText(expectation.key, snapshot) + ", expected " +
                           expectation.text);
    }
    return failures;
}
