#pragma once
// The preference store: small device-local flags and choices (sound on, tutorial passed, consent
// dates) as integers and strings under string keys.
//
// Integers and strings are separate kinds: a key holds one or the other, and reading it as the
// other kind gives the caller's default. Values live in memory; Set and Delete mark the store
// dirty and Save() writes it, atomically, to "prefs.json" in Paths::ConfigDir(). The frame loop
// calls Save() at the end of every frame and at quit, so a change is on disk within a frame.
// Strings are stored as UTF-8; invalid bytes are written as U+FFFD.
//
// The store opens itself at first use. A file that cannot be read or parsed is logged, moved
// aside to "prefs.json.corrupt" and the store starts empty: a damaged file never stops the game.
// Open() and Close() exist so tests can point the store at a folder of their own and simulate a
// restart. Each App has its own store (an App must exist); it closes, unsaved, with its App.
// Main thread only.

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class Prefs {
public:
    Prefs() = delete;

    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetInt(std::string_view key, int value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static void SetString(std::string_view key, std::string_view value);

    // Whether the key holds a value of either kind.
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();

    // Writes the store if anything changed since the last write. A failed write is logged (once
    // until a write succeeds again), the changes stay pending and false is returned.
    static bool Save();

    // Opens the store at `file` (saving and closing any open one first), reading what it holds.
    static void Open(const std::filesystem::path& file);
    // Saves pending changes and closes the store; the next use opens the default file again.
    // Without an App there is no store, and nothing to do.
    static void Close();
    // The file the open store reads and writes (opens the default one if none is open).
    static std::filesystem::path FilePath();
};

}  // namespace engine
