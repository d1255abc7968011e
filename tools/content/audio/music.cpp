/*
 * Turns a text score into a finished stereo track. ScoreReader reads it line by line into one
 * Score, whose voices, events, chords and sections share a time line in beats from the start of
 * the piece. Once the whole text is in, bar patterns become further events, and these are played
 * into a dry bus and an echo-send bus. The order after that matters: a loop's tails are folded
 * back before the echo runs, a one-shot is faded after it, and loudness is set last. A bad line
 * ends the reading with an error that names it.
 */
#include "music.h"

#include "loudness.h"
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

namespace audio {
namespace {

// Every piece is brought to this programme loudness before its own `level`;
// the game's mixer then sets the music under the effects.
constexpr double kMusicLoudnessLufs = -18.0;
// Highest true peak after levelling; it wins over the loudness target when both cannot be met.
constexpr double kMusicPeakLimit = 0.89;
// A unison voice's two copies sit this far left and right of its pan.
constexpr double kUnisonSpread = 0.35;
// Written notes and pitched grooves use this; drum steps bring their own velocity.
constexpr double kDefaultVelocity = 0.85;
// A track played once keeps this much after its last bar for tails and echoes,
// the last part of it fading out.
constexpr double kOnceTailSeconds = 0.8;
constexpr double kOnceFadeSeconds = 0.5;

// For a drum, drumFrequencies[i] belongs to layers[i], so the two lists must keep the same length
// and order. Drums also sound for drumLength seconds, whatever length is written.
struct Voice {
    std::vector<Tone> layers; // drums stack a few; pitched voices have one
    bool drum = false;
    std::vector<double> drumFrequencies;
    double drumLength = 0.1;
    double gate = 0.92;       // share of the written length a note is held
    double detuneCents = 0.0; // > 0: two copies this far apart (a chorus, for pads)
};

// One stroke or one group of notes struck together. `beat` counts from the start of the piece, not
// of the bar or section, and events need not be in order of time.
struct Event {
    std::string voice;
    double beat = 0.0;
    double beats = 0.0;
    std::vector<int> pitches; // MIDI numbers; empty on drums
    double velocity = kDefaultVelocity;
};

// Intervals are semitones above the root and may go past the octave, as 14 does for an added
// ninth.
struct Chord {
    double beat = 0.0;
    double beats = 0.0;
    int root = 0; // pitch class
    std::vector<int> intervals;
    std::optional<int> bass; // pitch class of a slash bass
};

// The pattern's characters share one bar evenly, so its length sets the step. The octave matters
// just to pitched voices.
struct Groove {
    std::string pattern;
    int octave = 3;
};

// A part of the piece: its bars, and a level that may move from `gainDb` at
// its start to `toDb` at its end (a quieter passage, a swell).
struct Section {
    std::string name;
    // Bars count from 1 through the whole piece, so a section starts at beat (firstBar - 1) *
    // meter.
    int firstBar = 1;
    int bars = 0;
    double gainDb = 0.0, toDb = 0.0;
};

// All that is read from the text. The positions and lengths kept per voice let a later line go on
// where the last one for that voice stopped.
struct Score {
    double tempo = 120.0;
    int meter = 4;
    int bars = 0;
    bool loops = true;
    double echoBeats = 0.0, echoFeedback = 0.0, echoLevel = 0.0;
    double levelDb = 0.0;
    std::map<std::string, Voice> voices;
    std::map<std::string, std::string> phrases;
    std::map<std::string, double> notePosition; // beats written so far, per voice
    std::map<std::string, double> lastLength;
    std::vector<Event> events;
    std::vector<Chord> chords;
    double chordPosition = 0.0;
    double chordLength = 0.0;                             // a bar until a length is written
    std::map<std::string, std::map<int, Groove>> grooves; // voice -> bar -> groove
    std::vector<Section> sections;                        // empty: one part of `bars` bars
};

// ---- drums -------------------------------------------------------------------

Tone drumTone(Wave wave, double decay, double volume) {
    Tone tone;
    tone.wave = wave;
    tone.attack = 0.001;
    tone.decay = decay;
    tone.sustain = 0.0;
    tone.release = 0.02;
    tone.volume = volume;
    return tone;
}

// Fills the layers and their frequencies for a named drum. An unknown kind returns false with the
// voice already emptied, so the caller must drop that voice.
bool makeDrum(const std::string& kind, Voice& voice) {
    voice.drum = true;
    voice.layers.clear();
    voice.drumFrequencies.clear();
    if (kind == "kick") {
        Tone body = drumTone(Wave::Sine, 0.11, 1.0);
        body.sweepTo = 45.0;
        body.sweepTime = 0.08;
        Tone click = drumTone(Wave::Noise, 0.006, 0.25);
        click.lowpass = 3000;
        voice.layers = {body, click};
        // In the order of the layers: 150 for the body, 20000 for the click.
        voice.drumFrequencies = {150.0, 20000.0};
        voice.drumLength = 0.18;
    } else if (kind == "snare") {
        Tone rattle = drumTone(Wave::Noise, 0.07, 0.7);
        rattle.lowpass = 7000;
        rattle.highpass = 900;
        Tone body = drumTone(Wave::Triangle, 0.05, 0.6);
        body.sweepTo = 150.0;
        body.sweepTime = 0.05;
        voice.layers = {rattle, body};
        voice.drumFrequencies = {30000.0, 210.0};
        voice.drumLength = 0.16;
    } else if (kind == "hat" || kind == "ohat") {
        // The closed and the open hat share one hiss and differ in decay and length.
        Tone hiss = drumTone(Wave::Noise, kind == "hat" ? 0.018 : 0.09, 0.5);
        hiss.highpass = 7000;
        hiss.lowpass = 14000;
        voice.layers = {hiss};
        voice.drumFrequencies = {40000.0};
        voice.drumLength = kind == "hat" ? 0.05 : 0.22;
    } else if (kind == "tom") {
        Tone body = drumTone(Wave::Sine, 0.14, 1.0);
        body.sweepTo = 95.0;
        body.sweepTime = 0.15;
        voice.layers = {body};
        voice.drumFrequencies = {190.0};
        voice.drumLength = 0.22;
    } else if (kind == "shaker") {
        Tone hiss = drumTone(Wave::Noise, 0.03, 0.4);
        hiss.attack = 0.01;
        hiss.highpass = 5000;
        hiss.lowpass = 11000;
        voice.layers = {hiss};
        voice.drumFrequencies = {40000.0};
        voice.drumLength = 0.07;
    } else {
        return false;
    }
    return true;
}

// ---- pitches, lengths and chords ---------------------------------------------

std::optional<int> parsePitchClass(const std::string& text, size_t& used) {
    // Indexed by letter from A, in semitones above C, which is why the row begins with 9.
    static const int kNaturals[] = {9, 11, 0, 2, 4, 5, 7}; // A..G
    if (text.empty() || text[0] < 'A' || text[0] > 'G') return std::nullopt;
    int pitch = kNaturals[text[0] - 'A'];
    used = 1;
    if (text.size() > 1 && (text[1] == '#' || text[1] == 'b')) {
        pitch += text[1] == '#' ? 1 : -1;
        used = 2;
    }
    // Brings the accidentals back into 0..11: Cb is -1 and becomes 11, B# is 12 and becomes 0.
    return (pitch + 12) % 12;
}

// Gives the MIDI number, with C4 as 60 and A4 as 69. The pitch class is read first, and what it
// did not use must be the octave.
std::optional<int> parsePitch(const std::string& text) {
    size_t used = 0;
    std::optional<int> pitchClass = parsePitchClass(text, used);
    if (!pitchClass) return std::nullopt;
    std::string octaveText = text.substr(used);
    if (octaveText.empty() || octaveText.size() > 2) return std::nullopt;
    double octave = 0;
    if (!parseNumber(octaveText, octave)) return std::nullopt;
    // Spelled pitches: B#3 is C4 and Cb4 is B3.
    int natural = (text[0] == 'C' && used == 2 && text[1] == 'b') ? -12 : 0;
    // parsePitchClass has wrapped these two round the octave, so the octave is corrected here: B#3
    // is 48 + 0 + 12 = 60 and Cb4 is 60 + 11 - 12 = 59.
    int sharpB = (text[0] == 'B' && used == 2 && text[1] == '#') ? 12 : 0;
    return 12 * (int(octave) + 1) + *pitchClass + natural + sharpB;
}

// "4" -> 1 beat, "8." -> 0.75, "2+8" -> 2.5.
std::optional<double> parseLength(const std::string& text) {
    double total = 0.0;
    std::stringstream parts(text);
    std::string part;
    // Adds up the parts as fractions of a whole note of four beats: "2+8" is 4/2 + 4/8 = 2.5. A
    // dot belongs to its own part, so "4.+8" is 1.5 + 0.5.
    while (std::getline(parts, part, '+')) {
        bool dotted = !part.empty() && part.back() == '.';
        if (dotted) part.pop_back();
        double divisor = 0;
        if (!parseNumber(part, divisor) || divisor <= 0 || divisor > 64) return std::nullopt;
        total += (4.0 / divisor) * (dotted ? 1.5 : 1.0);
    }
    // An empty text has no parts and ends up here with a total of 0.
    if (total <= 0.0) return std::nullopt;
    return total;
}

// Sets root, intervals and bass and leaves the timing to the caller. The slash bass is cut off
// first, then the root is read, and the rest must match a quality exactly: "Bbm7/F" gives bass 5,
// root 10 and "m7".
bool parseChordSymbol(const std::string& text, Chord& chord) {
    static const std::map<std::string, std::vector<int>> kQualities = {
        {"", {0, 4, 7}},          {"m", {0, 3, 7}},        {"7", {0, 4, 7, 10}},    {"maj7", {0, 4, 7, 11}},
        {"m7", {0, 3, 7, 10}},    {"sus4", {0, 5, 7}},     {"sus2", {0, 2, 7}},     {"dim", {0, 3, 6}},
        {"aug", {0, 4, 8}},       {"6", {0, 4, 7, 9}},     {"m6", {0, 3, 7, 9}},    {"add9", {0, 4, 7, 14}},
        {"madd9", {0, 3, 7, 14}}, {"m7b5", {0, 3, 6, 10}}, {"7sus4", {0, 5, 7, 10}}};
    std::string symbol = text;
    chord.bass.reset();
    auto slash = symbol.find('/');
    if (slash != std::string::npos) {
        size_t used = 0;
        std::string bassText = symbol.substr(slash + 1);
        chord.bass = parsePitchClass(bassText, used);
        // The bass must be a bare pitch class; anything after it, such as an octave number, is
        // refused.
        if (!chord.bass || used != bassText.size()) return false;
        symbol = symbol.substr(0, slash);
    }
    size_t used = 0;
    std::optional<int> root = parsePitchClass(symbol, used);
    if (!root) return false;
    // A plain major chord leaves an empty rest, which has its own entry in the table.
    auto quality = kQualities.find(symbol.substr(used));
    if (quality == kQualities.end()) return false;
    chord.root = *root;
    chord.intervals = quality->second;
    return true;
}

// ---- reading the score -------------------------------------------------------

class ScoreReader {
public:
    // Keeps references to both arguments, so they must outlive the reader. A method that returns
    // false has ended the reading: the score may then be half filled.
    ScoreReader(Score& score, std::string& error) : score_(score), error_(error) {}

