// The publisher's online services, served locally for desktop play and tests: the time
// service, the feedback upload and the remote-settings document, on 127.0.0.1 only.
//
//     Services::PublisherServices services;
//     services.AddGet("/promotion/v1", [](const httplib::Request&, httplib::Response& res) {...});
//     const std::string base = services.Start(dataDir / "local-services");  // "" on failure
//     ... base + "/time" ...
//     services.Stop();  // also on destruction
//
// Routes:
//   GET  /time                  200 text/plain, the current UTC time as an HTTP date
//   POST /help_upload/v1        a feedback upload (form), stored in <folder>/uploads/;
//                               answers {"log_id":"<n>","error_code":"0","error_msg":""}
//   GET  /remote-settings.json  the remote-settings document
// Every request is recorded in <folder>/requests.jsonl (time, method, path, status), so
// a person trying the online features on a desktop can see what the game asked for.
//
// Start and Stop belong to the thread that owns the object; the routes' handlers run on
// the server's worker threads.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "services/UploadStore.h"

namespace Services {

struct ServicesConfig {
    // A request body above this is refused with 413 before it is kept.
    std::size_t maxBodyBytes = 256 * 1024;
    // Requests served at once, and accepted connections waiting for a worker.
    std::size_t threads = 4;
    std::size_t maxQueuedConnections = 16;
    // A client that stops sending or reading is dropped after this long.
    std::chrono::seconds ioTimeout{5};
    // Uploads kept in the folder; further ones are refused (507) until some are removed.
    std::size_t maxStoredUploads = 10000;
    // The remote-settings document. Empty: the folder's "remote-settings.json" when there
    // is one (edit it to try other pacing), otherwise the shipped document.
    std::string remoteSettingsDocument;
    // The clock of the time service and of the records; empty: the system clock.
    std::function<std::chrono::system_clock::time_point()> clock;
};

class PublisherServices {
public:
    using Handler = httplib::Server::Handler;

    static constexpr const char* kHost = "127.0.0.1";
    static constexpr const char* kTimePath = "/time";
    static constexpr const char* kUploadPath = "/help_upload/v1";
    static constexpr const char* kRemoteSettingsPath = "/remote-settings.json";
    static constexpr const char* kUploadsFolder = "uploads";
    static constexpr const char* kRequestLog = "requests.jsonl";
    static constexpr const char* kRemoteSettingsFile = "remote-settings.json";
    // The folder's own remote-settings document may be at most this long.
    static constexpr std::size_t kMaxDocumentBytes = 1024 * 1024;
    // The request record stops growing at this size (per run).
    static constexpr std::size_t kMaxRequestLogBytes = 4 * 1024 * 1024;

    explicit PublisherServices(ServicesConfig config = {});
    ~PublisherServices();
    PublisherServices(const PublisherServices&) = delete;
    PublisherServices& operator=(const PublisherServices&) = delete;

    // Another service's route, exact path. Only before Start; false once started, or
    // when that method and path are already taken.
    bool AddGet(const std::string& path, Handler handler);
    bool AddPost(const std::string& path, Handler handler);

    // Serves on 127.0.0.1:port (0: a free port the system picks), keeping its files in
    // folder (created when missing). Returns the base address "http://127.0.0.1:<port>",
    // or "" with LastError() saying why (nothing is left running then).
    std::string Start(const std::filesystem::path& folder, int port = 0);
    // Stops accepting, finishes the requests in hand and joins every thread. Idempotent.
    void Stop();

    bool IsRunning() const { return server != nullptr; }
    int Port() const { return port; }
    const std::string& BaseUrl() const { return baseUrl; }
    const std::filesystem::path& Folder() const { return folder; }
    std::filesystem::path UploadsFolder() const { return folder / kUploadsFolder; }
    std::filesystem::path RequestLog() const { return folder / kRequestLog; }
    const std::string& LastError() const { return lastError; }
    const ServicesConfig& Config() const { return config; }
    // What the time service answers now.
    std::chrono::system_clock::time_point Now() const;

private:
    struct Route {
        std::string method, path;
        Handler handler;
    };

    bool AddRoute(const char* method, const std::string& path, Handler handler);
    bool LoadDocument(std::string& error);
    void Configure(httplib::Server& server);
    void HandleUpload(const httplib::Request& request, httplib::Response& response,
                      const httplib::ContentReader& reader);
    void Record(const httplib::Request& request, const httplib::Response& response);
    std::string Fail(std::string error);

    const ServicesConfig config;
    std::vector<Route> routes;
    std::filesystem::path folder;
    std::unique_ptr<UploadStore> uploads;
    std::string document;
    std::unique_ptr<httplib::Server> server;
    std::thread listener;
    std::atomic<bool> listenerEnded{false};
    int port = 0;
    std::string baseUrl;
    std::string lastError;
    std::mutex recordMutex;
    std::size_t recordedBytes = 0;
};

}  // namespace Services
