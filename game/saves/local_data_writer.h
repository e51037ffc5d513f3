#pragma once
// File operations on paths relative to a storage root. Every path starts with "/" and is joined to
// its root as plain text. Failures of CreateDirectory, Delete, WriteAllText and Move are logged and
// swallowed: the caller's data in memory is unchanged and the file keeps its earlier content.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace Utils::DataProvider::Local {

enum class PathType : std::int32_t { Persistent = 0, Console = 1, Application = 2, Streaming = 3, Cache = 4 };

class ILocalDataWriter {
public:
    virtual ~ILocalDataWriter() = default;
    virtual void CreateDirectory(std::string_view path, PathType pathType) = 0;
    virtual void Delete(std::string_view path, PathType pathType) = 0;
    virtual bool FileExists(std::string_view path, PathType pathType) = 0;
    virtual bool DirectoryExists(std::string_view path, PathType pathType) = 0;
    virtual void WriteAllText(std::string_view path, std::string_view text, PathType pathType) = 0;
    virtual std::string ReadAllText(std::string_view path, PathType pathType) = 0;
    // Renames a file within its root, replacing `to`. Used to keep a damaged file for inspection.
    virtual void Move(std::string_view from, std::string_view to, PathType pathType) = 0;
};

class LocalDataWriter final : public ILocalDataWriter {
public:
    // Maps a root kind to its folder; the default puts Persistent at engine::Paths::DataDir().
    using RootResolver = std::function<std::filesystem::path(PathType)>;

    LocalDataWriter();
    explicit LocalDataWriter(RootResolver roots);

    void CreateDirectory(std::string_view path, PathType pathType) override;
    void Delete(std::string_view path, PathType pathType) override;
    bool FileExists(std::string_view path, PathType pathType) override;
    bool DirectoryExists(std::string_view path, PathType pathType) override;
    // Atomic: a sibling temporary file is flushed to disk and renamed over the old one, so a
    // crash mid-save leaves the previous record whole.
    void WriteAllText(std::string_view path, std::string_view text, PathType pathType) override;
    std::string ReadAllText(std::string_view path, PathType pathType) override;
    void Move(std::string_view from, std::string_view to, PathType pathType) override;

    // Root + path as plain text; std::out_of_range naming "pathType" for an unknown kind.
    std::filesystem::path FullPath(std::string_view path, PathType pathType) const;

    static std::filesystem::path DefaultRoot(PathType pathType);

private:
    RootResolver _roots;
};

}  // namespace Utils::DataProvider::Local
