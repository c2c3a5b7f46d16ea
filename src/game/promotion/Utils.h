// Small file helpers of the cross-promotion: the hash that tells a cached picture or
// video is the one the promotion list names.
#pragma once

#include <filesystem>
#include <string>

namespace Game {

class Utils {
public:
    // MD5 (RFC 1321) of the whole file, as 32 lower-case hexadecimal digits. A file that
    // cannot be read gives "" (which never equals a real hash, so the caller fetches it).
    static std::string CalculateMd5Hash(const std::filesystem::path& filePath);
    // The file is there and its MD5 is exactly `md5` (a cached video checked before it plays).
    static bool FileExists(const std::filesystem::path& path, const std::string& md5);
};

}  // namespace Game
