/*
 * Turns a text list of sound effects into finished mono sample buffers. The text is parsed to its
 * end first, each header opening a record and each following line adding a layer to it, and
 * rendering starts only if no line failed. An effect is then built by mixing its notes at their
 * start times, adding echo, setting the level and ramping the edges, in that order. The line
 * parsers report a bare reason, and renderEffects puts the path and line number in front.
 */
#include "effects.h"

#include "synth.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace audio {
namespace {

// Every effect is brought to this loudness (of its loudest 50 ms) before its
// own `level`, so no effect jumps out of the mix.
constexpr double kEffectLoudnessDb = -12.0;
// A linear sample value, not dB. It wins over the common loudness, so an effect with sharp peaks
// can end up quieter than its `level` asks.
constexpr double kEffectPeakLimit = 0.85;
constexpr double kEdgeFadeIn = 0.002;
constexpr double kEdgeFadeOut = 0.008;

struct Layer {
    Tone tone;
    Note note;
    // Seconds from the start of the effect. Layers may overlap and come in any order, since the
    // mix grows to fit.
    double start = 0.0;
};

struct EffectDescription {
    std::string name;
    double levelDb = 0.0;
    double echoDelay = 0.0;
    // Gain from one repeat to the next; it stays below 1, so repeats die away.
    double echoFeedback = 0.0;
    int echoRepeats = 0;
    std::vector<Layer> layers;
};

bool parseEffectHeader(const std::vector<std::string>& words, EffectDescription& effect, std::string& error) {
    if (words.size() < 2) {
        error = "effect needs a name";
        return false;
    }
    effect.name = words[1];
    for (size_t i = 2; i < words.size(); ++i) {
        std::string key, value;
        if (!splitKeyValue(words[i], key, value)) {
            error = "expected key=value, got '" + words[i] + "'";
            return false;
        }
        if (key == "level") {
            if (!parseNumber(value, effect.levelDb)) {
                error = "bad level '" + value + "'";
                return false;
            }
        } else if (key == "echo") {
            double delay = 0, feedback = 0, repeats = 0;
            // 0.07:0.35:2 gives a 70 ms delay, a gain of 0.35 and two repeats. All three numbers
            // must be there.
            if (std::sscanf(value.c_str(), "%lf:%lf:%lf", &delay, &feedback, &repeats) != 3 || delay <= 0 ||
                feedback < 0 || feedback >= 1 || repeats < 0 || repeats > 16) {
                error = "echo needs delay:feedback:repeats";
                return false;
            }
            effect.echoDelay = delay;
            effect.echoFeedback = feedback;
            effect.echoRepeats = int(repeats);
        } else {
            error = "unknown effect setting '" + key + "'";
            return false;
        }
    }
    return true;
}

bool parseLayer(const std::vector<std::string>& words, Layer& layer, std::string& error) {
    if (!parseWave(words[0], layer.tone.wave)) {
        error = "unknown wave '" + words[0] + "'";
        return false;
    }
    // Set before the settings are read, so that a setting on the line can replace them.
    layer.tone.release = 0.01;
    layer.tone.sustain = 0.0; // an effect layer with a decay dies away unless told otherwise
    for (size_t i = 1; i < words.size(); ++i) {
        std::string key, value;
        if (!splitKeyValue(words[i], key, value)) {
            error = "expected key=value, got '" + words[i] + "'";
            return false;
        }
        double number = 0.0;
        if (key == "f" || key == "at" || key == "len") {
            // Zero passes here because `at=0` is valid; the check after the loop refuses it for
            // pitch and length.
            if (!parseNumber(value, number) || number < 0) {
                error = "bad number '" + value + "' for " + key;
                return false;
            }
            if (key == "f") layer.note.frequency = number;
            if (key == "at") layer.start = number;
            if (key == "len") layer.note.length = number;
        } else if (!setToneField(layer.tone, key, value, error)) {
            return false;
        }
    }
    if (layer.note.frequency <= 0.0 || layer.note.length <= 0.0) {
        error = "a layer needs f>0 and len>0";
        return false;
    }
    return true;
}

void addEcho(std::vector<float>& samples, const EffectDescription& effect) {
    if (effect.echoRepeats == 0) return;
    auto delay = static_cast<size_t>(effect.echoDelay * kSampleRate);
    // Repeats are made from this copy. Reading from `samples` while adding to it would echo the
    // echoes again.
    std::vector<float> dry = samples;
    samples.resize(dry.size() + delay * effect.echoRepeats, 0.0f);
    double gain = 1.0;
    for (int repeat = 1; repeat <= effect.echoRepeats; ++repeat) {
        // With a feedback of 0.35 the first repeat has gain 0.35 and the second 0.1225.
        gain *= effect.echoFeedback;
        for (size_t i = 0; i < dry.size(); ++i) samples[i + delay * repeat] += float(dry[i] * gain);
    }
}

// Short ramps at both ends: whatever the layers do, the file starts and ends in
// silence.
void fadeEdges(std::vector<float>& samples) {
    // The ramps are cut to the buffer length, so a very short sound is never indexed out of range
    // and an empty one skips both loops.
    size_t fadeIn = std::min(samples.size(), size_t(kEdgeFadeIn * kSampleRate));
    size_t fadeOut = std::min(samples.size(), size_t(kEdgeFadeOut * kSampleRate));
    for (size_t i = 0; i < fadeIn; ++i) samples[i] *= float(i) / fadeIn;
    for (size_t i = 0; i < fadeOut; ++i) samples[samples.size() - 1 - i] *= float(i) / fadeOut;
}

void normalise(std::vector<float>& samples, double levelDb) {
    Levels levels = measure(samples, 1);
    // Silence leaves here, before the divisions by its loudness and peak.
    if (levels.loudestRms <= 0.0) return;
    double gain = std::pow(10.0, (kEffectLoudnessDb + levelDb) / 20.0) / levels.loudestRms;
    // With level=-2 the target is -14 dB, about 0.2. A loudest RMS of 0.1 asks for a gain of 2,
    // but a peak of 0.5 allows only 1.7, so 1.7 is used.
    gain = std::min(gain, kEffectPeakLimit / levels.peak);
    for (float& s : samples) s = float(s * gain);
}

std::vector<float> renderEffect(const EffectDescription& effect, uint32_t seed) {
    std::vector<float> mix;
    for (const Layer& layer : effect.layers) {
        std::vector<float> voice = renderNote(layer.tone, layer.note, seed++);
        auto offset = static_cast<size_t>(layer.start * kSampleRate);
        if (mix.size() < offset + voice.size()) mix.resize(offset + voice.size(), 0.0f);
        for (size_t i = 0; i < voice.size(); ++i) mix[offset + i] += voice[i];
    }
    addEcho(mix, effect);
    // Echo changes both loudness and length, so the level is measured after it and the fade lands
    // on the true end. Fading last can only lower samples, so the peak limit still holds.
    normalise(mix, effect.levelDb);
    fadeEdges(mix);
    return mix;
}

} // namespace

