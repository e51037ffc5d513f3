/*
 * Owns a uniquely named folder below the system's temporary directory for as long as the object
 * lives.
 */
#pragma once
// A fresh folder per test, removed with everything in it when the test ends.

#include <filesystem>
#include <random>
#include <string>

namespace engine::testing {

class TempDir {
public:
    TempDir() {
        std::random_device device;
        _path = std::filesystem::temp_directory_path() / ("pt_storage_" + std::to_string(device()) + std::to_string(device()));
        std::filesystem::create_directories(_path);
    }
    ~TempDir() {
        std::error_code ignored;
        // A test may have taken away the owner's rights to the folder, and remove_all would then
        // fail. The error codes keep the destructor from throwing.
        std::filesystem::permissions(_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(_path, ignored);
    }
    // A copy would delete the folder while the other object still uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return _path; }
    std::filesystem::path operator/(const std::filesystem::path& relative) const { return _path / relative; }

private:
    std::filesystem::path _path;
};

}  // namespace engine::testing
