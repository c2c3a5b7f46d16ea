/*
 * Opens the SDL_mixer device and lends its channels to audio sources, one owner per channel. One
 * shared State holds the device format, the mute switch, the channel owners and the live clips.
 * Sources acquire a channel and release it again, and clips register themselves so that Shutdown
 * can free their decoded data while the mixer is still open. Without a device, AcquireChannel
 * returns -1 and the other calls still work.
 */
#include "engine/audio/Audio.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"

namespace Engine {
namespace {
struct State {
    bool sdlAudio = false;
    bool mixerOpen = false;
    Audio::DeviceFormat format;
    bool muted = false;
    std::vector<AudioSource*> channelOwners;  // index = mixer channel
    std::set<AudioClip*> clips;               // live clips, to drop their data at shutdown
};

// Never destroyed: clips and sources may go away during static destruction at exit.
State& S() {
    static State* state = new State;
    return *state;
}

void RunSilent(const std::string& reason) {
    Log::Warning("Audio: no sound device could be opened (" + reason + "); running silent");
}
}  // namespace

bool Audio::Init() {
    State& s = S();
    if (s.mixerOpen) return true;
    // SDL picks the driver SDL_AUDIODRIVER names, else its default.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        RunSilent(SDL_GetError());
        return false;
    }
    s.sdlAudio = true;
    Mix_Init(MIX_INIT_OGG);  // WAV needs no decoder library; a missing Ogg one only fails .ogg clips
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        RunSilent(Mix_GetError());
        Mix_Quit();
        // Undoes the subsystem start, so that a later Init begins from scratch.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        s.sdlAudio = false;
        return false;
    }
    int frequency = 0;
    int channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    // Stores what the device really got, which may differ from the request. Clip lengths are
    // computed from it: 44100 Hz, 2 channels and 2 bytes a sample make 176400 bytes per second.
    s.format = {frequency, channels, static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8)};
    s.mixerOpen = true;
    // Passing -1 only asks for the current channel count and changes nothing.
    s.channelOwners.assign(static_cast<std::size_t>(std::max(0, Mix_AllocateChannels(-1))), nullptr);
    Log::Info("Audio: " + std::string(SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?") + " device, " +
              std::to_string(frequency) + " Hz, " + std::to_string(channels) + " channels");
    return true;
}

void Audio::Shutdown() {
    State& s = S();
    // Walks a copy, so changes to channelOwners during Stop cannot disturb the loop.
    for (AudioSource* owner : std::vector<AudioSource*>(s.channelOwners)) {
        if (owner) owner->Stop();
    }
    if (s.mixerOpen) {
        // Playback is halted before the chunks are freed, so no channel still reads them. The
        // clips themselves stay registered.
        Mix_HaltChannel(-1);
        for (AudioClip* clip : s.clips) clip->ReleaseChunk();
        Mix_CloseAudio();
        Mix_Quit();
    }
    if (s.sdlAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.mixerOpen = false;
    s.sdlAudio = false;
    s.format = {};
    s.channelOwners.clear();
}

bool Audio::IsSilent() { return !S().mixerOpen; }

std::optional<Audio::DeviceFormat> Audio::Format() {
    if (!S().mixerOpen) return std::nullopt;
    return S().format;
}

void Audio::SetMasterMute(bool muted) {
    State& s = S();
    // Stored before the silent check, so a switch set without a device still holds once one opens,
    // and before the loop, because MixerVolume reads it.
    s.muted = muted;
    if (!s.mixerOpen) return;
    for (std::size_t ch = 0; ch < s.channelOwners.size(); ++ch) {
        if (AudioSource* owner = s.channelOwners[ch]) Mix_Volume(static_cast<int>(ch), MixerVolume(owner->volume()));
    }
}

bool Audio::IsMasterMuted() { return S().muted; }

int Audio::ChannelCount() { return static_cast<int>(S().channelOwners.size()); }

int Audio::AcquireChannel(AudioSource* owner) {
    State& s = S();
    if (!s.mixerOpen) return -1;
    auto free = std::find(s.channelOwners.begin(), s.channelOwners.end(), nullptr);
    if (free == s.channelOwners.end()) {
        // Doubles the pool, with at least 8 channels: 8 become 16, then 32.
        const int wanted = std::max<int>(8, static_cast<int>(s.channelOwners.size()) * 2);
        const int got = Mix_AllocateChannels(wanted);
        if (got <= static_cast<int>(s.channelOwners.size())) {
            Log::Warning("Audio: cannot allocate more than " + std::to_string(got) + " mixer channels");
            return -1;
        }
        s.channelOwners.resize(static_cast<std::size_t>(got), nullptr);
        // The resize may move the vector, so the old iterator is no longer valid; the search now
        // finds the first added channel.
        free = std::find(s.channelOwners.begin(), s.channelOwners.end(), nullptr);
    }
    *free = owner;
    return static_cast<int>(free - s.channelOwners.begin());
}

void Audio::ReleaseChannel(int channel, AudioSource* owner) {
    State& s = S();
    if (channel < 0 || static_cast<std::size_t>(channel) >= s.channelOwners.size()) return;
    // The owner is compared so that a late release cannot take the channel from a source that has
    // since acquired it.
    if (s.channelOwners[static_cast<std::size_t>(channel)] == owner) s.channelOwners[static_cast<std::size_t>(channel)] = nullptr;
}

int Audio::MixerVolume(float volume) {
    if (S().muted) return 0;
    // A volume of 0.5 gives 64 of 128; values outside 0..1 are clamped first.
    return static_cast<int>(std::lround(Clamp01(volume) * MIX_MAX_VOLUME));
}

void Audio::RegisterClip(AudioClip* clip) { S().clips.insert(clip); }
void Audio::UnregisterClip(AudioClip* clip) { S().clips.erase(clip); }

}  // namespace Engine
