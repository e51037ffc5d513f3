/*
 * Turns a record's full name into a path under the Persistent root and performs the typed calls of
 * IDataProvider as file operations on the writer it owns. JSON passes through as plain text here;
 * whether it is encrypted depends on the writer given to the constructor.
 */
#include "game/saves/local_data_provider.h"

#include "engine/core/log.h"

#include <fmt/format.h>

namespace Utils::DataProvider::Local {

LocalDataProvider::LocalDataProvider(std::unique_ptr<ILocalDataWriter> localDataWriter)
    : _localDataWriter(std::move(localDataWriter)) {}

std::string LocalDataProvider::BuildPath(std::string_view fullName) {
    return fmt::format("/{}/{}", PathFolder, fullName);
}

// A missing file gives nullopt, which callers can tell apart from a file that exists but cannot be
// decrypted, since that exception passes through.
std::optional<std::string> LocalDataProvider::ReadRecordText(std::string_view fullName) {
    const std::string path = BuildPath(fullName);
    if (!_localDataWriter->FileExists(path, PathType::Persistent)) {
        engine::log::Info("The specified path does not exist: {}", path);
        return std::nullopt;
    }
    return _localDataWriter->ReadAllText(path, PathType::Persistent);
}

void LocalDataProvider::WriteRecordText(std::string_view fullName, std::string_view json) {
    const std::string folder = fmt::format("/{}", PathFolder);
    // Checked at each write, so the folder comes back even if it was removed while the game was
    // running.
    if (!_localDataWriter->DirectoryExists(folder, PathType::Persistent)) {
        _localDataWriter->CreateDirectory(folder, PathType::Persistent);
    }
    _localDataWriter->WriteAllText(BuildPath(fullName), json, PathType::Persistent);
}

bool LocalDataProvider::RecordExists(std::string_view fullName) {
    return _localDataWriter->FileExists(BuildPath(fullName), PathType::Persistent);
}

void LocalDataProvider::DeleteRecord(std::string_view fullName) {
    const std::string path = BuildPath(fullName);
    if (_localDataWriter->FileExists(path, PathType::Persistent)) {
        _localDataWriter->Delete(path, PathType::Persistent);
    }
}

std::string LocalDataProvider::MoveRecordAside(std::string_view fullName, std::string_view suffix) {
    const std::string from = BuildPath(fullName);
    // With the suffix "7", "/AppData/X" becomes "/AppData/X.corrupt-7". The returned path is
    // relative to the Persistent root, like the one passed in.
    const std::string to = fmt::format("{}.corrupt-{}", from, suffix);
    _localDataWriter->Move(from, to, PathType::Persistent);
    return to;
}

}  // namespace Utils::DataProvider::Local
