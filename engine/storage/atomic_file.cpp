/*
 * Replaces a file so that a reader finds either the old content or the complete new one.
 * WriteFileAtomic writes a temporary sibling, flushes and closes it, renames it over the target
 * and then flushes the folder; a failure up to the rename removes the temporary file and throws.
 * ReadFile is the counterpart, telling a missing file from an unreadable one. ScopedWriteFault
 * sets a process-wide stage that the write steps check, so that each failure path can be run on
 * purpose.
 */
#include "engine/storage/atomic_file.h"

#include <fmt/format.h>

#include <atomic>
#include <cerrno>
#include <stdexcept>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

constexpr int kNoFault = -1;
std::atomic<int> g_fault{kNoFault};  // set and cleared by ScopedWriteFault
std::atomic<unsigned> g_tempCounter{0};

bool FaultAt(WriteStage stage) { return g_fault.load() == static_cast<int>(stage); }

// Closes on scope exit unless released; the temporary file's close is checked by hand.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : _fd(fd) {}
    ~FileDescriptor() {
        if (_fd >= 0) {
            ::close(_fd);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return _fd; }
    // Leaves -1 behind, so the destructor does not close the descriptor a second time.
    int Release() { return std::exchange(_fd, -1); }

private:
    int _fd;
};

std::string ErrnoText(int error) { return std::system_category().message(error); }

// Callers pass the path they were asked to write, not the temporary one, so the message names a
// file the user knows.
[[noreturn]] void Fail(const std::filesystem::path& path, std::string_view step, std::string_view cause) {
    throw std::runtime_error(fmt::format("Cannot write '{}': {} failed ({})", path.string(), step, cause));
}

// For "save.json" in process 4711 the first name is ".save.json.tmp.4711.0".
std::filesystem::path TempSibling(const std::filesystem::path& path) {
    // Hidden, unique per process and call, and in the same folder so the rename stays on one file system.
    const std::string name = fmt::format(".{}.tmp.{}.{}", path.filename().string(), ::getpid(), g_tempCounter++);
    return path.parent_path() / name;
}

void WriteAll(int fd, std::string_view bytes, const std::filesystem::path& path) {
    if (FaultAt(WriteStage::Write)) {
        // Leave a torn temporary file behind, as a full disk would, before failing.
        const std::string_view half = bytes.substr(0, bytes.size() / 2);
        [[maybe_unused]] const ssize_t written = ::write(fd, half.data(), half.size());
        Fail(path, "write", "injected fault");
    }
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail(path, "write", ErrnoText(errno));
        }
        // A write may take fewer bytes than offered: if 4 of 10 go through, the loop comes back
        // with the remaining 6.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// Writes, flushes and closes the temporary file.
void WriteTemp(const std::filesystem::path& temp, std::string_view bytes, const std::filesystem::path& path) {
    if (FaultAt(WriteStage::Open)) {
        Fail(path, "create temporary file", "injected fault");
    }
    // O_EXCL refuses a name that already exists instead of writing into someone else's file.
    FileDescriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd.Get() < 0) {
        Fail(path, "create temporary file", ErrnoText(errno));
    }
    WriteAll(fd.Get(), bytes, path);
    // The data has to reach the disk before the rename, or a crash could leave the target's name
    // on incomplete content.
    if (FaultAt(WriteStage::Sync) || ::fsync(fd.Get()) != 0) {
        Fail(path, "flush", FaultAt(WriteStage::Sync) ? "injected fault" : ErrnoText(errno));
    }
    // Closed by hand because close can still report a write error, which the destructor would
    // ignore.
    if (::close(fd.Release()) != 0) {
        Fail(path, "close", ErrnoText(errno));
    }
}

// Makes the rename itself durable. A folder that cannot be flushed (some file systems refuse)
// still holds the complete new file, so this is best effort.
void SyncFolder(const std::filesystem::path& folder) {
    const FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() >= 0) {
        ::fsync(fd.Get());
    }
}

}  // namespace

void WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes) {
    // A bare file name has an empty parent path, which can be neither created nor opened as a
    // folder; "save.json" becomes "./save.json".
    const std::filesystem::path target = path.has_parent_path() ? path : std::filesystem::path(".") / path;
    std::error_code error;
    std::filesystem::create_directories(target.parent_path(), error);
    if (error) {
        Fail(path, "create folder", error.message());
    }
    const std::filesystem::path temp = TempSibling(target);
    try {
        WriteTemp(temp, bytes, path);
        // On POSIX, rename replaces an existing target in one step.
        if (FaultAt(WriteStage::Rename) || ::rename(temp.c_str(), target.c_str()) != 0) {
            Fail(path, "rename", FaultAt(WriteStage::Rename) ? "injected fault" : ErrnoText(errno));
        }
    } catch (...) {
        ::unlink(temp.c_str());
        // The target still holds its old content here, since nothing before a successful rename
        // touches it.
        throw;
    }
    // Outside the try block: after the rename there is no temporary file left to remove.
    SyncFolder(target.parent_path());
}

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) {
        // ENOENT also covers a missing parent folder; other errors throw, so a caller does not
        // mistake an unreadable file for an absent one.
        if (errno == ENOENT) {
            return std::nullopt;
        }
        throw std::runtime_error(fmt::format("Cannot read '{}': {}", path.string(), ErrnoText(errno)));
    }
    struct stat info {};
    // Opening a folder read-only succeeds, so it has to be turned away here.
    if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        throw std::runtime_error(fmt::format("Cannot read '{}': not a regular file", path.string()));
    }
    std::string bytes;
    // The size is just a hint for the allocation; the loop reads until end of file, even if the
    // file has grown since.
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t count = ::read(fd.Get(), buffer, sizeof buffer);
        if (count == 0) {
            return bytes;
        }
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::runtime_error(fmt::format("Cannot read '{}': {}", path.string(), ErrnoText(errno)));
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
}

// Affects writes on all threads until the destructor clears it.
ScopedWriteFault::ScopedWriteFault(WriteStage stage) { g_fault = static_cast<int>(stage); }

ScopedWriteFault::~ScopedWriteFault() { g_fault = kNoFault; }

}  // namespace engine
