#pragma once
// Resources by path. A path names either a template registered from code ("Popups/RewardsPopup")
// or a file under Paths::AssetsDir() ("CharactersData/Common" -> assets/CharactersData/Common.json).
//
// JSON assets come back as nlohmann::ordered_json: authored files keep their key order, so code
// that walks an object (phrase tables, records stored in declaration order) sees it as written.
// A load tells apart "found", "nothing found" (no such file) and "error" (unreadable or malformed),
// because a missing optional asset is normal while a broken one is a fault to report.
//
// Paths are relative, use '/', and may not climb out of the assets folder ("..") or be absolute;
// such a path is refused, as it may be formed from data. The file functions may run on any thread
// once start-up has set the folders; templates belong to the current App and are registered and
// looked up on the main thread.

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Node;

// Builds a template's node tree under `parent` and returns the tree's root.
using TemplateFn = std::function<Node&(Node& parent)>;

struct JsonAsset {
    enum class Status { Found, NotFound, Error };

    Status status = Status::NotFound;
    nlohmann::ordered_json value;  // the parsed file when Found, null otherwise
    std::string error;             // when Error: the file and what is wrong with it

    bool Found() const { return status == Status::Found; }
    bool NotFound() const { return status == Status::NotFound; }
    bool Failed() const { return status == Status::Error; }
};

class Resources {
public:
    Resources() = delete;

    // Reads assets/<path>.json.
    static JsonAsset LoadJson(std::string_view path);
    // Reads assets/<pathWithExtension> as bytes; std::nullopt when there is no such file. Throws
    // std::runtime_error naming the file when it exists but cannot be read.
    static std::optional<std::string> LoadText(std::string_view pathWithExtension);
    // The absolute file of an asset (fonts, sounds), whether or not it exists. Throws
    // std::invalid_argument for a path that is empty, absolute or climbs out of the assets folder.
    static std::filesystem::path AssetPath(std::string_view relative);

    // Registers (or replaces: scene builders may run again on every load) the template at `path`.
    static void RegisterTemplate(std::string_view path, TemplateFn build);
    static bool HasTemplate(std::string_view path);
    static void UnregisterTemplate(std::string_view path);
    // Builds the template at `path` under `parent` inside a build scope (its components wake once
    // the whole tree is wired) and returns the tree's root. Throws std::out_of_range naming the
    // path when no template is registered there; what the builder throws passes through, after the
    // nodes it had made under `parent` are destroyed.
    static Node& Instantiate(std::string_view path, Node& parent);
};

}  // namespace engine
