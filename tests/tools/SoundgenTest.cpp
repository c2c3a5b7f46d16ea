// The sound synthesiser behind Music/*.wav: file format, normalisation, determinism,
// recipe errors, and the game's own recipes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "soundgen/RecipeReader.h"
#include "soundgen/Synth.h"
#include "soundgen/WavWriter.h"
#include "support/TempDir.h"

namespace {

using namespace Soundgen;

// Parses and renders in one call, with "test.json" as the file name that recipe errors would
// carry. Exceptions from either stage pass straight through, which SilentRecipeIsAnError relies
// on.
Audio RenderText(const std::string& json) { return Render(ParseRecipe(json, "test.json")); }

// Builds the value by shifts, so the result does not depend on the host's byte order: 44 AC 00 00
// gives 0xAC44, which is 44100. The top byte is made unsigned first because a value of 128 or more
// shifted by 24 would leave the range of int. There is no bounds check, so at + 3 must lie inside
// the buffer; callers assert the size beforehand.
std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
// The bytes are combined as int and narrowed back. The result is unsigned, so a caller reading a
// sample has to cast it to int16_t to recover negative values.
std::uint16_t Le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
// Takes four raw bytes as text for comparing chunk names; at + 4 must not pass the end of the
// buffer.
std::string Tag(const std::vector<std::uint8_t>& b, std::size_t at) { return std::string(b.begin() + at, b.begin() + at + 4); }

int Peak(const Audio& audio) {
    int peak = 0;
    // Runs over the interleaved samples, so the result is the peak across all channels. Working in
    // int leaves room for the magnitude of -32768, which does not fit in 16 signed bits.
    for (auto s : audio.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

// Converts decibels relative to full scale into a sample value by 10^(dB/20) x 32767, rounded to
// nearest: 0 dB gives 32767, -3 dB gives 23197 and -6 dB gives 16422.
int ExpectedPeak(double db) { return static_cast<int>(std::lround(std::pow(10.0, db / 20.0) * 32767.0)); }

// Mean absolute level of channel 0 over [from, to) seconds.
double Level(const Audio& audio, double from, double to) {
    const auto first = static_cast<std::size_t>(from * audio.sampleRate);
    // A window that runs past the end is cut to the rendered length, so missing frames do not pull
    // the average down.
    const auto last = std::min(audio.Frames(), static_cast<std::size_t>(to * audio.sampleRate));
    double sum = 0.0;
    // Samples are interleaved by frame, so multiplying the frame index by the channel count stays
    // on channel 0.
    for (std::size_t i = first; i < last; ++i) sum += std::abs(audio.samples[i * audio.channels]);
    // An empty window, or one that begins after the end of the sound, yields 0 instead of dividing
    // by zero.
    return last > first ? sum / static_cast<double>(last - first) : 0.0;
}

// A minimal valid recipe for the file-writing tests, which need some sound but do not care which.
const char* kTone = R"({"voices": [{"wave": "sine", "frequency": 440, "duration": 0.3}]})";

// ---- the WAV file ----------------------------------------------------------------------

struct FormatCase {
    int channels;
    double length;
    // Counted per channel, not per sample: 0.25 s at 44100 Hz is 11025 frames, which in stereo is
    // 22050 samples.
    std::size_t frames;
};

class SoundgenFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(SoundgenFormat, HeaderAndSampleCountMatchTheRecipe) {
    const auto& c = GetParam();
    // The voice is held for 0.2 s while the shortest case lasts 0.25 s, so the expected frame
    // count can only be met by following "length". std::to_string writes 0.5 as 0.500000, which is
    // still a valid JSON number.
    const auto audio = RenderText(R"({"channels": )" + std::to_string(c.channels) + R"(, "length": )" +
                                  std::to_string(c.length) +
                                  R"(, "voices": [{"wave": "square", "frequency": 220, "duration": 0.2, "pan": -0.5}]})");
    // These two checks are fatal because the header arithmetic and the sample indices below are
    // built on the counts.
    ASSERT_EQ(audio.Frames(), c.frames);
    ASSERT_EQ(audio.samples.size(), c.frames * static_cast<std::size_t>(c.channels));

    const auto bytes = EncodeWav(audio);
    // Two bytes per sample. The stereo case of 0.25 s has 11025 x 2 x 2 = 44100 data bytes and so
    // a file of 44144 bytes.
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(c.frames * c.channels * 2);
    ASSERT_EQ(bytes.size(), 44u + dataBytes);
    EXPECT_EQ(Tag(bytes, 0), "RIFF");
    // The RIFF size leaves out the tag and the size field themselves, 8 bytes, so the 44-byte
    // header contributes 36.
    EXPECT_EQ(Le32(bytes, 4), 36u + dataBytes);
    EXPECT_EQ(Tag(bytes, 8), "WAVE");
    EXPECT_EQ(Tag(bytes, 12), "fmt ");
    EXPECT_EQ(Le32(bytes, 16), 16u);
    EXPECT_EQ(Le16(bytes, 20), 1u);  // PCM
    EXPECT_EQ(Le16(bytes, 22), c.channels);
    EXPECT_EQ(Le32(bytes, 24), 44100u);
    // Bytes per second, which is the sample rate times the frame size checked next: 88200 for mono
    // and 176400 for stereo.
    EXPECT_EQ(Le32(bytes, 28), 44100u * 2u * c.channels);
    EXPECT_EQ(Le16(bytes, 32), 2u * c.channels);
    // Bits per sample; this has to agree with the 2 bytes per sample used in the sizes above.
    EXPECT_EQ(Le16(bytes, 34), 16u);
    EXPECT_EQ(Tag(bytes, 36), "data");
    EXPECT_EQ(Le32(bytes, 40), dataBytes);
    // Samples follow little-endian, in order.
    for (std::size_t i : {std::size_t{0}, audio.samples.size() / 3, audio.samples.size() - 1}) {
        // Sample i sits at byte 44 + 2 * i. Checking the first, one a third of the way in and the
        // last shows up a shifted or shortened data block as well as a wrong byte order.
        EXPECT_EQ(static_cast<std::int16_t>(Le16(bytes, 44 + 2 * i)), audio.samples[i]) << "sample " << i;
    }
}

// Mono and stereo share the 0.5 s length and the same 22050 frames, so a frame count that wrongly
// grows with the channels fails.
INSTANTIATE_TEST_SUITE_P(Layouts, SoundgenFormat,
                         testing::Values(FormatCase{1, 0.5, 22050}, FormatCase{2, 0.5, 22050},
                                         FormatCase{1, 1.0, 44100}, FormatCase{2, 0.25, 11025}));

TEST(Soundgen, LengthDefaultsToTheEndOfTheLastVoice) {
    // Starts at 0.1 s, held 0.2 s, released over 0.1 s: silent again at 0.4 s.
    const auto audio = RenderText(R"({"voices": [
        {"wave": "sine", "frequency": 300, "start": 0.1, "duration": 0.2, "envelope": {"release": 0.1}}]})");
    // 0.4 s x 44100 = 17640 frames, so the release counts towards the default length and not just
    // the held part.
    EXPECT_EQ(audio.Frames(), 17640u);
}

TEST(Soundgen, StereoPanFavoursTheNamedSide) {
    const auto audio = RenderText(R"({"channels": 2, "voices": [
        {"wave": "sine", "frequency": 330, "duration": 0.3, "pan": -0.8}]})");
    double left = 0, right = 0;
    // Each frame holds the left sample first, then the right. Both sums cover the same frames, so
    // they can be compared without averaging.
    for (std::size_t i = 0; i < audio.Frames(); ++i) {
        left += std::abs(audio.samples[2 * i]);
        right += std::abs(audio.samples[2 * i + 1]);
    }
    // A factor of three is a loose bound that does not pin the exact pan curve. At -0.8 the voice
    // is not fully left, so the right channel must still carry some sound.
    EXPECT_GT(left, 3.0 * right);
    EXPECT_GT(right, 0.0);
}

