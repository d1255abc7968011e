// Writes small test tones as 16-bit PCM WAV files.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

// A square wave of the given length, mono, 44.1 kHz, at amplitude.
inline bool writeSquareWav(const std::string& nativePath, int milliseconds, int amplitude = 12000,
                           int frequency = 440) {
    constexpr uint32_t rate = 44100;
    // Multiplying before dividing keeps the fraction of a second: 10 ms gives 441000 / 1000 = 441
    // frames.
    uint32_t frames = rate * static_cast<uint32_t>(milliseconds) / 1000;
    std::vector<int16_t> samples(frames);
    // Whole frames only: 440 Hz gives 44100 / 880 = 50, a tone of 441 Hz. The frequency must lie
    // between 1 and 22050, or this becomes zero and the loop divides by it.
    uint32_t halfPeriod = rate / (2 * static_cast<uint32_t>(frequency));
    for (uint32_t i = 0; i < frames; ++i)
        samples[i] = static_cast<int16_t>((i / halfPeriod) % 2 ? -amplitude : amplitude);

    auto le32 = [](std::ofstream& out, uint32_t v) {
        for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto le16 = [](std::ofstream& out, uint16_t v) {
        out.put(static_cast<char>(v & 0xFF));
        out.put(static_cast<char>(v >> 8));
    };
    std::ofstream out(nativePath, std::ios::binary);
    uint32_t dataBytes = frames * 2;
    out.write("RIFF", 4);
    // The RIFF size leaves out its own eight leading bytes: 441 frames make 882 data bytes, so 918
    // here.
    le32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    le32(out, 16);
    le16(out, 1); // PCM
    le16(out, 1); // mono
    le32(out, rate);
    le32(out, rate * 2);
    le16(out, 2);
    le16(out, 16);
    out.write("data", 4);
    le32(out, dataBytes);
    out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(dataBytes));
    return static_cast<bool>(out);
}
