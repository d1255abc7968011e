// Measures sound files as a listener hears them: loudness, loudness range,
// peaks and silent runs of WAV files, or of a raw recording of the game's
// output (stereo at 44100 Hz, as SDL's disk audio driver writes it: the game
// mixes in 32-bit float, --raw reads 16-bit samples).
//
//   audio_meter [--loop] [--seconds] FILE.wav ...
//   audio_meter --float|--raw [--seconds] RECORDING
//
// --loop measures a file as a loop (its windows wrap round); --seconds also
// prints the short-term loudness and peak of every second.
#include "loudness.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kRawRate = 44100;
constexpr int kRawChannels = 2;

struct Sound {
    int channels = 0;
    int rate = 0;
    std::vector<float> samples;
};

// Starts at the highest byte and shifts it up, so the bytes 34 12 (hex) become 0x1234. Four bytes
// are the most that fit the result.
uint32_t littleEndian(const std::vector<uint8_t>& bytes, size_t at, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[at + i];
    return value;
}

void appendPcm16(const std::vector<uint8_t>& bytes, size_t from, size_t count, std::vector<float>& out) {
    // Both the stated size and the real end of the bytes bound the loop, so a cut-off file yields
    // the samples it has and an odd last byte is dropped. The cast to int16_t restores the sign:
    // FFFF (hex) is -1, not 65535.
    for (size_t i = from; i + 1 < from + count && i + 1 < bytes.size(); i += 2)
        out.push_back(float(int16_t(littleEndian(bytes, i, 2))) / 32768.0f);
}

enum class Input { Wav, Raw16, RawFloat };

bool readSound(const std::string& path, Input input, Sound& sound) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (input != Input::Wav) {
        // A raw recording has no header to ask, so its format is fixed here.
        sound.channels = kRawChannels;
        sound.rate = kRawRate;
        if (input == Input::Raw16) {
            appendPcm16(bytes, 0, bytes.size(), sound.samples);
        } else {
            // The division leaves out up to three trailing bytes that make no whole float.
            sound.samples.resize(bytes.size() / sizeof(float));
            std::memcpy(sound.samples.data(), bytes.data(), sound.samples.size() * sizeof(float));
        }
        return true;
    }
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0) return false;
    size_t at = 12;
    // Walks the chunks, which start with a four-letter name and a four-byte size, and steps over
    // names it has no use for. Samples are stored without looking at the format, so the data may
    // come before it.
    while (at + 8 <= bytes.size()) {
        uint32_t size = littleEndian(bytes, at + 4, 4);
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0) {
            sound.channels = int(littleEndian(bytes, at + 10, 2));
            sound.rate = int(littleEndian(bytes, at + 12, 4));
        } else if (std::memcmp(&bytes[at], "data", 4) == 0) {
            appendPcm16(bytes, at + 8, size, sound.samples);
        }
        // Chunk bodies are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14 bytes.
        at += 8 + size + (size & 1);
    }
    // Both are still 0 if no format chunk was found. The caller divides by them, so zero must
    // count as a failed read.
    return sound.channels > 0 && sound.rate > 0;
}

double decibels(double level) {
    // The floor keeps the logarithm finite: digital silence prints as -180 dB.
    return 20.0 * std::log10(std::max(level, 1e-9));
}

void printSeconds(const Sound& sound, bool loops) {
    std::vector<double> shortTerm =
        audio::shortTermLoudness(sound.samples, sound.channels, sound.rate, loops, 1.0);
    size_t frames = sound.samples.size() / sound.channels;
    for (size_t second = 0; second * sound.rate < frames; ++second) {
        double peak = 0.0;
        size_t end = std::min(frames, (second + 1) * sound.rate);
        for (size_t i = second * sound.rate * sound.channels; i < end * sound.channels; ++i)
            peak = std::max(peak, double(std::abs(sound.samples[i])));
        // The windows look 3 s ahead from their second. A one-shot of 10 s has 8 of them, so
        // seconds 8 and 9 have no full window and show -70.
        double level = second < shortTerm.size() ? shortTerm[second] : -70.0;
        std::printf("    %4zu s  short-term %6.1f LUFS  peak %6.1f dBFS\n", second, level, decibels(peak));
    }
}

} // namespace

int main(int argc, char** argv) {
    Input input = Input::Wav;
    bool loops = false, seconds = false;
    int status = 0;
    // Words are taken in order, so an option holds for the files named after it and not for those
    // before.
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        if (word == "--raw") {
            input = Input::Raw16;
        } else if (word == "--float") {
            input = Input::RawFloat;
        } else if (word == "--loop") {
            loops = true;
        } else if (word == "--seconds") {
            seconds = true;
        } else {
            Sound sound;
            if (!readSound(word, input, sound)) {
                std::fprintf(stderr, "audio_meter: cannot read %s\n", word.c_str());
                // One unreadable file does not stop the rest; it shows in the exit status at the
                // end.
                status = 1;
                continue;
            }
            audio::Loudness l = audio::measureLoudness(sound.samples, sound.channels, sound.rate, loops);
            double length = double(sound.samples.size()) / sound.channels / sound.rate;
            std::printf("%s: %.2f s  %.1f LUFS  range %.1f LU  loudest 3 s %.1f  loudest 400 ms %.1f  "
                        "peak %.2f dBFS  true peak %.2f dBTP  longest silence %.2f s\n",
                        word.c_str(), length, l.integrated, l.range, l.loudestShortTerm, l.loudestMomentary,
                        decibels(l.samplePeak), decibels(l.truePeak), l.longestSilence);
            if (seconds) printSeconds(sound, loops);
        }
    }
    return status;
}
