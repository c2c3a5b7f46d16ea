/*
 * Turns recipe JSON into a Recipe whose voices are single notes with checked values.
 * ReadRecipeFile loads the bytes and hands them to ParseRecipe, which parses them and gives the
 * tree to a fresh Reader. Reader::Read takes the top-level fields first, because later steps
 * depend on the length and the seed, then walks the voices and after them the sequences, both
 * adding to one list through Add. Scattered repeats draw from one shared random stream, so their
 * results depend on the order of reading. The first problem found throws a RecipeError, so no
 * partly filled Recipe is returned.
 */
#include "soundgen/RecipeReader.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

namespace Soundgen {

// The base class is initialised before the members, so the message is built from file_ and field_
// before they are moved from. An empty field leaves out the "field '...'" part of the message.
RecipeError::RecipeError(std::string file_, std::string field_, const std::string& problem)
    : std::runtime_error(file_ + ": " + (field_.empty() ? std::string() : "field '" + field_ + "': ") + problem),
      file(std::move(file_)),
      field(std::move(field_)) {}

// Reads a letter A to G, then an optional # or b, then an optional minus and exactly one digit.
// For "Bb2" that is 11 - 1 = 10 semitones above C in octave 2, giving 12 * 3 + 10 = 46, about
// 116.5 Hz.
std::optional<double> NoteFrequency(std::string_view name) {
    if (name.size() < 2) return std::nullopt;
    // Semitones above C, indexed by letter from A. Octaves change at C, so A and B sit at the top
    // of their octave although they come first here.
    static constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    const char letter = name[0];
    if (letter < 'A' || letter > 'G') return std::nullopt;
    int semitone = kSemitone[letter - 'A'];
    std::size_t pos = 1;
    if (name[pos] == '#') {
        // The result may leave 0..11 and needs no wrapping, because it is simply added to the
        // octave: "B#3" gives 12 + 48 = 60, the same pitch as "C4".
        ++semitone;
        ++pos;
    } else if (name[pos] == 'b') {
        --semitone;
        ++pos;
    }
    // A name such as "C#" ends after its accidental, so this has to come before name[pos] is read
    // again.
    if (pos >= name.size()) return std::nullopt;
    bool negative = false;
    if (name[pos] == '-') {
        negative = true;
        ++pos;
    }
    // Exactly one digit must remain, which refuses "C10", "C4x" and a bare "C-".
    if (pos + 1 != name.size() || name[pos] < '0' || name[pos] > '9') return std::nullopt;
    const int octave = (negative ? -1 : 1) * (name[pos] - '0');
    if (octave < -1) return std::nullopt;
    const int midi = 12 * (octave + 1) + semitone;
    // Number 69 is A4: 12 * (4 + 1) + 9 = 69, so the exponent is 0 and the result 440 Hz. Twelve
    // steps up double the frequency.
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

namespace {

using Json = nlohmann::json;

// In seconds. It bounds the sound's length as well as starts, durations, glide times and repeat
// spacing.
constexpr double kMaxLength = 120.0;
constexpr double kMaxFrequency = 20000.0;
// Counts voices after expansion, over the whole recipe, and is also the largest repeat count a
// voice may ask for.
constexpr int kMaxVoices = 20000;

// Small deterministic generator for scattered repeats; the standard distributions are not
// guaranteed to give the same numbers on every library, this is.
class Scatter {
public:
    // A state of zero would stay zero through the shifts and xors below, so a zero seed is swapped
    // for a fixed non-zero one.
    explicit Scatter(std::uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
    double Unit() {  // [0, 1)
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Keeps the top 24 of the 32 bits and divides by 2^24, so the largest result is 16777215 /
        // 16777216, just under 1.
        return (state >> 8) * (1.0 / 16777216.0);
    }
    // Takes one number from the stream even when range is 0. Turning one kind of jitter on or off
    // therefore leaves the other random values of a recipe as they were.
    double Symmetric(double range) { return (Unit() * 2.0 - 1.0) * range; }

private:
    std::uint32_t state;
};

// Builds the dotted field path used in errors; at the top level the path is empty, so no leading
// dot is written.
std::string Child(const std::string& path, std::string_view key) {
    return path.empty() ? std::string(key) : path + "." + std::string(key);
}
std::string Element(const std::string& path, std::size_t index) {
    return path + "[" + std::to_string(index) + "]";
}

// Holds the file name for error messages and the random stream for repeats. Its helpers take the
// parent object together with that object's path, so an error can name the exact field.
class Reader {
public:
    explicit Reader(std::string file_) : file(std::move(file_)) {}

    Recipe Read(const Json& root) {
        Expect(root, "", {"channels", "length", "loop", "peak", "fadeOut", "seed", "echo", "voices", "sequences"});
        Recipe recipe;
        recipe.channels = static_cast<int>(Integer(root, "", "channels", 1, 1, 2));
        // Has to be set before any voice is read, because CheckStart compares each start with it.
        // The 0.0 is not used, since the field is known to be present here.
        if (root.contains("length")) recipe.length = Number(root, "", "length", 0.0, 0.001, kMaxLength);
        recipe.loop = Bool(root, "", "loop", false);
        recipe.peakDb = Number(root, "", "peak", -3.0, -40.0, 0.0);
        recipe.fadeOut = Number(root, "", "fadeOut", recipe.fadeOut, 0.0005, kMaxLength);
        // Looks at the JSON and not at recipe.fadeOut, which holds a default even when the field
        // was left out.
        if (recipe.loop && root.contains("fadeOut")) Fail("fadeOut", "a looping sound has no end to fade");
        const auto seed = static_cast<std::uint32_t>(Integer(root, "", "seed", 1, 0, 0xFFFFFFFFLL));
        // The xor sets the scatter stream apart from the noise seeds derived below, while both
        // still follow from the one recipe seed.
        scatter = Scatter(seed ^ 0xA5A5A5A5u);
        if (root.contains("echo")) recipe.echo = ReadEcho(root["echo"], "echo");
        if (recipe.loop && !recipe.length) Fail("length", "a looping sound needs a length");

        if (root.contains("voices")) {
            const auto& list = ArrayField(root, "", "voices");
            for (std::size_t i = 0; i < list.size(); ++i) ReadVoice(list[i], Element("voices", i), recipe);
        }
        if (root.contains("sequences")) {
            const auto& list = ArrayField(root, "", "sequences");
            for (std::size_t i = 0; i < list.size(); ++i) ReadSequence(list[i], Element("sequences", i), recipe);
        }
        // Reached by missing or empty lists, and also by sequences made only of rests.
        if (recipe.voices.empty()) Fail("voices", "the recipe has no voices or sequence notes");
        // Runs after expansion, so the index counts repeat copies and sequence notes too.
        // Inserting a voice early in the recipe changes the noise of those behind it. The
        // multiplier of the index is odd, so different positions get different seeds, even for a
        // recipe seed of 0.
        for (std::size_t i = 0; i < recipe.voices.size(); ++i) {
            // Each voice gets its own noise, derived from the recipe's seed only.
            recipe.voices[i].seed = (seed * 0x9E3779B9u) ^ static_cast<std::uint32_t>((i + 1) * 0x85EBCA6Bu);
        }
        return recipe;
    }

private:
    // Being noreturn lets callers use a value straight after checking it, and lets ReadWave end on
    // a call to Fail without a return.
    [[noreturn]] void Fail(const std::string& field, const std::string& problem) const {
        throw RecipeError(file, field, problem);
    }

    // Must run on an object before its fields are read: it ensures that the value is an object,
    // and it turns a misspelt field into an error instead of a silent default.
    void Expect(const Json& value, const std::string& path, std::initializer_list<std::string_view> allowed) const {
        if (!value.is_object()) Fail(path, "must be an object");
        for (const auto& item : value.items()) {
            bool known = false;
            for (auto name : allowed) known = known || item.key() == name;
            if (!known) Fail(Child(path, item.key()), "unknown field");
        }
    }

    const Json& ArrayField(const Json& obj, const std::string& path, std::string_view key) const {
        const auto& value = obj.at(std::string(key));
        if (!value.is_array()) Fail(Child(path, key), "must be an array");
        return value;
    }

    // An empty fallback makes the field required. The fallback itself is returned without a range
    // check, so callers must pass one that is already valid.
    double Number(const Json& obj, const std::string& path, std::string_view key, std::optional<double> fallback,
                  double min, double max) const {
        const std::string k(key);
        if (!obj.contains(k)) {
            if (!fallback) Fail(Child(path, key), "is required");
            return *fallback;
        }
        // The const operator[] of the JSON library must not be used with a missing key, so the
        // contains check above has to stay ahead of it.
        const auto& value = obj[k];
        if (!value.is_number()) Fail(Child(path, key), "must be a number");
        const double number = value.get<double>();
        if (!std::isfinite(number) || number < min || number > max) {
            std::ostringstream range;
            range << "must be between " << min << " and " << max << " (is " << number << ")";
            Fail(Child(path, key), range.str());
        }
        return number;
    }

    long long Integer(const Json& obj, const std::string& path, std::string_view key, std::optional<long long> fallback,
                      long long min, long long max) const {
        const std::string k(key);
        if (!obj.contains(k)) {
            if (!fallback) Fail(Child(path, key), "is required");
            return *fallback;
        }
        const auto& value = obj[k];
        // The parser stores 2.0 or 1e3 as floating point, so these are refused here even though
        // their values are whole.
        if (!value.is_number_integer()) Fail(Child(path, key), "must be a whole number");
        const auto number = value.get<long long>();
        if (number < min || number > max) {
            Fail(Child(path, key), "must be between " + std::to_string(min) + " and " + std::to_string(max) +
                                       " (is " + std::to_string(number) + ")");
        }
        return number;
    }

    bool Bool(const Json& obj, const std::string& path, std::string_view key, bool fallback) const {
        const std::string k(key);
        if (!obj.contains(k)) return fallback;
        if (!obj[k].is_boolean()) Fail(Child(path, key), "must be true or false");
        return obj[k].get<bool>();
    }

    // A frequency is either Hz or a note name ("C5").
    double Frequency(const Json& obj, const std::string& path, std::string_view key) const {
        const std::string k(key);
        if (!obj.contains(k)) Fail(Child(path, key), "is required");
        const auto& value = obj[k];
        if (value.is_string()) {
            const auto hz = NoteFrequency(value.get<std::string>());
            if (!hz) Fail(Child(path, key), "'" + value.get<std::string>() + "' is not a note name like \"C4\" or \"F#3\"");
            if (*hz > kMaxFrequency) Fail(Child(path, key), "note is above 20000 Hz");
            return *hz;
        }
        // The lower bound keeps the frequency above zero, which matters because the synthesiser
        // divides by it to get the ratio of a glide.
        return Number(obj, path, key, std::nullopt, 1.0, kMaxFrequency);
    }

    Wave ReadWave(const Json& obj, const std::string& path) const {
        const std::string field = Child(path, "wave");
        if (!obj.contains("wave")) Fail(field, "is required");
        if (!obj["wave"].is_string()) Fail(field, "must be a text");
        const auto name = obj["wave"].get<std::string>();
        if (name == "sine") return Wave::Sine;
        if (name == "square") return Wave::Square;
        if (name == "triangle") return Wave::Triangle;
        if (name == "saw") return Wave::Saw;
        if (name == "noise") return Wave::Noise;
        Fail(field, "'" + name + "' is not one of sine, square, triangle, saw, noise");
    }

    // Fields left out keep the defaults of the Envelope struct, so a recipe can change the release
    // alone.
    Envelope ReadEnvelope(const Json& value, const std::string& path) const {
        Expect(value, path, {"attack", "decay", "sustain", "release"});
        Envelope env;
        env.attack = Number(value, path, "attack", env.attack, 0.0, 30.0);
        env.decay = Number(value, path, "decay", env.decay, 0.0, 30.0);
        env.sustain = Number(value, path, "sustain", env.sustain, 0.0, 1.0);
        env.release = Number(value, path, "release", env.release, 0.0, 30.0);
        return env;
    }

    Echo ReadEcho(const Json& value, const std::string& path) const {
        Expect(value, path, {"delay", "feedback", "mix"});
        Echo echo;
        // Required when an echo is given, although the struct carries a default delay.
        echo.delay = Number(value, path, "delay", std::nullopt, 0.01, 2.0);
        // The limit below 1 makes each tap quieter than the one before it.
        echo.feedback = Number(value, path, "feedback", echo.feedback, 0.0, 0.9);
        echo.mix = Number(value, path, "mix", echo.mix, 0.0, 1.0);
        return echo;
    }

    // Fields shared by a voice and a sequence's instrument.
    void ReadSound(const Json& value, const std::string& path, Voice& voice) const {
        // Does not check for unknown fields itself. The callers do that first with their own
        // lists, because a sequence's instrument may not have a frequency, a start or a glide.
        voice.wave = ReadWave(value, path);
        voice.gain = Number(value, path, "gain", 1.0, 0.0, 10.0);
        voice.pan = Number(value, path, "pan", 0.0, -1.0, 1.0);
        if (value.contains("envelope")) voice.envelope = ReadEnvelope(value["envelope"], Child(path, "envelope"));
        // The filters, tremolo and vibrato stay empty when absent, and the synthesiser then skips
        // that stage for the voice.
        if (value.contains("lowpass")) voice.lowpass = Number(value, path, "lowpass", std::nullopt, 10.0, kMaxFrequency);
        if (value.contains("highpass")) voice.highpass = Number(value, path, "highpass", std::nullopt, 10.0, kMaxFrequency);
        if (value.contains("tremolo")) {
            const auto sub = Child(path, "tremolo");
            Expect(value["tremolo"], sub, {"rate", "depth"});
            voice.tremolo = Tremolo{Number(value["tremolo"], sub, "rate", std::nullopt, 0.0, 200.0),
                                    Number(value["tremolo"], sub, "depth", std::nullopt, 0.0, 1.0)};
        }
        if (value.contains("vibrato")) {
            const auto sub = Child(path, "vibrato");
            Expect(value["vibrato"], sub, {"rate", "cents"});
            voice.vibrato = Vibrato{Number(value["vibrato"], sub, "rate", std::nullopt, 0.0, 200.0),
                                    Number(value["vibrato"], sub, "cents", std::nullopt, 0.0, 1200.0)};
        }
    }

    void CheckStart(const Voice& voice, const std::string& path, const Recipe& recipe) const {
        // Without a fixed length the sound stretches to fit its last voice, so any start is
        // accepted.
        if (recipe.length && voice.start >= *recipe.length) {
            Fail(Child(path, "start"), "the voice starts at or after the end of the sound (length " +
                                           std::to_string(*recipe.length) + " s)");
        }
    }

    // Both voices and sequence notes enter the recipe here, so the start check and the total limit
    // hold for each of them.
    void Add(Recipe& recipe, const Voice& voice, const std::string& path) const {
        CheckStart(voice, path, recipe);
        if (recipe.voices.size() >= kMaxVoices) Fail(path, "too many voices (at most 20000)");
        recipe.voices.push_back(voice);
    }

    // Not const, unlike the other readers of parts, because repeats advance the scatter stream.
    void ReadVoice(const Json& value, const std::string& path, Recipe& recipe) {
        Expect(value, path, {"wave", "frequency", "glide", "gain", "pan", "envelope", "lowpass", "highpass",
                             "tremolo", "vibrato", "start", "duration", "repeat"});
        Voice voice;
        ReadSound(value, path, voice);
        if (voice.wave != Wave::Noise) voice.frequency = Frequency(value, path, "frequency");
        else if (value.contains("frequency")) Fail(Child(path, "frequency"), "noise has no frequency; shape it with lowpass/highpass");
        voice.start = Number(value, path, "start", 0.0, 0.0, kMaxLength);
        voice.duration = Number(value, path, "duration", std::nullopt, 0.0005, kMaxLength);
        if (value.contains("glide")) {
            const auto sub = Child(path, "glide");
            if (voice.wave == Wave::Noise) Fail(sub, "noise has no pitch to glide");
            Expect(value["glide"], sub, {"to", "time"});
            Glide glide;
            glide.to = Frequency(value["glide"], sub, "to");
            // Defaults to the held time, so the slide arrives just as the release begins.
            glide.time = Number(value["glide"], sub, "time", voice.duration, 0.0005, kMaxLength);
            voice.glide = glide;
        }
        if (!value.contains("repeat")) {
            Add(recipe, voice, path);
            return;
        }
        // Scattered copies: bubbles, sparkles, raindrops.
        const auto sub = Child(path, "repeat");
        const auto& rep = value["repeat"];
        Expect(rep, sub, {"count", "every", "jitter", "pitchJitter", "gainJitter"});
        const auto count = Integer(rep, sub, "count", std::nullopt, 1, kMaxVoices);
        const double every = Number(rep, sub, "every", std::nullopt, 0.0, kMaxLength);
        const double jitter = Number(rep, sub, "jitter", 0.0, 0.0, kMaxLength);
        const double pitchJitter = Number(rep, sub, "pitchJitter", 0.0, 0.0, 48.0);
        const double gainJitter = Number(rep, sub, "gainJitter", 0.0, 0.0, 1.0);
        // Each copy takes three numbers in a fixed order: start, pitch, gain. Changing that order,
        // or skipping a draw, would alter the sound of existing recipes.
        for (long long i = 0; i < count; ++i) {
            Voice copy = voice;
            // With start 1, every 0.5 and jitter 0.2, copy 2 is centred on 2.0 s and lands from
            // 1.8 up to just under 2.2 s. A copy pushed before the beginning starts at 0.
            copy.start = std::max(0.0, voice.start + static_cast<double>(i) * every + scatter.Symmetric(jitter));
            // The jitter is in semitones: 12 gives ratios from 0.5 to just under 2.
            const double ratio = std::pow(2.0, scatter.Symmetric(pitchJitter) / 12.0);
            copy.frequency = std::min(voice.frequency * ratio, kMaxFrequency);
            // The target moves by the same ratio as the start, so the glide keeps its interval
            // unless the upper limit cuts in.
            if (copy.glide) copy.glide->to = std::min(copy.glide->to * ratio, kMaxFrequency);
            // Only lowers the gain: a gainJitter of 0.5 leaves more than half of it, up to all of
            // it.
            copy.gain = voice.gain * (1.0 - gainJitter * scatter.Unit());
            Add(recipe, copy, Element(sub, static_cast<std::size_t>(i)));
        }
    }

    // Notes laid end to end: [ "C4", beats ] or [ "C4 E4 G4", beats, gain ] or
    // { "note": ..., "beats": ..., "hold": ..., "gain": ... }; "-" is a rest, "x" a hit of a
    // noise instrument (which has no pitch).
    void ReadSequence(const Json& value, const std::string& path, Recipe& recipe) const {
        Expect(value, path, {"tempo", "start", "repeat", "hold", "voice", "notes"});
        const double tempo = Number(value, path, "tempo", std::nullopt, 10.0, 400.0);
        // Seconds per beat, 0.5 at tempo 120.
        const double beat = 60.0 / tempo;
        const double start = Number(value, path, "start", 0.0, 0.0, kMaxLength);
        const auto repeat = Integer(value, path, "repeat", 1, 1, 1000);
        // Share of a note's beats for which it is held. Below 1 leaves a gap before the release of
        // the next note's neighbour, above 1 makes notes overlap.
        const double defaultHold = Number(value, path, "hold", 0.9, 0.01, 8.0);
        const auto instrumentPath = Child(path, "voice");
        if (!value.contains("voice")) Fail(instrumentPath, "is required");
        Expect(value["voice"], instrumentPath, {"wave", "gain", "pan", "envelope", "lowpass", "highpass", "tremolo", "vibrato"});
        Voice instrument;
        ReadSound(value["voice"], instrumentPath, instrument);
        const auto notesPath = Child(path, "notes");
        if (!value.contains("notes")) Fail(notesPath, "is required");
        const auto& notes = ArrayField(value, path, "notes");

        // Carries on through all rounds without a reset, so each repeat begins where the one
        // before it ended, trailing rests included.
        double at = start;
        for (long long round = 0; round < repeat; ++round) {
            for (std::size_t i = 0; i < notes.size(); ++i) {
                const auto notePath = Element(notesPath, i);
                const auto& entry = notes[i];
                std::string pitches;
                double beats = 1.0;
                double hold = defaultHold;
                double gain = 1.0;
                if (entry.is_array()) {
                    if (entry.size() < 2 || entry.size() > 3 || !entry[0].is_string() || !entry[1].is_number() ||
                        (entry.size() == 3 && !entry[2].is_number())) {
                        Fail(notePath, "must be [\"note\", beats] or [\"note\", beats, gain]");
                    }
                    pitches = entry[0].get<std::string>();
                    beats = entry[1].get<double>();
                    if (entry.size() == 3) gain = entry[2].get<double>();
                    // The list form does not go through Number, so its limits are checked here.
                    if (!(beats > 0.0 && beats <= 64.0)) Fail(notePath, "beats must be above 0 and at most 64");
                    if (!(gain >= 0.0 && gain <= 10.0)) Fail(notePath, "gain must be between 0 and 10");
                } else {
                    // Also refuses an entry that is neither a list nor an object, such as a bare
                    // "C4".
                    Expect(entry, notePath, {"note", "beats", "hold", "gain"});
                    if (!entry.contains("note") || !entry["note"].is_string()) Fail(Child(notePath, "note"), "must be a text");
                    pitches = entry["note"].get<std::string>();
                    beats = Number(entry, notePath, "beats", 1.0, 0.001, 64.0);
                    hold = Number(entry, notePath, "hold", defaultHold, 0.01, 8.0);
                    gain = Number(entry, notePath, "gain", 1.0, 0.0, 10.0);
                }
                // A rest must be the whole text. In "C4 -" the dash is read as a note name and
                // refused.
                if (pitches != "-") {
                    std::istringstream words(pitches);
                    std::string name;
                    bool any = false;
                    // Words in one text form a chord: they all start at the same time, and the
                    // time moves on once after the last.
                    while (words >> name) {
                        // For a pitched instrument "x" goes to NoteFrequency, which refuses it. A
                        // noise hit keeps the default frequency, which noise does not use.
                        const bool hit = name == "x" && instrument.wave == Wave::Noise;
                        const auto hz = hit ? std::optional<double>(instrument.frequency) : NoteFrequency(name);
                        if (!hz) Fail(notePath, "'" + name + "' is not a note name like \"C4\" or \"F#3\" (\"-\" is a rest, \"x\" a noise hit)");
                        Voice voice = instrument;
                        voice.frequency = *hz;
                        voice.start = at;
                        // At tempo 120, two beats with hold 0.9 sound for 0.9 s, while the next
                        // note starts 1.0 s later.
                        voice.duration = beats * beat * hold;
                        voice.gain = instrument.gain * gain;
                        Add(recipe, voice, notePath);
                        any = true;
                    }
                    // Catches a text that is empty or only spaces, which would otherwise pass as
                    // an unmarked rest.
                    if (!any) Fail(notePath, "names no note");
                }
                // Stands outside the test for a rest so that rests take time too, and leaves hold
                // out so that it cannot shift the rhythm.
                at += beats * beat;
            }
        }
    }

    std::string file;
    Scatter scatter{1};
};

}  // namespace

Recipe ParseRecipe(std::string_view text, const std::string& fileName) {
    Json root;
    try {
        root = Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        // A syntax error belongs to no field, so the field stays empty and the parser's own text
        // tells where it is.
        throw RecipeError(fileName, "", std::string("not valid JSON: ") + e.what());
    }
    return Reader(fileName).Read(root);
}

Recipe ReadRecipeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw RecipeError(file.string(), "", "cannot open the recipe");
    // The extra parentheses around the first iterator keep the line from being read as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ParseRecipe(text, file.string());
}

}  // namespace Soundgen