    // Needs at least one word, since the first one picks the command.
    bool readLine(const std::vector<std::string>& words) {
        const std::string& command = words[0];
        if (command == "tempo") return readNumber(words, score_.tempo, 20, 300);
        if (command == "meter") {
            double meter = 0;
            if (!readNumber(words, meter, 1, 16)) return false;
            score_.meter = int(meter);
            return true;
        }
        if (command == "section") return readSection(words);
        if (command == "bars") {
            // Sections add up `bars` themselves, and a number written over that sum would move the
            // start of the next section.
            if (!score_.sections.empty()) return fail("a score with sections takes its length from them");
            double bars = 0;
            if (!readNumber(words, bars, 1, 256)) return false;
            score_.bars = int(bars);
            return true;
        }
        if (command == "loop") return readLoop(words);
        if (command == "echo") return readEcho(words);
        if (command == "level") return readNumber(words, score_.levelDb, -30, 30);
        if (command == "voice") return readVoice(words);
        if (command == "define") return readDefine(words);
        if (command == "notes") return readNotes(words);
        if (command == "chords") return readChords(words);
        if (command == "groove") return readGroove(words);
        return fail("unknown command '" + command + "'");
    }

private:
    Score& score_;
    std::string& error_;

    bool fail(const std::string& reason) {
        error_ = reason;
        return false;
    }

