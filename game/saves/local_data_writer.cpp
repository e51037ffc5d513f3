/*
 * Carries out file operations on the real file system. FullPath turns a root kind and a relative
 * path into a full one, asking the resolver given at construction, or DefaultRoot if there was
 * none. Operations that change files catch exceptions and log them, so callers learn of a failure
 * only from the log; the queries and ReadAllText let an unknown root kind throw.
 */
#include "game/saves/local_data_writer.h"

#include "engine/core/log.h"
#include "engine/storage/atomic_file.h"
#include "engine/storage/paths.h"

#include <stdexcept>
#include <system_error>

namespace Utils::DataProvider::Local {

namespace fs = std::filesystem;

LocalDataWriter::LocalDataWriter() : LocalDataWriter(&LocalDataWriter::DefaultRoot) {}

LocalDataWriter::LocalDataWriter(RootResolver roots) : _roots(std::move(roots)) {}

fs::path LocalDataWriter::DefaultRoot(PathType pathType) {
    switch (pathType) {
        case PathType::Persistent: return engine::Paths::DataDir();
        case PathType::Console: return engine::Paths::DataDir() / "logs";
        case PathType::Application: return engine::Paths::DataDir();
        case PathType::Streaming: return engine::Paths::AssetsDir();
        case PathType::Cache: return fs::temp_directory_path() / "pockettrio";
    }
    // Reached only by a value cast from outside the enum, because the switch returns for each
    // named kind.
    throw std::out_of_range("Specified argument was out of the range of valid values. (Parameter 'pathType')");
}

fs::path LocalDataWriter::FullPath(std::string_view path, PathType pathType) const {
    const auto kind = static_cast<std::int32_t>(pathType);
    // Runs before the resolver, so a custom one never sees an unknown kind. The bound 4 is
    // PathType::Cache; a new kind needs it raised.
    if (kind < 0 || kind > 4) {
        throw std::out_of_range("Specified argument was out of the range of valid values. (Parameter 'pathType')");
    }
    // Joined as text because path's operator/ drops the left side when the right one is absolute:
    // on POSIX, "/data" / "/AppData/X" gives "/AppData/X", not "/data/AppData/X".
    return fs::path(_roots(pathType).string() + std::string(path));
}

void LocalDataWriter::CreateDirectory(std::string_view path, PathType pathType) {
    try {
        fs::create_directories(FullPath(path, pathType));
    } catch (const std::exception& e) {
        engine::log::Error("{}", e.what());
    }
}

void LocalDataWriter::Delete(std::string_view path, PathType pathType) {
    try {
        const fs::path full = FullPath(path, pathType);
        // A missing file or a directory is skipped without a log entry.
        if (fs::is_regular_file(full)) {
            // A read-only file would refuse to go on some systems; make it writable first.
            fs::permissions(full, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
            fs::remove(full);
        }
    } catch (const std::exception& e) {
        engine::log::Error("{}", e.what());
    }
}

bool LocalDataWriter::FileExists(std::string_view path, PathType pathType) {
    std::error_code ec;
    // The error_code overload turns a file system error into false instead of an exception.
    return fs::is_regular_file(FullPath(path, pathType), ec);
}

bool LocalDataWriter::DirectoryExists(std::string_view path, PathType pathType) {
    std::error_code ec;
    return fs::is_directory(FullPath(path, pathType), ec);
}

void LocalDataWriter::WriteAllText(std::string_view path, std::string_view text, PathType pathType) {
    try {
        engine::WriteFileAtomic(FullPath(path, pathType), text);
    } catch (const std::exception& e) {
        engine::log::Error("{}", e.what());
    }
}

std::string LocalDataWriter::ReadAllText(std::string_view path, PathType pathType) {
    const fs::path full = FullPath(path, pathType);
    std::optional<std::string> text = engine::ReadFile(full);
    if (!text) {
        engine::log::Error("The specified path does not exist: {}", full.string());
        return {};
    }
    // The explicit move is needed because *text is not a local variable's name, so a plain return
    // would copy the string.
    return std::move(*text);
}

void LocalDataWriter::Move(std::string_view from, std::string_view to, PathType pathType) {
    try {
        fs::rename(FullPath(from, pathType), FullPath(to, pathType));
    } catch (const std::exception& e) {
        engine::log::Error("{}", e.what());
    }
}

}  // namespace Utils::DataProvider::Local
