/*
 * Renders a Recipe to interleaved 16-bit samples. Render sizes the mix with FrameCount, then adds
 * each voice from RenderVoice, which runs oscillator, filters and envelope sample by sample. Echo,
 * closing fade and normalising follow on the whole mix in that order, so the peak is measured on
 * what will be heard. The work is done in double and rounded once at the end. Oscillator phase,
 * filter history and noise state belong to a single voice, so voices do not affect one another
 * except by being summed.
 */
#include "soundgen/Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <stdexcept>

namespace Soundgen {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// No voice may jump from or to silence: shorter ramps would be heard as a click.
constexpr double kMinRamp = 0.0005;
// Echo taps are followed until they fall below this share of the dry signal.
constexpr double kEchoFloor = 1e-3;

// Gives the envelope at t seconds for a note held until gate. The release falls from the level
// reached at gate, not from sustain: with attack 0.1 and gate 0.05 it starts at 0.5, and halfway
// through it is 0.5 * 0.25 = 0.125.
double Level(const Envelope& env, double gate, double t) {
    const double attack = std::max(env.attack, kMinRamp);
    const double release = std::max(env.release, kMinRamp);
    const auto held = [&](double x) {
        if (x < attack) return x / attack;
        x -= attack;
        // Not entered when decay is 0, so the division below cannot be by zero.
        if (x < env.decay) {
            const double u = 1.0 - x / env.decay;
            return env.sustain + (1.0 - env.sustain) * u * u;
        }
        return env.sustain;
    };
    if (t < gate) return held(t);
    const double r = t - gate;
    if (r >= release) return 0.0;
    const double u = 1.0 - r / release;
    return held(gate) * u * u;
}

// Band-limited step correction for the saw and square edges (keeps high notes from
// sounding harsh and aliased).
double Blep(double t, double dt) {
    // t is the phase in 0..1 and dt its step per sample; only the sample on either side of the
    // wrap is changed. A saw at phase 0 would be -1, the correction there is -1, and subtracting
    // it gives 0, the middle of the jump.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

class Noise {
public:
    // Zero would make the generator return the same value for ever, so it is replaced.
    explicit Noise(std::uint32_t seed) : state(seed ? seed : 0x6D2B79F5u) {}
    double Next() {  // [-1, 1)
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (state >> 8) * (2.0 / 16777216.0) - 1.0;
    }

private:
    std::uint32_t state;
};

// Second-order Butterworth low- or high-pass.
class Biquad {
public:
    Biquad(double cutoff, bool highPass) {
        // Limited to 0.45 * 44100 = 19845 Hz, which stays under half the sample rate even for the
        // highest cut-off the reader accepts.
        const double w0 = kTwoPi * std::min(cutoff, 0.45 * kSampleRate) / kSampleRate;
        const double cosw = std::cos(w0);
        constexpr double kQ = std::numbers::sqrt2 / 2.0;  // Butterworth: flat pass band, no peak
        const double alpha = std::sin(w0) / (2.0 * kQ);
        // The coefficients are divided by a0 here, so Process does not need it.
        const double a0 = 1.0 + alpha;
        if (highPass) {
            b0 = (1.0 + cosw) / 2.0 / a0;
            b1 = -(1.0 + cosw) / a0;
        } else {
            b0 = (1.0 - cosw) / 2.0 / a0;
            b1 = (1.0 - cosw) / a0;
        }
        b2 = b0;
        a1 = -2.0 * cosw / a0;
        a2 = (1.0 - alpha) / a0;
    }
    double Process(double x) {
        // Uses the last two inputs and outputs, so samples must be passed in order and a filter
        // cannot be shared between voices.
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

private:
    double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

std::size_t Samples(double seconds) { return static_cast<std::size_t>(std::llround(seconds * kSampleRate)); }

// Counts taps until the weight drops below the floor. Mix 0.3 and feedback 0.3 give 0.3, 0.09,
// 0.027, 0.0081 and 0.00243, so 5 taps. Mix 1 with feedback 0.9 would need 66 and is stopped at
// 64.
int EchoTaps(const Echo& echo) {
    int taps = 0;
    for (double weight = echo.mix; weight >= kEchoFloor && taps < 64; weight *= echo.feedback) ++taps;
    return taps;
}

std::vector<double> RenderVoice(const Voice& voice) {
    // Uses the same minimum as Level, so the buffer reaches to the end of the ramp.
    const double release = std::max(voice.envelope.release, kMinRamp);
    const std::size_t count = Samples(voice.duration + release);
    std::vector<double> out(count);
    Noise noise(voice.seed);
    std::optional<Biquad> lowpass, highpass;
    if (voice.lowpass) lowpass.emplace(*voice.lowpass, false);
    if (voice.highpass) highpass.emplace(*voice.highpass, true);
    double phase = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        double frequency = voice.frequency;
        if (voice.glide) {
            // Stops at 1, so the pitch stays on the target once the glide is over. From 440 to 880
            // Hz the halfway point is about 622 Hz.
            const double x = std::min(t / voice.glide->time, 1.0);
            frequency *= std::pow(voice.glide->to / voice.frequency, x);
        }
        if (voice.vibrato) {
            frequency *= std::pow(2.0, voice.vibrato->cents / 1200.0 * std::sin(kTwoPi * voice.vibrato->rate * t));
        }
        // Staying below half a cycle per sample keeps the two correction windows in Blep from
        // overlapping.
        const double dt = std::min(frequency / kSampleRate, 0.49);
        double s = 0.0;
        switch (voice.wave) {
            case Wave::Sine: s = std::sin(kTwoPi * phase); break;
            case Wave::Triangle: s = 1.0 - 4.0 * std::abs(phase - 0.5); break;
            case Wave::Saw: s = 2.0 * phase - 1.0 - Blep(phase, dt); break;
            case Wave::Square: {
                // The phase moved by half a cycle, which wraps where the square falls, so that
                // Blep can smooth this edge as well.
                const double half = phase + 0.5 >= 1.0 ? phase - 0.5 : phase + 0.5;
                s = (phase < 0.5 ? 1.0 : -1.0) + Blep(phase, dt) - Blep(half, dt);
                break;
            }
            case Wave::Noise: s = noise.Next(); break;
        }
        // The phase is summed step by step and not computed from t, so a glide or vibrato bends
        // the pitch without a jump in the wave.
        phase += dt;
        phase -= std::floor(phase);
        // Filtering comes before the envelope, so a ringing filter is faded out with the note.
        if (lowpass) s = lowpass->Process(s);
        if (highpass) s = highpass->Process(s);
        double amp = voice.gain * Level(voice.envelope, voice.duration, t);
        // Starts at full level, as the cosine is 1 at t = 0; depth 0.5 dips to half at the trough.
        if (voice.tremolo) amp *= 1.0 - voice.tremolo->depth * (0.5 - 0.5 * std::cos(kTwoPi * voice.tremolo->rate * t));
        out[i] = s * amp;
    }
    return out;
}

}  // namespace

std::size_t FrameCount(const Recipe& recipe) {
    // A given length wins over the voices: a one-shot is cut there, and a loop wraps.
    if (recipe.length) return std::max<std::size_t>(1, Samples(*recipe.length));
    double end = 0.0;
    for (const auto& voice : recipe.voices) {
        end = std::max(end, voice.start + voice.duration + std::max(voice.envelope.release, kMinRamp));
    }
    // Leaves room for the last tap of the voice that ends last.
    if (recipe.echo) end += recipe.echo->delay * EchoTaps(*recipe.echo);
    return std::max<std::size_t>(1, Samples(end));
}

Audio Render(const Recipe& recipe) {
    const std::size_t frames = FrameCount(recipe);
    const auto channels = static_cast<std::size_t>(recipe.channels);
    std::vector<double> mix(frames * channels, 0.0);

    for (const auto& voice : recipe.voices) {
        const auto samples = RenderVoice(voice);
        double gains[2] = {1.0, 1.0};
        if (channels == 2) {
            // Equal-power pan, unity in the middle.
            const double angle = (voice.pan + 1.0) * std::numbers::pi / 4.0;
            // Pan 0 gives 0.707 * 1.414 = 1 on both sides; pan 1 gives 0 left and 1.414 right.
            gains[0] = std::cos(angle) * std::numbers::sqrt2;
            gains[1] = std::sin(angle) * std::numbers::sqrt2;
        }
        const std::size_t first = Samples(voice.start);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            std::size_t at = first + i;
            if (at >= frames) {
                if (!recipe.loop) break;
                at %= frames;  // the tail of a loop's last notes rings into its start
            }
            for (std::size_t c = 0; c < channels; ++c) mix[at * channels + c] += samples[i] * gains[c];
        }
    }

    if (recipe.echo) {
        const auto& echo = *recipe.echo;
        const std::size_t delay = std::max<std::size_t>(1, Samples(echo.delay));
        const int taps = EchoTaps(echo);
        // The taps read this copy. Reading from mix would pick up echoes already added, and their
        // weights would no longer match.
        const std::vector<double> dry = mix;
        for (int k = 1; k <= taps; ++k) {
            const double weight = echo.mix * std::pow(echo.feedback, k - 1);
            const std::size_t shift = delay * static_cast<std::size_t>(k);
            for (std::size_t n = 0; n < frames; ++n) {
                std::size_t from;
                // In a loop the echo comes round from the end. With 10 frames, shift 13 and n 2
                // the source is (2 + 10 - 3) % 10 = 9. Adding frames first keeps the unsigned
                // subtraction from going below zero.
                if (n >= shift) from = n - shift;
                else if (recipe.loop) from = (n + frames - shift % frames) % frames;
                else continue;
                for (std::size_t c = 0; c < channels; ++c) mix[n * channels + c] += weight * dry[from * channels + c];
            }
        }
    }

    if (!recipe.loop) {
        // A fade longer than the sound is limited to the whole of it.
        const std::size_t fade = std::min(frames, Samples(recipe.fadeOut));
        // Quadratic, so a long fade-out of a ringing tail sounds like a natural decay.
        for (std::size_t i = 0; i < fade; ++i) {
            const double x = static_cast<double>(i) / static_cast<double>(fade);  // 0 on the last frame
            const double factor = x * x;
            const std::size_t at = frames - 1 - i;
            for (std::size_t c = 0; c < channels; ++c) mix[at * channels + c] *= factor;
        }
    }

    double peak = 0.0;
    for (double s : mix) peak = std::max(peak, std::abs(s));
    // Also keeps the division below away from zero.
    if (!(peak > 1e-9)) throw std::runtime_error("the sound is silent: every voice has gain 0 or no length");
    // A peak of -3 dB is a factor of about 0.708, so the loudest sample lands near 23197.
    const double scale = std::pow(10.0, recipe.peakDb / 20.0) / peak * 32767.0;

    Audio audio;
    audio.channels = recipe.channels;
    audio.samples.resize(mix.size());
    for (std::size_t i = 0; i < mix.size(); ++i) {
        const auto value = std::llround(mix[i] * scale);
        audio.samples[i] = static_cast<std::int16_t>(std::clamp<long long>(value, -32768, 32767));
    }
    return audio;
}

}  // namespace Soundgen
