// Clips, sources and the device: lengths of generated WAV files, playback on real mixer
// channels (SDL's dummy driver), and running silent when no device opens.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/BackgroundLoader.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "support/ErrorLines.h"
#include "support/SceneFixture.h"
#include "support/TempDir.h"

namespace {
using Engine::Audio;
using Engine::AudioClip;
using Engine::AudioSource;

// WAV fields are little-endian, so the low byte goes first whatever the host's order: 44100 is
// 0xAC44 and is written as 44 AC. Put32 does the same by halves, low half first.
void Put16(std::ofstream& out, std::uint16_t v) { out.put(static_cast<char>(v & 0xFF)).put(static_cast<char>(v >> 8)); }
void Put32(std::ofstream& out, std::uint32_t v) {
    Put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    Put16(out, static_cast<std::uint16_t>(v >> 16));
}

// A PCM WAV file of a quiet square wave: `frames` sample frames at `rate`.
void WriteWav(const std::filesystem::path& file, int rate, int channels, int bits, std::uint32_t frames) {
    // One frame holds a sample for every channel: 16-bit stereo is 2 * 16 / 8 = 4 bytes, and 44100
    // frames of it make 176400 bytes of data.
    const std::uint32_t bytesPerFrame = static_cast<std::uint32_t>(channels * bits / 8);
    const std::uint32_t dataSize = frames * bytesPerFrame;
    std::ofstream out(file, std::ios::binary);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own tag and size field: of the 44 header bytes 36 come after
    // them, plus the samples.
    Put32(out, 36 + dataSize);
    out.write("WAVEfmt ", 8);
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, static_cast<std::uint16_t>(channels));
    Put32(out, static_cast<std::uint32_t>(rate));
    Put32(out, static_cast<std::uint32_t>(rate) * bytesPerFrame);
    Put16(out, static_cast<std::uint16_t>(bytesPerFrame));
    Put16(out, static_cast<std::uint16_t>(bits));
    out.write("data", 4);
    Put32(out, dataSize);
    for (std::uint32_t i = 0; i < frames; ++i) {
        // Fifty frames high, fifty low: 441 Hz at a rate of 44100. The half is picked per frame,
        // not per sample, so all channels carry the same value.
        const bool high = (i / 50) % 2 == 0;
        for (int c = 0; c < channels; ++c) {
            // 8-bit WAV samples are unsigned around 128, so 140 and 116 are 12 above and below;
            // 16-bit ones are signed, and the cast writes -2000 as its two's complement 0xF830.
            if (bits == 8) out.put(static_cast<char>(high ? 140 : 116));
            else Put16(out, static_cast<std::uint16_t>(high ? 2000 : -2000));
        }
    }
}