TEST(Soundgen, WriteWavFileLeavesOnlyTheCompleteFile) {
    TempDir dir;
    const auto audio = RenderText(kTone);
    const auto file = dir.path() / "Tone.wav";
    WriteWavFile(file, audio);
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function instead of building the vector.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, EncodeWav(audio));
    // Counts the directory entries. Exactly one means that no temporary file is left beside the
    // finished one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

TEST(Soundgen, WriteWavFileIntoAMissingFolderFailsNamingTheFile) {
    TempDir dir;
    // The parent folder does not exist, and the test requires that WriteWavFile reports this and
    // does not create it.
    const auto file = dir.path() / "no-such-folder" / "Tone.wav";
    try {
        WriteWavFile(file, RenderText(kTone));
        // FAIL records the failure and returns from the test, so the catch below does not take it
        // for the expected error.
        FAIL() << "expected an error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Tone.wav"), std::string::npos) << e.what();
    }
}

// ---- levels --------------------------------------------------------------------------

struct PeakCase {
    double peakDb;
    // Varied to show that it has no influence on the final peak: 0.05 has to be raised to the
    // target and 4.0 brought down to it.
    double gain;
    const char* wave;
};

class SoundgenPeak : public testing::TestWithParam<PeakCase> {};

TEST_P(SoundgenPeak, LoudestSampleSitsAtTheRequestedLevel) {
    const auto& c = GetParam();
    // The frequency is left out for noise because the parser rejects a noise voice that has one,
    // as the bad-recipe cases below check. For the other waves the key is required.
    const auto audio = RenderText(R"({"peak": )" + std::to_string(c.peakDb) + R"(, "voices": [
        {"wave": ")" + c.wave + R"(", "duration": 0.2, "gain": )" + std::to_string(c.gain) +
                                  (std::string(c.wave) == "noise" ? "" : R"(, "frequency": 500)") + "}]}");
    // An exact match, so scaling that rounds differently from ExpectedPeak fails by a single step.
    EXPECT_EQ(Peak(audio), ExpectedPeak(c.peakDb));
}