    bool readNumber(const std::vector<std::string>& words, double& out, double low, double high) {
        if (words.size() != 2 || !parseNumber(words[1], out) || out < low || out > high)
            return fail(words[0] + " needs one number from " + std::to_string(low) + " to " +
                        std::to_string(high));
        return true;
    }

    bool readLoop(const std::vector<std::string>& words) {
        if (words.size() != 2 || (words[1] != "yes" && words[1] != "no")) return fail("loop needs yes or no");
        score_.loops = words[1] == "yes";
        return true;
    }

    bool readEcho(const std::vector<std::string>& words) {
        // Feedback stays under 0.9 so that the repeats die away instead of building up.
        if (words.size() != 4 || !parseNumber(words[1], score_.echoBeats) ||
            !parseNumber(words[2], score_.echoFeedback) || !parseNumber(words[3], score_.echoLevel) ||
            score_.echoBeats <= 0 || score_.echoFeedback < 0 || score_.echoFeedback >= 0.9)
            return fail("echo needs beats (>0), feedback (<0.9) and level");
        return true;
    }

    bool readVoice(const std::vector<std::string>& words) {
        if (words.size() < 2) return fail("voice needs a name");
        const std::string& name = words[1];
        if (score_.voices.count(name)) return fail("voice '" + name + "' given twice");
        Voice voice;
        // A pitched voice needs its one layer before the settings are read, because they are
        // written into layers[0].
        voice.layers.emplace_back();
        double volume = 1.0, pan = 0.0, send = 0.0;
        // A drum replaces the tone, so it is set up before the other settings.
        for (size_t i = 2; i < words.size(); ++i) {
            // This pass looks for drum= alone, so "vol=0.5 drum=kick" works in either order. Words
            // that are not key=value pass silently here and are reported by the next loop.
            std::string key, value;
            if (splitKeyValue(words[i], key, value) && key == "drum" && !makeDrum(value, voice))
                return fail("unknown drum '" + value + "'");
        }
        for (size_t i = 2; i < words.size(); ++i) {
            std::string key, value;
            if (!splitKeyValue(words[i], key, value))
                return fail("expected key=value, got '" + words[i] + "'");
            if (key == "drum") {
                continue;
            } else if (key == "detune" && !voice.drum) {
                if (!parseNumber(value, voice.detuneCents) || voice.detuneCents < 0 ||
                    voice.detuneCents > 100)
                    return fail("detune must be 0..100 cents");
            } else if (key == "gate") {
                if (!parseNumber(value, voice.gate) || voice.gate <= 0 || voice.gate > 1)
                    return fail("gate must be in (0, 1]");
            } else if (voice.drum && (key == "vol" || key == "pan" || key == "fx")) {
                double number = 0;
                if (!parseNumber(value, number)) return fail("bad number '" + value + "'");
                (key == "vol" ? volume : key == "pan" ? pan : send) = number;
            } else if (voice.drum) {
                return fail("a drum voice takes only vol, pan and fx");
            } else if (!setToneField(voice.layers[0], key, value, error_)) {
                return false;
            }
        }
        if (voice.drum) {
            for (Tone& tone : voice.layers) {
                // Multiplying keeps the balance between layers: a kick at vol=0.5 has its body at
                // 0.5 and its click at 0.125.
                tone.volume *= volume;
                tone.pan = pan;
                tone.effectSend = send;
            }
        }
        score_.voices[name] = voice;
        return true;
    }

public:
    // A voice's notes may not run into the next section.
    bool closeSection() {
        // Runs before a new section opens and once more when the text ends, so the last section is
        // checked too.
        if (score_.sections.empty()) return true;
        const Section& last = score_.sections.back();
        // Bars 5 to 8 in a meter of 4 end at beat 32. The small margin in the checks below allows
        // for lengths such as a third of a beat, which do not add up exactly.
        double end = double(last.firstBar - 1 + last.bars) * score_.meter;
        for (const auto& [voice, position] : score_.notePosition)
            if (position > end + 1e-6)
                return fail("voice " + voice + " runs past the end of section " + last.name);
        if (score_.chordPosition > end + 1e-6) return fail("chords run past the end of section " + last.name);
        return true;
    }

private:
    // The pointer leads into the sections vector and is void once a section is added.
    const Section* findSection(const std::string& name) const {
        for (const Section& section : score_.sections)
            if (section.name == name) return &section;
        return nullptr;
    }