// Sets an environment variable for the test's lifetime.
class ScopedEnv {
public:
    // The old value is copied into a string because setenv may invalidate the pointer getenv gave.
    // The name is kept as a pointer and must outlive the object, which a string literal does.
    ScopedEnv(const char* n, const char* value) : name(n) {
        if (const char* old = std::getenv(n)) previous = old;
        setenv(n, value, 1);
    }
    ~ScopedEnv() {
        // A variable that was set to an empty string is put back as empty; one that was not set is
        // removed again, which is why previous is optional.
        if (previous) setenv(name, previous->c_str(), 1);
        else unsetenv(name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name;
    std::optional<std::string> previous;
};

// A scratch resource root with generated sounds, restored afterwards.
class AudioFixture : public TestSupport::SceneFixture {
protected:
    // The tests that want a device get SDL's dummy one, which plays at a real card's pace.
    AudioFixture() : driver("SDL_AUDIODRIVER", "dummy"), previousRoot(Engine::Resources::Root()) {
        // Members are already built here, so the driver variable is set before a test can call
        // Audio::Init, and the old root was read before this line replaces it.
        Engine::Resources::SetRoot(dir.path());
        std::filesystem::create_directories(dir.path() / "Music");
        AudioClip::ClearCache();
    }
    ~AudioFixture() override {
        // Clips, mute and device are process-wide and would carry over to the next test. The
        // device is shut while SDL_AUDIODRIVER still says dummy, since members are destroyed after
        // this body, and the root is put back before dir goes.
        AudioClip::ClearCache();
        Audio::SetMasterMute(false);
        Audio::Shutdown();
        Engine::Resources::SetRoot(previousRoot);
    }
    void Wav(const std::string& path, int rate, int channels, int bits, std::uint32_t frames) {
        WriteWav(dir.path() / (path + ".wav"), rate, channels, bits, frames);
    }
    AudioSource* NewSource(const std::string& clipPath) {
        auto* source = scene.CreateGameObject("speaker")->AddComponent<AudioSource>();
        source->SetClip(AudioClip::Load(clipPath));
        return source;
    }
    // Real time: the dummy driver plays at the speed of a real sound card.
    template <class Pred>
    static bool WaitFor(Pred done, double seconds) {
        // The condition is tested before the deadline, so one that holds at once returns without
        // sleeping, and one that came true during the last sleep still counts. False means time
        // ran out.
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    ScopedEnv driver;
    TempDir dir{"inkbloom-audio"};
    std::filesystem::path previousRoot;
};

// seconds is frames / rate, whatever the channels and sample size: 12000 / 8000 = 1.5.
struct WavCase {
    int rate;
    int channels;
    int bits;
    std::uint32_t frames;
    float seconds;
};

const std::vector<WavCase> kWavCases = {
    {44100, 2, 16, 44100, 1.0f},  // the device's own format
    {22050, 1, 16, 11025, 0.5f},  // resampled and widened by the mixer
    {8000, 1, 8, 12000, 1.5f},
    {48000, 2, 16, 9600, 0.2f},
};

TEST_F(AudioFixture, ClipLengthIsRightWithAndWithoutADevice) {
    for (std::size_t i = 0; i < kWavCases.size(); ++i) {
        const auto& c = kWavCases[i];
        Wav("Music/clip" + std::to_string(i), c.rate, c.channels, c.bits, c.frames);
    }
    // Silent goes first because Init keeps the device open until the fixture is torn down.
    for (bool withDevice : {false, true}) {
        SCOPED_TRACE(withDevice ? "device" : "silent");
        // Without this the second pass would get the clips cached by the silent one and not
        // measure those loaded with a device.
        AudioClip::ClearCache();
        if (withDevice) {
            ASSERT_TRUE(Audio::Init());
        }
        ASSERT_EQ(Audio::IsSilent(), !withDevice);
        for (std::size_t i = 0; i < kWavCases.size(); ++i) {
            auto clip = AudioClip::Load("Music/clip" + std::to_string(i));
            ASSERT_TRUE(clip);
            EXPECT_NEAR(clip->length(), kWavCases[i].seconds, 0.002) << clip->name();
            EXPECT_EQ(clip->name(), "Music/clip" + std::to_string(i));
        }
    }
}

// One Ogg page holding one packet (shorter than 255 bytes); the checksum is not read.
std::string OggPage(std::uint8_t headerType, std::uint64_t granule, std::uint32_t sequence, const std::string& packet) {
    // The fields follow in the container's fixed order, the numbers low byte first. With a single
    // segment the header is 28 bytes long: 27 and one length byte.
    std::string page = "OggS";
    page += '\0';
    page += static_cast<char>(headerType);
    for (int i = 0; i < 8; ++i) page += static_cast<char>((granule >> (8 * i)) & 0xFF);
    // The length is given because the text has NUL bytes, which would otherwise end it after the
    // first byte. All pages share this number and so belong to one stream.
    page += std::string("\x2A\0\0\0", 4);  // stream serial number
    for (int i = 0; i < 4; ++i) page += static_cast<char>((sequence >> (8 * i)) & 0xFF);
    page += std::string(4, '\0');  // checksum
    // One segment, then its length. 255 there would mean that the packet goes on, hence the limit
    // on its size.
    page += '\x01';
    page += static_cast<char>(packet.size());
    return page + packet;
}

TEST_F(AudioFixture, SilentOggLengthComesFromItsPages) {
    // Identification header: version 0, 2 channels, 22050 Hz, bit rates, block sizes, framing.
    std::string ident("\x01vorbis", 7);
    ident += std::string("\0\0\0\0", 4) + '\x02' + std::string("\x22\x56\0\0", 4);
    ident += std::string(12, '\0') + '\xB8' + '\x01';
    std::ofstream out(dir.path() / "Music/theme.ogg", std::ios::binary);
    // A page's granule position counts the samples up to its end, so the last page gives the
    // length: 33075 / 22050 = 1.5, where the middle one would give 0.5. The packets of repeated
    // letters are no Vorbis audio, so the length has to come without decoding.
    out << OggPage(0x02, 0, 0, ident) << OggPage(0x00, 11025, 1, std::string(100, 'a'))
        << OggPage(0x04, 33075, 2, std::string(100, 'b'));  // 33075 samples: 1.5 s
    out.close();
    ASSERT_TRUE(Audio::IsSilent());
    auto clip = AudioClip::Load("Music/theme");
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->length(), 1.5f, 1e-4f);

    // An Ogg container whose first packet is not a Vorbis header is refused.
    std::ofstream(dir.path() / "Music/opus.ogg", std::ios::binary) << OggPage(0x02, 0, 0, "OpusHead........");
    EXPECT_EQ(AudioClip::Load("Music/opus"), nullptr);
}

TEST_F(AudioFixture, GameSoundsHaveTheLengthsOfTheirRecipes) {
    Engine::Resources::SetRoot(INKBLOOM_TEST_RESOURCE_ROOT);
    const std::filesystem::path recipes = std::filesystem::path(INKBLOOM_SOURCE_DIR) / "assets/sounds";
    ASSERT_TRUE(std::filesystem::is_directory(recipes));
    for (bool withDevice : {false, true}) {
        SCOPED_TRACE(withDevice ? "device" : "silent");
        AudioClip::ClearCache();
        if (withDevice) {
            ASSERT_TRUE(Audio::Init());
        }
        int checked = 0;
        for (const auto& entry : std::filesystem::directory_iterator(recipes)) {
            if (entry.path().extension() != ".json") continue;
            const auto recipe = nlohmann::json::parse(*Engine::Resources::ReadFile(entry.path()));
            // Recipes without a length have nothing to compare with. The count below makes sure
            // that the loop did not skip them all and pass on nothing.
            if (!recipe.contains("length")) continue;
            auto clip = AudioClip::Load("Music/" + entry.path().stem().string());
            ASSERT_TRUE(clip) << entry.path();
            EXPECT_NEAR(clip->length(), recipe["length"].get<float>(), 0.001f) << clip->name();
            ++checked;
        }
        EXPECT_GT(checked, 0);
    }
}

// The build ships the music and every sound of a second or more as Ogg Vorbis (a tenth
// of the WAV) and the short effects as WAV, never both: a WAV left beside an Ogg would be
// the one found. The lengths and the decoding are checked above.
TEST(GameSoundFiles, LongSoundsShipAsOggVorbisShortOnesAsWav) {
    const std::filesystem::path root = std::filesystem::path(INKBLOOM_TEST_RESOURCE_ROOT) / "Music";
    const std::filesystem::path recipes = std::filesystem::path(INKBLOOM_SOURCE_DIR) / "assets/sounds";
    auto head = [](const std::filesystem::path& file) {
        // gcount trims the string to what was read, so a file under 64 bytes gives a shorter head
        // without padding. 64 is enough for the Vorbis check, since the first page's header takes
        // 28 bytes and the identification packet follows it.
        std::ifstream in(file, std::ios::binary);
        std::string bytes(64, '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        bytes.resize(static_cast<std::size_t>(in.gcount()));
        return bytes;
    };
    int oggs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(recipes)) {
        if (entry.path().extension() != ".json") continue;
        const auto recipe = nlohmann::json::parse(std::ifstream(entry.path()));
        const std::string name = entry.path().stem().string();
        // A recipe without a length counts as 0 and so must ship as WAV.
        const bool isLong = recipe.value("length", 0.0) >= 1.0;
        const auto ogg = root / (name + ".ogg");
        const auto wav = root / (name + ".wav");
        SCOPED_TRACE(name);
        // Two booleans that differ: one file exists and the other doesn't. Both and neither fail
        // alike.
        EXPECT_NE(std::filesystem::exists(ogg), std::filesystem::exists(wav)) << "exactly one file";
        if (isLong) {
            ASSERT_TRUE(std::filesystem::exists(ogg));
            const std::string bytes = head(ogg);
            EXPECT_EQ(bytes.rfind("OggS", 0), 0u);
            EXPECT_NE(bytes.find(std::string("\x01vorbis", 7)), std::string::npos) << "a Vorbis stream";
            ++oggs;
        } else {
            ASSERT_TRUE(std::filesystem::exists(wav));
            EXPECT_EQ(head(wav).rfind("RIFF", 0), 0u);
        }
    }
    EXPECT_GE(oggs, 1) << "the music at least";
    EXPECT_TRUE(std::filesystem::exists(root / "BGM.ogg"));
}

TEST_F(AudioFixture, ClipsAreCachedAndMissingOnesReadEmpty) {
    Wav("Music/Click", 44100, 1, 16, 4410);
    auto a = AudioClip::Load("Music/Click");
    auto b = AudioClip::Load("Music/Click");
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    TestSupport::LogCatcher log;
    EXPECT_EQ(AudioClip::Load("Music/Nothing"), nullptr);
    EXPECT_TRUE(log.Contains("Music/Nothing"));
    // A path that climbs out of the root is logged as an error, so it is announced first; one such
    // line is expected.
    TestSupport::ExpectErrorLines("Resource path refused: ../outside", 1);
    EXPECT_EQ(AudioClip::Load("../outside"), nullptr);
}

TEST_F(AudioFixture, AFileThatIsNoSoundFailsToLoad) {
    std::ofstream(dir.path() / "Music/broken.wav") << "RIFF but not really";
    TestSupport::LogCatcher log;
    EXPECT_EQ(AudioClip::Load("Music/broken"), nullptr);
    EXPECT_TRUE(log.Contains("Music/broken"));
    // Tried again with a device, since reading a length and decoding are separate ways to a clip
    // and both must refuse the file.
    ASSERT_TRUE(Audio::Init());
    EXPECT_EQ(AudioClip::Load("Music/broken"), nullptr);
}

TEST_F(AudioFixture, SourcePlaysOnTheDeviceForTheClipsLength) {
    ASSERT_TRUE(Audio::Init());
    Wav("Music/beep", 44100, 2, 16, 8820);  // 0.2 s
    AudioSource* source = NewSource("Music/beep");
    ASSERT_TRUE(source->clip());
    EXPECT_FALSE(source->isPlaying());
    const auto start = std::chrono::steady_clock::now();
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    ASSERT_TRUE(WaitFor([&] { return !source->isPlaying(); }, 5.0));
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(took, 0.2 - 0.06);  // the mixer runs a buffer ahead of the speaker
    // After the end the position rests at the clip's length instead of going back to 0.
    EXPECT_NEAR(source->time(), 0.2, 0.001);
}

TEST_F(AudioFixture, SourcesPlayOnChannelsOfTheirOwnThatGrowOnDemand) {
    ASSERT_TRUE(Audio::Init());
    Wav("Music/long", 44100, 2, 16, 44100 * 3);
    const int initial = Audio::ChannelCount();
    std::vector<AudioSource*> sources;
    // Three sources more than there are channels, all on a 3 s clip so that the first still plays
    // when the last starts.
    for (int i = 0; i < initial + 3; ++i) {
        sources.push_back(NewSource("Music/long"));
        sources.back()->Play();
    }
    EXPECT_GT(Audio::ChannelCount(), initial);
    for (auto* s : sources) EXPECT_TRUE(s->isPlaying());
    sources[0]->Stop();
    EXPECT_FALSE(sources[0]->isPlaying());
    EXPECT_TRUE(sources[1]->isPlaying());
}

TEST_F(AudioFixture, VolumeChangesApplyWhilePlayingAndMuteSilencesEveryChannel) {
    ASSERT_TRUE(Audio::Init());
    Wav("Music/long", 44100, 2, 16, 44100 * 3);
    AudioSource* a = NewSource("Music/long");
    AudioSource* b = NewSource("Music/long");
    a->SetVolume(0.5f);
    a->Play();
    b->Play();
    // Which channel each plays on is the mixer's business; find them by their volumes.
    auto volumes = [] {
        std::vector<int> v;
        // Asks the mixer itself; -1 reads a channel's volume without changing it. Sorting makes
        // the result independent of which channel a source got.
        for (int ch = 0; ch < Audio::ChannelCount(); ++ch) {
            if (Mix_Playing(ch)) v.push_back(Mix_Volume(ch, -1));
        }
        std::sort(v.begin(), v.end());
        return v;
    };
    // The mixer's full volume is 128: 0.5 gives 64, and b at its default 1.0 gives 128.
    EXPECT_EQ(volumes(), (std::vector<int>{64, 128}));
    a->SetVolume(0.25f);
    b->SetVolume(2.0f);  // clamped
    EXPECT_FLOAT_EQ(b->volume(), 1.0f);
    EXPECT_EQ(volumes(), (std::vector<int>{32, 128}));
    Audio::SetMasterMute(true);
    EXPECT_EQ(volumes(), (std::vector<int>{0, 0}));
    EXPECT_TRUE(a->isPlaying());  // muted sources go on playing
    Audio::SetMasterMute(false);
    // Each source keeps its volume apart from the mute, so the values set before come back.
    EXPECT_EQ(volumes(), (std::vector<int>{32, 128}));
}

TEST_F(AudioFixture, LoopingSourcePlaysOnAndTurningLoopOffLetsThePassFinish) {
    ASSERT_TRUE(Audio::Init());
    Wav("Music/tick", 44100, 2, 16, 4410);  // 0.1 s
    AudioSource* source = NewSource("Music/tick");
    source->SetLoop(true);
    source->Play();
    // 350 ms is three and a half passes of 0.1 s. The position must wrap at each pass, so it stays
    // below 0.1.
    std::this_thread::sleep_for(std::chrono::milliseconds(350));
    EXPECT_TRUE(source->isPlaying());
    EXPECT_GE(source->time(), 0.0f);
    EXPECT_LT(source->time(), 0.1f);
    source->SetLoop(false);
    ASSERT_TRUE(WaitFor([&] { return !source->isPlaying(); }, 2.0));
}

TEST_F(AudioFixture, PauseKeepsThePlaceOnTheDevice) {
    ASSERT_TRUE(Audio::Init());
    Wav("Music/long", 44100, 2, 16, 44100 * 3);
    AudioSource* source = NewSource("Music/long");
    source->Play();
    // Pausing at a place above 0 makes keeping it different from starting over.
    ASSERT_TRUE(WaitFor([&] { return source->time() > 0.05f; }, 2.0));
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(source->isPaused());
    std::this_thread::sleep_for(std::chrono::milliseconds(60));  // let a mixed buffer land
    const float at = source->time();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_FLOAT_EQ(source->time(), at);
    source->UnPause();
    EXPECT_TRUE(source->isPlaying());
    ASSERT_TRUE(WaitFor([&] { return source->time() > at + 0.05f; }, 2.0));
}

TEST_F(AudioFixture, DisablingOrDestroyingStopsTheSound) {
    ASSERT_TRUE(Audio::Init());
    Wav("Music/long", 44100, 2, 16, 44100 * 3);
    AudioSource* a = NewSource("Music/long");
    AudioSource* b = NewSource("Music/long");
    a->Play();
    b->Play();
    a->gameObject()->SetActive(false);
    EXPECT_FALSE(a->isPlaying());
    Engine::DestroyImmediate(b->gameObject());
    int playing = 0;
    // Counted on the mixer because b is destroyed and can no longer be asked.
    for (int ch = 0; ch < Audio::ChannelCount(); ++ch) playing += Mix_Playing(ch) ? 1 : 0;
    EXPECT_EQ(playing, 0);
}

TEST_F(AudioFixture, SilentSourceFollowsTheClipLengthInGameTime) {
    ASSERT_TRUE(Audio::IsSilent());
    Wav("Music/effect", 22050, 1, 16, 33075);  // 1.5 s
    AudioSource* source = NewSource("Music/effect");
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    // No device, so the position advances by frame time: 45 / 60 = 0.75 s.
    StepFrames(45, 1.0f / 60.0f);  // 0.75 s
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.75f, 0.01f);
    source->Pause();
    StepFrames(60);
    EXPECT_FALSE(source->isPlaying());
    source->UnPause();
    EXPECT_NEAR(source->time(), 0.75f, 0.01f);
    // 45 + 44 frames are 1.483 s, just short of the clip's 1.5; two more make 1.517 and end it.
    // The 60 paused frames don't count, and the position stops at 1.5 rather than 1.517.
    StepFrames(44);
    EXPECT_TRUE(source->isPlaying());
    StepFrames(2);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 1.5f);
}

