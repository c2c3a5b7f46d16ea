// Plays one clip on a mixer channel of its own, so sources overlap freely.
// Volume changes apply at once, also while playing. Turning `loop` off while a looping
// clip plays lets the current pass finish; turning it on applies from the next Play().
// Disabling or destroying the source stops it.
//
// Without a sound device the source keeps time with the game clock: a clip of 1.5 s
// reads isPlaying for 1.5 s of game time (forever when looping) and time() advances.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/Component.h"

namespace Engine {

class AudioClip;

class AudioSource : public Component {
public:
    AudioSource() = default;
    ~AudioSource() override;

    const std::shared_ptr<AudioClip>& clip() const { return clipValue; }
    // A new clip stops what is playing.
    void SetClip(std::shared_ptr<AudioClip> value);
    float volume() const { return volumeValue; }
    void SetVolume(float value);  // clamped to 0..1
    bool loop() const { return loopValue; }
    void SetLoop(bool value);

    // Starts playing when the source is enabled (also when its object is built from a template).
    bool playOnAwake = false;

    // From the start of the clip; does nothing without a clip.
    void Play();
    void Stop();
    // Pause keeps the place; UnPause goes on from it.
    void Pause();
    void UnPause();

    bool isPlaying() const;
    bool isPaused() const { return playing && paused; }
    // Seconds into the clip.
    float time() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void ReleaseChannel();
    float SilentElapsed() const;

    std::shared_ptr<AudioClip> clipValue;
    float volumeValue = 1;
    bool loopValue = false;

    bool playing = false;        // Play() called and not stopped since
    bool paused = false;
    bool playingLoop = false;    // the current play goes round again at its end
    bool startedLooping = false; // the current play began as a loop (time() counts passes)
    int channel = -1;            // mixer channel while the source holds one
    bool onDevice = false;       // the current play is on the mixer (else game time)
    // Bytes the mixer has played for the current play; written by the audio thread.
    std::atomic<std::uint64_t> bytesMixed{0};
    float startTime = 0;         // game time of Play() (silent)
    float pausedElapsed = 0;     // seconds played before the pause (silent)
};

}  // namespace Engine