INSTANTIATE_TEST_SUITE_P(Levels, SoundgenPeak,
                         testing::Values(PeakCase{-3.0, 1.0, "sine"}, PeakCase{-3.0, 0.05, "saw"},
                                         PeakCase{-6.0, 4.0, "square"}, PeakCase{-1.0, 1.0, "noise"},
                                         PeakCase{0.0, 1.0, "triangle"}));

TEST(Soundgen, LoudVoicesMixedTogetherAreNormalisedNotClipped) {
    // Two equal voices at gain 8 can add up to 16 times the level of one voice at gain 1. The
    // recipe names no peak, so the check below also pins the default of -3 dB, a sample value of
    // 23197; samples clipped at full scale would reach 32767.
    const auto audio = RenderText(R"({"voices": [
        {"wave": "square", "frequency": 200, "duration": 0.2, "gain": 8},
        {"wave": "square", "frequency": 200, "duration": 0.2, "gain": 8}]})");
    EXPECT_EQ(Peak(audio), ExpectedPeak(-3.0));
}

TEST(Soundgen, OneShotStartsAndEndsInSilence) {
    const auto audio = RenderText(R"({"length": 0.2, "voices": [
        {"wave": "saw", "frequency": 880, "duration": 0.5, "envelope": {"attack": 0}}]})");
    // A zero attack still ramps, and the cut at 0.2 s is faded out.
    EXPECT_LT(std::abs(audio.samples.front()), 200);
    // The voice would last 0.5 s but the recipe stops at 0.2 s, in the middle of the note. The
    // last sample must be exactly zero, so playback ends without a step.
    EXPECT_EQ(audio.samples.back(), 0);
}

TEST(Soundgen, ZeroAttackAndReleaseStillRamp) {
    // A triangle starts at its lowest point: without a ramp the first sample would jump
    // straight to full level, and the hard stop at 0.1 s would jump back.
    const auto audio = RenderText(R"({"length": 0.2, "voices": [
        {"wave": "triangle", "frequency": 220, "duration": 0.1, "envelope": {"attack": 0, "release": 0}}]})");
    // Starts from the first sample itself, which is the step from the silence before the sound.
    int largestStep = std::abs(audio.samples[0]);
    for (std::size_t i = 1; i < audio.Frames(); ++i) {
        largestStep = std::max(largestStep, std::abs(audio.samples[i] - audio.samples[i - 1]));
    }
    // A 220 Hz triangle crosses its full range in about 100 samples, so its own slope is near 2 %
    // of the peak per sample. An eighth of the peak leaves room for that and for short ramps,
    // while a jump from silence to full level would be the whole peak.
    EXPECT_LT(largestStep, Peak(audio) / 8);
}

