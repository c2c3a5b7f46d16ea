/*
 * Carries one HTTP request through libcurl, from checking and setup to a WebResult with either a
 * text body or a downloaded file. A factory creates the request, the setters adjust it, and Send
 * hands it to WebRequestManager. Validate and Prepare ready the transfer, the static callbacks
 * take in data and progress, and Finish translates curl's code. Finish and Abort both end in
 * Complete, which stores the outcome, releases curl and file resources and queues the callback. A
 * download goes to a ".part" file that is renamed on success, so a failed transfer leaves the
 * target as it was.
 */
#include "engine/net/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <system_error>

#include "engine/Log.h"
#include "engine/net/WebRequestManager.h"

namespace Engine {

namespace {

// The only schemes the game speaks, for the first address and for every redirect.
constexpr const char* allowedSchemes = "http,https";

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// HTTP header names are case-insensitive, so "content-type" and "Content-Type" are one header.
bool SameHeaderName(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

// Header names are HTTP tokens; anything else (a colon, a space, a line break) could
// smuggle another header or a second request into what we send.
bool IsHeaderName(const std::string& name) {
    // std::all_of is true for an empty range, so the empty name needs a test of its own.
    if (name.empty()) return false;
    static constexpr std::string_view extra = "!#$%&'*+-.^_`|~";
    return std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || extra.find(static_cast<char>(c)) != std::string_view::npos;
    });
}

bool IsHeaderValue(const std::string& value) {
    // The length of 3 is given because the set itself contains a NUL, where a plain C string would
    // end. A NUL in the value would cut the line short when it is passed to curl as a C string.
    return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

// Rounds up, because curl does not take 0 as a very short limit but as "no limit" or its own
// default. So 0.0004 s becomes 1 ms and not 0.
long Milliseconds(double seconds) {
    // Written as a negation so that NaN also ends up here.
    if (!(seconds > 0)) return 0;
    double ms = std::ceil(seconds * 1000.0);
    return ms > static_cast<double>(std::numeric_limits<long>::max()) ? std::numeric_limits<long>::max()
                                                                     : static_cast<long>(ms);
}

std::string FormatSeconds(double seconds) {
    // std::to_string gives six decimals, which are trimmed: "2.500000" becomes "2.5", and
    // "30.000000" becomes "30." and then "30".
    std::string text = std::to_string(seconds);
    while (text.size() > 1 && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

}  // namespace

const char* ToString(WebResult result) {
    switch (result) {
        case WebResult::InProgress: return "InProgress";
        case WebResult::Success: return "Success";
        case WebResult::ConnectionError: return "ConnectionError";
        case WebResult::ProtocolError: return "ProtocolError";
        case WebResult::Timeout: return "Timeout";
        case WebResult::Aborted: return "Aborted";
        case WebResult::Refused: return "Refused";
    }
    return "?";
}

WebRequest::WebRequest(Method method, std::string url) : method(method), url(std::move(url)) {}

WebRequest::~WebRequest() {
    // Normally nothing is left: the manager keeps running requests alive. This only runs
    // with state when the manager itself goes away at exit.
    if (partFile) std::fclose(partFile);
    // The flag is cleared once the file has been renamed, so only an unfinished download is
    // removed. The stream is closed first, above.
    if (partFileCreated) {
        std::error_code ignored;
        std::filesystem::remove(PartFile(), ignored);
    }
    if (headerList) curl_slist_free_all(static_cast<curl_slist*>(headerList));
    if (easy) curl_easy_cleanup(static_cast<CURL*>(easy));
}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    // Requests must be owned by a shared_ptr, because Send, OnComplete and Complete call
    // shared_from_this.
    return std::shared_ptr<WebRequest>(new WebRequest(Method::Get, std::move(url)));
}

std::shared_ptr<WebRequest> WebRequest::PostForm(std::string url, Fields fields) {
    auto request = std::shared_ptr<WebRequest>(new WebRequest(Method::PostForm, std::move(url)));
    request->fields = std::move(fields);
    return request;
}

std::shared_ptr<WebRequest> WebRequest::PostJson(std::string url, std::string jsonBody) {
    auto request = std::shared_ptr<WebRequest>(new WebRequest(Method::PostJson, std::move(url)));
    request->body = std::move(jsonBody);
    return request;
}

std::shared_ptr<WebRequest> WebRequest::PostRaw(std::string url, std::string body, std::string contentType) {
    auto request = std::shared_ptr<WebRequest>(new WebRequest(Method::PostRaw, std::move(url)));
    request->body = std::move(body);
    // Stored like any other header, so a later SetHeader for Content-Type replaces it.
    request->SetHeader("Content-Type", std::move(contentType));
    return request;
}

std::shared_ptr<WebRequest> WebRequest::Download(std::string url, std::filesystem::path file) {
    auto request = std::shared_ptr<WebRequest>(new WebRequest(Method::Download, std::move(url)));
    request->file = std::move(file);
    return request;
}

WebRequest& WebRequest::SetTimeout(double seconds) {
    // Zero, negative values and NaN all become 0, which tells curl to set no overall limit.
    timeoutSeconds = seconds > 0 ? seconds : 0;
    return *this;
}

WebRequest& WebRequest::SetConnectTimeout(double seconds) {
    // Here 0 does not mean unlimited: curl falls back to its built-in connect timeout.
    connectTimeoutSeconds = seconds > 0 ? seconds : 0;
    return *this;
}

WebRequest& WebRequest::SetHeader(std::string name, std::string value) {
    // Keeps one entry per name, ignoring case. A second call replaces the value but keeps the
    // first spelling and place.
    for (auto& header : headers) {
        if (SameHeaderName(header.first, name)) {
            header.second = std::move(value);
            return *this;
        }
    }
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
}

WebRequest& WebRequest::OnComplete(Callback newCallback) {
    callback = std::move(newCallback);
    // A callback set after the request has finished is queued at once, so it does not matter which
    // comes first.
    if (IsDone() && callback) WebRequestManager::Instance().QueueCallback(shared_from_this());
    return *this;
}

void WebRequest::Send() {
    if (sent) {
        Log::Warning("WebRequest: Send called twice, ignored");
        return;
    }
    if (IsDone()) return;  // aborted before it was sent
    sent = true;
    WebRequestManager::Instance().Start(shared_from_this());
}

void WebRequest::Abort() {
    // A finished request keeps its result, and its callback is not queued a second time.
    if (IsDone()) return;
    Complete(WebResult::Aborted, "aborted");
}

double WebRequest::Progress() const {
    // Success counts as 1 even when the size was not announced; until then an unknown size reads
    // as 0. With a known size, 300 of 1200 bytes gives 0.25.
    if (result == WebResult::Success) return 1;
    if (expectedBytes <= 0) return 0;
    return std::min(1.0, static_cast<double>(downloadedBytes) / static_cast<double>(expectedBytes));
}

std::filesystem::path WebRequest::PartFile() const {
    std::filesystem::path part = file;
    // Appends to the whole name, so "music.ogg" becomes "music.ogg.part". Being in the target's
    // directory, the file can be renamed into place without crossing file systems.
    part += ".part";
    return part;
}

namespace {
bool IsLoopbackHost(std::string host) {
    host = Lower(std::move(host));
    // IPv6 is listed with and without brackets, since curl's URL parser returns the host with
    // them. The whole host is compared, so a longer name that starts with "localhost" does not
    // match.
    return host == "127.0.0.1" || host == "[::1]" || host == "::1" || host == "localhost";
}

// The scheme and host of an address in lower case; false when it does not parse.
bool SchemeAndHost(const std::string& address, std::string& scheme, std::string& host) {
    CURLU* parsed = curl_url();
    if (!parsed) return false;
    // Without flags curl does not guess a scheme, so an address that lacks one fails to parse.
    bool ok = curl_url_set(parsed, CURLUPART_URL, address.c_str(), 0) == CURLUE_OK;
    char* schemePart = nullptr;
    char* hostPart = nullptr;
    if (ok) {
        curl_url_get(parsed, CURLUPART_SCHEME, &schemePart, 0);
        curl_url_get(parsed, CURLUPART_HOST, &hostPart, 0);
        scheme = schemePart ? Lower(schemePart) : std::string();
        host = hostPart ? Lower(hostPart) : std::string();
    }
    // curl hands out the parts as copies for the caller to free. They are still null if parsing
    // failed, which curl_free accepts.
    curl_free(schemePart);
    curl_free(hostPart);
    curl_url_cleanup(parsed);
    return ok;
}
}  // namespace

WebRequest& WebRequest::RequireHttps() {
    // Read by Validate for the first address, by Prepare for redirects and by Finish for the
    // message, so it must be set before the request is sent.
    httpsOnly = true;
    return *this;
}

bool WebRequest::IsHttpsOrLoopback(const std::string& address) {
    std::string scheme;
    std::string host;
    if (!SchemeAndHost(address, scheme, host) || host.empty()) return false;
    return scheme == "https" || (scheme == "http" && IsLoopbackHost(host));
}

// Stops at the first problem and leaves the reason in error; it does not set a result. The address
// goes through curl's own parser instead of string searches.
bool WebRequest::Validate() {
    CURLU* parsed = curl_url();
    if (!parsed) {
        error = "out of memory";
        return false;
    }
    bool ok = false;
    CURLUcode code = curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0);
    if (code != CURLUE_OK) {
        error = std::string("refused malformed address: ") + curl_url_strerror(code);
    } else {
        char* scheme = nullptr;
        char* host = nullptr;
        curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0);
        curl_url_get(parsed, CURLUPART_HOST, &host, 0);
        std::string schemeText = scheme ? Lower(scheme) : std::string();
        if (schemeText != "http" && schemeText != "https") {
            error = "refused address with scheme \"" + schemeText + "\": only http and https are allowed";
        } else if (!host || !*host) {
            // The host is tested before the loopback check below, which builds a std::string from
            // it and must not get null.
            error = "refused address without a host";
        } else if (httpsOnly && schemeText == "http" && !IsLoopbackHost(host)) {
            error = "refused plain-http address for a service document: only https is allowed (http on loopback only)";
        } else {
            ok = true;
        }
        curl_free(scheme);
        curl_free(host);
    }
    curl_url_cleanup(parsed);
    if (!ok) return false;

