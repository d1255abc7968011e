// Sound effects: read from a text description and rendered to mono samples.
//
// The description is a list of effects, each followed by its layers:
//
//   effect se_ok level=-2 echo=0.07:0.35:2
//     square f=880 at=0 len=0.05 d=0.04 s=0 duty=0.25 lp=5000
//
// A layer names a wave, then its pitch (`f`, sweeping to `to`), when it starts
// (`at`), how long it is held (`len`) and any tone setting (see synth.h).
// `level` lifts or lowers the effect in dB from the common loudness; `echo`
// adds delay:feedback:repeats copies.
#pragma once

#include <string>
#include <vector>

namespace audio {

struct EffectSound {
    std::string name; // file name without ".wav"
    std::vector<float> samples;
};

// Parses and renders every effect; false with a message naming the line on a
// fault in the description.
bool renderEffects(const std::string& descriptionPath, std::vector<EffectSound>& out, std::string& error);

} // namespace audio