    //   section NAME bars=N [gain=dB] [to=dB] [copy=EARLIER shift=SEMITONES drop=VOICE,VOICE]
    bool readSection(const std::vector<std::string>& words) {
        if (words.size() < 3) return fail("section needs a name and bars=");
        // A length without any section can only have come from a `bars` line, so the two ways of
        // giving it exclude each other.
        if (score_.bars > 0 && score_.sections.empty()) return fail("give either bars or sections");
        if (findSection(words[1])) return fail("section '" + words[1] + "' given twice");
        if (!closeSection()) return false;
        Section section;
        section.name = words[1];
        section.firstBar = score_.bars + 1;
        bool haveTo = false;
        std::string copyName, dropList;
        double shift = 0.0, number = 0.0;
        for (size_t i = 2; i < words.size(); ++i) {
            std::string key, value;
            // copy and drop take text; the other settings must be numbers, and `number` holds the
            // value for the branches below.
            if (!splitKeyValue(words[i], key, value) ||
                (key != "copy" && key != "drop" && !parseNumber(value, number)))
                return fail("expected key=number, got '" + words[i] + "'");
            if (key == "bars")
                section.bars = int(number);
            else if (key == "gain")
                section.gainDb = number;
            else if (key == "to")
                section.toDb = number, haveTo = true;
            else if (key == "shift")
                shift = number;
            else if (key == "copy")
                copyName = value;
            else if (key == "drop")
                dropList = value;
            else
                return fail("unknown section setting '" + key + "'");
        }
        // Without to= the level stays where gain= puts it for the whole section.
        if (!haveTo) section.toDb = section.gainDb;
        if (section.bars < 1 || score_.bars + section.bars > 256) return fail("section bars out of range");
        if (std::abs(section.gainDb) > 30 || std::abs(section.toDb) > 30)
            return fail("section gain out of range");
        // Voices that paused in the last section would otherwise go on from where they stopped, so
        // their positions are moved to the section's first beat.
        double start = double(score_.bars) * score_.meter;
        for (const auto& [name, voice] : score_.voices) score_.notePosition[name] = start;
        score_.chordPosition = start;
        score_.bars += section.bars;
        score_.sections.push_back(section);
        if (copyName.empty()) return true;
        // Looked up after the new section was pushed, since growing the vector may move its
        // elements. The new section is now found as well, so naming itself as the source must be
        // refused.
        const Section* source = findSection(copyName);
        if (!source || source == &score_.sections.back())
            return fail("no earlier section '" + copyName + "'");
        std::vector<std::string> dropped;
        std::stringstream names(dropList);
        for (std::string name; std::getline(names, name, ',');) dropped.push_back(name);
        copySection(*source, score_.sections.back(), int(shift), dropped);
        return true;
    }

    // Repeats an earlier section's notes, chords and grooves here (moved by
    // `shift` semitones, without the dropped voices); more notes may follow.
    void copySection(Section source, const Section& target, int shift,
                     const std::vector<std::string>& dropped) {
        auto droppedVoice = [&](const std::string& voice) {
            return std::find(dropped.begin(), dropped.end(), voice) != dropped.end();
        };
        // The shorter section sets the length: copying 8 bars into 4 takes the first 4.
        int bars = std::min(source.bars, target.bars);
        double from = double(source.firstBar - 1) * score_.meter;
        double to = from + double(bars) * score_.meter;
        double offset = double(target.firstBar - source.firstBar) * score_.meter;
        // The copies are gathered apart because adding to `events` while going through it would
        // break the loop.
        std::vector<Event> copies;
        for (const Event& event : score_.events) {
            // An event belongs to the range by its start, so a note begun inside keeps its full
            // length.
            if (event.beat < from - 1e-9 || event.beat >= to - 1e-9 || droppedVoice(event.voice)) continue;
            Event copy = event;
            copy.beat += offset;
            for (int& pitch : copy.pitches) pitch += shift;
            copies.push_back(copy);
        }
        score_.events.insert(score_.events.end(), copies.begin(), copies.end());
        std::vector<Chord> chords;
        for (const Chord& chord : score_.chords) {
            if (chord.beat < from - 1e-9 || chord.beat >= to - 1e-9) continue;
            Chord copy = chord;
            copy.beat += offset;
            // The double remainder keeps a downward shift in 0..11: C moved by -3 gives -3, then
            // 9, which is A.
            copy.root = ((copy.root + shift) % 12 + 12) % 12;
            if (copy.bass) copy.bass = ((*copy.bass + shift) % 12 + 12) % 12;
            chords.push_back(copy);
        }
        score_.chords.insert(score_.chords.end(), chords.begin(), chords.end());
        // Later chords follow the copied bars. The note positions stay at the section's start, so
        // notes written now are laid over the copied ones.
        score_.chordPosition = to + offset;
        for (auto& [voice, bars_of] : score_.grooves) {
            if (droppedVoice(voice)) continue;
            // Copied bars become entries of their own, so a groove line further down can replace
            // them without touching the source section.
            for (int bar = source.firstBar; bar < source.firstBar + bars; ++bar) {
                auto groove = bars_of.find(bar);
                if (groove != bars_of.end())
                    bars_of[bar + target.firstBar - source.firstBar] = groove->second;
            }
        }
    }

    bool readDefine(const std::vector<std::string>& words) {
        if (words.size() < 3) return fail("define needs a name and notes");
        std::string body;
        for (size_t i = 2; i < words.size(); ++i) body += words[i] + " ";
        // Stored unexpanded: a $word inside is looked up when a notes line uses the phrase.
        // Defining a name again replaces it.
        score_.phrases[words[1]] = body;
        return true;
    }

