/*
 * Keeps a folder of video files in step with a published list. Init sets the folder and makes the
 * first pass through GetVideo, which parses the list text, fills the map, and compares it with the
 * files on disk. Files without an entry go to a worker thread for deletion, and entries without a
 * file go to LoadVideo, whose completion callback fills in the path. FileLost forces the same pass
 * again after a file is lost. The state belongs to the game context; the worker gets copies and
 * reports through the main-thread queue.
 */
#include "game/promotion/VideoResourceManager.h"

#include <exception>
#include <set>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "game/ads/NimbrookSDK.h"
#include "game/core/GameContext.h"
#include "game/data/JsonTools.h"
#include "game/promotion/DownLoad.h"
#include "game/promotion/Loom.h"
#include "game/promotion/PromotionCache.h"
#include "game/ui/UrlOpener.h"

namespace Game {
namespace {

// The list is an array of flat objects: anything nested deeper is not a list of ours.
constexpr int MaxListDepth = 2;

std::string Member(const nlohmann::json& entry, const char* name) {
    // A missing field and one that is not a string both give an empty text, so one bad field does
    // not reject the whole list.
    const auto found = entry.find(name);
    return found != entry.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The name of a cache file up to its first ".": the md5 it was saved under.
std::string KeyOfFile(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    // "ab12.mp4" gives "ab12"; without a dot, find returns npos and the whole name is kept.
    return name.substr(0, name.find('.'));
}

}  // namespace

void VideoResourceManager::Deletions::Add(std::thread worker) {
    std::lock_guard guard(mutex);
    workers.push_back(std::move(worker));
}

void VideoResourceManager::Deletions::Wait() {
    std::vector<std::thread> running;
    {
        std::lock_guard guard(mutex);
        // The lock is held only for the swap, so Add is not blocked during the joins. A worker
        // added after the swap is left for the next Wait.
        running.swap(workers);
    }
    for (std::thread& worker : running) {
        if (worker.joinable()) worker.join();
    }
}

VideoResourceManager::State& VideoResourceManager::S() { return GameContext::Current().videoResources; }

void VideoResourceManager::Init() {
    State& state = S();
    if (state._isInit) return;
    std::error_code ec;
    state._path = std::filesystem::absolute(PromotionCache::Folder() / FolderName, ec);
    if (ec) state._path = PromotionCache::Folder() / FolderName;
    // create_directories also returns false when the folder already exists, so only ec tells a
    // real failure.
    if (!std::filesystem::is_directory(state._path, ec) && !std::filesystem::create_directories(state._path, ec) && ec) {
        Engine::Log::Warning("VideoResourceManager: the video cache folder cannot be created: " + ec.message());
    }
    state.videoDataMap.Clear();
    // The background deletions report through the main-thread dispatcher.
    Loom::Init();
    GetVideo();
    state._isInit = true;
}

bool VideoResourceManager::IsInit() { return S()._isInit; }
VideoDataMap& VideoResourceManager::Videos() { return S().videoDataMap; }
const std::filesystem::path& VideoResourceManager::Path() { return S()._path; }

std::filesystem::path VideoResourceManager::FileFor(const std::string& md5) {
    return PromotionCache::FileForMd5(S()._path, md5, VideoExtension).value_or(std::filesystem::path());
}

bool VideoResourceManager::ParseList(const std::string& text, std::vector<VideoData>& out) {
    out.clear();
    nlohmann::json list;
    try {
        list = JsonTools::ParseDocument(text, MaxListDepth, "gamevideo.json");
    } catch (const std::exception&) {
        return false;
    }
    if (!list.is_array()) return false;
    for (const nlohmann::json& entry : list) {
        // Elements that are not objects are skipped: [{...}, 5] gives one entry and still returns
        // true, as does an empty array.
        if (!entry.is_object()) continue;
        VideoData data;
        data.package_name = Member(entry, "package_name");
        data.pkg_url = Member(entry, "pkg_url");
        data.text_title = Member(entry, "text_title");
        data.video_url = Member(entry, "video_url");
        data.md5 = Member(entry, "md5");
        data.image_url = Member(entry, "image_url");
        out.push_back(std::move(data));
    }
    return true;
}

void VideoResourceManager::GetVideo() {
    State& state = S();
    std::string text = NimbrookSDK::GetCloudFileContent(CloudFileName);
    // DefaultList is a valid empty array, so an empty cloud text runs through the rest as a list
    // without videos.
    if (text.empty()) text = DefaultList;
    if (text.empty() || text == state._lastSqCardInfoString) return;
    // Remembered before parsing, so a malformed list warns once and is not parsed again until the
    // text changes or FileLost clears it.
    state._lastSqCardInfoString = text;
    state.videoDataMap.Clear();

    std::vector<VideoData> list;
    if (!ParseList(text, list)) {
        Engine::Log::Warning("VideoResourceManager: the promotion video list is not a JSON array; no videos");
        return;
    }
    // Pending: listed, not found in the cache yet; in list order.
    std::vector<std::string> pending;
    for (const VideoData& entry : list) {
        // The md5 becomes a file name: only 32 hexadecimal digits (one warning otherwise).
        if (!PromotionCache::FileForMd5(state._path, entry.md5, VideoExtension)) continue;
        // Only an entry the map accepts becomes pending, so a repeated md5 is not queued twice.
        // With the list A, B, A and A's file on disk, pending goes from A, B to just B.
        if (state.videoDataMap.Add(entry)) pending.push_back(entry.md5);
    }

    std::vector<std::filesystem::path> stale;
    std::error_code ec;
    // The error_code forms keep a failing listing from throwing; it ends the loop instead, and
    // entries not matched by then stay pending.
    for (std::filesystem::directory_iterator it(state._path, ec), end; !ec && it != end; it.increment(ec)) {
        const std::filesystem::path& file = it->path();
        if (file.extension() != VideoExtension) continue;
        // Links are neither played nor deleted: they could lead out of the cache.
        std::error_code kindError;
        // is_regular_file follows links, so the link test is needed as well. kindError is separate
        // from ec, so trouble with one file does not end the listing.
        if (!it->is_regular_file(kindError) || it->is_symlink(kindError)) continue;
        const std::string key = KeyOfFile(file);
        // The map already holds the new list here, so a file without an entry belongs to no
        // current video.
        VideoData* entry = state.videoDataMap.Find(key);
        if (!entry) {
            stale.push_back(file);
            continue;
        }
        entry->video_file_path = file.string();
        std::erase(pending, key);
    }
    if (!stale.empty()) DeleteInBackground(std::move(stale));

    for (const std::string& md5 : pending) {
        if (const VideoData* entry = state.videoDataMap.Find(md5)) LoadVideo(md5, entry->video_url);
    }
}

void VideoResourceManager::DeleteInBackground(std::vector<std::filesystem::path> files) {
    // Fetched on the calling thread and shared with the worker, which then needs no lookup in the
    // game's state to report.
    std::shared_ptr<Loom::Queue> queue = Loom::MainThreadQueue();
    const std::filesystem::path folder = S()._path;
    // The worker touches nothing of the game: it has the file names the listing found
    // directly in the folder, and checks each again before deleting it.
    S().deletions.Add(std::thread([files = std::move(files), folder, queue] {
        int removed = 0, refused = 0;
        for (const std::filesystem::path& file : files) {
            std::error_code ec;
            const auto status = std::filesystem::symlink_status(file, ec);
            // symlink_status does not follow links, so a file replaced by a link since the listing
            // is refused. One that has vanished meanwhile is counted as refused too.
            if (ec || file.parent_path() != folder || !std::filesystem::is_regular_file(status) ||
                file.filename() == ".." || file.filename() == ".") {
                ++refused;
                continue;
            }
            if (std::filesystem::remove(file, ec)) ++removed;
        }
        queue->Post([removed, refused] {
            Engine::Log::Info("VideoResourceManager: " + std::to_string(removed) + " stale video file(s) deleted");
            if (refused > 0) {
                Engine::Log::Warning("VideoResourceManager: " + std::to_string(refused) +
                                     " stale file(s) left alone (no longer a plain file in the cache)");
            }
        });
    }));
}

void VideoResourceManager::WaitForDeletions() { S().deletions.Wait(); }

void VideoResourceManager::FileLost(const std::string& key) {
    State& state = S();
    // A damaged copy would be taken for the video again at the next listing: it goes first.
    const std::filesystem::path file = FileFor(key);
    std::error_code ec;
    // Because the link itself is examined, this also holds for a link whose target is gone.
    if (!file.empty() && std::filesystem::exists(std::filesystem::symlink_status(file, ec))) {
        PromotionCache::RemoveFile(file);
    }
    state.videoDataMap.Clear();
    // Without this, GetVideo would find the text unchanged and return before rebuilding anything.
    state._lastSqCardInfoString.clear();
    GetVideo();
}

void VideoResourceManager::LoadVideo(const std::string& name, const std::string& url) {
    const std::filesystem::path file = FileFor(name);
    if (file.empty()) return;
    if (!UrlOpener::IsWebAddress(url)) {
        Engine::Log::Warning("VideoResourceManager: a video address that is not http or https was skipped");
        return;
    }
    DownLoad::Instance()->AddDownLoadTask(DownloadTask(
        file, url, name,
        [name](const DownloadTask& task) {
            // The entry is looked up by name on completion, because the list may have been rebuilt
            // since the download was queued and a kept pointer could dangle. If the video is no
            // longer listed, nothing is set.
            if (VideoData* entry = Videos().Find(name); entry && entry->video_file_path.empty()) {
                entry->video_file_path = task.FilePath.string();
            }
        },
        [](const DownloadTask& task) { Engine::Log::Info(task.FilePath.string() + "下载失败"); }));
}

}  // namespace Game
