// A sound loaded from the resource root ("Music/Click" -> Music/Click.wav or .ogg).
// Clips are shared and cached by path for the whole run. The length is known even when
// the game runs silent.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

struct Mix_Chunk;

namespace Engine {

class BackgroundLoader;

class AudioClip {
public:
    // Cached by path; nullptr (and a warning) when no ".wav" or ".ogg" exists or the
    // file cannot be decoded.
    // A path queued on a loader takes that decode (waiting for it alone if it is running).
    static std::shared_ptr<AudioClip> Load(std::string_view path);
    // Decodes the sound for the open device on the loader's worker; the loader's Poll (or
    // the first Load) caches the clip, or logs what Load would have logged. Nothing is
    // queued while silent (the length is read at Load), nor for a path that is cached,
    // queued or has no file.
    static void Queue(BackgroundLoader& loader, std::string_view path);
    // The path has a decode queued that has not been handed over.
    static bool IsQueued(std::string_view path);
    // A file outside the resource root, not cached.
    static std::shared_ptr<AudioClip> LoadFile(const std::filesystem::path& file, std::string name);
    static void ClearCache();

    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;
    ~AudioClip();

    const std::string& name() const { return clipName; }
    // Seconds: decoded bytes / (frequency * channels * bytes per sample).
    float length() const { return lengthSeconds; }

private:
    friend class AudioSource;
    friend class Audio;
    AudioClip(std::filesystem::path file, std::string name, float length);

    // Decoded for the open device (decoding on first use after the device opened);
    // nullptr when silent.
    Mix_Chunk* Chunk();
    void ReleaseChunk();

    std::filesystem::path file;
    std::string clipName;
    float lengthSeconds = 0;
    Mix_Chunk* chunk = nullptr;
    bool decodeFailed = false;
};

}  // namespace Engine
