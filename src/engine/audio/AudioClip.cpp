#include "engine/audio/AudioClip.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <utility>

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/BackgroundLoader.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/audio/Audio.h"

namespace Engine {
namespace {
// A sound decoded off the main thread, waiting to become a clip.
struct Decoded {
    std::string path;
    std::filesystem::path file;
    Mix_Chunk* chunk = nullptr;
    std::string error;  // the warning to log when there is no chunk
    Decoded(std::string p, std::filesystem::path f) : path(std::move(p)), file(std::move(f)) {}
    Decoded(const Decoded&) = delete;
    Decoded& operator=(const Decoded&) = delete;
    ~Decoded() {
        if (chunk) Mix_FreeChunk(chunk);
    }
};

// A path's clip, or the decode queued for it that has not been handed over yet.
struct CacheEntry {
    std::shared_ptr<AudioClip> clip;
    std::shared_ptr<BackgroundLoader::Job> job;
    std::shared_ptr<Decoded> decoding;
};

std::map<std::string, CacheEntry, std::less<>>& Cache() {
    static std::map<std::string, CacheEntry, std::less<>> cache;
    return cache;
}

std::string DecodeProblem(const std::string& name) {
    return "Audio clip " + name + " could not be decoded: " + Mix_GetError();
}

std::uint64_t LittleEndian(const std::string& bytes, std::size_t at, int size) {
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// Ogg Vorbis without a device to decode for: samples per channel are the granule position
// of the last page, the rate is in the identification header on the first page.
std::optional<float> OggVorbisLength(const std::string& bytes) {
    static constexpr char kIdent[] = "\x01vorbis";
    const std::size_t ident = bytes.find(std::string(kIdent, 7));
    if (ident == std::string::npos || ident > 512 || ident + 16 > bytes.size()) return std::nullopt;
    const auto rate = LittleEndian(bytes, ident + 12, 4);
    if (rate == 0) return std::nullopt;
    for (std::size_t page = bytes.rfind("OggS"); page != std::string::npos;) {
        // A real page header: version 0, its segment table fits in the file, and a
        // packet ends on it (granule -1 means none does).
        const bool header = page + 27 <= bytes.size() && bytes[page + 4] == 0 &&
                            page + 27 + static_cast<unsigned char>(bytes[page + 26]) <= bytes.size();
        if (header) {
            const auto granule = LittleEndian(bytes, page + 6, 8);
            if (granule != ~std::uint64_t{0}) return static_cast<float>(static_cast<double>(granule) / static_cast<double>(rate));
        }
        if (page == 0) break;
        page = bytes.rfind("OggS", page - 1);
    }
    return std::nullopt;
}

// Length without an open mixer: SDL decodes the WAV in its own format.
std::optional<float> LengthFromFile(const std::filesystem::path& file, std::string& problem) {
    auto bytes = Resources::ReadFile(file);
    if (!bytes) {
        problem = "cannot be read";
        return std::nullopt;
    }
    if (bytes->compare(0, 4, "OggS") == 0) {
        auto length = OggVorbisLength(*bytes);
        if (!length) problem = "not an Ogg Vorbis stream";
        return length;
    }
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 size = 0;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &size)) {
        problem = SDL_GetError();
        return std::nullopt;
    }
    SDL_FreeWAV(buffer);
    const double bytesPerSecond = static_cast<double>(spec.freq) * spec.channels * (SDL_AUDIO_BITSIZE(spec.format) / 8);
    if (bytesPerSecond <= 0) {
        problem = "no sample rate";
        return std::nullopt;
    }
    return static_cast<float>(size / bytesPerSecond);
}

float ChunkLength(const Mix_Chunk& chunk, const Audio::DeviceFormat& format) {
    const double bytesPerSecond = static_cast<double>(format.frequency) * format.channels * format.bytesPerSample;
    return bytesPerSecond > 0 ? static_cast<float>(chunk.alen / bytesPerSecond) : 0.0f;
}
}  // namespace

AudioClip::AudioClip(std::filesystem::path f, std::string n, float length)
    : file(std::move(f)), clipName(std::move(n)), lengthSeconds(length) {
    Audio::RegisterClip(this);
}

