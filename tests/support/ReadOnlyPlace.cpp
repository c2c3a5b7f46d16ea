/*
 * Takes write access away from a file or folder, by the immutable attribute under root and by
 * permission bits otherwise, then tries a real write to see whether it worked. The object counts
 * as made when no step gave a reason against it and that write was refused.
 */
#include "support/ReadOnlyPlace.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace TestSupport {
namespace {

// Sets or clears the immutable attribute; false (errno set) where the file system or the
// process's capabilities refuse it.
bool SetImmutable(const std::filesystem::path& place, bool on) {
    const int fd = ::open(place.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    // The present flags are read first so that the file's other attributes survive the change.
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    // close may overwrite errno, which the constructor turns into its reason.
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

}  // namespace

ReadOnlyPlace::ReadOnlyPlace(std::filesystem::path where) : place(std::move(where)) {
    std::error_code ec;
    const bool folder = std::filesystem::is_directory(place, ec);
    if (::geteuid() == 0) {
        immutable = SetImmutable(place, true);
        if (!immutable) why = std::string("running as root and the immutable attribute is refused: ") + std::strerror(errno);
    } else {
        // A folder keeps its execute bit, so the files in it can still be reached.
        std::filesystem::permissions(place,
                                     folder ? std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec
                                            : std::filesystem::perms::owner_read,
                                     std::filesystem::perm_options::replace, ec);
        if (ec) why = "cannot change the permissions: " + ec.message();
    }
    made = why.empty() && Refuses();
    if (why.empty() && !made) why = "the place still takes writes";
}

ReadOnlyPlace::~ReadOnlyPlace() {
    // An immutable file refuses permission changes too, so the attribute has to go first.
    if (immutable) SetImmutable(place, false);
    std::error_code ec;
    std::filesystem::permissions(place, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
}

bool ReadOnlyPlace::Refuses() const {
    std::error_code ec;
    if (std::filesystem::is_directory(place, ec)) {
        // A folder cannot be opened for writing, so creating an entry is the test.
        const auto probe = place / ".write-probe";
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) return true;
        ::close(fd);
        ::unlink(probe.c_str());
        return false;
    }
    const int fd = ::open(place.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return true;
    ::close(fd);
    return false;
}

}  // namespace TestSupport