TEST_F(AudioFixture, SilentLoopGoesOnUntilStoppedOrUnlooped) {
    Wav("Music/tick", 44100, 1, 16, 22050);  // 0.5 s
    AudioSource* source = NewSource("Music/tick");
    source->SetLoop(true);
    source->Play();
    // 1.4 s less two passes of 0.5. Once unlooped, four frames reach 0.48 and six 0.52, past the
    // end of the pass.
    StepFrames(70, 0.02f);  // 1.4 s: third pass, 0.4 s in
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.4f, 0.01f);
    source->SetLoop(false);
    StepFrames(4, 0.02f);
    EXPECT_TRUE(source->isPlaying());
    StepFrames(2, 0.02f);
    EXPECT_FALSE(source->isPlaying());
    source->SetLoop(true);
    source->Play();
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioFixture, RunsSilentWhenNoDeviceOpens) {
    Wav("Music/effect", 44100, 2, 16, 11025);  // 0.25 s
    {
        // Hides the fixture's driver for this block; its destructor puts "dummy" back, which the
        // Init further down needs to open a device.
        ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
        TestSupport::LogCatcher log;
        EXPECT_FALSE(Audio::Init());
        EXPECT_TRUE(Audio::IsSilent());
        EXPECT_FALSE(Audio::Format().has_value());
        EXPECT_EQ(log.Lines().size(), 1u);
        EXPECT_TRUE(log.Contains("running silent"));
    }
    auto clip = AudioClip::Load("Music/effect");
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->length(), 0.25f, 0.001f);
    AudioSource* source = NewSource("Music/effect");
    source->SetVolume(0.3f);
    Audio::SetMasterMute(true);
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    // Mute and volume don't change how long a silent source plays: 16 / 60 s is past the clip's
    // 0.25.
    StepFrames(16);  // 0.267 s
    EXPECT_FALSE(source->isPlaying());
    Audio::Shutdown();

    // The same clip decodes once a device is there.
    ASSERT_TRUE(Audio::Init());
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    // Master mute is still on, but Mix_Playing counts a channel whatever its volume.
    int playing = 0;
    for (int ch = 0; ch < Audio::ChannelCount(); ++ch) playing += Mix_Playing(ch) ? 1 : 0;
    EXPECT_EQ(playing, 1);
}

