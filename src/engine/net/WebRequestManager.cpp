/*
 * Drives HTTP transfers through one curl multi handle without blocking the frame. Start puts a
 * request into active, Poll advances it and passes curl's result to its Finish, and completion
 * callbacks then run from the finished list. Both lists hold shared pointers, so a request stays
 * alive between frames. Nothing is locked, so calls belong on the thread that polls.
 */
#include "engine/net/WebRequestManager.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>

#include "engine/Log.h"
#include "engine/net/WebRequest.h"

namespace Engine {

WebRequestManager& WebRequestManager::Instance() {
    static WebRequestManager instance;
    return instance;
}

WebRequestManager::WebRequestManager() {
    CURLcode init = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (init != CURLE_OK) {
        Log::Error(std::string("WebRequestManager: curl_global_init failed: ") + curl_easy_strerror(init));
        // multi stays null here, and Start then ends each valid request with ConnectionError
        // instead of touching curl.
        return;
    }
    multi = curl_multi_init();
    if (!multi) Log::Error("WebRequestManager: cannot create the transfer queue");
}

WebRequestManager::~WebRequestManager() {
    // At exit: stop what still runs (partial downloads are removed) but call nobody back,
    // the objects the callbacks point at may be gone already.
    AbortAll();
    finished.clear();
    // The multi handle has to go before the global cleanup, after which curl may not be used.
    if (multi) curl_multi_cleanup(static_cast<CURLM*>(multi));
    curl_global_cleanup();
}

// Each failed step goes through Complete, so a request that cannot start still gets a result.
// Validation comes before the curl check, so a bad address reports Refused even when curl did not
// start.
void WebRequestManager::Start(const std::shared_ptr<WebRequest>& request) {
    if (!request->Validate()) {
        request->Complete(WebResult::Refused, request->error);
        return;
    }
    if (!multi) {
        request->Complete(WebResult::ConnectionError, "web requests are unavailable (curl did not start)");
        return;
    }
    if (!request->Prepare()) {
        request->Complete(WebResult::ConnectionError, request->error);
        return;
    }
    CURLMcode added = curl_multi_add_handle(static_cast<CURLM*>(multi), static_cast<CURL*>(request->easy));
    if (added != CURLM_OK) {
        request->Complete(WebResult::ConnectionError, std::string("cannot start the transfer: ") +
                                                          curl_multi_strerror(added));
        return;
    }
    // Set only once curl has accepted the handle, because Remove detaches nothing while it is
    // false.
    request->inMulti = true;
    active.push_back(request);
}

void WebRequestManager::Remove(WebRequest& request) {
    if (request.inMulti) {
        curl_multi_remove_handle(static_cast<CURLM*>(multi), static_cast<CURL*>(request.easy));
        request.inMulti = false;
    }
    // Erasing may drop the last shared pointer, so a caller that uses the request afterwards must
    // hold its own.
    auto it = std::find_if(active.begin(), active.end(), [&request](const auto& r) { return r.get() == &request; });
    if (it != active.end()) active.erase(it);
}

void WebRequestManager::QueueCallback(const std::shared_ptr<WebRequest>& request) {
    // The flag keeps a request in finished at most once, however often it is queued.
    if (request->callbackPending) return;
    request->callbackPending = true;
    finished.push_back(request);
}

void WebRequestManager::Poll() {
    if (multi && !active.empty()) {
        int running = 0;
        CURLMcode performed = curl_multi_perform(static_cast<CURLM*>(multi), &running);
        if (performed != CURLM_OK)
            Log::Error(std::string("WebRequestManager: ") + curl_multi_strerror(performed));
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(static_cast<CURLM*>(multi), &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            // Copy out first: the message dies when its handle is removed.
            CURL* handle = message->easy_handle;
            CURLcode code = message->data.result;
            char* owner = nullptr;
            // The handle's private pointer leads from curl's message back to the request.
            curl_easy_getinfo(handle, CURLINFO_PRIVATE, &owner);
            if (owner) reinterpret_cast<WebRequest*>(owner)->Finish(code);
        }
    }
    RunCallbacks();
}

void WebRequestManager::RunCallbacks() {
    // One batch per Poll: callbacks may send, abort or re-register; those wait for the
    // next Poll instead of looping here.
    std::vector<std::shared_ptr<WebRequest>> batch;
    batch.swap(finished);
    for (auto& request : batch) {
        // Cleared before the call, so a callback that registers another one can queue the request
        // again.
        request->callbackPending = false;
        // Moved out so that what it captured (often the request itself) is let go.
        WebRequest::Callback callback = std::move(request->callback);
        request->callback = nullptr;
        if (callback) callback(*request);
    }
}

void WebRequestManager::AbortAll() {
    // Walks a copy, since Remove erases from active and would invalidate a loop over it.
    auto running = active;
    for (auto& request : running) request->Abort();
}

bool WebRequestManager::WaitAll(double timeoutSeconds) {
    using Clock = std::chrono::steady_clock;
    // A zero or negative time-out still gets one Poll before the deadline is tested.
    auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(timeoutSeconds > 0 ? timeoutSeconds : 0));
    while (true) {
        Poll();
        if (active.empty() && finished.empty()) return true;
        auto now = Clock::now();
        if (now >= deadline) return false;
        if (!active.empty() && multi) {
            auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
            // With 250 ms left this waits at most 100 ms; with 0.4 ms left the cast gives 0,
            // raised to 1 so the loop does not spin.
            int waitMs = static_cast<int>(std::clamp<long long>(remaining, 1, 100));
            curl_multi_poll(static_cast<CURLM*>(multi), nullptr, 0, waitMs, nullptr);
        }
    }
}

}  // namespace Engine
