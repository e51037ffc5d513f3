#pragma once
// Where the game's folders are: player data, preferences and the shipped assets.
//
//   DataDir()    $XDG_DATA_HOME/pockettrio, else ~/.local/share/pockettrio
//   ConfigDir()  $XDG_CONFIG_HOME/pockettrio, else ~/.config/pockettrio
//   with --data-dir DIR (SetDataDirOverride) both are DIR, so a test or a second profile never
//   touches the player's own files.
//
//   AssetsDir()  --assets DIR (SetAssetsDirOverride), else $POCKETTRIO_ASSETS, else the installed
//   folder beside the program (<prefix>/bin/.. -> <prefix>/share/pockettrio), else the assets folder of
//   the source tree the build was configured from, so any build folder of any build type finds it.
//   A folder counts when it holds settings.json.
//
//   GeneratedAssetsDir()  clips and other assets the build makes rather than the repository holds:
//   $POCKETTRIO_GENERATED_ASSETS, else the build's own folder (compiled in as
//   PT_GENERATED_ASSETS_DIR) while it exists, else AssetsDir() (an install merges both into one).
//
// Relative XDG variables are ignored, as the XDG rules ask. Data and config folders are created on
// first use; a folder that cannot be created is logged and its path still returned, so the write
// that needs it reports the failure. Main thread only.

#include <filesystem>
#include <optional>

namespace engine {

class Paths {
public:
    Paths() = delete;

    static std::filesystem::path DataDir();
    static std::filesystem::path ConfigDir();
    static std::filesystem::path AssetsDir();
    static std::filesystem::path GeneratedAssetsDir();

    // std::nullopt goes back to the default folders.
    static void SetDataDirOverride(const std::optional<std::filesystem::path>& dir);
    static void SetAssetsDirOverride(const std::optional<std::filesystem::path>& dir);

    // The folder of the running program.
    static std::filesystem::path ExecutableDir();

    // The last two steps of AssetsDir's search, for a program in `programDir`: <programDir>/../share/
    // pockettrio, then `sourceAssets` (SourceAssetsDir(), empty when the build gave none).
    static std::optional<std::filesystem::path> FindAssets(const std::filesystem::path& programDir,
                                                           const std::filesystem::path& sourceAssets);
    static std::filesystem::path SourceAssetsDir();
};

}  // namespace engine
