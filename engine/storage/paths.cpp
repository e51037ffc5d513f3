/*
 * Finds each folder by trying candidates in order and falling back to the next when one is unset
 * or unusable. Two optional overrides, held in function-local statics, are written by the setters
 * and looked at before the environment in DataDir, ConfigDir and AssetsDir. A path already handed
 * out does not follow a later override, so overrides belong before the first use. Player folders
 * are created on the way out, while asset folders are only looked for.
 */
#include "engine/storage/paths.h"

#include "engine/core/log.h"

#include <cstdlib>
#include <string_view>
#include <system_error>

#include <pwd.h>
#include <unistd.h>

namespace engine {
namespace {

// Shared by the data, config and installed asset paths. Changing it would leave existing players'
// files behind under the old folder name.
constexpr std::string_view kAppFolder = "pockettrio";

// Returned by reference so that the setter and the readers share one variable; std::nullopt means
// no override.
std::optional<std::filesystem::path>& DataOverride() {
    static std::optional<std::filesystem::path> dir;  // set by SetDataDirOverride (--data-dir)
    return dir;
}
std::optional<std::filesystem::path>& AssetsOverride() {
    static std::optional<std::filesystem::path> dir;  // set by SetAssetsDirOverride (--assets)
    return dir;
}

// A relative value counts as unset: XDG_DATA_HOME=data gives std::nullopt, and XdgDir then uses
// the folder under the home directory.
std::optional<std::filesystem::path> AbsoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    const std::filesystem::path path(value);
    return path.is_absolute() ? std::optional(path) : std::nullopt;
}

std::filesystem::path Home() {
    if (const auto home = AbsoluteEnv("HOME")) {
        return *home;
    }
    // No HOME (a bare service environment): fall back to the account's home from the user database.
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        // The entry lives in storage owned by the C library, but the returned path holds its own
        // copy of pw_dir.
        return entry->pw_dir;
    }
    return std::filesystem::temp_directory_path();
}

// Runs at every DataDir() or ConfigDir() call, so a folder deleted meanwhile comes back; a folder
// that already exists is no error.
std::filesystem::path Created(const std::filesystem::path& dir) {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) {
        log::Error("[Paths] Cannot create folder '{}': {}", dir.string(), error.message());
    }
    return dir;
}

std::filesystem::path XdgDir(const char* variable, const std::filesystem::path& fallbackUnderHome) {
    // The override is used as it stands, without kAppFolder. Data and config then share one
    // folder, so their file names must not clash.
    if (DataOverride()) {
        return Created(*DataOverride());
    }
    const std::filesystem::path base = AbsoluteEnv(variable).value_or(Home() / fallbackUnderHome);
    return Created(base / kAppFolder);
}

// The error_code overload keeps a missing or unreadable folder from throwing; it simply does not
// count.
bool HoldsAssets(const std::filesystem::path& dir) {
    std::error_code error;
    return std::filesystem::is_regular_file(dir / "settings.json", error);
}

}  // namespace

// Installed beside the program first, so an installed game never reads a source tree that happens
// to be on the same disk; the source tree the build was configured from serves every build folder.
std::optional<std::filesystem::path> Paths::FindAssets(const std::filesystem::path& programDir,
                                                       const std::filesystem::path& sourceAssets) {
    // For "/opt/game/bin" this gives "/opt/game/share/pockettrio". `programDir` must have no
    // trailing slash, as parent_path() would then strip only the slash.
    const std::filesystem::path installed = (programDir.parent_path() / "share" / kAppFolder).lexically_normal();
    if (HoldsAssets(installed)) {
        return installed;
    }
    // Without the empty check, an empty path would make HoldsAssets look for settings.json in the
    // working directory.
    if (!sourceAssets.empty() && HoldsAssets(sourceAssets)) {
        return sourceAssets;
    }
    return std::nullopt;
}

std::filesystem::path Paths::SourceAssetsDir() {
#ifdef PT_SOURCE_ASSETS_DIR
    return PT_SOURCE_ASSETS_DIR;
#else
    return {};
#endif
}

std::filesystem::path Paths::DataDir() { return XdgDir("XDG_DATA_HOME", ".local/share"); }

std::filesystem::path Paths::ConfigDir() { return XdgDir("XDG_CONFIG_HOME", ".config"); }

std::filesystem::path Paths::AssetsDir() {
    // Neither the override nor the variable is checked for settings.json. Both are looked at on
    // each call, before the cached search, so they still take effect after the search has run.
    if (AssetsOverride()) {
        return *AssetsOverride();
    }
    if (const char* env = std::getenv("POCKETTRIO_ASSETS"); env != nullptr && *env != '\0') {
        return std::filesystem::absolute(env);
    }
    // The search reads the disk, so it runs once; the result cannot change while the program runs.
    static const std::filesystem::path found = [] {
        if (auto dir = FindAssets(ExecutableDir(), SourceAssetsDir())) {
            log::Info("[Paths] Assets from '{}'", dir->string());
            return *dir;
        }
        log::Error("[Paths] No assets folder with settings.json beside '{}' (../share/pockettrio) or in the "
                   "source tree; pass --assets DIR or set POCKETTRIO_ASSETS",
                   ExecutableDir().string());
        // The expected install folder is returned although it failed the check, so callers still
        // get a path to name in their own errors. This result is cached like a successful one.
        return ExecutableDir().parent_path() / "share" / kAppFolder;
    }();
    return found;
}

std::filesystem::path Paths::GeneratedAssetsDir() {
    // This variable and the build's folder both come before AssetsDir(), so an --assets override
    // matters here only in the last step.
    if (const char* env = std::getenv("POCKETTRIO_GENERATED_ASSETS"); env != nullptr && *env != '\0') {
        return std::filesystem::absolute(env);
    }
#ifdef PT_GENERATED_ASSETS_DIR
    std::error_code ec;
    if (const std::filesystem::path built(PT_GENERATED_ASSETS_DIR); std::filesystem::is_directory(built, ec)) {
        return built;
    }
#endif
    return AssetsDir();
}

void Paths::SetDataDirOverride(const std::optional<std::filesystem::path>& dir) {
    // Made absolute now, so a later change of working directory cannot move it: "tmp" given in
    // "/work" stays "/work/tmp".
    DataOverride() = dir ? std::optional(std::filesystem::absolute(*dir)) : std::nullopt;
}

void Paths::SetAssetsDirOverride(const std::optional<std::filesystem::path>& dir) {
    AssetsOverride() = dir ? std::optional(std::filesystem::absolute(*dir)) : std::nullopt;
}

std::filesystem::path Paths::ExecutableDir() {
    std::error_code error;
    // On Linux this link points at the running binary, so the result does not depend on how the
    // program was started or on its working directory.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path() : exe.parent_path();
}

}  // namespace engine
