#pragma once
// The command line of a program built on the engine: the engine's own flags, plus the flags the
// program adds (the game's --gallery, a bot's --autoplay NAME). Anything else is refused, so a typo
// never starts the game as if nothing had been asked.
//
//   static constexpr engine::ExtraFlag kFlags[] = {{"--gallery", "", "open the engine's showcase scene"}};
//   engine::AppOptions options = engine::ParseArgs(argc, argv, kFlags);   // throws UsageError
//   if (options.help) { fmt::print("{}", engine::UsageText("pockettrio", kFlags)); }

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

struct AppOptions;

struct ExtraFlag {
    std::string_view name;   // "--gallery"
    std::string_view value;  // what follows it in the usage ("NAME"); empty: the flag takes no value
    std::string_view help;   // one line
};

// A command line the program cannot run with; what() names the flag. Programs print it with their
// usage and exit 2.
class UsageError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Parses --headless, --frames N, --seed N, --data-dir DIR, --assets DIR, --screenshot FILE,
// --scene NAME, --offline, --set KEY=VALUE, --help (-h), --version and the program's `extra` flags,
// which land in AppOptions::rest in command-line order, each followed by its value if it takes one.
// Throws UsageError on an unknown flag, a stray argument, or a missing or malformed value.
AppOptions ParseArgs(int argc, const char* const* argv, std::span<const ExtraFlag> extra = {});

// "usage: PROGRAM [options]" and one line per flag, the engine's and `extra`, ending in a newline.
std::string UsageText(std::string_view program, std::span<const ExtraFlag> extra = {});

}  // namespace engine
