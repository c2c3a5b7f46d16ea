// One file the downloader is asked for: where it goes, where it comes from, the MD5 an
// existing copy must have to be kept ("" to fetch it always) and what to call when the
// transfer ends. Read-only once made.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace Game {

class DownloadTask {
public:
    using Callback = std::function<void(const DownloadTask&)>;

    DownloadTask(std::filesystem::path filePath, std::string url, std::string md5, Callback onDownloadComplete = {},
                 Callback onDownloadFailed = {})
        : FilePath(std::move(filePath)),
          Url(std::move(url)),
          Md5(std::move(md5)),
          OnDownloadComplete(std::move(onDownloadComplete)),
          OnDownloadFailed(std::move(onDownloadFailed)) {}

    const std::filesystem::path FilePath;
    const std::string Url;
    const std::string Md5;
    // After a transfer that succeeded.
    const Callback OnDownloadComplete;
    // After a network or HTTP error, a time-out, an abort or an address that is not
    // http or https.
    const Callback OnDownloadFailed;
};

}  // namespace Game
