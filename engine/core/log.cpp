/*
 * Sends each message to a stderr console and to every live Capture. Captures register themselves
 * on construction and leave on destruction, under the same registry mutex that Write holds while
 * it appends. Locks nest in one order, the registry's first and then the capture's own; Lines,
 * Count and Clear take just the second.
 */
#include "engine/core/log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

namespace engine::log {
namespace {

std::atomic<bool> g_console{true};

// Built on first use, so code that logs or captures during static initialisation still finds a
// constructed mutex.
std::mutex& CapturesMutex() {
    static std::mutex m;
    return m;
}
std::vector<Capture*>& Captures() {
    static std::vector<Capture*> captures;
    return captures;
}

spdlog::logger& Console() {
    static const std::shared_ptr<spdlog::logger> logger = [] {
        auto l = std::make_shared<spdlog::logger>("pockettrio", std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
        l->set_pattern("%H:%M:%S.%e %^%l%$ %v");
        l->set_level(spdlog::level::info);
        return l;
    }();
    return *logger;
}

spdlog::level::level_enum ToSpd(Level level) {
    switch (level) {
        case Level::Info: return spdlog::level::info;
        case Level::Warning: return spdlog::level::warn;
        case Level::Error: return spdlog::level::err;
    }
    return spdlog::level::err;
}

}  // namespace

void Write(Level level, std::string_view message) {
    // Relaxed order is enough because the flag guards no other data.
    if (g_console.load(std::memory_order_relaxed)) {
        // The message is passed as an argument, not as the format, so text such as "{x}" prints as
        // it stands.
        Console().log(ToSpd(level), "{}", message);
    }
    const std::scoped_lock lock(CapturesMutex());
    for (Capture* capture : Captures()) {
        capture->Append(level, message);
    }
}

void SetConsoleEnabled(bool enabled) { g_console = enabled; }

struct Capture::Impl {
    mutable std::mutex mutex;
    std::vector<Line> lines;
};

Capture::Capture() : _impl(std::make_unique<Impl>()) {
    const std::scoped_lock lock(CapturesMutex());
    Captures().push_back(this);
}

// The capture unregisters before _impl is destroyed. A Write in progress holds the registry mutex,
// so this waits until its append is done.
Capture::~Capture() {
    {
        const std::scoped_lock lock(CapturesMutex());
        std::erase(Captures(), this);
    }
}

void Capture::Append(Level level, std::string_view text) {
    const std::scoped_lock lock(_impl->mutex);
    _impl->lines.push_back({level, std::string(text)});
}

std::vector<Line> Capture::Lines() const {
    const std::scoped_lock lock(_impl->mutex);
    return _impl->lines;
}

std::size_t Capture::Count(std::string_view fragment, Level level) const {
    const std::scoped_lock lock(_impl->mutex);
    return static_cast<std::size_t>(std::count_if(_impl->lines.begin(), _impl->lines.end(), [&](const Line& l) {
        // An empty fragment is found at position 0, so it counts every line of the level.
        return l.level == level && l.text.find(fragment) != std::string::npos;
    }));
}

std::size_t Capture::Count(std::string_view fragment) const {
    const std::scoped_lock lock(_impl->mutex);
    return static_cast<std::size_t>(std::count_if(_impl->lines.begin(), _impl->lines.end(),
                                                  [&](const Line& l) { return l.text.find(fragment) != std::string::npos; }));
}

void Capture::Clear() {
    const std::scoped_lock lock(_impl->mutex);
    _impl->lines.clear();
}

}  // namespace engine::log