    for (const auto& [name, value] : headers) {
        if (!IsHeaderName(name)) {
            error = "refused header name \"" + name + "\": not a valid HTTP header name";
            return false;
        }
        if (!IsHeaderValue(value)) {
            error = "refused header \"" + name + "\": its value contains a line break";
            return false;
        }
    }
    if (method == Method::Download && file.empty()) {
        error = "refused download without a target file";
        return false;
    }
    return true;
}

bool WebRequest::Prepare() {
    CURL* handle = curl_easy_init();
    if (!handle) {
        error = "cannot create a transfer";
        return false;
    }
    // Stored before anything else can fail, so that after an early return the handle is still
    // released by ReleaseTransfer or the destructor.
    easy = handle;
    // curl writes into this buffer during the transfer, so it must have the full size and must not
    // be resized while the handle lives.
    errorBuffer.assign(CURL_ERROR_SIZE, '\0');

    CURLcode failed = CURLE_OK;
    // Remembers only the first failure, so the options can be set in a row and judged once at the
    // end.
    auto check = [&failed](CURLcode code) {
        if (failed == CURLE_OK && code != CURLE_OK) failed = code;
    };
    check(curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer.data()));
    // Lets code that holds only the curl handle find its way back to this request.
    check(curl_easy_setopt(handle, CURLOPT_PRIVATE, static_cast<void*>(this)));
    check(curl_easy_setopt(handle, CURLOPT_URL, url.c_str()));
    // Keeps curl from using signals for timeouts, which do not go well with threads.
    check(curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L));
