/*
 * Answers each lookup from layered sources, taking the first that has the key. Lookup holds that
 * order, and GetString and GetInt add the caller's default on top. The --set values and the parsed
 * file live in one shared State behind a mutex, whereas the environment is read afresh each time.
 * Values stay text until GetInt converts them, so every layer goes through the same number check.
 */
#include "engine/storage/settings.h"

#include "engine/core/log.h"
#include "engine/storage/atomic_file.h"
#include "engine/storage/paths.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace engine {
namespace {

// The mutex guards every other field. File values and flags are kept apart so that Load() can
// replace the first without losing the second.
struct State {
    std::mutex mutex;
    bool loaded = false;                                    // set by Load(), cleared by Reset()
    std::map<std::string, std::string, std::less<>> file;   // strings and numbers as text
    std::map<std::string, std::string, std::less<>> flags;  // from --set
};

State& Shared() {
    static State state;
    return state;
}

std::map<std::string, std::string, std::less<>> ParseFile(const std::filesystem::path& file) {
    std::map<std::string, std::string, std::less<>> values;
    const std::optional<std::string> text = ReadFile(file);
    if (!text) {
        log::Warning("[Settings] No settings file at '{}'; using defaults", file.string());
        return values;
    }
    // Parse errors quote the text they stopped at, which may be a secret: report only the offset.
    const nlohmann::json parsed = nlohmann::json::parse(*text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        log::Error("[Settings] '{}' is not a JSON object; using defaults", file.string());
        return values;
    }
    for (const auto& [key, value] : parsed.items()) {
        if (value.is_string()) {
            values[key] = value.get<std::string>();
        } else if (value.is_number()) {
            // Numbers are kept as their JSON text: 8080 becomes "8080", which GetInt accepts,
            // while 1.5 becomes "1.5", which it answers with the default.
            values[key] = value.dump();
        } else {
            log::Warning("[Settings] Ignoring '{}' in '{}': neither a string nor a number", key, file.string());
        }
    }
    return values;
}

// The caller must hold the mutex. Locking it here would deadlock, since Lookup and Load already
// own it and std::mutex is not recursive.
void LoadLocked(State& state, const std::filesystem::path& file) {
    try {
        state.file = ParseFile(file);
    } catch (const std::exception& error) {
        log::Error("[Settings] Cannot read settings: {}", error.what());
        state.file.clear();
    }
    // Set after a failure too, so a missing or damaged file is read and logged once, not at every
    // lookup.
    state.loaded = true;
}

std::optional<std::string> Lookup(std::string_view key) {
    State& state = Shared();
    const std::scoped_lock lock(state.mutex);
    // An empty flag still counts as set: "--set serverUrl=" gives an empty string, while an empty
    // environment variable falls through to the file.
    if (const auto flag = state.flags.find(key); flag != state.flags.end()) {
        return flag->second;
    }
    if (const char* env = std::getenv(Settings::EnvName(key).c_str()); env != nullptr && *env != '\0') {
        return std::string(env);
    }
    // Reached only when neither a flag nor the environment has the key, so overridden keys do not
    // cause a file read.
    if (!state.loaded) {
        LoadLocked(state, Paths::AssetsDir() / "settings.json");
    }
    if (const auto entry = state.file.find(key); entry != state.file.end()) {
        return entry->second;
    }
    return std::nullopt;
}

void ApplyOne(std::string_view keyValue) {
    // Splits at the first '=', so "a=b=c" sets "a" to "b=c". Setting a key again replaces its
    // value.
    const auto equals = keyValue.find('=');
    if (equals == std::string_view::npos || equals == 0) {
        throw std::invalid_argument("--set expects key=value");
    }
    State& state = Shared();
    const std::scoped_lock lock(state.mutex);
    state.flags[std::string(keyValue.substr(0, equals))] = std::string(keyValue.substr(equals + 1));
}

}  // namespace

std::string Settings::GetString(std::string_view key, std::string_view defaultValue) {
    return Lookup(key).value_or(std::string(defaultValue));
}

int Settings::GetInt(std::string_view key, int defaultValue) {
    const std::optional<std::string> text = Lookup(key);
    if (!text) {
        return defaultValue;
    }
    int value = 0;
    // from_chars takes a leading '-' but no '+' or spaces. "12px" stops before the end and
    // "3000000000" is out of range, so both give the default; checking `end` is what catches the
    // first.
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (error != std::errc{} || end != text->data() + text->size() || text->empty()) {
        log::Warning("[Settings] '{}' is not a whole number; using the default", key);
        return defaultValue;
    }
    return value;
}

void Settings::ApplyOverrides(std::span<const std::string> keyValues) {
    // Applied in order: a later entry for the same key wins, and entries before a bad one stay
    // applied when it throws.
    for (const std::string& keyValue : keyValues) {
        ApplyOne(keyValue);
    }
}

void Settings::ParseArgs(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--set") {
            if (i + 1 >= argc) {
                throw std::invalid_argument("--set expects key=value");
            }
            // The increment consumes the value, so it is not examined as an option itself. Only
            // the two-argument form is recognised; "--set=key=value" is ignored.
            ApplyOne(argv[++i]);
        }
    }
}

void Settings::Load(const std::filesystem::path& file) {
    State& state = Shared();
    const std::scoped_lock lock(state.mutex);
    LoadLocked(state, file);
}

void Settings::Reset() {
    State& state = Shared();
    const std::scoped_lock lock(state.mutex);
    // The next lookup that gets as far as the file layer reads the default settings.json, even if
    // Load() had been given another file.
    state.loaded = false;
    state.file.clear();
    state.flags.clear();
}

// Different keys can share a variable: "adKey" and "ad.key" both give POCKETTRIO_AD_KEY, as other
// characters become '_'. A digit ends a word like a lower-case letter, so "level2Map" gives
// POCKETTRIO_LEVEL2_MAP.
std::string Settings::EnvName(std::string_view key) {
    // camelCase words become UPPER_SNAKE; an acronym stays one word ("httpURLPath" -> HTTP_URL_PATH).
    std::string name = "POCKETTRIO_";
    for (std::size_t i = 0; i < key.size(); ++i) {
        // The character functions are undefined for negative values, which a plain char can hold,
        // hence the casts.
        const auto c = static_cast<unsigned char>(key[i]);
        const bool upper = std::isupper(c) != 0;
        const bool afterLowerOrDigit = i > 0 && (std::islower(static_cast<unsigned char>(key[i - 1])) ||
                                                 std::isdigit(static_cast<unsigned char>(key[i - 1])));
        // In "httpURLPath" the 'P' follows the capital 'L' and precedes a small 'a', so it starts
        // a new word, while 'R' and 'L' do not.
        const bool acronymEnds = i > 0 && i + 1 < key.size() && std::isupper(static_cast<unsigned char>(key[i - 1])) &&
                                 std::islower(static_cast<unsigned char>(key[i + 1]));
        if (upper && (afterLowerOrDigit || acronymEnds)) {
            name += '_';
        }
        name += std::isalnum(c) ? static_cast<char>(std::toupper(c)) : '_';
    }
    return name;
}

}  // namespace engine
