#pragma once
// Logging at three levels to the console and to any live capture sinks.
// Messages carry the caller's bracketed area tags ("[Login][Config] Complete!"); the logger adds none.
// Safe to call from any thread.

#include <fmt/format.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::log {

enum class Level { Info, Warning, Error };

void Write(Level level, std::string_view message);

template <typename... Args>
void Info(fmt::format_string<Args...> format, Args&&... args) {
    Write(Level::Info, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void Warning(fmt::format_string<Args...> format, Args&&... args) {
    Write(Level::Warning, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void Error(fmt::format_string<Args...> format, Args&&... args) {
    Write(Level::Error, fmt::format(format, std::forward<Args>(args)...));
}

// Hides console output (captures still see every line); tests and benchmarks use it.
void SetConsoleEnabled(bool enabled);

struct Line {
    Level level;
    std::string text;
};

// Records every line written while it lives. Tests read what was logged through it.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    std::vector<Line> Lines() const;
    // Lines of `level` whose text contains `fragment`.
    std::size_t Count(std::string_view fragment, Level level) const;
    // Lines of any level whose text contains `fragment`.
    std::size_t Count(std::string_view fragment) const;
    bool Contains(std::string_view fragment) const { return Count(fragment) > 0; }
    void Clear();

private:
    friend void Write(Level, std::string_view);
    void Append(Level level, std::string_view text);
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace engine::log
