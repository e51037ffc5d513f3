/*
 * Keeps an App's preferences as one JSON object in memory and writes the whole object back when it
 * has changed. Reads and changes reach it through Opened(), which loads the default file if no
 * store is open. Changes only set `dirty`; the disk is touched by Save(), which Close() and
 * therefore Open() also call. Save() and Close() look the store up without opening one, so calling
 * them with nothing open does nothing.
 */
#include "engine/storage/prefs.h"

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/storage/atomic_file.h"
#include "engine/storage/paths.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace engine {
namespace {

// The two flags are separate because a failed write leaves `dirty` set, so the next Save() tries
// again, while `reportedFailure` only silences the repeated log line.
struct Store {
    std::filesystem::path file;
    nlohmann::json values = nlohmann::json::object();  // only integers in int range and strings
    bool dirty = false;            // set by every change, cleared by a successful write
    bool reportedFailure = false;  // set by a failed write, cleared by the next successful one
};

// The current App's store: set by Open() or first use, cleared by Close().
struct OpenStore {
    std::unique_ptr<Store> store;
};
std::unique_ptr<Store>& Current() { return App::Current().Local<OpenStore>().store; }

// The parser keeps non-negative integers as unsigned and negative ones as signed, and
// is_number_integer() is true for both, so unsigned goes first. Otherwise 18446744073709551615
// would convert to -1 and pass. 3000000000 is refused as above 2147483647, and 1.0 is refused as a
// floating-point number.
bool IsStoredInt(const nlohmann::json& value) {
    if (value.is_number_unsigned()) {
        return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    }
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        return number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max();
    }
    return false;
}

// Keeps the damaged file for inspection, since the next write would replace it. An earlier
// ".corrupt" file is overwritten, and a failed move is only logged.
void MoveAside(const std::filesystem::path& file) {
    std::filesystem::path aside = file;
    aside += ".corrupt";
    std::error_code error;
    std::filesystem::rename(file, aside, error);
    if (error) {
        log::Error("[Prefs] Cannot move '{}' aside: {}", file.string(), error.message());
    }
}

// The entries of `file`, or nothing if it is missing; a damaged file is moved aside.
nlohmann::json ReadValues(const std::filesystem::path& file) {
    try {
        const std::optional<std::string> text = ReadFile(file);
        if (!text) {
            return nlohmann::json::object();
        }
        nlohmann::json parsed = nlohmann::json::parse(*text);
        if (!parsed.is_object()) {
            // Caught below, so valid JSON of the wrong shape, such as an array, is treated like a
            // syntax error.
            throw std::runtime_error("not a JSON object");
        }
        nlohmann::json values = nlohmann::json::object();
        for (auto& [key, value] : parsed.items()) {
            if (value.is_string() || IsStoredInt(value)) {
                // Moving out of `parsed` is fine, as it is dropped when the function returns.
                // Entries skipped here also vanish from the file at the next successful write,
                // because Save() writes only what `values` holds.
                values[key] = std::move(value);
            } else {
                log::Warning("[Prefs] Ignoring '{}' in '{}': neither an integer nor a string", key, file.string());
            }
        }
        return values;
    } catch (const std::exception& error) {
        log::Error("[Prefs] Cannot read '{}', starting empty: {}", file.string(), error.what());
        MoveAside(file);
        return nlohmann::json::object();
    }
}

// The reference lasts until Open() or Close() replaces the store, so callers use it at once and do
// not keep it.
Store& Opened() {
    if (!Current()) {
        Prefs::Open(Paths::ConfigDir() / "prefs.json");
    }
    return *Current();
}

// The pointer leads into the store and may dangle after a change, so the getters copy the value
// out before returning.
const nlohmann::json* Find(std::string_view key) {
    const nlohmann::json& values = Opened().values;
    const auto found = values.find(key);
    return found == values.end() ? nullptr : &*found;
}

void Put(std::string_view key, nlohmann::json value) {
    Store& store = Opened();
    // A new key starts as null, which never equals an integer or a string, so it is always stored
    // and marks the store dirty. Setting an equal value again changes nothing: a 5 read as
    // unsigned equals a signed 5, and no write follows.
    nlohmann::json& slot = store.values[std::string(key)];
    if (slot != value) {
        slot = std::move(value);
        store.dirty = true;
    }
}

}  // namespace

int Prefs::GetInt(std::string_view key, int defaultValue) {
    const nlohmann::json* value = Find(key);
    // The conversion cannot overflow, because ReadValues admits only integers in int range and
    // SetInt takes an int.
    return value != nullptr && value->is_number_integer() ? value->get<int>() : defaultValue;
}

void Prefs::SetInt(std::string_view key, int value) { Put(key, value); }

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) {
    const nlohmann::json* value = Find(key);
    return value != nullptr && value->is_string() ? value->get<std::string>() : std::string(defaultValue);
}

void Prefs::SetString(std::string_view key, std::string_view value) { Put(key, std::string(value)); }

bool Prefs::HasKey(std::string_view key) { return Find(key) != nullptr; }

// Deleting an absent key leaves `dirty` alone, which spares a write.
void Prefs::DeleteKey(std::string_view key) {
    Store& store = Opened();
    if (const auto found = store.values.find(key); found != store.values.end()) {
        store.values.erase(found);
        store.dirty = true;
    }
}

void Prefs::DeleteAll() {
    Store& store = Opened();
    if (!store.values.empty()) {
        store.values = nlohmann::json::object();
        store.dirty = true;
    }
}

bool Prefs::Save() {
    // TryCurrent and FindLocal are used instead of Current(), so saving works without an App and
    // never opens a store. No store counts as success.
    App* const app = App::TryCurrent();
    OpenStore* const open = app ? app->FindLocal<OpenStore>() : nullptr;
    Store* const store = open ? open->store.get() : nullptr;
    if (store == nullptr || !store->dirty) {
        return true;
    }
    // Any exception leaves `dirty` set and the values in memory, so a later call writes them all.
    try {
        // Replacing invalid UTF-8 keeps one bad string from blocking every later save.
        WriteFileAtomic(store->file, store->values.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
    } catch (const std::exception& error) {
        if (!store->reportedFailure) {
            log::Error("[Prefs] Save failed, will retry: {}", error.what());
            store->reportedFailure = true;
        }
        return false;
    }
    store->dirty = false;
    store->reportedFailure = false;
    return true;
}

void Prefs::Open(const std::filesystem::path& file) {
    // Must come before the read: when the same file is reopened, pending changes are on disk
    // before ReadValues looks at it.
    Close();
    auto store = std::make_unique<Store>();
    store->file = file;
    store->values = ReadValues(file);
    Current() = std::move(store);
}

void Prefs::Close() {
    // Save() needs the store, so it runs before the reset.
    Save();
    if (App* app = App::TryCurrent()) {
        if (OpenStore* open = app->FindLocal<OpenStore>()) {
            open->store.reset();
        }
    }
}

std::filesystem::path Prefs::FilePath() { return Opened().file; }

}  // namespace engine
