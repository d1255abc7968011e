// Writes every sound effect (WAV) and music track (MP3, encoded by lame) of
// the game into its sound folder.
//
//   gen_audio <effects.txt> <music folder> <sound folder> <work folder> [lame program]
#include "effects.h"
#include "loudness.h"
#include "music.h"
#include "synth.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Rendering and encoding take most of the build's time for sound; at least
// two pieces at once, up to four where there are more processors (each
// holds a few hundred MB while it renders).
int encoderThreads() {
    // The processor count may be reported as 0 when it is unknown; the clamp turns that into 2. A
    // count of 3 stays 3, and 16 becomes 4.
    return std::clamp(int(std::thread::hardware_concurrency()), 2, 4);
}

// Set at most once, in main before the worker threads start, so they can read it without a lock.
std::string lameProgram = "lame";

// Keeps the lines of different tracks from mixing. While workers run, it must be held for printing
// to either stream.
std::mutex printLock;

void printLevels(const std::string& name, const audio::Levels& levels, double seconds) {
    std::lock_guard<std::mutex> guard(printLock);
    std::printf("  %-22s %6.2f s  peak %6.1f dB  rms %6.1f dB  loudest %6.1f dB\n", name.c_str(), seconds,
                audio::toDecibels(levels.peak), audio::toDecibels(levels.rms),
                audio::toDecibels(levels.loudestRms));
}

// Wraps a text in single quotes so that the shell takes spaces and special characters literally. A
// quote inside closes the string, adds an escaped quote and opens it again: it's becomes
// 'it'\''s'.
std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs before any worker exists, so its own messages need no lock. It stops at the first effect
// that cannot be written; the files before it stay in place.
bool writeEffects(const fs::path& description, const fs::path& soundFolder) {
    std::vector<audio::EffectSound> effects;
    std::string error;
    if (!audio::renderEffects(description.string(), effects, error)) {
        std::fprintf(stderr, "gen_audio: %s\n", error.c_str());
        return false;
    }
    std::printf("gen_audio: %zu effects\n", effects.size());
    for (const audio::EffectSound& effect : effects) {
        fs::path path = soundFolder / (effect.name + ".wav");
        if (!audio::writeWav(path.string(), effect.samples, 1)) {
            std::fprintf(stderr, "gen_audio: cannot write %s\n", path.c_str());
            return false;
        }
        printLevels(effect.name, audio::measure(effect.samples, 1),
                    double(effect.samples.size()) / audio::kSampleRate);
    }
    return true;
}