// With gain 0 the peak is zero, and no scaling can bring that to the requested level. The recipe
// is therefore refused rather than rendered as silence.
TEST(Soundgen, SilentRecipeIsAnError) {
    EXPECT_THROW(RenderText(R"({"voices": [{"wave": "sine", "frequency": 440, "duration": 0.1, "gain": 0}]})"),
                 std::runtime_error);
}

// ---- timing and tone -----------------------------------------------------------------

TEST(Soundgen, SineHasTheRequestedPitch) {
    // The second entry carries its own quotes, so it lands in the JSON as a string, while the
    // first is a number. Both spellings must give the same pitch.
    for (const char* frequency : {"440", "\"A4\""}) {
        const auto audio = RenderText(std::string(R"({"voices": [{"wave": "sine", "frequency": )") + frequency +
                                      R"(, "duration": 1.0, "envelope": {"attack": 0.01, "release": 0.01}}]})");
        int rising = 0;  // 0.1 s .. 0.9 s, clear of the ramps
        // Counts upward zero crossings, one per cycle of a sine. Samples 4410 to 39689 cover 0.8
        // s, so 440 Hz gives 0.8 x 440 = 352. The loop starts one later so that i - 1 stays inside
        // the window.
        for (std::size_t i = 4410 + 1; i < 39690; ++i) rising += audio.samples[i - 1] < 0 && audio.samples[i] >= 0;
        // The tolerance covers cycles cut by the edges of the window.
        EXPECT_NEAR(rising, 352, 2) << frequency;
    }
}

TEST(Soundgen, GlideEndsAtTheTargetPitch) {
    const auto audio = RenderText(R"({"voices": [{"wave": "sine", "frequency": 200, "glide": {"to": 800, "time": 0.5},
                                       "duration": 1.5, "envelope": {"attack": 0.01}}]})");
    int rising = 0;  // over the second after the glide: 800 Hz
    // Sample 22050 is 0.5 s, where the glide ends, and the window closes at 1.5 s with the held
    // part of the note. The release is therefore not counted, and the index stays within the
    // rendered sound.
    for (std::size_t i = 22050 + 1; i < 22050 + 44100; ++i) rising += audio.samples[i - 1] < 0 && audio.samples[i] >= 0;
    EXPECT_NEAR(rising, 800, 3);
}

TEST(Soundgen, LowPassTakesTheHissOutOfNoise) {
    // Dividing by the level makes the result independent of loudness, so normalisation does not
    // affect the comparison. Samples unrelated to their neighbours give a ratio of about 2; it
    // falls as neighbouring samples become alike.
    const auto roughness = [](const Audio& audio) {  // energy of sample-to-sample change vs level
        double change = 0.0, level = 0.0;
        for (std::size_t i = 1; i < audio.Frames(); ++i) {
            // Held as a double because the square of a difference of up to 65535 would overflow
            // int.
            const double d = audio.samples[i] - audio.samples[i - 1];
            change += d * d;
            level += static_cast<double>(audio.samples[i]) * audio.samples[i];
        }
        return change / level;
    };
    const auto plain = RenderText(R"({"voices": [{"wave": "noise", "duration": 0.5}]})");
    const auto muffled = RenderText(R"({"voices": [{"wave": "noise", "duration": 0.5, "lowpass": 400}]})");
    // The filtered noise must be more than 20 times smoother, far beyond what chance differences
    // between two runs of noise would produce.
    EXPECT_LT(roughness(muffled) * 20.0, roughness(plain));
}

