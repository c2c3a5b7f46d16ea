/*
 * Creates a uniquely named folder for a test and deletes the tree with the object. The name joins
 * the prefix, the process id and a random number, and the constructor throws after 100 failed
 * tries.
 */
#include "support/TempDir.h"

#include <unistd.h>

#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

TempDir::TempDir(std::string_view prefix) {
    std::random_device device;
    std::mt19937_64 random(device());
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate =
            base / (std::string(prefix) + "-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
        std::error_code ec;
        // create_directory is false when the name is taken: try another.
        if (std::filesystem::create_directory(candidate, ec)) {
            root = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder under " + base.string());
}

// Uses the error-code overloads so that a failed clean-up does not throw out of a destructor.
TempDir::~TempDir() {
    std::error_code ec;
    // A test may have left read-only folders behind; give them back before removing.
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_directory(ec)) {
            // Done before the iterator moves on, because that step opens this folder to list it.
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        }
    }
    std::filesystem::remove_all(root, ec);
}
