// The promotion videos' list and their local cache. The list is the publisher's cloud
// file "gamevideo.json" (a JSON array of VideoData); every promoted video is cached as
// <cache folder>/Videos/<md5>.mp4. GetVideo() rebuilds the list when its text changed:
// later duplicates of an md5 are ignored, files of videos no longer listed are deleted on
// a worker thread, and the missing ones are queued on the downloader.
//
//     VideoResourceManager::Init();                      // once; builds the list
//     for (const auto& md5 : VideoResourceManager::Videos().Keys()) ...
//
// The list comes from outside, so nothing in it is trusted: an md5 names a file only
// when it is exactly 32 hexadecimal digits (others are skipped with one warning), only
// http and https addresses are downloaded, and nothing outside the cache folder is ever
// written or deleted (links in it are neither used nor followed).
//
// The manager's values belong to the game context (GameContext::videoResources).
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "game/promotion/VideoData.h"

namespace Game {

class VideoResourceManager {
public:
    static constexpr const char* CloudFileName = "gamevideo.json";
    static constexpr const char* FolderName = "Videos";
    static constexpr const char* VideoExtension = ".mp4";
    // The list ships empty: the videos come only from the publisher's cloud file.
    static constexpr const char* DefaultList = "[]";

    // The workers that delete stale files; joined when the context goes.
    class Deletions {
    public:
        Deletions() = default;
        Deletions(const Deletions&) = delete;
        Deletions& operator=(const Deletions&) = delete;
        ~Deletions() { Wait(); }
        void Add(std::thread worker);
        void Wait();

    private:
        std::mutex mutex;
        std::vector<std::thread> workers;
    };

    struct State {
        VideoDataMap videoDataMap;  // the current promoted videos
        std::filesystem::path _path;
        std::string _lastSqCardInfoString;
        bool _isInit = false;
        Deletions deletions;
    };

    // Only once: the folder (made when missing), an empty list, GetVideo().
    static void Init();
    static bool IsInit();
    // Rebuilds the list and the cache when the list text changed (see above).
    static void GetVideo();
    // A cached file turned out to be missing or damaged: a damaged copy is deleted, the
    // list forgotten and built again, so the video is downloaded again.
    static void FileLost(const std::string& key);
    // Queues the download of `url` into <folder>/<name>.mp4 with the MD5 `name`; once it
    // is there the entry's video_file_path is set (unless it has one).
    static void LoadVideo(const std::string& name, const std::string& url);

    static VideoDataMap& Videos();
    static const std::filesystem::path& Path();
    // The cache file of an md5 (nothing for a name that is not 32 hexadecimal digits).
    static std::filesystem::path FileFor(const std::string& md5);
    // Waits for the background deletions started so far (their results still arrive
    // through Loom in the next frame).
    static void WaitForDeletions();

    // The list text read as entries; nothing when it is not a JSON array.
    static bool ParseList(const std::string& text, std::vector<VideoData>& out);

private:
    static State& S();
    static void DeleteInBackground(std::vector<std::filesystem::path> files);
};

}  // namespace Game
