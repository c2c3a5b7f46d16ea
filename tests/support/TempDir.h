// A fresh folder under the system temp folder, removed with everything in it when the
// object goes away. One per test keeps tests from seeing each other's files.
#pragma once

#include <filesystem>
#include <string_view>

class TempDir {
public:
    explicit TempDir(std::string_view prefix = "inkbloom-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return root; }

private:
    std::filesystem::path root;
};
