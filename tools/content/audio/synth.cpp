/*
 * Synthesises single notes as mono samples and supplies the setting parsers, level meter and WAV
 * writer that go with them. renderNote advances an oscillator phase from 0 to 1, runs each sample
 * through the optional low-pass and then high-pass, and scales it by envelope, volume and
 * velocity. Pitch, envelope and cut-off depend only on the time within the note, while phase,
 * filter memory and noise state live inside one call, so notes can be rendered in any order.
 * setToneField fills a Tone from text; its pan and effectSend are not applied by renderNote.
 * measure and writeWav take finished interleaved samples.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <sstream>

namespace audio {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Shortest fades that still keep a note's edges free of clicks.
constexpr double kMinAttack = 0.001;
constexpr double kMinRelease = 0.003;
// Samples between updates of pitch, envelope and filter (about a third of a millisecond).
constexpr size_t kControlInterval = 16;

// Softens the jump of a square or saw edge so high notes do not alias into a
// harsh fizz (polynomial band-limited step).
double polyBlep(double phase, double step) {
    // The correction covers one sample either side of the wrap: it climbs from 0 to 1 just before
    // it and from -1 back to 0 just after. A saw at phase 0 becomes -1 - (-1) = 0, so the jump
    // passes through the middle. A step of 0 enters neither branch, so nothing is divided by zero.
    if (phase < step) {
        double t = phase / step;
        return t + t - t * t - 1.0;
    }
    if (phase > 1.0 - step) {
        double t = (phase - 1.0) / step;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

class NoiseSource {
public:
    // A zero state would stay zero under the shifts and xors, so a zero seed is replaced. Equal
    // seeds give equal sequences.
    explicit NoiseSource(uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
    double next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        // The low 24 bits divided by 2^23 give 0 up to just under 2, so the result runs from -1 to
        // just under 1.
        return (state_ & 0xffffff) / double(0x800000) - 1.0;
    }

private:
    uint32_t state_;
};

// Gives the share of the remaining distance a one-pole filter covers per sample. A cut-off of 1000
// Hz gives 1 - exp(-0.1425), about 0.133.
double filterCoefficient(double cutoff) {
    double limited = std::min(cutoff, kSampleRate * 0.45);
    return 1.0 - std::exp(-kTwoPi * limited / kSampleRate);
}

double envelopeHeld(const Tone& tone, double t) {
    double attack = std::max(tone.attack, kMinAttack);
    if (t < attack) return t / attack;
    if (tone.decay <= 0.0) return 1.0;
    // With sustain 0.6 and decay 0.2, the level 0.2 s after the attack is 0.6 + 0.4 * 0.368, about
    // 0.75.
    return tone.sustain + (1.0 - tone.sustain) * std::exp(-(t - attack) / tone.decay);
}

double envelopeAt(const Tone& tone, double t, double length, double release) {
    if (t < length) return envelopeHeld(tone, t);
    double released = (t - length) / release;
    if (released >= 1.0) return 0.0;
    // The fade starts from the level reached at the note's end, not from full level. A note of
    // 0.01 s with an attack of 0.02 s releases from 0.5, without a jump.
    return envelopeHeld(tone, length) * (1.0 - released);
}

// Sweep, arpeggio and vibrato each multiply the frequency, so they combine freely. The sweep is
// even in pitch: from 440 to 110 Hz it passes 220 Hz halfway, then stays at the target once its
// time is up. A sweep needs a non-zero note frequency, which is the divisor.
double frequencyAt(const Tone& tone, const Note& note, double t) {
    double f = note.frequency;
    if (tone.sweepTo > 0.0) {
        double sweepTime = tone.sweepTime > 0.0 ? tone.sweepTime : note.length;
        double k = std::min(t / sweepTime, 1.0);
        f *= std::pow(tone.sweepTo / note.frequency, k);
    }
    if (!tone.arpeggio.empty() && tone.arpeggioStep > 0.0) {
        // With offsets 0:4:7 and a step of 0.05, t = 0.12 gives index 2, seven semitones up.
        auto index = static_cast<size_t>(t / tone.arpeggioStep) % tone.arpeggio.size();
        f *= std::pow(2.0, tone.arpeggio[index] / 12.0);
    }
    if (tone.vibratoDepth > 0.0 && tone.vibratoRate > 0.0) {
        double fadeIn = tone.vibratoDelay > 0.0 ? std::min(t / tone.vibratoDelay, 1.0) : 1.0;
        double bend = tone.vibratoDepth * fadeIn * std::sin(kTwoPi * tone.vibratoRate * t);
        f *= std::pow(2.0, bend / 12.0);
    }
    return f;
}

} // namespace

// Note 69 is A at 440 Hz, and each 12 notes double it; note 60 gives about 261.6 Hz.
double midiToFrequency(double midiNote) {
    return 440.0 * std::pow(2.0, (midiNote - 69.0) / 12.0);
}

std::vector<float> renderNote(const Tone& tone, const Note& note, uint32_t noiseSeed) {
    double release = std::max(tone.release, kMinRelease);
    double total = note.length + release;
    // The buffer includes the release: a length of 0.5 s with a release of 0.25 s gives 33075
    // samples.
    auto count = static_cast<size_t>(std::ceil(total * kSampleRate));
    std::vector<float> out(count);

    NoiseSource noise(noiseSeed);
    double phase = 0.0;
    double heldNoise = noise.next();
    double low1 = 0.0, low2 = 0.0, highState = 0.0;
    double startCut = tone.lowpass;
    double endCut = tone.lowpassEnd > 0.0 ? tone.lowpassEnd : tone.lowpass;
    bool cutMoves = endCut != startCut;
    double fixedCoefficient = startCut > 0.0 ? filterCoefficient(startCut) : 0.0;
    double highCoefficient = tone.highpass > 0.0 ? filterCoefficient(tone.highpass) : 0.0;
    // A pulse that is not half wide has a non-zero mean. At duty 0.25 it is 0.25 - 0.75 = -0.5,
    // and removing it leaves levels of 1.5 and -0.5.
    double dcOffset = tone.wave == Wave::Square ? 2.0 * tone.duty - 1.0 : 0.0;

    double step = 0.0, envelopeStart = 0.0, envelopeEnd = 0.0, lowCoefficient = fixedCoefficient;
    for (size_t i = 0; i < count; ++i) {
        double t = double(i) / kSampleRate;
        size_t withinBlock = i % kControlInterval;
        if (withinBlock == 0) {
            // Pitch, envelope and filter move slowly: they are worked out once
            // per block, the envelope interpolated in between.
            double blockEnd = double(i + kControlInterval) / kSampleRate;
            // The cap at half a cycle per sample keeps the two polyBlep zones from overlapping and
            // lets a single subtraction wrap the phase below.
            step = std::min(frequencyAt(tone, note, t) / kSampleRate, 0.5);
            envelopeStart = envelopeAt(tone, t, note.length, release);
            // The end value is taken at the next block's start time, so successive envelope
            // segments join without a step.
            envelopeEnd = envelopeAt(tone, blockEnd, note.length, release);
            // The cut-off glides evenly in pitch over the note and its release: from 4000 to 1000
            // Hz it is 2000 Hz halfway.
            if (cutMoves)
                lowCoefficient = filterCoefficient(startCut * std::pow(endCut / startCut, t / total));
        }
        double sample = 0.0;
        switch (tone.wave) {
        case Wave::Sine:
            sample = std::sin(kTwoPi * phase);
            break;
        case Wave::Triangle:
            sample = 1.0 - 4.0 * std::abs(phase - 0.5);
            break;
        case Wave::Saw:
            sample = 2.0 * phase - 1.0 - polyBlep(phase, step);
            break;
        case Wave::Square: {
            // This is the phase counted from the falling edge, so it is 0 where phase equals duty.
            // The falling edge takes the opposite correction to the rising one at the wrap.
            double shifted = std::fmod(phase + 1.0 - tone.duty, 1.0);
            sample = (phase < tone.duty ? 1.0 : -1.0) + polyBlep(phase, step) - polyBlep(shifted, step);
            sample -= dcOffset;
            break;
        }
        case Wave::Noise:
            // A value is held for a whole oscillator cycle, so the note's frequency sets how
            // coarse the noise is: 4410 Hz holds each value for about 10 samples.
            sample = heldNoise;
            break;
        }
        phase += step;
        if (phase >= 1.0) {
            // Keeping the fraction past 1 preserves the pitch; resetting to 0 would lengthen each
            // cycle to whole samples.
            phase -= 1.0;
            heldNoise = noise.next();
        }

        if (startCut > 0.0) {
            double a = lowCoefficient;
            // Two equal one-pole stages in series give the steeper slope of the two-pole filter.
            low1 += a * (sample - low1);
            low2 += a * (low1 - low2);
            sample = low2;
        }
        if (highCoefficient > 0.0) {
            // The high-pass tracks the slow part of the signal and subtracts it.
            highState += highCoefficient * (sample - highState);
            sample -= highState;
        }
        double envelope =
            envelopeStart + (envelopeEnd - envelopeStart) * double(withinBlock) / kControlInterval;
        double level = envelope * tone.volume * note.velocity;
        out[i] = static_cast<float>(sample * level);
    }
    return out;
}

bool parseWave(const std::string& name, Wave& wave) {
    static const std::map<std::string, Wave> names = {{"sine", Wave::Sine},
                                                      {"square", Wave::Square},
                                                      {"triangle", Wave::Triangle},
                                                      {"saw", Wave::Saw},
                                                      {"noise", Wave::Noise}};
    auto found = names.find(name);
    if (found == names.end()) return false;
    wave = found->second;
    return true;
}

bool parseNumber(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    // The whole text must be consumed, so "12abc" fails, as do "inf" and "nan". By then `out` has
    // already been overwritten, so callers must use it only on success.
    return end && *end == '\0' && std::isfinite(out);
}

bool splitKeyValue(const std::string& word, std::string& key, std::string& value) {
    // Only the first '=' splits, so "a=b=c" gives "a" and "b=c". Either half may come out empty.
    auto equals = word.find('=');
    if (equals == std::string::npos) return false;
    key = word.substr(0, equals);
    value = word.substr(equals + 1);
    return true;
}

namespace {

// Reads "a:b:c" into numbers.
bool parseNumberList(const std::string& text, std::vector<double>& out) {
    out.clear();
    std::stringstream parts(text);
    std::string item;
    // "0:4:7" gives three numbers, while "0::7" fails on its empty item.
    while (std::getline(parts, item, ':')) {
        double value = 0.0;
        if (!parseNumber(item, value)) return false;
        out.push_back(value);
    }
    return !out.empty();
}

} // namespace

// Each failure returns before the tone is touched, so a rejected word leaves it as it was.
bool setToneField(Tone& tone, const std::string& key, const std::string& value, std::string& error) {
    if (key == "wave") {
        if (parseWave(value, tone.wave)) return true;
        error = "unknown wave '" + value + "'";
        return false;
    }
    if (key == "arp" || key == "vib") {
        std::vector<double> numbers;
        if (!parseNumberList(value, numbers)) {
            error = "bad list '" + value + "' for " + key;
            return false;
        }
        if (key == "arp") {
            tone.arpeggio = numbers;
            return true;
        }
        if (numbers.size() < 2) {
            error = "vib needs rate:depth[:delay]";
            return false;
        }
        tone.vibratoRate = numbers[0];
        tone.vibratoDepth = numbers[1];
        tone.vibratoDelay = numbers.size() > 2 ? numbers[2] : 0.0;
        return true;
    }
    // A numeric setting needs only a row here; the shared code below parses and stores it.
    static const std::map<std::string, double Tone::*> numericFields = {
        {"duty", &Tone::duty},         {"a", &Tone::attack},     {"d", &Tone::decay},
        {"s", &Tone::sustain},         {"r", &Tone::release},    {"vol", &Tone::volume},
        {"pan", &Tone::pan},           {"lp", &Tone::lowpass},   {"lpto", &Tone::lowpassEnd},
        {"hp", &Tone::highpass},       {"to", &Tone::sweepTo},   {"sweep", &Tone::sweepTime},
        {"step", &Tone::arpeggioStep}, {"fx", &Tone::effectSend}};
    auto field = numericFields.find(key);
    if (field == numericFields.end()) {
        error = "unknown setting '" + key + "'";
        return false;
    }
    double number = 0.0;
    // The floor of -1 applies to the whole table and lets pan reach full left. Values of arp, such
    // as -12, take the list path above and are not bound by it.
    if (!parseNumber(value, number) || number < -1.0) {
        error = "bad number '" + value + "' for " + key;
        return false;
    }
    tone.*(field->second) = number;
    return true;
}

Levels measure(const std::vector<float>& interleaved, int channels) {
    Levels levels;
    if (interleaved.empty()) return levels;
    double sum = 0.0;
    for (float s : interleaved) {
        levels.peak = std::max(levels.peak, double(std::abs(s)));
        sum += double(s) * s;
    }
    levels.rms = std::sqrt(sum / interleaved.size());

    // For stereo this is 2205 frames * 2 = 4410 values. `channels` must be at least 1, since the
    // window is a divisor below.
    size_t window = size_t(0.05 * kSampleRate) * channels;
    window = std::min(window, interleaved.size());
    double windowSum = 0.0;
    for (size_t i = 0; i < interleaved.size(); ++i) {
        windowSum += double(interleaved[i]) * interleaved[i];
        // The sum slides along, adding the newest square and dropping the one that left, so the
        // cost does not grow with the window.
        if (i >= window) windowSum -= double(interleaved[i - window]) * interleaved[i - window];
        // Partly filled windows are skipped. Rounding in the running sum can leave it slightly
        // below zero, which the inner max keeps out of the square root.
        if (i + 1 >= window)
            levels.loudestRms = std::max(levels.loudestRms, std::sqrt(std::max(windowSum, 0.0) / window));
    }
    return levels;
}

double toDecibels(double level) {
    // The floor meets the formula, as 1e-9 is exactly -180 dB, and silence never reaches the
    // logarithm. A level of 0.5 gives about -6 dB.
    return level > 1e-9 ? 20.0 * std::log10(level) : -180.0;
}

namespace {

void putLittleEndian(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

} // namespace

bool writeWav(const std::string& path, const std::vector<float>& interleaved, int channels) {
    constexpr int kBytesPerSample = 2;
    uint32_t dataBytes = static_cast<uint32_t>(interleaved.size() * kBytesPerSample);
    std::string bytes;
    bytes.reserve(44 + dataBytes);
    bytes += "RIFF";
    // The size field leaves out its own 4 bytes and the 4 of "RIFF" before it, hence 36 rather
    // than 44. Sizes are 32-bit, which limits how much data a file can hold.
    putLittleEndian(bytes, 36 + dataBytes, 4);
    bytes += "WAVEfmt ";
    putLittleEndian(bytes, 16, 4);
    putLittleEndian(bytes, 1, 2); // PCM
    putLittleEndian(bytes, channels, 2);
    putLittleEndian(bytes, kSampleRate, 4);
    putLittleEndian(bytes, kSampleRate * channels * kBytesPerSample, 4);
    putLittleEndian(bytes, channels * kBytesPerSample, 2);
    putLittleEndian(bytes, 16, 2);
    bytes += "data";
    putLittleEndian(bytes, dataBytes, 4);
    for (float s : interleaved) {
        double clamped = std::clamp(double(s), -1.0, 1.0);
        // Clamping first keeps the result within 16 bits. Full scale maps to 32767 and -32767, so
        // both polarities scale alike.
        auto value = static_cast<int16_t>(std::lround(clamped * 32767.0));
        putLittleEndian(bytes, static_cast<uint16_t>(value), 2);
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first so that the file is closed even after a short write; it can also report
    // errors from flushing buffered data.
    return std::fclose(file) == 0 && written;
}

std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::stringstream stream(line);
    std::string word;
    while (stream >> word) {
        // Only a '#' at the start of a word opens a comment, so a note such as F#5 survives.
        if (word[0] == '#') break;
        words.push_back(word);
    }
    return words;
}

} // namespace audio