TEST(Soundgen, SequenceLaysNotesAndRestsOnTheBeat) {
    // 120 bpm: one note per half second; the rest in the middle stays silent.
    const auto audio = RenderText(R"({"sequences": [{"tempo": 120, "hold": 0.5,
        "voice": {"wave": "triangle", "envelope": {"attack": 0.005, "release": 0.05}},
        "notes": [["A4", 1], ["-", 1], ["C5 E5", 1]]}]})");
    // The third entry starts on beat 2, at 1.0 s. It is held for half of its 0.5 s, which is 0.25
    // s, and released over 0.05 s: 1.3 s, or 57330 frames. Rounding absorbs the small error of
    // adding these fractions in binary.
    EXPECT_EQ(audio.Frames(), static_cast<std::size_t>(std::lround((1.0 + 0.25 + 0.05) * 44100)));
    const double note = Level(audio, 0.02, 0.2);
    EXPECT_GT(note, 1000.0);
    // The first note is held to 0.25 s and has faded by 0.30 s, so this window covers the rest of
    // its beat and nearly all of the rest that follows.
    EXPECT_LT(Level(audio, 0.35, 0.99), note / 100.0);
    // The last entry names two notes that sound together. Starting at 1.02 s skips the attack, and
    // half the level of the first note is enough to show that they are there.
    EXPECT_GT(Level(audio, 1.02, 1.2), note / 2.0);
}

TEST(Soundgen, LoopWrapsTheTailToTheStart) {
    // Held from 0.45 s to 0.55 s and released until 0.57 s, so 0.07 s of sound falls beyond the
    // 0.5 s length. The two recipes below differ only in the loop flag.
    const char* voice = R"("voices": [{"wave": "sine", "frequency": 300, "start": 0.45, "duration": 0.1,
                                        "envelope": {"attack": 0.01, "release": 0.02}}])";
    const auto looped = RenderText(std::string(R"({"length": 0.5, "loop": true, )") + voice + "}");
    const auto cut = RenderText(std::string(R"({"length": 0.5, )") + voice + "}");
    EXPECT_GT(Level(looped, 0.0, 0.05), 1000.0);
    // Without the loop nothing is mixed in at the start, so the level is exactly zero and not
    // merely low.
    EXPECT_EQ(Level(cut, 0.0, 0.05), 0.0);
}

TEST(Soundgen, RepeatScattersCopiesAcrossTheTimeline) {
    const auto audio = RenderText(R"({"voices": [{"wave": "sine", "frequency": 600, "duration": 0.02,
        "envelope": {"attack": 0.002, "release": 0.01}, "repeat": {"count": 4, "every": 0.25}}]})");
    // The fourth copy starts at 3 x 0.25 = 0.75 s and lasts 0.02 s plus a release of 0.01 s: 0.78
    // s, or 34398 frames.
    EXPECT_EQ(audio.Frames(), static_cast<std::size_t>(std::lround((0.75 + 0.03) * 44100)));
    for (double at : {0.0, 0.25, 0.5, 0.75}) {
        EXPECT_GT(Level(audio, at + 0.003, at + 0.02), 1000.0) << at;
        if (at > 0) {
            // For the copy at 0.25 s this looks at 0.05 to 0.20 s, after the previous copy has
            // ended at 0.03 s. The first copy has no gap before it and is skipped.
            EXPECT_EQ(Level(audio, at - 0.2, at - 0.05), 0.0) << at;
        }
    }
}

// ---- determinism ---------------------------------------------------------------------

TEST(Soundgen, SameRecipeGivesIdenticalBytes) {
    // Combines noise, random timing and random pitch with a filter and an echo, so state carried
    // from one render to the next in any of them would show up as different bytes.
    const std::string recipe = R"({"seed": 5, "echo": {"delay": 0.05}, "voices": [
        {"wave": "noise", "duration": 0.2, "lowpass": 3000},
        {"wave": "sine", "frequency": 500, "duration": 0.05, "repeat": {"count": 5, "every": 0.03, "jitter": 0.01, "pitchJitter": 3}}]})";
    EXPECT_EQ(EncodeWav(RenderText(recipe)), EncodeWav(RenderText(recipe)));
    std::string reseeded = recipe;
    // The 9 is the length of the text "seed": 5 with its quotes, so the rest of the recipe stays
    // the same.
    reseeded.replace(reseeded.find("\"seed\": 5"), 9, "\"seed\": 6");
    EXPECT_NE(EncodeWav(RenderText(recipe)), EncodeWav(RenderText(reseeded)));

    // Checked on noise alone as well, because in the recipe above a changed jitter would be enough
    // to make the bytes differ.
    const char* noise = R"({"seed": 1, "voices": [{"wave": "noise", "duration": 0.1}]})";
    const char* otherNoise = R"({"seed": 2, "voices": [{"wave": "noise", "duration": 0.1}]})";
    EXPECT_NE(RenderText(noise).samples, RenderText(otherNoise).samples);
}