    // Replaces $phrase words by their notes (phrases may use earlier phrases).
    bool expand(const std::vector<std::string>& words, size_t first, std::vector<std::string>& out,
                int depth = 0) {
        // A phrase that names itself, directly or through others, would recurse without end; the
        // limit turns that into an error.
        if (depth > 8) return fail("phrases nest too deeply");
        for (size_t i = first; i < words.size(); ++i) {
            if (words[i][0] != '$') {
                out.push_back(words[i]);
                continue;
            }
            auto phrase = score_.phrases.find(words[i].substr(1));
            if (phrase == score_.phrases.end()) return fail("unknown phrase '" + words[i] + "'");
            if (!expand(splitWords(phrase->second), 0, out, depth + 1)) return false;
        }
        return true;
    }

    bool checkBarLine(double position, const std::string& where) {
        // A bar line takes no time and just checks the count: in a meter of 4, beat 8 is bar 2
        // exactly, while 7.5 gives 1.875 and is refused.
        double bars = position / score_.meter;
        if (std::abs(bars - std::round(bars)) > 1e-6)
            return fail(where + ": bar line at beat " + std::to_string(position) + " is not on a bar");
        return true;
    }

    // Splits "NAME:LEN" and keeps the running length.
    bool splitToken(const std::string& token, double& lastLength, std::string& name, double& beats) {
        // With no colon the whole token is the name and the last length applies again.
        auto colon = token.find(':');
        name = token.substr(0, colon);
        if (colon != std::string::npos) {
            std::optional<double> length = parseLength(token.substr(colon + 1));
            if (!length) return fail("bad length in '" + token + "'");
            // The length lives in the score, so it carries over to the next tokens and also to
            // later lines: "C4:8 D4" gives two notes of half a beat.
            lastLength = *length;
        }
        beats = lastLength;
        return true;
    }

    // Phrases are expanded first, then the tokens move the voice's position forward one after
    // another. A rest moves it without adding an event.
    bool readNotes(const std::vector<std::string>& words) {
        if (words.size() < 2 || !score_.voices.count(words[1])) return fail("notes needs a known voice");
        const std::string& voiceName = words[1];
        if (score_.voices[voiceName].drum) return fail("notes are for pitched voices; drums use grooves");
        std::vector<std::string> tokens;
        if (!expand(words, 2, tokens)) return false;
        // References into the maps, so the advance is kept for the voice's next line. A voice's
        // first note is one beat long unless a length is written.
        double& position = score_.notePosition[voiceName];
        double& lastLength = score_.lastLength.try_emplace(voiceName, 1.0).first->second;
        for (const std::string& token : tokens) {
            if (token == "|") {
                if (!checkBarLine(position, "voice " + voiceName)) return false;
                continue;
            }
            std::string name;
            double beats = 0;
            if (!splitToken(token, lastLength, name, beats)) return false;
            if (name == "_") {
                Event* held = lastEventOf(voiceName);
                // The held note must end exactly where the voice now stands, so a tie after a rest
                // is refused.
                if (!held || std::abs(held->beat + held->beats - position) > 1e-6)
                    return fail("'_' with no note right before it");
                // "C4:4 _:8" makes one event of 1 + 0.5 beats, which is struck once.
                held->beats += beats;
            } else if (name != "r") {
                Event event{voiceName, position, beats, {}, kDefaultVelocity};
                std::stringstream pitches(name);
                // "C4+E4+G4" puts three pitches into one event, so they share their start, length
                // and velocity.
                std::string pitchText;
                while (std::getline(pitches, pitchText, '+')) {
                    std::optional<int> pitch = parsePitch(pitchText);
                    if (!pitch) return fail("bad note '" + token + "'");
                    event.pitches.push_back(*pitch);
                }
                score_.events.push_back(event);
            }
            position += beats;
        }
        return true;
    }

    Event* lastEventOf(const std::string& voice) {
        // Searches from the back because the voices' events lie mixed in one list. The result is
        // void once another event is added.
        for (auto it = score_.events.rbegin(); it != score_.events.rend(); ++it)
            if (it->voice == voice) return &*it;
        return nullptr;
    }

    bool readChords(const std::vector<std::string>& words) {
        // The default of one bar is set at the first chords line, by the meter known then.
        if (score_.chordLength <= 0.0) score_.chordLength = score_.meter;
        for (size_t i = 1; i < words.size(); ++i) {
            if (words[i] == "|") {
                if (!checkBarLine(score_.chordPosition, "chords")) return false;
                continue;
            }
            std::string symbol;
            double beats = 0;
            if (!splitToken(words[i], score_.chordLength, symbol, beats)) return false;
            Chord chord;
            if (!parseChordSymbol(symbol, chord)) return fail("bad chord '" + words[i] + "'");
            chord.beat = score_.chordPosition;
            chord.beats = beats;
            score_.chords.push_back(chord);
            score_.chordPosition += beats;
        }
        return true;
    }

