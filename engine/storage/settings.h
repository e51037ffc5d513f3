#pragma once
// Settings of a deployment: server address, project and leaderboard ids, ad key, legal page
// addresses, the application id. They come from, highest first:
//   1. the command line: --set key=value (ApplyOverrides / ParseArgs),
//   2. the environment: POCKETTRIO_<KEY IN UPPER SNAKE CASE> ("serverUrl" -> POCKETTRIO_SERVER_URL);
//      an empty variable counts as unset,
//   3. Paths::AssetsDir()/settings.json, a flat JSON object of strings and numbers,
//   4. the default the caller passes.
//
// "saveKey", the pass phrase of the local save files, is a setting too but is deliberately absent
// from the shipped settings.json: a secret does not belong in a data file. Its default lives with
// the code that reads it (GetString("saveKey", ...)); a deployment sets POCKETTRIO_SAVE_KEY or
// --set saveKey=....
//
// Values may be secret, so this class never logs or throws with a value in the text, only keys.
// The file loads at the first lookup. Safe to call from any thread.

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace engine {

class Settings {
public:
    Settings() = delete;

    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    // A value that is not a whole number in int range gives the default (and a warning naming the key).
    static int GetInt(std::string_view key, int defaultValue = 0);

    // Each entry is "key=value" as given to --set. Throws std::invalid_argument naming --set (and
    // never the value) when an entry has no '=' or an empty key.
    static void ApplyOverrides(std::span<const std::string> keyValues);
    // Picks every "--set key=value" pair out of a command line and applies it; ignores the rest.
    static void ParseArgs(int argc, const char* const* argv);

    // Reads `file` in place of any earlier file. A missing file logs a warning and a damaged one an
    // error; either leaves the file layer empty, so defaults and overrides still apply.
    static void Load(const std::filesystem::path& file);
    // Forgets the file and the --set overrides; the next lookup loads settings.json again. For tests.
    static void Reset();

    // The environment variable that overrides `key`.
    static std::string EnvName(std::string_view key);
};

}  // namespace engine
