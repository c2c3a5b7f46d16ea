// The uploads folder of the feedback service: one JSON file per upload, numbered by the
// server ("upload-000001.json" holds log id 1), written to a temporary file and renamed,
// so a reader never sees half an upload. Numbers go on from the files already there.
// Safe to use from several server threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>

#include "services/FormBody.h"

namespace Services {

class UploadStore {
public:
    enum class Outcome { Stored, NotText, Full, WriteFailed };
    struct Result {
        Outcome outcome = Outcome::WriteFailed;
        std::uint64_t logId = 0;  // set when stored
    };

    UploadStore(std::filesystem::path folder, std::size_t maxUploads);

    // Creates the folder, removes temporary files a stopped server left and finds the
    // next number. False, with the reason, when the folder cannot be used.
    bool Open(std::string& error);

    // The stored file: {"log_id": "<n>", "received": <HTTP date>, "body": <the raw body>,
    // "fields": [{"name": .., "value": ..}, ...]} with the fields in the order sent.
    // NotText: a decoded field is not UTF-8 (nothing stored); Full: maxUploads files are
    // there already.
    Result Store(const std::string& rawBody, const FormFields& fields, const std::string& received);

    const std::filesystem::path& Folder() const { return folder; }
    std::size_t Count() const;
    static std::string FileName(std::uint64_t logId);

private:
    const std::filesystem::path folder;
    const std::size_t maxUploads;
    mutable std::mutex mutex;
    std::uint64_t nextId = 1;
    std::size_t count = 0;
};

}  // namespace Services