#if LIBCURL_VERSION_NUM >= 0x075500
    // Newer curl takes the protocols as text and older curl as a bit mask; the two branches must
    // allow the same set.
    check(curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, allowedSchemes));
    // With httpsOnly a redirect must lead to https even on loopback, which is stricter than the
    // rule for the first address.
    check(curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, httpsOnly ? "https" : allowedSchemes));
#else
    (void)allowedSchemes;
    check(curl_easy_setopt(handle, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS)));
    check(curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS,
                           httpsOnly ? static_cast<long>(CURLPROTO_HTTPS) : static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS)));
#endif
    check(curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L));
    check(curl_easy_setopt(handle, CURLOPT_MAXREDIRS, maxRedirects));
    check(curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, Milliseconds(timeoutSeconds)));
    check(curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(connectTimeoutSeconds)));
    check(curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &WebRequest::WriteCallback));
    check(curl_easy_setopt(handle, CURLOPT_WRITEDATA, static_cast<void*>(this)));
    check(curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &WebRequest::ProgressCallback));
    check(curl_easy_setopt(handle, CURLOPT_XFERINFODATA, static_cast<void*>(this)));
    // curl calls the progress function only when this is 0.
    check(curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L));

    // Lets a header set by the caller win over the defaults added below.
    auto hasHeader = [this](const char* name) {
        return std::any_of(headers.begin(), headers.end(),
                           [name](const auto& header) { return SameHeaderName(header.first, name); });
    };
    std::vector<std::string> lines;
    switch (method) {
        case Method::Get:
            break;
        case Method::Download:
            // An error page must never land in the cache: stop at the status line.
            check(curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L));
            break;
        case Method::PostForm: {
            // The body is built by appending, and an empty body marks the first field, so anything
            // left in it would end up in front.
            body.clear();
            for (const auto& [name, value] : fields) {
                // curl_easy_escape takes its length as an int, so a longer field would be cut by
                // the cast. For a length of 0 it calls strlen, which works because std::string
                // data is terminated.
                if (name.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
                    value.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
                    error = "form field too large";
                    return false;
                }
                char* escapedName = curl_easy_escape(handle, name.data(), static_cast<int>(name.size()));
                char* escapedValue = curl_easy_escape(handle, value.data(), static_cast<int>(value.size()));
                if (!escapedName || !escapedValue) {
                    curl_free(escapedName);
                    curl_free(escapedValue);
                    error = "cannot escape form field";
                    return false;
                }
                // The fields a = "1" and b = "x y" become "a=1&b=x%20y".
                if (!body.empty()) body += '&';
                body += escapedName;
                body += '=';
                body += escapedValue;
                curl_free(escapedName);
                curl_free(escapedValue);
            }
            if (!hasHeader("Content-Type")) lines.emplace_back("Content-Type: application/x-www-form-urlencoded");
            [[fallthrough]];
        }
        case Method::PostJson:
        case Method::PostRaw:
            if (method == Method::PostJson && !hasHeader("Content-Type"))
                lines.emplace_back("Content-Type: application/json");
            // No "Expect: 100-continue" round trip before larger bodies.
            if (!hasHeader("Expect")) lines.emplace_back("Expect:");
            check(curl_easy_setopt(handle, CURLOPT_POST, 1L));
            // The size is given explicitly, so a body with NUL bytes is sent whole.
            check(curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size())));
            // curl does not copy this data, so the body must stay unchanged until the transfer is
            // over.
            check(curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.c_str()));
            break;
    }
    for (const auto& [name, value] : headers) {
        // "Name:" would delete a header in curl's terms; "Name;" sends it empty.
        lines.push_back(value.empty() ? name + ";" : name + ": " + value);
    }
    curl_slist* list = nullptr;
    for (const auto& line : lines) {
        // On failure curl returns null and leaves the old list alone, so the result goes into a
        // separate variable and the old list can still be freed. Each line is copied, so the local
        // strings may go out of scope.
        curl_slist* grown = curl_slist_append(list, line.c_str());
        if (!grown) {
            curl_slist_free_all(list);
            error = "out of memory";
            return false;
        }
        list = grown;
    }
    // curl keeps only the pointer, so the list has to outlive the handle's use of it and is kept
    // as a member.
    headerList = list;
    if (list) check(curl_easy_setopt(handle, CURLOPT_HTTPHEADER, list));

    if (failed != CURLE_OK) {
        error = std::string("cannot set up the transfer: ") + curl_easy_strerror(failed);
        return false;
    }
    return true;
}

