#pragma once
// Whole-file reads and crash-safe whole-file writes. Every file the game writes goes through
// WriteFileAtomic, so a crash or a full disk mid-write leaves either the old file or the new one,
// never a torn mix.
//
// Safe to call from any thread for different paths; two writers of the same path race (the last
// rename wins, both files are whole).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Writes `bytes` to a temporary sibling of `path`, flushes it to disk, renames it over `path` and
// flushes the folder. Creates missing parent folders. On failure throws std::runtime_error naming
// the path and the cause, removes the temporary file and leaves any old file untouched.
void WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes);

// The whole file; std::nullopt when it does not exist. Throws std::runtime_error naming the path on
// any other failure (a folder in its place, no permission, a read error).
std::optional<std::string> ReadFile(const std::filesystem::path& path);

// The steps of WriteFileAtomic at which a test can make it fail.
enum class WriteStage {
    Open,    // the temporary file cannot be created
    Write,   // half of the bytes reach the temporary file, then the write fails
    Sync,    // the bytes are written but flushing them fails
    Rename,  // the temporary file is complete but never replaces the target
};

// Test hook: while one lives, every WriteFileAtomic fails at `stage` as a real fault would (same
// exception, same clean-up). Lets tests of code built on top (preferences, save files) show that the
// old file survives. Not for use outside tests; one at a time.
class ScopedWriteFault {
public:
    explicit ScopedWriteFault(WriteStage stage);
    ~ScopedWriteFault();
    ScopedWriteFault(const ScopedWriteFault&) = delete;
    ScopedWriteFault& operator=(const ScopedWriteFault&) = delete;
};

}  // namespace engine
