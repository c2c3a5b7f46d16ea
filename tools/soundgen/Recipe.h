// A sound recipe after reading: plain voices on a timeline plus the finishing steps.
// Sequences and scattered repeats in the file are expanded into voices by the reader,
// so the synthesiser only ever sees single notes.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace Soundgen {

inline constexpr int kSampleRate = 44100;

enum class Wave { Sine, Square, Triangle, Saw, Noise };

// Times in seconds, levels 0..1. Attack rises linearly; decay and release fall on a
// quadratic curve, which sounds closer to a struck or plucked body than a straight line.
struct Envelope {
    double attack = 0.005;
    double decay = 0.0;
    double sustain = 1.0;
    double release = 0.02;
};

// Pitch slides exponentially from the voice's frequency to `to` over `time` seconds.
struct Glide {
    double to = 0.0;
    double time = 0.0;
};

struct Tremolo {
    double rate = 0.0;   // Hz
    double depth = 0.0;  // 0..1, share of the level taken away at the trough
};

struct Vibrato {
    double rate = 0.0;   // Hz
    double cents = 0.0;  // peak pitch deviation
};

struct Voice {
    Wave wave = Wave::Sine;
    double frequency = 440.0;  // unused by noise
    std::optional<Glide> glide;
    Envelope envelope;
    double gain = 1.0;
    double start = 0.0;
    double duration = 0.0;  // time the note is held; the release follows it
    double pan = 0.0;       // -1 left .. 1 right, stereo only
    std::optional<double> lowpass;   // cut-off Hz
    std::optional<double> highpass;  // cut-off Hz
    std::optional<Tremolo> tremolo;
    std::optional<Vibrato> vibrato;
    std::uint32_t seed = 1;  // noise source, fixed so builds are byte-identical

    // Seconds from the voice's start until it is silent again.
    double Span() const { return duration + envelope.release; }
};

// A feedback delay over the whole mix.
struct Echo {
    double delay = 0.25;
    double feedback = 0.3;
    double mix = 0.3;
};

struct Recipe {
    int channels = 1;
    std::optional<double> length;  // required for loops; otherwise until the last voice ends
    bool loop = false;             // what runs past the end wraps to the start
    double peakDb = -3.0;          // loudest sample after normalising, in dBFS
    double fadeOut = 0.004;        // one-shots only: closing fade, so a cut tail never ends on a step
    std::optional<Echo> echo;
    std::vector<Voice> voices;
};

}  // namespace Soundgen
