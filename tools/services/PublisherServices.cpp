/*
 * Runs a small HTTP server on the loopback address that tells the time, hands out a settings
 * document, stores feedback forms and serves routes added by other services. Start prepares the
 * folder, the upload store and the document, then binds the port and runs the accept loop on its
 * own thread; Stop ends that loop and joins the thread. A non-null server member means running,
 * and AddRoute, Fail and Stop all decide by it. Handlers and the request record run on worker
 * threads, so the record's byte count has its own mutex.
 */
#include "services/PublisherServices.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>
#include <sys/socket.h>

#include "services/BoundedWorkers.h"
#include "services/FormBody.h"
#include "services/HttpDate.h"
#include "services/RemoteSettings.h"

namespace Services {
namespace {

constexpr const char* kFormType = "application/x-www-form-urlencoded";

// The feedback service's answer, members in the order the service writes them.
void Answer(httplib::Response& response, const std::string& logId, bool ok, const std::string& message) {
    nlohmann::ordered_json answer;
    answer["log_id"] = logId;
    answer["error_code"] = ok ? "0" : "1";
    answer["error_msg"] = message;
    response.set_content(answer.dump(), "application/json");
}

// The type matches without regard to case and may be followed by parameters:
// "Application/X-WWW-Form-Urlencoded; charset=UTF-8" passes at the ';', while the same type with
// one more letter attached is refused.
bool IsFormType(const std::string& contentType) {
    const std::string_view type(kFormType);
    if (contentType.size() < type.size()) return false;
    for (std::size_t i = 0; i < type.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(contentType[i])) != type[i]) return false;
    }
    return contentType.size() == type.size() || contentType[type.size()] == ';' || contentType[type.size()] == ' ';
}

}  // namespace

PublisherServices::PublisherServices(ServicesConfig config) : config(std::move(config)) {}

// The listener thread and the handlers use this object, so they must have ended before its members
// go; destroying a thread that is still joinable would also end the process.
PublisherServices::~PublisherServices() { Stop(); }

std::chrono::system_clock::time_point PublisherServices::Now() const {
    return config.clock ? config.clock() : std::chrono::system_clock::now();
}

// Routes only collect here; Configure copies them into the server once, during Start, so one added
// later would never be served and is refused. The same path may be taken once for GET and once for
// POST.
bool PublisherServices::AddRoute(const char* method, const std::string& path, Handler handler) {
    if (server || path.empty() || path.front() != '/' || !handler) return false;
    // The view makes == compare the text; two plain char pointers would be compared by address.
    const bool builtIn = (std::string_view(method) == "GET" && (path == kTimePath || path == kRemoteSettingsPath)) ||
                         (std::string_view(method) == "POST" && path == kUploadPath);
    const bool taken = builtIn || std::any_of(routes.begin(), routes.end(), [&](const Route& route) {
                           return route.method == method && route.path == path;
                       });
    if (taken) return false;
    routes.push_back({method, path, std::move(handler)});
    return true;
}

bool PublisherServices::AddGet(const std::string& path, Handler handler) {
    return AddRoute("GET", path, std::move(handler));
}

bool PublisherServices::AddPost(const std::string& path, Handler handler) {
    return AddRoute("POST", path, std::move(handler));
}

// Returns the empty string so that Start can report the reason and give its failure result in one
// statement.
std::string PublisherServices::Fail(std::string error) {
    lastError = std::move(error);
    // A running server keeps its store: its upload route is still in use.
    if (!server) uploads.reset();
    return "";
}

// The configured text wins over the folder's file, and that over the shipped document. This runs
// once per Start, so an edited file takes effect at the next start.
bool PublisherServices::LoadDocument(std::string& error) {
    if (!config.remoteSettingsDocument.empty()) {
        document = config.remoteSettingsDocument;
        return true;
    }
    const std::filesystem::path file = folder / kRemoteSettingsFile;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        document = std::string(ShippedRemoteSettings());
        return true;
    }
    const auto size = std::filesystem::file_size(file, ec);
    if (ec || size > kMaxDocumentBytes) {
        error = "the remote-settings document " + file.string() + " is unreadable or larger than " +
                std::to_string(kMaxDocumentBytes) + " bytes";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // The test is on in, not on text: inserting an empty file's buffer sets the fail bit on text
    // alone, so an empty file is served as an empty document and is no error.
    if (!in) {
        error = "cannot read the remote-settings document " + file.string();
        return false;
    }
    // Served as it stands, broken or not: trying the game's handling of a bad document
    // is one reason to put a file there.
    document = text.str();
    return true;
}

