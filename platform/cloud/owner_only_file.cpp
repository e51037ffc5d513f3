/*
 * Puts the text in a sibling ".tmp" file, syncs it and renames it over the target; any failed step
 * removes the temporary file and leaves the old target as it was.
 */
#include "platform/cloud/owner_only_file.h"

#include <cstdio>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace platform::cloud {

bool WriteOwnerOnlyFile(const std::filesystem::path& file, std::string_view text) {
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    const std::string temp = file.string() + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // A short write counts as failure too.
    bool saved = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    saved = saved && std::rename(temp.c_str(), file.c_str()) == 0;
    if (!saved) ::unlink(temp.c_str());
    return saved;
}

}  // namespace platform::cloud