AudioClip::~AudioClip() {
    ReleaseChunk();
    Audio::UnregisterClip(this);
}

std::shared_ptr<AudioClip> AudioClip::Load(std::string_view path) {
    auto& cache = Cache();
    if (auto it = cache.find(path); it != cache.end()) {
        auto job = it->second.job;
        if (!job) return it->second.clip;
        // The hand-over fills the entry, or drops it (and says why) when it failed.
        const auto decoded = it->second.decoding;
        job->Complete();
        if (it = cache.find(path); it != cache.end()) return it->second.clip;
        if (!decoded->error.empty()) return nullptr;
        // The device closed meanwhile: loaded below for what is open now.
    }
    auto file = Resources::Find(path, {".wav", ".ogg"});
    if (!file) {
        Log::Warning("Resource not found: " + std::string(path) + " (audio) under " + Resources::Root().string());
        return nullptr;
    }
    auto clip = LoadFile(*file, std::string(path));
    if (clip) cache.emplace(std::string(path), CacheEntry{clip, nullptr, nullptr});
    return clip;
}

void AudioClip::Queue(BackgroundLoader& loader, std::string_view path) {
    auto& cache = Cache();
    if (!Audio::Format() || cache.contains(path)) return;
    auto file = Resources::Find(path, {".wav", ".ogg"});
    if (!file) return;
    auto decoded = std::make_shared<Decoded>(std::string(path), *file);
    auto job = loader.Queue(
        [decoded] {
            // The mixer's decoders work per file and keep their error text per thread;
            // only its device format is shared, and that stays put while the device is open.
            decoded->chunk = Mix_LoadWAV(decoded->file.string().c_str());
            if (!decoded->chunk) decoded->error = DecodeProblem(decoded->path);
        },
        [decoded] {
            auto it = Cache().find(decoded->path);
            // Cleared, or loaded anew, meanwhile: not wanted any more.
            if (it == Cache().end() || it->second.decoding != decoded) return;
            const auto format = Audio::Format();
            if (!decoded->chunk || !format) {
                // A failed clip is not cached, as when loaded at once; a device closed
                // meanwhile leaves the clip to be loaded for what is open then.
                if (!decoded->chunk) Log::Warning(decoded->error);
                Cache().erase(it);
                return;
            }
            std::shared_ptr<AudioClip> clip(
                new AudioClip(decoded->file, decoded->path, ChunkLength(*decoded->chunk, *format)));
            clip->chunk = std::exchange(decoded->chunk, nullptr);
            it->second = CacheEntry{std::move(clip), nullptr, nullptr};
        });
    cache.emplace(std::string(path), CacheEntry{nullptr, std::move(job), decoded});
}

bool AudioClip::IsQueued(std::string_view path) {
    const auto it = Cache().find(path);
    return it != Cache().end() && it->second.job;
}

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::filesystem::path& file, std::string name) {
    if (auto format = Audio::Format()) {
        Mix_Chunk* decoded = Mix_LoadWAV(file.string().c_str());
        if (!decoded) {
            Log::Warning(DecodeProblem(name));
            return nullptr;
        }
        std::shared_ptr<AudioClip> clip(new AudioClip(file, std::move(name), ChunkLength(*decoded, *format)));
        clip->chunk = decoded;
        return clip;
    }
    std::string problem;
    auto length = LengthFromFile(file, problem);
    if (!length) {
        Log::Warning("Audio clip " + name + " could not be read: " + problem);
        return nullptr;
    }
    return std::shared_ptr<AudioClip>(new AudioClip(file, std::move(name), *length));
}

void AudioClip::ClearCache() { Cache().clear(); }

Mix_Chunk* AudioClip::Chunk() {
    if (chunk || decodeFailed || Audio::IsSilent()) return chunk;
    chunk = Mix_LoadWAV(file.string().c_str());
    if (!chunk) {
        decodeFailed = true;
        Log::Warning(DecodeProblem(clipName));
    }
    return chunk;
}

void AudioClip::ReleaseChunk() {
    if (chunk) Mix_FreeChunk(chunk);
    chunk = nullptr;
}

}  // namespace Engine
