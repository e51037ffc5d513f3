#pragma once
// Files that hold one of this device's secrets (a refresh token, a polling secret).

#include <filesystem>
#include <string_view>

namespace platform::cloud {

// Writes `text` beside `file` and renames it over it, owner-only (0600) from the first byte, so
// neither a crash nor another user ever sees a part of it. False when it could not be written.
bool WriteOwnerOnlyFile(const std::filesystem::path& file, std::string_view text);

}  // namespace platform::cloud
