// The sound device and the mixer channels behind every AudioSource.
//
// Init opens the device SDL_AUDIODRIVER names (or SDL's default). When no device can be
// opened the game runs silent: one warning is logged, clips still know their length, and
// sources play "in game time" (isPlaying is true for the clip's length), so logic timed
// on clips behaves the same with or without sound.
#pragma once

#include <optional>

namespace Engine {

class AudioSource;
class AudioClip;

class Audio {
public:
    struct DeviceFormat {
        int frequency = 0;
        int channels = 0;
        int bytesPerSample = 0;
    };

    // True when a device is open. Calling it again while open changes nothing.
    static bool Init();
    // Stops every source, releases decoded sound data and closes the device.
    static void Shutdown();

    // No device open (Init failed, or was never called).
    static bool IsSilent();
    static std::optional<DeviceFormat> Format();

    // The global sound switch: muted sources keep playing at volume 0.
    static void SetMasterMute(bool muted);
    static bool IsMasterMuted();

    // Number of mixer channels allocated so far (they grow on demand).
    static int ChannelCount();

private:
    friend class AudioSource;
    friend class AudioClip;

    // A channel of its own for a source; -1 when silent.
    static int AcquireChannel(AudioSource* owner);
    static void ReleaseChannel(int channel, AudioSource* owner);
    // Mixer volume (0..128) for a source volume in 0..1, with the master switch applied.
    static int MixerVolume(float volume);

    static void RegisterClip(AudioClip* clip);
    static void UnregisterClip(AudioClip* clip);
};

}  // namespace Engine
