/*
 * Stores events as text, one JSON object per line. Load reads them back and repairs the file if
 * needed, Append adds lines at the end and syncs them, and Rewrite replaces the whole content.
 * Append throws when it cannot finish and may then leave part of a line behind, so the caller
 * should use Rewrite before appending again.
 */
#include "platform/analytics/event_log.h"

#include "engine/core/log.h"
#include "engine/storage/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>

namespace platform::analytics {

namespace {

std::string Lines(const std::vector<nlohmann::json>& events) {
    std::string text;
    for (const nlohmann::json& e : events) {
        // dump() without an indent stays on one line and escapes line breaks inside strings, so an
        // event cannot spread over two lines.
        text += e.dump();
        text += '\n';
    }
    return text;
}

}  // namespace

std::vector<nlohmann::json> EventLog::Load() {
    const std::optional<std::string> text = engine::ReadFile(_file);
    if (!text) return {};
    std::vector<nlohmann::json> events;
    std::size_t damaged = 0;
    std::istringstream in(*text);
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        // Parsing without exceptions yields a discarded value for broken text. That is not an
        // object, so it counts as damaged, as does valid JSON such as a bare 42.
        nlohmann::json event = nlohmann::json::parse(line, nullptr, false);
        if (event.is_object()) {
            events.push_back(std::move(event));
        } else {
            ++damaged;
        }
    }
    // A last line without its newline may still parse and be kept, but the next Append would join
    // its first event to it, and the merged line would be unreadable.
    const bool torn = !text->empty() && text->back() != '\n';
    if (damaged > 0 || torn) {
        if (damaged > 0) engine::log::Warning("[Analytics] {}: dropped {} damaged line(s)", _file.string(), damaged);
        Rewrite(events);
    }
    return events;
}

void EventLog::Append(const std::vector<nlohmann::json>& events) {
    if (events.empty()) return;
    std::filesystem::create_directories(_file.parent_path());
    const int fd = ::open(_file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error(_file.string() + ": cannot open: " + std::strerror(errno));
    const std::string text = Lines(events);
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write may take only part of the text, and the loop goes on from there. A result of 0
        // counts as an error, since retrying it could loop forever.
        if (n <= 0) {
            const int error = errno;
            ::close(fd);
            throw std::runtime_error(_file.string() + ": cannot append: " + std::strerror(error));
        }
        done += static_cast<std::size_t>(n);
    }
    const bool synced = ::fdatasync(fd) == 0;
    // Saved before close, which may change errno.
    const int error = errno;
    ::close(fd);
    if (!synced) throw std::runtime_error(_file.string() + ": cannot sync: " + std::strerror(error));
}

void EventLog::Rewrite(const std::vector<nlohmann::json>& events) { engine::WriteFileAtomic(_file, Lines(events)); }

}  // namespace platform::analytics