TEST(Soundgen, EachNoiseVoiceHasItsOwnNoise) {
    // Two equal noise voices, one per side: shared noise would make both channels the same.
    const auto audio = RenderText(R"({"channels": 2, "voices": [
        {"wave": "noise", "duration": 0.2, "pan": -1}, {"wave": "noise", "duration": 0.2, "pan": 1}]})");
    double product = 0.0, left = 0.0, right = 0.0;
    for (std::size_t i = 0; i < audio.Frames(); ++i) {
        const double l = audio.samples[2 * i], r = audio.samples[2 * i + 1];
        product += l * r;
        left += l * l;
        right += r * r;
    }
    // Dividing by the energy of both channels gives 1 for identical noise, whatever its level.
    // Over the 8820 frames held here, unrelated noise should come out near 1 / sqrt(8820), about
    // 0.01, well under the limit.
    EXPECT_LT(std::abs(product) / std::sqrt(left * right), 0.1);  // correlation
}

// ---- notes ---------------------------------------------------------------------------

TEST(Soundgen, NoteNames) {
    // C-1 and G9 are the ends of the MIDI note range. C4 lies nine semitones below A4, so 440 x
    // 2^(-9/12) = 261.6256, and A#4 and Bb4 are two spellings of one pitch.
    const std::map<std::string, double> known = {
        {"A4", 440.0}, {"C4", 261.6256}, {"A#4", 466.1638}, {"Bb4", 466.1638}, {"C-1", 8.1758}, {"G9", 12543.85}};
    for (const auto& [name, hz] : known) {
        const auto value = NoteFrequency(name);
        // Fatal, because the next line reads the value and must not do so when the name was
        // rejected.
        ASSERT_TRUE(value) << name;
        EXPECT_NEAR(*value, hz, 0.01) << name;
    }
    // Covers a missing octave, a letter outside A to G, a lower-case letter, octaves just beyond
    // both ends, trailing text and a missing letter. The whole string has to match, not just its
    // beginning.
    for (const char* bad : {"", "A", "H4", "c4", "C#", "C10", "C-2", "A4x", "#4"}) {
        EXPECT_FALSE(NoteFrequency(bad)) << bad;
    }
}

// ---- bad recipes ---------------------------------------------------------------------

struct BadCase {
    const char* json;
    // The path to the bad value, with list positions counted from 0, as in
    // voices[1].envelope.attack. It is empty when the problem concerns the whole document.
    const char* field;
    // A fragment of the message, so the rest of the wording may change without breaking the test.
    const char* problem;
};

class SoundgenBadRecipe : public testing::TestWithParam<BadCase> {};

TEST_P(SoundgenBadRecipe, ErrorNamesTheFileAndTheField) {
    const auto& c = GetParam();
    try {
        ParseRecipe(c.json, "sounds/Broken.json");
        FAIL() << "expected an error for " << c.json;
    } catch (const RecipeError& e) {
        EXPECT_EQ(e.File(), "sounds/Broken.json");
        EXPECT_EQ(e.Field(), c.field) << e.what();
        const std::string message = e.what();
        EXPECT_NE(message.find("sounds/Broken.json"), std::string::npos) << message;
        // An error about the whole document has no field to quote, so this check is skipped for an
        // empty path.
        if (*c.field) {
            EXPECT_NE(message.find(std::string("'") + c.field + "'"), std::string::npos) << message;
        }
        EXPECT_NE(message.find(c.problem), std::string::npos) << message;
    }
}

