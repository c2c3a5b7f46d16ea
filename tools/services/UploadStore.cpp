/*
 * Keeps each upload as a numbered JSON file in one folder. Open must run first: it clears
 * leftovers, counts the files present and sets the next number from the highest one found. Store
 * then builds the document, writes it under a temporary name and renames it into place. The next
 * number and the count are shared between threads, and one mutex covers them together with the
 * write.
 */
#include "services/UploadStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <system_error>

#include <nlohmann/json.hpp>

namespace Services {
namespace {

constexpr std::string_view kPrefix = "upload-";
constexpr std::string_view kSuffix = ".json";
constexpr std::string_view kTempSuffix = ".tmp";

// The number of a file this store wrote, or 0.
std::uint64_t NumberOf(const std::string& name) {
    if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return 0;
    const char* first = name.data() + kPrefix.size();
    const char* last = name.data() + name.size() - kSuffix.size();
    std::uint64_t value = 0;
    // The digits must fill the whole space between prefix and suffix: "upload-000007.json" gives
    // 7, while "upload-7x.json", "upload-.json" and a number too large for 64 bits give 0.
    const auto [end, ec] = std::from_chars(first, last, value);
    return ec == std::errc() && end == last ? value : 0;
}

// The whole text reaches the disk before the name appears.
bool WriteFileAtomically(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::path temp = file;
    // The temporary file lies beside its target, since a rename is atomic only within one file
    // system, and Open knows leftovers by this ending.
    temp += kTempSuffix;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::size_t written = 0;
    bool ok = true;
    while (ok && written < text.size()) {
        // A write may take only part of the text or be interrupted by a signal, so the loop goes
        // on from what was really written.
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else written += static_cast<std::size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    // close stands first so that the descriptor is released even after a failed write.
    ok = ::close(fd) == 0 && ok;
    std::error_code ec;
    if (ok) std::filesystem::rename(temp, file, ec);
    if (!ok || ec) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace

UploadStore::UploadStore(std::filesystem::path folder, std::size_t maxUploads)
    : folder(std::move(folder)), maxUploads(maxUploads) {}

std::string UploadStore::FileName(std::uint64_t logId) {
    char digits[32];
    // Six digits is the least width, not a limit: 1234567 gives "upload-1234567.json", which
    // NumberOf reads back just the same.
    std::snprintf(digits, sizeof digits, "%06llu", static_cast<unsigned long long>(logId));
    return std::string(kPrefix) + digits + std::string(kSuffix);
}

bool UploadStore::Open(std::string& error) {
    std::lock_guard lock(mutex);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder, ec)) {
        error = "cannot create the uploads folder " + folder.string() + (ec ? ": " + ec.message() : "");
        return false;
    }
    std::uint64_t highest = 0;
    count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(kPrefix) && name.ends_with(kTempSuffix)) {
            std::error_code ignored;
            std::filesystem::remove(entry.path(), ignored);  // an upload a stopped server never finished
            continue;
        }
        if (const std::uint64_t number = NumberOf(name); number > 0) {
            highest = std::max(highest, number);
            ++count;
        }
    }
    if (ec) {
        error = "cannot read the uploads folder " + folder.string() + ": " + ec.message();
        return false;
    }
    // Taken from the highest number, not the count: with files 1 and 3 present the count is 2 and
    // the next is 4, so no existing file is overwritten.
    nextId = highest + 1;
    return true;
}

UploadStore::Result UploadStore::Store(const std::string& rawBody, const FormFields& fields,
                                       const std::string& received) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& [name, value] : fields) list.push_back({{"name", name}, {"value", value}});

    // Held until the file is written, so two threads can neither take the same number nor both
    // fill the last free place.
    std::lock_guard lock(mutex);
    if (count >= maxUploads) return {Outcome::Full, 0};
    const std::uint64_t id = nextId;
    nlohmann::ordered_json document;
    document["log_id"] = std::to_string(id);
    document["received"] = received;
    document["body"] = rawBody;
    document["fields"] = std::move(list);
    std::string text;
    try {
        text = document.dump(2) + "\n";  // throws on text that is not UTF-8
    } catch (const nlohmann::json::exception&) {
        return {Outcome::NotText, 0};
    }
    if (!WriteFileAtomically(folder / FileName(id), text)) return {Outcome::WriteFailed, 0};
    // The number moves on only after a successful write, so a failed upload leaves no gap and its
    // number goes to the next one.
    ++nextId;
    ++count;
    return {Outcome::Stored, id};
}

std::size_t UploadStore::Count() const {
    std::lock_guard lock(mutex);
    return count;
}

}  // namespace Services
