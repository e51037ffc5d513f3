#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace pt::server {

// The operator console's files, read once at start from the folder installed with the server.
// A request can only name one of the files found then: nothing is opened per request, so no
// path a client sends reaches the file system.
class StaticFiles {
public:
    struct File {
        std::string body;
        const char* contentType = "";
    };

    // Reads every regular file under `root` whose type is known (see ContentTypeFor); a
    // missing folder leaves the set empty.
    explicit StaticFiles(const std::filesystem::path& root);

    // `relative` as it follows the mount point ("" or "app.js" or "css/main.css"); "" and names
    // ending in '/' mean that folder's index.html. Null when no such file was loaded.
    const File* Find(std::string_view relative) const;
    std::size_t Count() const { return _files.size(); }

    // The Content-Type for a file name's extension, or null for a type the console does not use.
    static const char* ContentTypeFor(std::string_view name);

    // The folder the installed server reads by default: <prefix>/share/pockettrio-server/console
    // for the binary in <prefix>/bin (and the build tree mirrors that).
    static std::filesystem::path DefaultRoot();

private:
    std::map<std::string, File, std::less<>> _files;
};

}  // namespace pt::server