// Some recipes hold two mistakes and so fix which one is reported. An empty voice list alone is an
// error, yet with "channels": 3 beside it the channels are named. The parser has to check the
// fields before it looks for missing voices.
INSTANTIATE_TEST_SUITE_P(
    Mistakes, SoundgenBadRecipe,
    testing::Values(
        BadCase{"{\"voices\": [", "", "not valid JSON"},
        BadCase{"[]", "", "must be an object"},
        BadCase{R"({"voices": []})", "voices", "no voices"},
        BadCase{R"({"channels": 3, "voices": []})", "channels", "between 1 and 2"},
        BadCase{R"({"chanels": 2})", "chanels", "unknown field"},
        BadCase{R"({"loop": true, "voices": [{"wave": "sine", "frequency": 1, "duration": 1}]})", "length", "needs a length"},
        BadCase{R"({"voices": [{"wave": "piano", "frequency": 440, "duration": 0.1}]})", "voices[0].wave", "'piano'"},
        BadCase{R"({"voices": [{"wave": "sine", "frequency": 440}]})", "voices[0].duration", "is required"},
        BadCase{R"({"voices": [{"wave": "sine", "duration": 0.1}]})", "voices[0].frequency", "is required"},
        BadCase{R"({"voices": [{"wave": "sine", "frequency": "H4", "duration": 0.1}]})", "voices[0].frequency", "not a note name"},
        BadCase{R"({"voices": [{"wave": "sine", "frequency": 440, "duration": "long"}]})", "voices[0].duration", "must be a number"},
        BadCase{R"({"voices": [{"wave": "noise", "frequency": 440, "duration": 0.1}]})", "voices[0].frequency", "noise has no frequency"},
        BadCase{R"({"voices": [{"wave": "sine", "frequency": 440, "duration": 0.1}, {"wave": "sine", "frequency": 440, "duration": 0.1, "envelope": {"attack": -1}}]})",
                "voices[1].envelope.attack", "between 0 and 30"},
        BadCase{R"({"voices": [{"wave": "sine", "frequency": 440, "duration": 0.1, "envelope": {"sustian": 0.5}}]})",
                "voices[0].envelope.sustian", "unknown field"},
        BadCase{R"({"length": 1, "voices": [{"wave": "sine", "frequency": 440, "start": 1.5, "duration": 0.1}]})",
                "voices[0].start", "after the end"},
        BadCase{R"({"voices": [{"wave": "sine", "frequency": 440, "duration": 0.1, "repeat": {"count": 0, "every": 1}}]})",
                "voices[0].repeat.count", "between 1 and"},
        BadCase{R"({"sequences": [{"tempo": 90, "voice": {"wave": "sine"}, "notes": [["C4", 1], ["Q4", 1]]}]})",
                "sequences[0].notes[1]", "'Q4'"},
        BadCase{R"({"sequences": [{"tempo": 90, "voice": {"wave": "sine"}, "notes": [["C4"]]}]})",
                "sequences[0].notes[0]", "must be"},
        BadCase{R"({"sequences": [{"tempo": 90, "voice": {"wave": "sine", "duration": 1}, "notes": []}]})",
                "sequences[0].voice.duration", "unknown field"},
        BadCase{R"({"sequences": [{"voice": {"wave": "sine"}, "notes": []}]})", "sequences[0].tempo", "is required"},
        BadCase{R"({"loop": true, "length": 1, "fadeOut": 0.1, "voices": []})", "fadeOut", "no end to fade"},
        BadCase{R"({"echo": {"feedback": 0.5}, "voices": []})", "echo.delay", "is required"}));

TEST(Soundgen, MissingRecipeFileIsNamed) {
    try {
        // An unreadable file raises the same RecipeError as bad content, so callers need a single
        // handler for both.
        ReadRecipeFile("/nonexistent/Nothing.json");
        FAIL() << "expected an error";
    } catch (const RecipeError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/Nothing.json"), std::string::npos) << e.what();
    }
}

// ---- the game's recipes --------------------------------------------------------------

struct GameSound {
    // Both limits are inclusive and in seconds.
    double minSeconds;
    double maxSeconds;
    bool loop;
};