// Called on the first piece of the body, or from Finish when there was none. The reason for a
// failure goes into localFailure, because curl itself would report only a failed write.
bool WebRequest::OpenPartFile() {
    std::filesystem::path part = PartFile();
    partFile = std::fopen(part.c_str(), "wb");
    if (!partFile) {
        localFailure = "cannot write " + part.string() + ": " + std::strerror(errno);
        return false;
    }
    // Set only after a successful open, so cleanup does not delete a file that this request could
    // not open.
    partFileCreated = true;
    return true;
}

// Returning fewer bytes than were offered makes curl stop with CURLE_WRITE_ERROR, for which Finish
// then shows localFailure.
std::size_t WebRequest::WriteCallback(char* data, std::size_t size, std::size_t count, void* self) {
    auto& request = *static_cast<WebRequest*>(self);
    std::size_t bytes = size * count;
    if (request.method == Method::Download) {
        if (!request.partFile && !request.OpenPartFile()) return 0;
        if (std::fwrite(data, 1, bytes, request.partFile) != bytes) {
            request.localFailure = "cannot write " + request.PartFile().string() + ": " + std::strerror(errno);
            return 0;
        }
    } else {
        // Stays at -1 when the server announces no length. The announced size allows a refusal at
        // the first piece, while the running total catches bodies that come without a length.
        curl_off_t announced = -1;
        curl_easy_getinfo(static_cast<CURL*>(request.easy), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        if (request.text.size() + bytes > maxTextBytes ||
            (announced > 0 && static_cast<std::uint64_t>(announced) > maxTextBytes)) {
            request.localFailure = "response body is larger than " + std::to_string(maxTextBytes / (1024 * 1024)) +
                                   " MiB; use a download for large content";
            return 0;
        }
        request.text.append(data, bytes);
    }
    request.downloadedBytes += bytes;
    return bytes;
}

int WebRequest::ProgressCallback(void* self, std::int64_t total, std::int64_t, std::int64_t, std::int64_t) {
    auto& request = *static_cast<WebRequest*>(self);
    // curl reports 0 while the size is unknown; -1 makes Progress return 0 for it.
    request.expectedBytes = total > 0 ? total : -1;
    // Any other value, apart from curl's special continue code, would abort the transfer.
    return 0;
}

// Needs the handle to be alive, as the status is read from it. The error text is copied out first,
// because Complete clears the buffer.
void WebRequest::Finish(int curlCode) {
    auto code = static_cast<CURLcode>(curlCode);
    CURL* handle = static_cast<CURL*>(easy);
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &responseCode);
    std::string detail = errorBuffer.empty() || errorBuffer[0] == '\0' ? curl_easy_strerror(code)
                                                                       : std::string(errorBuffer.data());

    switch (code) {
        case CURLE_OK:
            // Only downloads set CURLOPT_FAILONERROR, so for other requests an error status such
            // as 404 arrives as CURLE_OK, with its body in text.
            if (responseCode >= 400) {
                Complete(WebResult::ProtocolError, "HTTP " + std::to_string(responseCode));
                return;
            }
            if (method == Method::Download) {
                // An empty body still makes a (empty) file.
                if (!partFile && !OpenPartFile()) {
                    Complete(WebResult::ConnectionError, localFailure);
                    return;
                }
                std::FILE* written = partFile;
                // Cleared before closing, since the stream is gone even when fclose fails and
                // ReleaseTransfer would close it again. The result matters because buffered data
                // may reach the disk only now.
                partFile = nullptr;
                if (std::fclose(written) != 0) {
                    Complete(WebResult::ConnectionError,
                             "cannot write " + PartFile().string() + ": " + std::strerror(errno));
                    return;
                }
                std::error_code renameError;
                // Replaces an existing target. If it fails, partFileCreated is still set and
                // Complete removes the part file.
                std::filesystem::rename(PartFile(), file, renameError);
                if (renameError) {
                    Complete(WebResult::ConnectionError, "cannot move the download to " + file.string() + ": " +
                                                             renameError.message());
                    return;
                }
                // The part file no longer exists under its old name, so cleanup has nothing to
                // remove.
                partFileCreated = false;
            }
            Complete(WebResult::Success, std::string());
            return;
        // Where a download with an error status ends up, because of CURLOPT_FAILONERROR.
        case CURLE_HTTP_RETURNED_ERROR:
            Complete(WebResult::ProtocolError, "HTTP " + std::to_string(responseCode));
            return;
        case CURLE_WRITE_ERROR:
            Complete(WebResult::ConnectionError, localFailure.empty() ? detail : localFailure);
            return;
        case CURLE_OPERATION_TIMEDOUT:
            Complete(WebResult::Timeout, "timed out (limit " + FormatSeconds(timeoutSeconds) + " s): " + detail);
            return;
        case CURLE_UNSUPPORTED_PROTOCOL:
            // The first address was checked in Send, so this is a redirect elsewhere. curl's
            // words would repeat the scheme the server sent, and this line is logged.
            Complete(WebResult::Refused, httpsOnly ? "refused redirect: only https is allowed for a service document"
                                                   : "refused redirect: only http and https are allowed");
            return;
        case CURLE_TOO_MANY_REDIRECTS:
            Complete(WebResult::ProtocolError, detail);
            return;
        default:
            Complete(WebResult::ConnectionError, detail);
            return;
    }
}