TEST_F(AudioFixture, PlayOnAwakeAndFieldsFromATemplate) {
    Wav("Music/BGM", 44100, 2, 16, 44100);
    auto music = Engine::Template::FromText("Prefabs/Music", R"({"name": "Music", "components": [
        {"type": "AudioSource", "clip": "Music/BGM", "volume": 0.5, "loop": true, "playOnAwake": true}]})");
    ASSERT_TRUE(music);
    Engine::GameObject* go = music->Instantiate();
    ASSERT_NE(go, nullptr);
    auto* source = go->GetComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_TRUE(source->loop());
    EXPECT_FLOAT_EQ(source->volume(), 0.5f);
    ASSERT_TRUE(source->clip());
    EXPECT_EQ(source->clip()->name(), "Music/BGM");
    StepFrames(120);
    EXPECT_TRUE(source->isPlaying());  // looping

    auto quiet = Engine::Template::FromText("Prefabs/Quiet", R"({"name": "Quiet", "components": [
        {"type": "AudioSource", "clip": "Music/BGM"}]})");
    auto* still = quiet->Instantiate()->GetComponent<AudioSource>();
    EXPECT_FALSE(still->isPlaying());  // playOnAwake is off by default

    auto missing = Engine::Template::FromText("Prefabs/Missing", R"({"name": "M", "components": [
        {"type": "AudioSource", "clip": "Music/None"}]})");
    const std::string error = missing->Validate();
    EXPECT_NE(error.find("field \"clip\""), std::string::npos) << error;
}