// Takes one score from text to MP3: render, write a WAV into the work folder, let lame encode it,
// then print the measurements. It runs on several threads at once; the files do not clash because
// each score has its own stem.
bool makeTrack(const fs::path& score, const fs::path& soundFolder, const fs::path& workFolder) {
    audio::MusicTrack track;
    std::string error;
    if (!audio::renderMusic(score.string(), track, error)) {
        std::lock_guard<std::mutex> guard(printLock);
        std::fprintf(stderr, "gen_audio: %s\n", error.c_str());
        return false;
    }
    std::string name = score.stem().string();
    fs::path wav = workFolder / (name + ".wav");
    fs::path mp3 = soundFolder / (name + ".mp3");
    if (!audio::writeWav(wav.string(), track.samples, 2)) {
        std::lock_guard<std::mutex> guard(printLock);
        std::fprintf(stderr, "gen_audio: cannot write %s\n", wav.c_str());
        return false;
    }
    std::string command = shellQuoted(lameProgram) + " --silent -b 128 " + shellQuoted(wav.string()) + " " +
                          shellQuoted(mp3.string());
    // Waits for lame to finish. Any result but 0 counts as a failure, including a program that
    // could not be started.
    if (std::system(command.c_str()) != 0) {
        std::lock_guard<std::mutex> guard(printLock);
        std::fprintf(stderr, "gen_audio: lame failed on %s\n", wav.c_str());
        return false;
    }
    // Measures the rendered samples, not the encoded MP3. This is done before taking the lock, so
    // other tracks can print meanwhile.
    audio::Loudness loudness = audio::measureLoudness(track.samples, 2, audio::kSampleRate, track.loops);
    // Held to the end of the function, so that the line with the sections directly follows the
    // line of its track.
    std::lock_guard<std::mutex> guard(printLock);
    std::printf("  %-22s %6.2f s  %6.1f LUFS  range %4.1f LU  true peak %6.1f dB  longest silence %.2f s\n",
                (name + (track.loops ? "" : " (once)")).c_str(), track.seconds, loudness.integrated,
                loudness.range, audio::toDecibels(loudness.truePeak), loudness.longestSilence);
    // Each section's own loudness shows the form: a quieter passage, a swell.
    std::string form;
    for (const audio::MusicSection& section : track.sections) {
        // Samples alternate left and right, so a position in time is doubled. Cutting to a whole
        // number before doubling keeps the index even, on a left sample: at 44100 samples a
        // second, 1.5 s gives 66150 and then 132300.
        auto first = size_t(section.startSeconds * audio::kSampleRate) * 2;
        auto last = std::min(track.samples.size(), first + size_t(section.seconds * audio::kSampleRate) * 2);
        // Skips a section that is empty or starts beyond the end, where the range below would run
        // backwards.
        if (first >= last) continue;
        std::vector<float> part(track.samples.begin() + long(first), track.samples.begin() + long(last));
        char text[64];
        std::snprintf(text, sizeof text, " %s %.0fs %.1f", section.name.c_str(), section.seconds,
                      audio::measureLoudness(part, 2, audio::kSampleRate, false).integrated);
        form += text;
    }
    if (!form.empty()) std::printf("  %-22s sections (length, LUFS):%s\n", "", form.c_str());
    return true;
}

bool writeMusic(const fs::path& musicFolder, const fs::path& soundFolder, const fs::path& workFolder) {
    std::vector<fs::path> scores;
    for (const auto& entry : fs::directory_iterator(musicFolder))
        if (entry.path().extension() == ".txt") scores.push_back(entry.path());
    // A folder is listed in no fixed order; sorting makes the tracks start in the same order each
    // time.
    std::sort(scores.begin(), scores.end());
    std::printf("gen_audio: %zu music tracks\n", scores.size());

    std::atomic<size_t> next{0};
    std::atomic<bool> allGood{true};
    // Each worker takes the next free index until none is left, so a long track does not hold up
    // the others. The atomic increment hands each index to one worker only. A failed track clears
    // the flag, and the remaining tracks are still made.
    auto worker = [&] {
        for (size_t i = next++; i < scores.size(); i = next++)
            if (!makeTrack(scores[i], soundFolder, workFolder)) allGood = false;
    };
    std::vector<std::thread> workers;
    for (int i = 0; i < encoderThreads(); ++i) workers.emplace_back(worker);
    // The workers use the local variables of this function by reference, so all of them must end
    // before it returns.
    for (std::thread& thread : workers) thread.join();
    return allGood;
}

} // namespace

// Returns 2 for wrong arguments, 1 if an effect or track failed, and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr,
                     "usage: gen_audio <effects.txt> <music folder> <sound folder> <work folder> [lame]\n");
        return 2;
    }
    if (argc == 6) lameProgram = argv[5];
    fs::path soundFolder = argv[3], workFolder = argv[4];
    // An error here is not reported at once; without the folder, writing the first file fails and
    // names the path.
    std::error_code ignored;
    fs::create_directories(soundFolder, ignored);
    fs::create_directories(workFolder, ignored);
    bool ok = writeEffects(argv[1], soundFolder);
    // The call stands before the && so that the music is made even when the effects failed.
    ok = writeMusic(argv[2], soundFolder, workFolder) && ok;
    return ok ? 0 : 1;
}