    // Files one pattern under each bar it covers. Nothing sounds yet: the steps become events
    // after the whole score has been read.
    bool readGroove(const std::vector<std::string>& words) {
        if (words.size() < 3 || !score_.voices.count(words[1]))
            return fail("groove needs a known voice and a pattern");
        if (score_.bars == 0) return fail("give 'bars' or a section before the grooves");
        // In a section, groove bars count from the section's first bar.
        int base = score_.sections.empty() ? 0 : score_.sections.back().firstBar - 1;
        int firstBar = 1, lastBar = score_.bars - base;
        Groove groove;
        // The last word is the pattern, so the loop stops short of it.
        for (size_t i = 2; i + 1 < words.size(); ++i) {
            std::string key, value;
            if (!splitKeyValue(words[i], key, value))
                return fail("expected key=value, got '" + words[i] + "'");
            if (key == "bars") {
                // One number means a single bar: "3" reads one value and sets both ends, "3-6"
                // reads two.
                if (std::sscanf(value.c_str(), "%d-%d", &firstBar, &lastBar) == 1) lastBar = firstBar;
            } else if (key == "oct") {
                groove.octave = std::atoi(value.c_str());
            } else {
                return fail("unknown groove setting '" + key + "'");
            }
        }
        // From here the bars count through the whole piece: bars 1-4 of a section that starts at
        // bar 9 become 9 to 12.
        firstBar += base;
        lastBar += base;
        if (firstBar <= base || lastBar > score_.bars || firstBar > lastBar)
            return fail("groove bars out of range");
        groove.pattern = words.back();
        for (char step : groove.pattern)
            if (std::string("13578890c-.xXo").find(step) == std::string::npos)
                return fail(std::string("bad groove step '") + step + "'");
        // A later line replaces the pattern of the bars it names and leaves the others alone.
        for (int bar = firstBar; bar <= lastBar; ++bar) score_.grooves[words[1]][bar] = groove;
        return true;
    }
};

// ---- grooves to events -----------------------------------------------------------

const Chord* chordAt(const Score& score, double beat) {
    // A chord covers its start but not its end, so a step on a change gets the new chord. Returns
    // null where no chord is written.
    for (const Chord& chord : score.chords)
        if (beat >= chord.beat - 1e-9 && beat < chord.beat + chord.beats - 1e-9) return &chord;
    return nullptr;
}

// Whole chord kept close round the voice's octave so that changes move smoothly.
std::vector<int> closeVoicing(const Chord& chord, int octave) {
    // The range runs twelve semitones up from the G below the octave's C. In octave 4 that is 55
    // to 66, and C major comes out as G3, C4, E4 (55, 60, 64) after sorting.
    int lowest = 12 * (octave + 1) - 5;
    std::vector<int> pitches;
    for (int interval : chord.intervals) {
        int pitchClass = (chord.root + interval) % 12;
        int pitch = lowest + ((pitchClass - lowest) % 12 + 12) % 12;
        pitches.push_back(pitch);
    }
    std::sort(pitches.begin(), pitches.end());
    return pitches;
}

// Turns a pattern character into pitches: c is the whole chord, 1, 3, 5 and 7 are its tones, and
// 8, 9 and 0 are the root, third and fifth an octave up.
std::vector<int> chordStep(const Chord& chord, char step, int octave) {
    if (step == 'c') return closeVoicing(chord, octave);
    int base = 12 * (octave + 1) + chord.root;
    auto tone = [&](size_t index) {
        return base + chord.intervals[std::min(index, chord.intervals.size() - 1)];
    };
    switch (step) {
    case '1': {
        if (!chord.bass) return {base};
        // The slash bass goes wherever it is nearest the root, so a walking
        // line such as C - G/B - Am steps instead of leaping.
        int above = 12 * (octave + 1) + *chord.bass;
        // For C/B in octave 3 the root is 48 and the B above it 59, 11 away, so it drops to 47.
        // For G/B the distance is 4 and the B stays at 59.
        return {above - base > 6 ? above - 12 : above};
    }
    case '3':
        return {tone(1)};
    case '5':
        return {tone(2)};
    case '7':
        // A chord of three tones has no seventh and gives the upper root instead.
        return {chord.intervals.size() > 3 ? tone(3) : base + 12};
    case '8':
        return {base + 12};
    case '9':
        return {tone(1) + 12};
    case '0':
        return {tone(2) + 12};
    }
    // Drum letters on a pitched voice end here: the event gets no pitches and makes no sound.
    return {};
}

// Must run after the whole text is read, because chords may be written below the grooves that
// follow them. The new events go behind the written ones.
void expandGrooves(Score& score) {
    for (const auto& [voiceName, bars] : score.grooves) {
        bool drum = score.voices[voiceName].drum;
        for (const auto& [bar, groove] : bars) {
            double barStart = (bar - 1) * double(score.meter);
            // In a meter of 4, 16 characters give steps of 0.25 beat and 12 give triplets of a
            // third.
            double stepBeats = double(score.meter) / groove.pattern.size();
            for (size_t i = 0; i < groove.pattern.size(); ++i) {
                char step = groove.pattern[i];
                if (step == '.' || step == '-') continue;
                // Dashes lengthen the step before them: "1--." holds for three steps. The count
                // stops at the end of the pattern, so a step is not held over the bar line.
                size_t held = 1;
                while (i + held < groove.pattern.size() && groove.pattern[i + held] == '-') ++held;
                double beat = barStart + i * stepBeats;
                Event event{voiceName, beat, held * stepBeats, {}, kDefaultVelocity};
                if (drum) {
                    // X is the accent, o the soft stroke, and the other characters share the
                    // middle level.
                    event.velocity = step == 'X' ? 1.0 : step == 'o' ? 0.5 : 0.8;
                } else {
                    const Chord* chord = chordAt(score, beat);
                    // Without a chord there is nothing to build pitches from, so the step stays
                    // silent.
                    if (!chord) continue;
                    event.pitches = chordStep(*chord, step, groove.octave);
                }
                score.events.push_back(event);
            }
        }
    }
}

// ---- rendering ------------------------------------------------------------------

struct StereoBus {
    // Both sides keep the same length; code that resizes one must resize the other.
    std::vector<float> left, right;
    void ensure(size_t size) {
        if (left.size() < size) {
            left.resize(size, 0.0f);
            right.resize(size, 0.0f);
        }
    }
    void add(const std::vector<float>& mono, size_t offset, double pan, double gain) {
        // The bus grows to fit the note, so tails may reach past the end of the piece.
        ensure(offset + mono.size());
        // Constant-power pan.
        double angle = (std::clamp(pan, -1.0, 1.0) + 1.0) * 0.25 * 3.14159265358979;
        // The factor, the square root of 2, makes a centred sound pass at gain 1 on both sides.
        // Hard left gives 1.41 and 0.
        float gainLeft = float(std::cos(angle) * gain * 1.41421356);
        float gainRight = float(std::sin(angle) * gain * 1.41421356);
        for (size_t i = 0; i < mono.size(); ++i) {
            left[offset + i] += mono[i] * gainLeft;
            right[offset + i] += mono[i] * gainRight;
        }
    }
};

// Notes on the strong beats speak a little louder than those between, so the
// tune breathes instead of ticking evenly.
double metricAccent(const Score& score, double beat) {
    // With 4 beats to the bar, beat 8 gets 1.1, beat 9 gets 1.0 and beat 9.5 gets 0.9.
    double inBar = std::fmod(beat, double(score.meter));
    if (inBar < 1e-6) return 1.1;
    if (std::abs(inBar - std::round(inBar)) < 1e-6) return 1.0;
    return 0.9;
}

// The level of the section a beat falls in, as a factor.
double sectionGain(const Score& score, double beat) {
    for (const Section& section : score.sections) {
        double start = double(section.firstBar - 1) * score.meter;
        double beats = double(section.bars) * score.meter;
        if (beat < start - 1e-9 || beat >= start + beats - 1e-9) continue;
        // Moves evenly in decibels: from 0 to -6 dB over 16 beats, beat 8 lies at -3 dB, a factor
        // of about 0.71. renderEvents asks once per event, so a held note keeps the level of its
        // start.
        double db = section.gainDb + (section.toDb - section.gainDb) * (beat - start) / beats;
        return std::pow(10.0, db / 20.0);
    }
    return 1.0;
}

void renderEvents(const Score& score, StereoBus& dry, StereoBus& send) {
    double secondsPerBeat = 60.0 / score.tempo;
    // A fixed start, counted up for each note rendered, gives the same score the same seeds on
    // every run.
    uint32_t seed = 7;
    for (const Event& event : score.events) {
        const Voice& voice = score.voices.at(event.voice);
        // Worked out from the beat itself rather than by adding up lengths, so rounding does not
        // pile up along the piece.
        auto offset = static_cast<size_t>(std::llround(event.beat * secondsPerBeat * kSampleRate));
        for (size_t layer = 0; layer < voice.layers.size(); ++layer) {
            const Tone& tone = voice.layers[layer];
            std::vector<double> frequencies;
            if (voice.drum) {
                frequencies = {voice.drumFrequencies[layer]};
            } else {
                for (int pitch : event.pitches) frequencies.push_back(midiToFrequency(pitch));
            }
            double length = voice.drum ? voice.drumLength : event.beats * secondsPerBeat * voice.gate;
            // A drum's accent is already in its step character, so the metric accent is kept for
            // pitched notes.
            double velocity = voice.drum ? event.velocity : event.velocity * metricAccent(score, event.beat);
            velocity *= sectionGain(score, event.beat);
            for (double frequency : frequencies) {
                if (voice.detuneCents <= 0.0) {
                    std::vector<float> samples = renderNote(tone, {frequency, length, velocity}, ++seed);
                    dry.add(samples, offset, tone.pan, 1.0);
                    if (tone.effectSend > 0.0) send.add(samples, offset, tone.pan, tone.effectSend);
                    continue;
                }
                for (int side : {-1, 1}) {
                    // Half the detune goes to each side, at 1200 cents to the octave: detune=10
                    // puts the copies 5 cents below and above.
                    double bent = frequency * std::pow(2.0, side * voice.detuneCents / 2400.0);
                    std::vector<float> samples = renderNote(tone, {bent, length, velocity}, ++seed);
                    double pan = tone.pan + side * kUnisonSpread;
                    // Two copies at 0.7071 carry together about the power of one note at full
                    // level.
                    dry.add(samples, offset, pan, 0.7071);
                    if (tone.effectSend > 0.0) send.add(samples, offset, pan, tone.effectSend * 0.7071);
                }
            }
        }
    }
}

// Mixes everything past the loop's end back into its start, so release tails
// and echoes carry over the seam as they would if the tune simply went on.
void wrapInto(std::vector<float>& channel, size_t loopLength) {
    // The remainder lets a tail longer than the loop go round more than once. Targets lie before
    // loopLength and sources from it on, so no sample is read after it was changed. loopLength
    // must not be 0.
    for (size_t i = loopLength; i < channel.size(); ++i) channel[i % loopLength] += channel[i];
    channel.resize(loopLength);
}

// A ping-pong echo. On a loop it runs round the loop several times so that the
// echo at the start already holds what the end of the loop sent into it.
void addEcho(const Score& score, StereoBus& dry, const StereoBus& send, size_t finalLength) {
    if (score.echoBeats <= 0.0 || score.echoLevel <= 0.0 || send.left.empty()) return;
    // The delay is also the size of the ring buffers, so it must be at least one frame. 0.75 beats
    // at tempo 120 are 0.375 s.
    auto delay = std::max<size_t>(1, static_cast<size_t>(score.echoBeats * 60.0 / score.tempo * kSampleRate));
    size_t length = send.left.size();
    int passes = score.loops ? 4 : 1;
    // A loop is run four times over, and just the last round is heard. A one-shot goes on to its
    // final length, so repeats ring on after the input has ended.
    size_t total = score.loops ? length * passes : finalLength;
    std::vector<float> left(delay, 0.0f), right(delay, 0.0f);
    // The writes below have no bounds check of their own, so the dry bus must reach this far.
    dry.ensure(score.loops ? length : total);
    size_t cursor = 0;
    for (size_t i = 0; i < total; ++i) {
        size_t source = score.loops ? i % length : i;
        float inLeft = source < length ? send.left[source] : 0.0f;
        float inRight = source < length ? send.right[source] : 0.0f;
        // Read before the slot is overwritten: it holds what went in exactly `delay` frames ago.
        float outLeft = left[cursor], outRight = right[cursor];
        // Cross feedback makes the repeats bounce between the speakers.
        left[cursor] = float(inRight + outRight * score.echoFeedback);
        // Left goes into right, so a sound on the left is first repeated on the right, then on the
        // left again, weaker by the feedback.
        right[cursor] = float(inLeft + outLeft * score.echoFeedback);
        cursor = (cursor + 1) % delay;
        bool lastPass = !score.loops || i >= length * (passes - 1);
        if (lastPass) {
            dry.left[source] += float(outLeft * score.echoLevel);
            dry.right[source] += float(outRight * score.echoLevel);
        }
    }
}

void fadeTail(StereoBus& bus, double seconds) {
    size_t fade = std::min(bus.left.size(), size_t(seconds * kSampleRate));
    for (size_t i = 0; i < fade; ++i) {
        // Counts back from the end, so the last frame is multiplied by 0 and the gain rises
        // towards 1 further in.
        float gain = float(i) / fade;
        bus.left[bus.left.size() - 1 - i] *= gain;
        bus.right[bus.right.size() - 1 - i] *= gain;
    }
}

std::vector<float> interleaveAndLevel(const StereoBus& bus, double levelDb, bool loops) {
    std::vector<float> out(bus.left.size() * 2);
    for (size_t i = 0; i < bus.left.size(); ++i) {
        out[2 * i] = bus.left[i];
        out[2 * i + 1] = bus.right[i];
    }
    // Measured the way it will be played, with windows and filters going over the seam of a loop.
    Loudness loudness = measureLoudness(out, 2, kSampleRate, loops);
    // A silent piece has no loudness to correct and a peak of 0 to divide by, so it is left as it
    // is.
    if (loudness.integrated > -70.0 && loudness.truePeak > 0.0) {
        // From -24 LUFS to -18 takes 6 dB, a factor of about 2. With a true peak of 0.6 the limit
        // allows just 0.89 / 0.6 = 1.48, so the piece stays quieter than the target.
        double gain = std::pow(10.0, (kMusicLoudnessLufs + levelDb - loudness.integrated) / 20.0);
        gain = std::min(gain, kMusicPeakLimit / loudness.truePeak);
        for (float& s : out) s = float(s * gain);
    }
    return out;
}

bool checkScore(const Score& score, std::string& error) {
    if (score.bars == 0) {
        error = "the score needs 'bars'";
        return false;
    }
    // Covers scores without sections, for which closeSection has nothing to check.
    double loopBeats = double(score.bars) * score.meter;
    for (const auto& [voice, position] : score.notePosition) {
        if (position > loopBeats + 1e-6) {
            error =
                "voice " + voice + " runs " + std::to_string(position - loopBeats) + " beats past the end";
            return false;
        }
    }
    if (score.chordPosition > loopBeats + 1e-6) {
        error = "chords run past the end";
        return false;
    }
    return true;
}

} // namespace

// `out` is written once the score has been read and checked, so a failure leaves the caller's
// track untouched. `error` then holds the path, and the line number when a single line was at
// fault.
bool renderMusic(const std::string& scorePath, MusicTrack& out, std::string& error) {
    std::ifstream file(scorePath);
    if (!file) {
        error = scorePath + ": cannot open";
        return false;
    }
    Score score;
    std::string reason;
    ScoreReader reader(score, reason);
    std::string line;
    int lineNumber = 0;
    while (std::getline(file, line)) {
        ++lineNumber;
        std::vector<std::string> words = splitWords(line);
        // Blank lines are skipped here because readLine looks at the first word unasked.
        if (words.empty()) continue;
        if (!reader.readLine(words)) {
            error = scorePath + ":" + std::to_string(lineNumber) + ": " + reason;
            return false;
        }
    }
    // Both report through `reason`, which the reader holds by reference.
    if (!reader.closeSection() || !checkScore(score, reason)) {
        if (reason.empty()) reason = "bad score";
        error = scorePath + ": " + reason;
        return false;
    }
    expandGrooves(score);

    double loopSeconds = score.bars * score.meter * 60.0 / score.tempo;
    // The bar count and meter are at least 1 and the tempo is bounded, so the length is above 0,
    // as wrapInto needs.
    auto loopLength = static_cast<size_t>(std::llround(loopSeconds * kSampleRate));
    StereoBus dry, send;
    // Fills both buses to the full length first, so silence at the end of the piece is kept.
    dry.ensure(loopLength);
    send.ensure(loopLength);
    renderEvents(score, dry, send);
    if (score.loops) {
        // Comes before the echo, which takes the length of the send bus as the length of the loop.
        wrapInto(dry.left, loopLength);
        wrapInto(dry.right, loopLength);
        wrapInto(send.left, loopLength);
        wrapInto(send.right, loopLength);
    }
    size_t finalLength = score.loops ? loopLength : loopLength + size_t(kOnceTailSeconds * kSampleRate);
    addEcho(score, dry, send, finalLength);
    if (!score.loops) {
        // Pads a track that ended early and cuts one whose tails run on. The fade then ends
        // exactly on the last frame.
        dry.ensure(finalLength);
        dry.left.resize(finalLength);
        dry.right.resize(finalLength);
        fadeTail(dry, kOnceFadeSeconds);
    }
    // Comes last because a fade or echo added after the measurement would change the loudness and
    // peak just set.
    out.samples = interleaveAndLevel(dry, score.levelDb, score.loops);
    out.loops = score.loops;
    // For a track played once this includes the tail, so it is longer than its sections together.
    out.seconds = double(dry.left.size()) / kSampleRate;
    double secondsPerBar = score.meter * 60.0 / score.tempo;
    out.sections.clear();
    for (const Section& section : score.sections)
        out.sections.push_back(
            {section.name, (section.firstBar - 1) * secondsPerBar, section.bars * secondsPerBar});
    return true;
}

} // namespace audio