std::string PublisherServices::Start(const std::filesystem::path& where, int wantedPort) {
    // This check comes before folder is assigned, because a running server writes its record and
    // finds its files through that member.
    if (server) return Fail("the services are already running at " + baseUrl);
    if (wantedPort < 0 || wantedPort > 65535) return Fail("no such port: " + std::to_string(wantedPort));
    folder = where;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder, ec)) {
        return Fail("cannot create the services folder " + folder.string() + (ec ? ": " + ec.message() : ""));
    }
    std::string error;
    uploads = std::make_unique<UploadStore>(UploadsFolder(), config.maxStoredUploads);
    if (!uploads->Open(error) || !LoadDocument(error)) return Fail(error);

    // The new server stays in a local until the port is bound. On a failed bind the member is
    // still null, so Fail drops the store and a later Start can try again.
    auto made = std::make_unique<httplib::Server>();
    Configure(*made);
    // Cleared so that an errno left by earlier work is not reported as the reason the bind failed;
    // when it stays 0, the message simply ends after the port.
    errno = 0;
    int bound = -1;
    if (wantedPort == 0) {
        bound = made->bind_to_any_port(kHost);
    } else if (made->bind_to_port(kHost, wantedPort)) {
        bound = wantedPort;
    }
    if (bound <= 0) {
        const int reason = errno;
        return Fail("cannot listen on " + std::string(kHost) + ":" + std::to_string(wantedPort) +
                    (reason ? std::string(": ") + std::strerror(reason) : ""));
    }

    // The member is set before the thread begins, since the thread reaches the server through it.
    server = std::move(made);
    listenerEnded = false;
    listener = std::thread([this] {
        BlockProcessSignals();
        server->listen_after_bind();
        listenerEnded = true;
    });
    // Stop() can only end a loop that has begun; the socket already queues clients.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The wait ends when the loop runs, when the listener has returned without running, or after
    // five seconds.
    while (!server->is_running() && !listenerEnded && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!server->is_running()) {
        // Stop has to come before Fail: it joins the listener and empties server, and only then
        // does Fail release the upload store.
        Stop();
        return Fail("the server on " + std::string(kHost) + ":" + std::to_string(bound) + " did not start");
    }
    port = bound;
    baseUrl = "http://" + std::string(kHost) + ":" + std::to_string(port);
    lastError.clear();
    {
        // The loop is already accepting here, so a worker may be in Record at the same moment.
        std::lock_guard lock(recordMutex);
        recordedBytes = 0;
    }
    return baseUrl;
}

void PublisherServices::Stop() {
    if (!server) return;
    // stop() ends a loop that is running; the loop may still be on its way in.
    while (!server->is_running() && !listenerEnded) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The order matters: the listener is still inside a call on the server until join returns, so
    // the server may be destroyed only after that. The upload store and the document stay until
    // the next Start replaces them.
    server->stop();
    if (listener.joinable()) listener.join();
    server.reset();
    port = 0;
    baseUrl.clear();
}

void PublisherServices::Configure(httplib::Server& s) {
    const std::size_t threads = config.threads;
    const std::size_t queued = config.maxQueuedConnections;
    // The library takes ownership of the pool returned here and deletes it when the loop ends.
    s.new_task_queue = [threads, queued] { return new BoundedWorkers(threads, queued); };
    s.set_payload_max_length(config.maxBodyBytes);
    // The library's default also sets SO_REUSEPORT, which would let a second server bind
    // the same port and take half its clients. Only a quick restart on a port is wanted.
    s.set_socket_options([](int sock) {
        const int on = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    });
    // A configured time of zero or less is raised to one second.
    const auto timeout = static_cast<time_t>(std::max<long long>(1, config.ioTimeout.count()));
    s.set_read_timeout(timeout, 0);
    s.set_write_timeout(timeout, 0);
    // One request per connection: an idle kept-alive client would hold a worker and
    // delay Stop.
    s.set_keep_alive_max_count(1);
    s.set_keep_alive_timeout(timeout);

    s.Get(kTimePath, [this](const httplib::Request&, httplib::Response& response) {
        response.set_header("Cache-Control", "no-store");
        response.set_content(FormatHttpDate(Now()), "text/plain");
    });
    s.Get(kRemoteSettingsPath, [this](const httplib::Request&, httplib::Response& response) {
        response.set_header("Cache-Control", "no-store");
        response.set_content(document, "application/json");
    });
    // Taking a content reader makes the body arrive in pieces, so HandleUpload can stop at the
    // limit instead of finding the whole body already gathered in the request.
    s.Post(kUploadPath, [this](const httplib::Request& request, httplib::Response& response,
                               const httplib::ContentReader& reader) { HandleUpload(request, response, reader); });
    for (const Route& route : routes) {
        if (route.method == "GET") s.Get(route.path, route.handler);
        else s.Post(route.path, route.handler);
    }

    // The library calls this for statuses of 400 and above. Answers that already have a body are
    // kept; a bare status, such as the 404 of a missing clip, gets the text "HTTP 404". On the
    // upload path the client gets the JSON form it expects from that service.
    s.set_error_handler([](const httplib::Request& request, httplib::Response& response) {
        if (!response.body.empty()) return;
        if (request.path == kUploadPath) {
            Answer(response, "", false, "the upload was refused (HTTP " + std::to_string(response.status) + ")");
        } else {
            response.set_content("HTTP " + std::to_string(response.status) + "\n", "text/plain");
        }
    });
    s.set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        response.status = 500;
        response.set_content("Internal Server Error", "text/plain");
    });
    s.set_logger([this](const httplib::Request& request, const httplib::Response& response) { Record(request, response); });
}

