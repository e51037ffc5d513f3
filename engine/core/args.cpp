/*
 * Turns the command line into an AppOptions in one left-to-right pass, and builds the usage text
 * from tables of flags. ParseArgs tests the engine's own flags by name first, then looks the
 * argument up in the caller's table, and throws UsageError for whatever is left. A new engine flag
 * therefore needs both a branch in ParseArgs to work and a row in kEngineFlags to show in the
 * usage.
 */
#include "engine/core/args.h"

#include "engine/core/app.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>

namespace engine {
namespace {

// The engine's flags as the usage shows them; ParseArgs below is the one that reads them.
constexpr std::array<ExtraFlag, 11> kEngineFlags = {{
    {"--headless", "", "no window and no sound device; a virtual clock of 1/60 s per frame"},
    {"--frames", "N", "quit after N frames"},
    {"--seed", "N", "seed the shared random generator (runs repeat exactly)"},
    {"--data-dir", "DIR", "keep saves and preferences in DIR instead of the XDG folders"},
    {"--assets", "DIR", "read the game's assets from DIR (else POCKETTRIO_ASSETS, then the installed folder)"},
    {"--screenshot", "FILE", "write the last frame (frame N with --frames N) as a PNG"},
    {"--scene", "NAME", "start in the scene NAME instead of the start-up scene"},
    {"--offline", "", "play without the network"},
    {"--set", "KEY=VALUE", "override a setting (repeatable)"},
    {"--help", "", "show this help and exit"},
    {"--version", "", "show the version and build and exit"},
}};

std::uint64_t ParseCount(std::string_view flag, std::string_view value) {
    std::uint64_t n = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    // from_chars reads digits only and stops at the first other character. So '12x' converts 12
    // but leaves end short of the last character and is refused, as are '-1', an empty value and a
    // number too large for 64 bits.
    if (ec != std::errc{} || end != value.data() + value.size()) {
        throw UsageError(fmt::format("{} needs a whole number, got '{}'", flag, value));
    }
    return n;
}

const ExtraFlag* FindFlag(std::span<const ExtraFlag> flags, std::string_view name) {
    const auto it = std::find_if(flags.begin(), flags.end(), [&](const ExtraFlag& f) { return f.name == name; });
    return it == flags.end() ? nullptr : &*it;
}

void AppendLines(std::string& out, std::span<const ExtraFlag> flags) {
    for (const ExtraFlag& f : flags) {
        const std::string left = f.value.empty() ? std::string(f.name) : fmt::format("{} {}", f.name, f.value);
        // Pads the left part to 22 columns so the help texts line up. A longer one is not cut; it
        // pushes its own help to the right.
        out += fmt::format("  {:<22} {}\n", left, f.help);
    }
}

}  // namespace

AppOptions ParseArgs(int argc, const char* const* argv, std::span<const ExtraFlag> extra) {
    AppOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Steps i onto the next argument, so the loop does not read the value as a flag. Whatever
        // follows is taken, dashes included: '--scene --offline' asks for a scene named
        // '--offline'.
        auto value = [&]() -> std::string_view {
            if (i + 1 >= argc) {
                throw UsageError(fmt::format("{} needs a value", arg));
            }
            return argv[++i];
        };
        // Help and version do not end the pass, so a bad argument after them still throws.
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--version") {
            o.version = true;
        } else if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--frames") {
            o.frames = ParseCount(arg, value());
        } else if (arg == "--seed") {
            o.seed = ParseCount(arg, value());
        } else if (arg == "--data-dir") {
            o.dataDir = std::filesystem::path(value());
        } else if (arg == "--assets") {
            o.assetsDir = std::filesystem::path(value());
        } else if (arg == "--screenshot") {
            o.screenshot = std::filesystem::path(value());
        } else if (arg == "--scene") {
            o.scene = value();
        } else if (arg == "--offline") {
            o.offline = true;
        } else if (arg == "--set") {
            const std::string_view kv = value();
            if (kv.find('=') == std::string_view::npos) {
                throw UsageError(fmt::format("--set needs key=value, got '{}'", kv));
            }
            o.settings.emplace_back(kv);
        } else if (const ExtraFlag* flag = FindFlag(extra, arg)) {
            // Reached only for names the engine does not use itself: an extra flag named like an
            // engine flag never lands in rest.
            o.rest.emplace_back(arg);
            if (!flag->value.empty()) {
                o.rest.emplace_back(value());
            }
        } else if (arg.starts_with("-")) {
            // '--frames=5' ends here too, since names are compared whole and nothing splits them
            // at '='.
            throw UsageError(fmt::format("unknown option {}", arg.substr(0, 64)));
        } else {
            throw UsageError(fmt::format("unexpected argument '{}'", arg.substr(0, 64)));
        }
    }
    return o;
}

std::string UsageText(std::string_view program, std::span<const ExtraFlag> extra) {
    std::string out = fmt::format("usage: {} [options]\n", program);
    // The table's last two rows, --help and --version, close the list after the program's own
    // flags: of 11 rows, 9 are printed here and 2 below. New rows belong above those two.
    AppendLines(out, std::span(kEngineFlags).first(kEngineFlags.size() - 2));
    AppendLines(out, extra);
    AppendLines(out, std::span(kEngineFlags).last(2));
    return out;
}

}  // namespace engine
