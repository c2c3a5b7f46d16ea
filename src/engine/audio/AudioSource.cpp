/*
 * Plays a clip on a mixer channel and reports how far it has got, by one of two clocks. On the
 * device, Play registers a byte counter on its channel, which the audio thread raises and time()
 * turns into seconds. With no chunk, no channel or a failed start, onDevice stays false and the
 * same play runs on game time through startTime and pausedElapsed. Stopping, changing the clip and
 * destruction go through ReleaseChannel, which gives the channel back.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include <SDL_mixer.h>

#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/Time.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"

namespace Engine {
namespace {
// Runs on the audio thread for every piece of this channel the mixer plays.
void CountMixedBytes(int /*channel*/, void* /*stream*/, int length, void* counter) {
    static_cast<std::atomic<std::uint64_t>*>(counter)->fetch_add(static_cast<std::uint64_t>(length), std::memory_order_relaxed);
}
}  // namespace

// The mixer holds the address of bytesMixed during a play, so the channel has to be let go before
// the members are destroyed.
AudioSource::~AudioSource() { ReleaseChannel(); }

void AudioSource::SetClip(std::shared_ptr<AudioClip> value) {
    if (value == clipValue) return;
    // Stopping comes first, so the channel is halted while clipValue still keeps the old clip
    // alive.
    Stop();
    clipValue = std::move(value);
}

void AudioSource::SetVolume(float value) {
    volumeValue = Clamp01(value);
    if (channel >= 0) Mix_Volume(channel, Audio::MixerVolume(volumeValue));
}

void AudioSource::SetLoop(bool value) {
    if (value == loopValue) return;
    loopValue = value;
    if (value || !playing || !playingLoop || !clipValue) return;
    // Let the pass now playing finish, then stop.
    const float length = clipValue->length();
    const float into = time();
    playingLoop = false;
    if (onDevice) {
        // A 1.5 s clip at 0.4 s expires in 1100 ms. The lower bound of 1 matters at the very end
        // of a pass, where rounding could give 0, which sets no expiry.
        Mix_ExpireChannel(channel, std::max(1, static_cast<int>(std::lround((length - into) * 1000.0f))));
    } else if (length > 0) {
        // Drops the whole passes already played: 5 s into a 2 s clip subtracts 4, so 1 s stays
        // elapsed and the clip ends a second later.
        pausedElapsed -= std::floor(SilentElapsed() / length) * length;
    }
}

void AudioSource::Play() {
    if (!clipValue) return;
    Stop();
    playing = true;
    paused = false;
    playingLoop = startedLooping = loopValue;
    startTime = Time::time;
    pausedElapsed = 0;
    bytesMixed.store(0);
    Mix_Chunk* chunk = clipValue->Chunk();
    if (!chunk) return;  // silent: game time keeps the beat
    channel = Audio::AcquireChannel(this);
    // The source is already marked as playing, so without a channel it goes on by game time.
    if (channel < 0) return;
    // The counter must see the whole play: register it on an idle channel, then start.
    Mix_HaltChannel(channel);
    Mix_Volume(channel, Audio::MixerVolume(volumeValue));
    Mix_RegisterEffect(channel, CountMixedBytes, nullptr, &bytesMixed);
    if (Mix_PlayChannel(channel, chunk, playingLoop ? -1 : 0) < 0) {
        Log::Warning("Audio: cannot play " + clipValue->name() + ": " + Mix_GetError());
        ReleaseChannel();
        return;
    }
    onDevice = true;
}

void AudioSource::Stop() {
    ReleaseChannel();
    playing = false;
    paused = false;
}

void AudioSource::Pause() {
    if (!playing || paused) return;
    paused = true;
    if (onDevice) {
        Mix_Pause(channel);
    } else {
        pausedElapsed += Time::time - startTime;
    }
}

void AudioSource::UnPause() {
    if (!playing || !paused) return;
    paused = false;
    if (onDevice) {
        Mix_Resume(channel);
    } else {
        startTime = Time::time;
    }
}

// Play at 10.0 and pause at 10.4 banks 0.4 s; after resuming at 12.0, this reads 0.5 at 12.1.
float AudioSource::SilentElapsed() const { return pausedElapsed + (paused ? 0.0f : Time::time - startTime); }

bool AudioSource::isPlaying() const {
    if (!playing || paused || !clipValue) return false;
    if (onDevice) return Mix_Playing(channel) != 0;
    return playingLoop || SilentElapsed() < clipValue->length();
}

float AudioSource::time() const {
    if (!playing || !clipValue) return 0;
    const float length = clipValue->length();
    float t = SilentElapsed();
    if (onDevice) {
        const auto format = Audio::Format();
        const double bytesPerSecond = format ? static_cast<double>(format->frequency) * format->channels * format->bytesPerSample : 0;
        // At 44100 Hz, 2 channels and 2 bytes per sample, a second is 176400 bytes, so 88200 mixed
        // bytes read as 0.5 s.
        t = bytesPerSecond > 0 ? static_cast<float>(static_cast<double>(bytesMixed.load()) / bytesPerSecond) : 0.0f;
        // The counter runs on across passes, even after SetLoop(false), hence startedLooping: 3.5
        // s counted on a 1.5 s clip is 0.5 s.
        if (startedLooping && length > 0) return std::fmod(t, length);
        return std::min(t, length);
    }
    if (playingLoop && length > 0) return std::fmod(t, length);
    return std::min(t, length);
}

void AudioSource::OnEnable() {
    if (playOnAwake && clipValue) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

void AudioSource::ReleaseChannel() {
    if (channel >= 0) {
        if (!Audio::IsSilent()) Mix_HaltChannel(channel);  // also removes the byte counter
        Audio::ReleaseChannel(channel, this);
    }
    channel = -1;
    onDevice = false;
}

INKBLOOM_REGISTER_COMPONENT(AudioSource, [](AudioSource& source, FieldReader& fields) {
    const std::string clipPath = fields.String("clip", "");
    if (!clipPath.empty()) {
        auto clip = AudioClip::Load(clipPath);
        if (!clip) fields.Fail("clip", "no sound at \"" + clipPath + "\"");
        source.SetClip(std::move(clip));
    }
    source.SetVolume(fields.Float("volume", source.volume()));
    source.SetLoop(fields.Bool("loop", source.loop()));
    source.playOnAwake = fields.Bool("playOnAwake", source.playOnAwake);
});

}  // namespace Engine
