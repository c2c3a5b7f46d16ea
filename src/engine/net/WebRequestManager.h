// The one curl multi handle of the process. The frame loop calls Poll() once per frame;
// it moves every running transfer on without blocking and then runs the completion
// callbacks of the requests that finished. No threads: everything happens in Poll.
#pragma once

#include <memory>
#include <vector>

namespace Engine {

class WebRequest;

class WebRequestManager {
public:
    static WebRequestManager& Instance();

    WebRequestManager(const WebRequestManager&) = delete;
    WebRequestManager& operator=(const WebRequestManager&) = delete;

    // Non-blocking: advances transfers, collects finished ones, calls their callbacks.
    void Poll();
    // Aborts every running request; their callbacks follow at the next Poll.
    void AbortAll();
    // Requests sent and not finished yet.
    std::size_t ActiveCount() const { return active.size(); }
    // Blocks (for tools and tests) until nothing runs and every callback has been called,
    // or the time is up. Returns true when everything finished.
    bool WaitAll(double timeoutSeconds);

private:
    friend class WebRequest;

    WebRequestManager();
    ~WebRequestManager();

    void Start(const std::shared_ptr<WebRequest>& request);
    void Remove(WebRequest& request);      // takes a running request's handle out of the multi
    void QueueCallback(const std::shared_ptr<WebRequest>& request);
    void RunCallbacks();

    void* multi = nullptr;  // CURLM*
    // Running requests are kept alive here, so a request nobody holds still completes.
    std::vector<std::shared_ptr<WebRequest>> active;
    std::vector<std::shared_ptr<WebRequest>> finished;
};

}  // namespace Engine
