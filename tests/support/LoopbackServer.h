// A real HTTP server on 127.0.0.1 for a test: routes are added as on any cpp-httplib
// server, then Start() binds a free port and serves on a thread of its own until Stop()
// or the end of the object.
//
//     TestSupport::LoopbackServer server;
//     server.Get("/time", [](const httplib::Request&, httplib::Response& res) { ... });
//     ASSERT_TRUE(server.Start());
//     auto request = Engine::WebRequest::Get(server.Url("/time"));
//
// A holder whose handlers use its own members stops the server first in its destructor,
// so no handler runs on members already gone. Header-only: cpp-httplib's classes change
// layout with its build flags, so it is compiled into the test programs that link it.
#pragma once

#include <httplib.h>

#include <chrono>
#include <csignal>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace TestSupport {

class LoopbackServer : public httplib::Server {
public:
    LoopbackServer() {
        // A client that hangs up mid-body must not end the test program.
        std::signal(SIGPIPE, SIG_IGN);
        // One exchange per connection keeps the shutdown quick.
        set_keep_alive_max_count(1);
    }
    ~LoopbackServer() override { Stop(); }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // False when no port could be bound or the server did not come up in five seconds.
    bool Start() {
        port = bind_to_any_port("127.0.0.1");
        if (port <= 0) return false;
        thread = std::thread([this] { listen_after_bind(); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!is_running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return is_running();
    }
    void Stop() {
        stop();
        if (thread.joinable()) thread.join();
    }
    bool Running() const { return port > 0 && is_running(); }
    int Port() const { return port; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

private:
    std::thread thread;
    int port = -1;
};

// Files by name under one route ("/v/<name>"), with the path of every request kept; a
// name not served answers 404. The server starts with the object.
class LoopbackFileServer {
public:
    explicit LoopbackFileServer(std::string routePrefix, const std::string& namePattern = "[A-Za-z0-9_.]+")
        : prefix(std::move(routePrefix)) {
        server.Get(prefix + "(" + namePattern + ")", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            requests.push_back(req.path);
            const auto found = files.find(req.matches[1]);
            if (found == files.end()) {
                res.status = 404;
                return;
            }
            const std::string& name = found->first;
            res.set_content(found->second, name.ends_with(".png")   ? "image/png"
                                           : name.ends_with(".mp4") ? "video/mp4"
                                                                    : "application/octet-stream");
        });
        server.Start();
    }
    ~LoopbackFileServer() { server.Stop(); }

    bool Running() const { return server.Running(); }
    std::string Url(const std::string& name) const { return server.Url(prefix + name); }
    void Serve(const std::string& name, std::string bytes) {
        std::lock_guard lock(mutex);
        files[name] = std::move(bytes);
    }
    std::vector<std::string> Requests() {
        std::lock_guard lock(mutex);
        return requests;
    }

private:
    std::string prefix;
    std::mutex mutex;
    std::map<std::string, std::string> files;
    std::vector<std::string> requests;
    LoopbackServer server;  // last: it stops before the files its handler reads go
};

}  // namespace TestSupport