void WebRequest::Complete(WebResult outcome, std::string message) {
    // The manager may hold the last reference; stay alive until the end of this call.
    auto self = shared_from_this();
    result = outcome;
    error = std::move(message);
    // A cut-off body is no answer; an error status keeps the server's explanation.
    if (outcome != WebResult::Success && outcome != WebResult::ProtocolError) text.clear();
    if (outcome == WebResult::Refused) Log::Warning("WebRequest: " + error);
    // Released before the callback is queued, so that files are closed and leftovers removed by
    // the time it runs.
    ReleaseTransfer();
    WebRequestManager::Instance().QueueCallback(self);
}

// The order matters: the handle leaves the manager before it is cleaned up, and the header list
// and error buffer go only after curl has stopped using them. Members are reset along the way, so
// a second call does nothing, and a request aborted before it was sent skips the manager's Remove.
void WebRequest::ReleaseTransfer() {
    if (easy) {
        WebRequestManager::Instance().Remove(*this);
        curl_easy_cleanup(static_cast<CURL*>(easy));
        easy = nullptr;
    }
    if (headerList) {
        curl_slist_free_all(static_cast<curl_slist*>(headerList));
        headerList = nullptr;
    }
    if (partFile) {
        std::fclose(partFile);
        partFile = nullptr;
    }
    if (partFileCreated) {
        std::error_code ignored;
        std::filesystem::remove(PartFile(), ignored);
        partFileCreated = false;
    }
    errorBuffer.clear();
    errorBuffer.shrink_to_fit();
}

}  // namespace Engine
