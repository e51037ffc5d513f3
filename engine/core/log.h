#pragma once
// Logging at three levels to the console and to any live capture sinks.
// Messages carry the caller's bracketed area tags ("[Login][Config] Complete!"); the logger adds none.
// Safe to call from any thread.

#include <fmt/format.h>

#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::log {

enum class Level { Info, Warning, Error };

void Write(Level level, std::string_view message);

// A line is formatted on the stack (up to fmt's inline 500 bytes), so logging during play allocates
// nothing of its own.
template <typename... Args>
void WriteFormatted(Level level, fmt::format_string<Args...> format, Args&&... args) {
    fmt::memory_buffer text;
    fmt::format_to(std::back_inserter(text), format, std::forward<Args>(args)...);
    Write(level, std::string_view(text.data(), text.size()));
}

template <typename... Args>
void Info(fmt::format_string<Args...> format, Args&&... args) {
    WriteFormatted(Level::Info, format, std::forward<Args>(args)...);
}
template <typename... Args>
void Warning(fmt::format_string<Args...> format, Args&&... args) {
    WriteFormatted(Level::Warning, format, std::forward<Args>(args)...);
}
template <typename... Args>
void Error(fmt::format_string<Args...> format, Args&&... args) {
    WriteFormatted(Level::Error, format, std::forward<Args>(args)...);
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
