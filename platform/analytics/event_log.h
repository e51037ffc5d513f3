#pragma once
// The analytics events not yet acknowledged by the server: a JSON-lines file, one event object per
// line. New events are appended (and synced) before any send, and acknowledged ones leave by an
// atomic rewrite, so a crash at any point loses nothing and resends only what the server may have
// seen already (events carry ids it deduplicates). One thread uses a log at a time.

#include <nlohmann/json.hpp>

#include <filesystem>
#include <vector>

namespace platform::analytics {

class EventLog {
public:
    explicit EventLog(std::filesystem::path file) : _file(std::move(file)) {}

    // Every whole event in the file, oldest first. A damaged line (a write torn by a crash) is
    // logged and dropped, and the file is rewritten clean so later appends start on a fresh line.
    std::vector<nlohmann::json> Load();
    // Appends the events and syncs them to disk. Throws std::runtime_error naming the file on failure.
    void Append(const std::vector<nlohmann::json>& events);
    // Replaces the file's contents with `events` (atomically). Throws std::runtime_error on failure.
    void Rewrite(const std::vector<nlohmann::json>& events);

    const std::filesystem::path& File() const { return _file; }

private:
    std::filesystem::path _file;
};

}  // namespace platform::analytics
