// The promotion downloader: fetches files into the cache folder one at a time, first
// asked first served (the treasure-box and bubble pictures, the promotion videos). A file
// already there with the task's MD5 is kept and no callback is made; any other copy is
// deleted and fetched again. The transfer streams into "<file>.part", has 600 seconds,
// and leaves no partial file when it fails or is aborted.
//
//     DownLoad::Instance()->AddDownLoadTask(DownloadTask(file, url, md5, onDone, onFailed));
//
// Every target must lie inside the cache folder (PromotionCache::IsSafeTarget): a task
// naming anything else is dropped with one warning, without a request or a callback, so
// no caller goes on to touch that file either.
#pragma once

#include <deque>
#include <memory>

#include "engine/Coroutine.h"
#include "game/core/SingletonDonDestroy.h"
#include "game/promotion/DownloadTask.h"

namespace Engine {
class WebRequest;
}

namespace Game {

class DownLoad : public SingletonDonDestroy<DownLoad> {
public:
    static constexpr const char* holderName = "DownLoadManager";
    static constexpr double timeoutSeconds = 600;

    // Queues the task; starts the download routine when none is running.
    void AddDownLoadTask(DownloadTask task);
    // One task has ended: with a network connection and tasks waiting, the next starts.
    // While the routine runs it takes the next task itself, so this does nothing then.
    void DownloadNext();

    bool IsDownloading() const { return _isDownloading; }
    std::size_t WaitingCount() const { return _tasks.size(); }
    // The transfer running now, if any.
    const std::shared_ptr<Engine::WebRequest>& CurrentRequest() const { return request; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    enum class Step { Fetch, Keep, Fail, Drop };

    Engine::Coroutine DownloadRoutine();
    // Everything before the transfer: the target's checks, the MD5 of a copy already there.
    Step Prepare(const DownloadTask& task);
    void StartRoutine();
    void StopTransfer();

    std::deque<DownloadTask> _tasks;
    bool _isDownloading = false;
    std::shared_ptr<Engine::WebRequest> request;
    Engine::CoroutineHandle routine;
};

}  // namespace Game
