// Music: a small text score rendered to a stereo loop.
//
//   tempo 132                 quarter notes per minute
//   meter 4                   quarter notes per bar
//   bars 16                   length of the loop
//   loop yes|no               a loop wraps its tails round to the start
//   echo 0.75 0.3 0.25        delay in beats, feedback, level of the echo
//   level -1                  dB from the common music loudness
//   voice lead wave=square duty=0.25 a=0.01 d=0.2 s=0.6 r=0.08 vol=0.3 pan=0.1
//   voice kick drum=kick vol=0.8
//   define A E5:8 G5 C6:4     a phrase, used as $A
//   notes lead $A | D5:2. r:4 |
//   chords C:1 | Am:2 F:2 |
//   groove bass bars=1-16 oct=2 1.5.8.5.
//   section B bars=8 gain=-6 to=0   a part of the piece (instead of 'bars')
//   section A2 bars=16 copy=A shift=2 drop=lead
//
// Notes are a pitch (C4, F#5, Bb3; several joined by '+'), 'r' for a rest or
// '_' to hold the previous note, with an optional length after ':' (4 quarter,
// 8 eighth, 12 triplet eighth, '.' dotted, '+' adds lengths); without one the
// previous length is kept. '|' checks that a bar ends there.
//
// A groove is one bar of steps played over the chords: 1 3 5 7 chord tones
// (1 is the slash bass when the chord has one), 8 9 0 root, third and fifth an
// octave up, c the whole chord, '-' holds, '.' is silence; on a drum voice x, X
// (accent) and o (soft) strike. Later grooves for the same bars replace earlier ones.
//
// Sections follow one another; the piece is their bars. In a section every
// voice, the chords and the groove bars start at its first bar. gain and to
// are its level in dB at its start and end. copy repeats an earlier section's
// notes, chords and grooves (shifted by semitones, without the dropped
// voices), and more notes may be laid over it. A voice with detune=CENTS
// sounds as two copies that far apart, spread left and right (for pads).
#pragma once

#include <string>
#include <vector>

namespace audio {

struct MusicSection {
    std::string name;
    double startSeconds = 0.0;
    double seconds = 0.0;
};

struct MusicTrack {
    std::vector<float> samples; // interleaved stereo
    bool loops = true;
    double seconds = 0.0;
    std::vector<MusicSection> sections; // empty when the score has none
};

bool renderMusic(const std::string& scorePath, MusicTrack& out, std::string& error);

} // namespace audio
