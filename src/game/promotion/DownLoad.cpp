#include "game/promotion/DownLoad.h"

#include <string>
#include <string_view>
#include <system_error>

#include "engine/Log.h"
#include "engine/net/Network.h"
#include "engine/net/WebRequest.h"
#include "game/promotion/PromotionCache.h"
#include "game/promotion/Utils.h"

namespace Game {
namespace {

bool HasNetwork() { return Engine::Network::Reachability() != Engine::NetworkReachability::NotReachable; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char ch = text[i];
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        if (ch != prefix[i]) return false;
    }
    return true;
}

bool IsWebAddress(std::string_view url) { return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://"); }

}  // namespace

void DownLoad::AddDownLoadTask(DownloadTask task) {
    _tasks.push_back(std::move(task));
    if (!_isDownloading) StartRoutine();
}

void DownLoad::DownloadNext() {
    if (routine.IsRunning()) return;
    _isDownloading = false;
    if (HasNetwork() && !_tasks.empty()) StartRoutine();
}

void DownLoad::StartRoutine() {
    // One routine at a time: a running one takes the queue's next task when its own ends.
    if (routine.IsRunning()) return;
    // Set before the routine runs, so a task added by a callback inside it only queues.
    _isDownloading = true;
    routine = StartCoroutine(DownloadRoutine());
}

void DownLoad::OnEnable() {
    if (!_isDownloading && !_tasks.empty()) StartRoutine();
}

void DownLoad::OnDisable() {
    // The routine dies with the object's activity; the task it held is given up.
    StopTransfer();
    _isDownloading = false;
}

void DownLoad::OnDestroy() {
    StopTransfer();
    _tasks.clear();
    _isDownloading = false;
}

void DownLoad::StopTransfer() {
    // Aborting removes the partial file.
    if (request && !request->IsDone()) request->Abort();
    request.reset();
}

DownLoad::Step DownLoad::Prepare(const DownloadTask& task) {
    if (!PromotionCache::IsSafeTarget(task.FilePath)) {
        Engine::Log::Warning("DownLoad: a target outside the cache folder or behind a link was refused");
        return Step::Drop;
    }
    if (!IsWebAddress(task.Url)) {
        Engine::Log::Warning("DownLoad: only http and https addresses are fetched");
        return Step::Fail;
    }
    std::error_code ec;
    const auto status = std::filesystem::status(task.FilePath, ec);
    if (std::filesystem::exists(status)) {
        if (!std::filesystem::is_regular_file(status)) {
            Engine::Log::Warning("DownLoad: the target is not a file");
            return Step::Fail;
        }
        if (Utils::CalculateMd5Hash(task.FilePath) == task.Md5) return Step::Keep;
        if (!PromotionCache::RemoveFile(task.FilePath)) {
            Engine::Log::Warning("DownLoad: an outdated file cannot be deleted");
            return Step::Fail;
        }
    }
    // Sub-folders such as "entry/" are made on first use, then checked again: the walk
    // may have met a link made meanwhile.
    std::filesystem::create_directories(task.FilePath.parent_path(), ec);
    if (!PromotionCache::IsSafeTarget(task.FilePath)) {
        Engine::Log::Warning("DownLoad: a target outside the cache folder or behind a link was refused");
        return Step::Drop;
    }
    return Step::Fetch;
}

Engine::Coroutine DownLoad::DownloadRoutine() {
    while (true) {
        _isDownloading = true;
        const DownloadTask task = _tasks.front();
        _tasks.pop_front();

        switch (Prepare(task)) {
            case Step::Keep:
            case Step::Drop:
                break;
            case Step::Fail:
                if (task.OnDownloadFailed) task.OnDownloadFailed(task);
                break;
            case Step::Fetch: {
                request = Engine::WebRequest::Download(task.Url, task.FilePath);
                request->SetTimeout(timeoutSeconds).Send();
                auto ended = Engine::WaitUntil([r = request] { return r->IsDone(); });
                co_await ended;
                const std::shared_ptr<Engine::WebRequest> finished = std::move(request);
                request.reset();
                if (finished->Result() == Engine::WebResult::Success) {
                    if (task.OnDownloadComplete) task.OnDownloadComplete(task);
                } else {
                    Engine::Log::Info("DownLoad: a download failed (" + std::string(Engine::ToString(finished->Result())) +
                                      ")");
                    if (task.OnDownloadFailed) task.OnDownloadFailed(task);
                }
                break;
            }
        }

        // DownloadNext, taken in this same routine rather than a new one per task, so a
        // long run of files already in the cache does not nest routine inside routine.
        _isDownloading = false;
        if (!HasNetwork() || _tasks.empty()) co_return;
    }
}

}  // namespace Game
