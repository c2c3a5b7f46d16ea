// A file or folder that cannot be written while the object lives. Permission bits do not
// stop root, so under root the file system's immutable attribute is used where it is
// allowed; Made() says whether it worked and Why() why not.
#pragma once

#include <filesystem>
#include <string>

namespace TestSupport {

class ReadOnlyPlace {
public:
    explicit ReadOnlyPlace(std::filesystem::path place);
    // Writable again, so the test's folder can be removed.
    ~ReadOnlyPlace();
    ReadOnlyPlace(const ReadOnlyPlace&) = delete;
    ReadOnlyPlace& operator=(const ReadOnlyPlace&) = delete;

    bool Made() const { return made; }
    const std::string& Why() const { return why; }

private:
    // True when a write into the place (a new entry of a folder, opening a file for writing) is refused.
    bool Refuses() const;

    std::filesystem::path place;
    bool made = false;
    bool immutable = false;
    std::string why;
};

}  // namespace TestSupport