TEST_F(AudioFixture, SourceWithoutClipDoesNothing) {
    auto* source = scene.CreateGameObject("empty")->AddComponent<AudioSource>();
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.0f);
}

// Sounds decoded on the background loader: the clip handed over is the one a load gives
// at once, a damaged file warns once (from the main thread), and nothing is queued while
// the game runs silent (the length is read at the load then).
using Engine::BackgroundLoader;
using Engine::Log;
using Engine::LogLevel;

TEST_F(AudioFixture, AQueuedSoundIsTheClipASynchronousLoadGivesAndADamagedOneWarnsOnce) {
    Wav("Music/queued", 22050, 1, 16, 11025);
    Wav("Music/queued_sync", 22050, 1, 16, 11025);
    std::ofstream(dir.path() / "Music" / "bad.wav", std::ios::binary) << "RIFF\x10\0\0\0WAVEjunkjunk";
    BackgroundLoader loader;
    AudioClip::Queue(loader, "Music/queued");
    EXPECT_EQ(loader.Pending(), 0u) << "silent: nothing to decode";
    ASSERT_TRUE(Audio::Init());
    std::vector<std::string> warnings;
    const auto main = std::this_thread::get_id();
    bool offMain = false;
    // Only warnings about the bad file are kept, and offMain stays true once one of them came from
    // another thread. The listener refers to locals, so it must be removed before they go out of
    // scope.
    const int listener = Log::AddListener([&](LogLevel level, const std::string& line) {
        if (level != LogLevel::Warning || line.find("Music/bad") == std::string::npos) return;
        warnings.push_back(line);
        offMain = offMain || std::this_thread::get_id() != main;
    });
    AudioClip::Queue(loader, "Music/queued");
    AudioClip::Queue(loader, "Music/queued");
    AudioClip::Queue(loader, "Music/bad");
    // Three requests, two paths: the second request for Music/queued joins the first.
    EXPECT_EQ(loader.Pending(), 2u) << "one decode a path";
    EXPECT_TRUE(AudioClip::IsQueued("Music/queued"));
    // Poll hands finished decodes over on this thread, and yielding gives the worker time; a path
    // stays queued until then.
    while (loader.Pending() > 0) {
        loader.Poll();
        std::this_thread::yield();
    }
    EXPECT_FALSE(AudioClip::IsQueued("Music/queued"));
    auto queued = AudioClip::Load("Music/queued");
    auto sync = AudioClip::Load("Music/queued_sync");
    ASSERT_TRUE(queued);
    ASSERT_TRUE(sync);
    EXPECT_FLOAT_EQ(queued->length(), sync->length());
    EXPECT_NEAR(queued->length(), 0.5f, 0.002);
    EXPECT_EQ(queued->name(), "Music/queued");
    EXPECT_EQ(AudioClip::Load("Music/queued"), queued);
    EXPECT_FALSE(AudioClip::Load("Music/bad"));
    ASSERT_EQ(warnings.size(), 2u) << "the hand-over's warning, then the load's own (failed clips are not cached)";
    EXPECT_EQ(warnings[0], warnings[1]);
    EXPECT_FALSE(offMain);
    // Asked for while queued: the load takes the decode (or waits for it alone).
    AudioClip::ClearCache();
    // The cache was just emptied, so this has to decode again; sync is still held here and remains
    // usable.
    AudioClip::Queue(loader, "Music/queued");
    auto taken = AudioClip::Load("Music/queued");
    ASSERT_TRUE(taken);
    EXPECT_FLOAT_EQ(taken->length(), sync->length());
    // The late hand-over must not put another clip in the cache in place of the one Load returned.
    loader.Poll();
    EXPECT_EQ(AudioClip::Load("Music/queued"), taken);
    Log::RemoveListener(listener);
    loader.Shutdown();
}

}  // namespace
