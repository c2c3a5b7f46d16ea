// One HTTP exchange: a GET, a form, JSON or raw POST, or a download into a file. Requests are
// made by the factories, configured, then handed to the WebRequestManager by Send();
// the manager drives them from the frame loop and calls OnComplete on the main thread.
//
//     auto request = WebRequest::Get(settingsUrl);
//     request->SetTimeout(10).OnComplete([](WebRequest& r) {
//         if (r.Result() == WebResult::Success) Use(r.Text());
//     });
//     request->Send();
//
// Routines wait with a condition on IsDone(). Only http and https are ever spoken: any
// other scheme is refused before a socket is opened, redirects included.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Engine {

enum class WebResult {
    InProgress,       // not sent yet, or still running
    Success,
    ConnectionError,  // no connection, dropped connection, body too large, local file error
    ProtocolError,    // the server answered with a status >= 400, or too many redirects
    Timeout,
    Aborted,
    Refused,          // not an http/https address (also a redirect to one), or a bad header
};

const char* ToString(WebResult result);

class WebRequestManager;

class WebRequest : public std::enable_shared_from_this<WebRequest> {
public:
    using Callback = std::function<void(WebRequest&)>;
    using Fields = std::vector<std::pair<std::string, std::string>>;

    enum class Method { Get, PostForm, PostJson, PostRaw, Download };

    // A body kept in memory stops here; downloads stream to disk and have no cap.
    static constexpr std::size_t maxTextBytes = 16u * 1024u * 1024u;
    static constexpr double defaultTimeoutSeconds = 30;
    static constexpr long maxRedirects = 5;

    static std::shared_ptr<WebRequest> Get(std::string url);
    // Names and values are URL-escaped; the body is application/x-www-form-urlencoded.
    static std::shared_ptr<WebRequest> PostForm(std::string url, Fields fields);
    static std::shared_ptr<WebRequest> PostJson(std::string url, std::string jsonBody);
    // A body the caller has already encoded, posted byte for byte with that content type
    // (a service that wants its own form escaping rather than curl's).
    static std::shared_ptr<WebRequest> PostRaw(std::string url, std::string body, std::string contentType);
    // Streams into "<file>.part" and renames it to file once the whole body arrived; an
    // existing file is only replaced by a complete download.
    static std::shared_ptr<WebRequest> Download(std::string url, std::filesystem::path file);

    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    // Total time for the whole exchange; 0 means no limit (long downloads).
    WebRequest& SetTimeout(double seconds);
    // Time to establish the connection; 0 leaves it to the total time-out.
    WebRequest& SetConnectTimeout(double seconds);
    // Replaces an earlier header of the same name (names compare without case).
    WebRequest& SetHeader(std::string name, std::string value);
    // For a document from a service (remote settings, promotion and feedback answers,
    // cloud files): only https is spoken, so nobody on the path can hand the game a
    // document of their own; plain http is allowed to loopback only (127.0.0.1, ::1,
    // localhost: the tests and the local services). Redirects then go to https only.
    WebRequest& RequireHttps();
    // The rule above, for code that fetches without a WebRequest.
    static bool IsHttpsOrLoopback(const std::string& address);
    // Called once, from WebRequestManager::Poll, when the request has finished (also when
    // it was refused or aborted). Set after completion, it is called at the next Poll.
    WebRequest& OnComplete(Callback callback);

    // Starts the request. A second Send is ignored.
    void Send();
    // Stops a running request; a download's partial file is removed.
    void Abort();

    bool IsSent() const { return sent; }
    bool IsDone() const { return result != WebResult::InProgress; }
    WebResult Result() const { return result; }
    long ResponseCode() const { return responseCode; }
    // The response body (empty for downloads, and after a failure other than a status error).
    const std::string& Text() const { return text; }
    // Why it failed, in words; empty on success.
    const std::string& Error() const { return error; }
    std::uint64_t DownloadedBytes() const { return downloadedBytes; }
    // 0..1 against the announced length; 0 while the length is unknown, 1 once succeeded.
    double Progress() const;

    const std::string& Url() const { return url; }
    Method GetMethod() const { return method; }
    const std::filesystem::path& File() const { return file; }
    double Timeout() const { return timeoutSeconds; }

private:
    friend class WebRequestManager;

    WebRequest(Method method, std::string url);

    // Checks the address and the headers; fills error and returns false when refused.
    bool Validate();
    // Sets up the curl handle; false (with error) when that fails.
    bool Prepare();
    // Called by the manager when curl reports the transfer finished.
    void Finish(int curlCode);
    // Ends the request with the given result; releases curl state and partial files.
    void Complete(WebResult outcome, std::string message);
    void ReleaseTransfer();
    bool OpenPartFile();
    std::filesystem::path PartFile() const;

    static std::size_t WriteCallback(char* data, std::size_t size, std::size_t count, void* self);
    static int ProgressCallback(void* self, std::int64_t total, std::int64_t now, std::int64_t, std::int64_t);

    Method method;
    std::string url;
    std::filesystem::path file;
    Fields fields;
    std::string body;  // what is posted
    std::vector<std::pair<std::string, std::string>> headers;
    double timeoutSeconds = defaultTimeoutSeconds;
    double connectTimeoutSeconds = 0;
    bool httpsOnly = false;
    Callback callback;

    bool sent = false;
    bool callbackPending = false;
    WebResult result = WebResult::InProgress;
    long responseCode = 0;
    std::string text;
    std::string error;
    std::uint64_t downloadedBytes = 0;
    std::int64_t expectedBytes = -1;

    // While running.
    void* easy = nullptr;          // CURL*
    void* headerList = nullptr;    // curl_slist*
    bool inMulti = false;
    std::FILE* partFile = nullptr;
    bool partFileCreated = false;
    std::string localFailure;      // set by the write callback when it stops the transfer
    std::vector<char> errorBuffer;
};

}  // namespace Engine