// Checks size, content type, form syntax and required fields in that order, and stores only what
// passes them all. A refusal over the form's content leaves the HTTP status alone and is told by
// error_code "1"; size, transfer and storage failures also set a status.
void PublisherServices::HandleUpload(const httplib::Request& request, httplib::Response& response,
                                     const httplib::ContentReader& reader) {
    std::string body;
    bool tooLarge = false;
    const bool whole = reader([&](const char* data, std::size_t length) {
        // Tested before appending, so body never exceeds the limit. With the default of 262144
        // bytes, a body of exactly that size is accepted and one byte more is refused.
        if (body.size() + length > config.maxBodyBytes) {
            tooLarge = true;
            return false;
        }
        body.append(data, length);
        return true;
    });
    if (!whole || tooLarge) {
        // The reader also fails when the callback above returns false or when the library itself
        // refuses a declared length with 413. Both are reported as too large; other failures count
        // as a broken transfer and give 400.
        const bool refused = tooLarge || response.status == 413;
        response.status = refused ? 413 : 400;
        Answer(response, "", false,
               refused ? "the upload is larger than " + std::to_string(config.maxBodyBytes) + " bytes"
                       : "the upload did not arrive whole");
        return;
    }
    if (!IsFormType(request.get_header_value("Content-Type"))) {
        Answer(response, "", false, std::string("the upload is not ") + kFormType);
        return;
    }
    const FormParseResult form = ParseFormBody(body);
    if (!form.error.empty()) {
        Answer(response, "", false, form.error);
        return;
    }
    for (const char* required : {"content", "common_code"}) {
        if (!FindField(form.fields, required)) {
            Answer(response, "", false, std::string("the form has no \"") + required + "\" field");
            return;
        }
    }
    const UploadStore::Result stored = uploads->Store(body, form.fields, FormatHttpDate(Now()));
    switch (stored.outcome) {
        case UploadStore::Outcome::Stored: Answer(response, std::to_string(stored.logId), true, ""); return;
        case UploadStore::Outcome::NotText: Answer(response, "", false, "a field is not UTF-8 text"); return;
        case UploadStore::Outcome::Full:
            response.status = 507;
            Answer(response, "", false, "the uploads folder is full");
            return;
        case UploadStore::Outcome::WriteFailed:
            response.status = 500;
            Answer(response, "", false, "the upload could not be stored");
            return;
    }
}

void PublisherServices::Record(const httplib::Request& request, const httplib::Response& response) {
    nlohmann::ordered_json line;
    line["time"] = FormatHttpDate(Now());
    line["method"] = request.method;
    line["path"] = request.path;
    line["status"] = response.status;
    // A path is the client's text: what is not UTF-8 is written as U+FFFD.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::lock_guard lock(recordMutex);
    // A line that would pass the limit is dropped whole, never cut, so the record stays readable
    // line by line; a shorter one may still fit later.
    if (recordedBytes + text.size() > kMaxRequestLogBytes) return;
    std::ofstream out(RequestLog(), std::ios::app | std::ios::binary);
    out << text;
    // Only a line the stream accepted is counted, so a record file that cannot be opened uses up
    // none of the limit.
    if (out) recordedBytes += text.size();
}

}  // namespace Services
