// The small synthesiser behind every sound effect and music track: band-limited
// oscillators, a simple envelope, gentle filters, and WAV output.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace audio {

constexpr int kSampleRate = 44100;

enum class Wave { Sine, Square, Triangle, Saw, Noise };

// How one voice sounds. Times are seconds, levels 0..1, frequencies Hz.
struct Tone {
    Wave wave = Wave::Square;
    double duty = 0.5;     // pulse width of the square wave
    double attack = 0.005; // linear rise to full level
    double decay = 0.0;    // time constant of the fall towards `sustain`; 0 holds full level
    double sustain = 1.0;  // level the decay settles at
    double release = 0.02; // linear fade to silence after the note ends
    double volume = 0.5;
    double pan = 0.0;        // -1 left .. 1 right (music only)
    double lowpass = 0.0;    // two-pole low-pass cut-off at the start; 0 = open
    double lowpassEnd = 0.0; // cut-off at the end of the note; 0 = same as start
    double highpass = 0.0;   // one-pole high-pass cut-off; 0 = none
    double vibratoRate = 0.0;
    double vibratoDepth = 0.0;    // semitones
    double vibratoDelay = 0.0;    // vibrato fades in over this time
    double sweepTo = 0.0;         // end frequency of a pitch sweep; 0 = none
    double sweepTime = 0.0;       // how long the sweep takes; 0 = the whole note
    std::vector<double> arpeggio; // semitone offsets cycled every `arpeggioStep`
    double arpeggioStep = 0.0;
    double effectSend = 0.0; // share sent to the music's echo
};

// One note: a tone at a pitch, held for `length` seconds, then released.
struct Note {
    double frequency = 440.0;
    double length = 0.1;
    double velocity = 1.0;
};

// Renders a note (attack to end of release) into mono samples.
std::vector<float> renderNote(const Tone& tone, const Note& note, uint32_t noiseSeed);

// Sets a tone field from a `key=value` word; returns false for an unknown key
// or a value that does not parse, with a reason in `error`.
bool setToneField(Tone& tone, const std::string& key, const std::string& value, std::string& error);
bool parseWave(const std::string& name, Wave& wave);

double midiToFrequency(double midiNote);

struct Levels {
    double peak = 0.0;       // largest absolute sample, 0..1
    double rms = 0.0;        // over the whole sound
    double loudestRms = 0.0; // of the loudest 50 ms window
};
Levels measure(const std::vector<float>& interleaved, int channels);
double toDecibels(double level);

// Writes 16-bit PCM, clamping to full scale.
bool writeWav(const std::string& path, const std::vector<float>& interleaved, int channels);

// Splits a line into words, dropping a trailing `#` comment.
std::vector<std::string> splitWords(const std::string& line);
// Parses "key=value" into its halves; false when there is no '='.
bool splitKeyValue(const std::string& word, std::string& key, std::string& value);
bool parseNumber(const std::string& text, double& out);

} // namespace audio