// Every sound the game plays, with the length it is meant to have.
const std::map<std::string, GameSound>& GameSounds() {
    // Built once on the first call and returned by reference. EveryRecipeBuildsCleanly depends on
    // this when it compares an iterator from one call with end() from another.
    static const std::map<std::string, GameSound> sounds = {
        {"Click", {0.03, 0.1, false}},       {"PackFull", {0.3, 2.0, false}}, {"LevelPassed", {0.9, 1.6, false}},
        {"GetCrown", {0.25, 0.6, false}},    {"PaintBrush", {0.3, 0.8, true}}, {"water", {1.0, 2.0, false}},
        {"BGM", {16.0, 24.0, true}},
    };
    return sounds;
}

std::filesystem::path RecipeFolder() { return std::filesystem::path(INKBLOOM_SOURCE_DIR) / "assets" / "sounds"; }

TEST(GameSoundRecipes, EverySoundTheGamePlaysHasARecipe) {
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(RecipeFolder())) {
        if (entry.path().extension() == ".json") found.insert(entry.path().stem().string());
    }
    // Checks in one direction: extra recipes in the folder are allowed. The comparison is
    // case-sensitive, so "water" needs water.json.
    for (const auto& [name, sound] : GameSounds()) EXPECT_TRUE(found.count(name)) << "no recipe for " << name;
}

TEST(GameSoundRecipes, EveryRecipeBuildsCleanly) {
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(RecipeFolder())) {
        if (entry.path().extension() != ".json") continue;
        const std::string name = entry.path().stem().string();
        // Adds the sound's name to any failure reported in this pass of the loop.
        SCOPED_TRACE(name);
        const auto recipe = ReadRecipeFile(entry.path());
        const auto audio = Render(recipe);
        ++checked;
        EXPECT_EQ(Peak(audio), ExpectedPeak(recipe.peakDb));
        // Holds the requested peak between -4 and -2 dB, so that no recipe is much louder or
        // quieter than the others.
        EXPECT_NEAR(recipe.peakDb, -3.0, 1.0);

        const double seconds = static_cast<double>(audio.Frames()) / audio.sampleRate;
        // A recipe missing from the table is still checked for its level and its edges; only the
        // length and loop checks are skipped.
        const auto known = GameSounds().find(name);
        if (known != GameSounds().end()) {
            EXPECT_GE(seconds, known->second.minSeconds);
            EXPECT_LE(seconds, known->second.maxSeconds);
            EXPECT_EQ(recipe.loop, known->second.loop);
        }

        const int ch = audio.channels;
        const std::size_t frames = audio.Frames();
        const auto at = [&](std::size_t frame, int c) { return static_cast<int>(audio.samples[frame * ch + c]); };
        for (int c = 0; c < ch; ++c) {
            const int first = at(0, c);
            const int last = at(frames - 1, c);
            if (recipe.loop) {
                // Playing on from the last sample into the first must look like any other
                // step of the sound around that point, not like a cut.
                int nearbyStep = 0;
                // Looks at 31 steps at each end, which needs at least 32 frames.
                for (std::size_t i = 1; i < 32; ++i) {
                    nearbyStep = std::max({nearbyStep, std::abs(at(i, c) - at(i - 1, c)),
                                           std::abs(at(frames - i, c) - at(frames - i - 1, c))});
                }
                // Twice the largest nearby step, plus 16 for ends so quiet that the nearby steps
                // are close to zero. A nearby step of 100 allows a jump of 216 across the seam.
                EXPECT_LE(std::abs(last - first), 2 * nearbyStep + 16) << "channel " << c;
            } else {
                // At -3 dB the peak is 23197, so the first sample must stay below 231, about 1 %.
                // The last one has to be exactly zero.
                EXPECT_LT(std::abs(first), Peak(audio) / 100) << "channel " << c;
                EXPECT_EQ(last, 0) << "channel " << c;
            }
        }
    }
    // Without this the test would pass on a folder with no recipes, where the loop checks nothing.
    EXPECT_GE(checked, static_cast<int>(GameSounds().size()));
}

}  // namespace