bool renderEffects(const std::string& descriptionPath, std::vector<EffectSound>& out, std::string& error) {
    std::ifstream file(descriptionPath);
    if (!file) {
        error = descriptionPath + ": cannot open";
        return false;
    }
    std::vector<EffectDescription> effects;
    std::string line;
    int lineNumber = 0;
    while (std::getline(file, line)) {
        ++lineNumber;
        std::vector<std::string> words = splitWords(line);
        if (words.empty()) continue;
        std::string reason;
        bool ok = true;
        if (words[0] == "effect") {
            effects.emplace_back();
            ok = parseEffectHeader(words, effects.back(), reason);
        } else if (effects.empty()) {
            ok = false;
            reason = "layer before the first effect";
        } else {
            effects.back().layers.emplace_back();
            ok = parseLayer(words, effects.back().layers.back(), reason);
        }
        if (!ok) {
            error = descriptionPath + ":" + std::to_string(lineNumber) + ": " + reason;
            return false;
        }
    }
    uint32_t seed = 1;
    for (const EffectDescription& effect : effects) {
        // Known only once the next header or the end of the file is reached, so the message names
        // the effect instead of a line. Effects rendered before it are already in `out`.
        if (effect.layers.empty()) {
            error = descriptionPath + ": effect " + effect.name + " has no layers";
            return false;
        }
        out.push_back({effect.name, renderEffect(effect, seed)});
        // The wide step keeps the seeds of later effects the same when a layer is added to this
        // one.
        seed += 1000;
    }
    return true;
}

} // namespace audio
