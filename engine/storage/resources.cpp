/*
 * Turns resource paths into files under the assets folder or into node trees built by registered
 * functions. The file functions share PathProblem, which refuses a bad path before the disk is
 * touched; LoadJson reports the refusal in its result, while AssetPath and LoadText throw.
 * Templates sit in a table local to the current App, and Instantiate runs one and removes its
 * nodes again if it throws.
 */
#include "engine/storage/resources.h"

#include "engine/core/app.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/storage/atomic_file.h"
#include "engine/storage/paths.h"

#include <fmt/format.h>

#include <map>
#include <stdexcept>

namespace engine {
namespace {

// The current App's templates, filled by RegisterTemplate.
struct TemplateTable {
    // std::less<> lets lookups take a string_view without building a string.
    std::map<std::string, TemplateFn, std::less<>> templates;
};
std::map<std::string, TemplateFn, std::less<>>& Templates() { return App::Current().Local<TemplateTable>().templates; }

// Why `relative` cannot name an asset, or empty when it can.
std::string PathProblem(std::string_view relative) {
    if (relative.empty()) {
        return "empty resource path";
    }
    // System file calls stop at a NUL, so the file opened would differ from the path checked here.
    if (relative.find('\0') != std::string_view::npos) {
        return "resource path holds a NUL byte";
    }
    const std::filesystem::path path(relative);
    if (path.is_absolute()) {
        return fmt::format("resource path '{}' is absolute", relative);
    }
    // Compares whole components: "a..b" passes, while "a/../b" is refused even though it would
    // stay inside the folder.
    for (const auto& part : path) {
        if (part == "..") {
            return fmt::format("resource path '{}' leaves the assets folder", relative);
        }
    }
    return {};
}

}  // namespace

std::filesystem::path Resources::AssetPath(std::string_view relative) {
    if (const std::string problem = PathProblem(relative); !problem.empty()) {
        throw std::invalid_argument(problem);
    }
    return Paths::AssetsDir() / relative;
}

JsonAsset Resources::LoadJson(std::string_view path) {
    if (const std::string problem = PathProblem(path); !problem.empty()) {
        return {.status = JsonAsset::Status::Error, .value = {}, .error = problem};
    }
    // The extension is appended, not substituted, so "Level.1" reads "Level.1.json".
    const std::filesystem::path file = Paths::AssetsDir() / (std::string(path) + ".json");
    try {
        const std::optional<std::string> text = ReadFile(file);
        if (!text) {
            // A default JsonAsset has status NotFound.
            return {};
        }
        return {.status = JsonAsset::Status::Found, .value = nlohmann::ordered_json::parse(*text), .error = {}};
    } catch (const std::exception& error) {
        return {.status = JsonAsset::Status::Error, .value = {}, .error = fmt::format("'{}': {}", file.string(), error.what())};
    }
}

std::optional<std::string> Resources::LoadText(std::string_view pathWithExtension) {
    return ReadFile(AssetPath(pathWithExtension));
}

void Resources::RegisterTemplate(std::string_view path, TemplateFn build) {
    if (path.empty() || !build) {
        throw std::invalid_argument("RegisterTemplate needs a path and a function that builds the template");
    }
    // Replacing affects later Instantiate calls only; a build already running uses its own copy.
    Templates().insert_or_assign(std::string(path), std::move(build));
}

bool Resources::HasTemplate(std::string_view path) { return Templates().contains(path); }

Node& Resources::Instantiate(std::string_view path, Node& parent) {
    const auto& templates = Templates();
    const auto found = templates.find(path);
    if (found == templates.end()) {
        throw std::out_of_range(fmt::format("No template registered at '{}'", path));
    }
    // A copy: the builder may register or replace templates (nested templates) while it runs.
    const TemplateFn build = found->second;
    // Children below this index were there before the build and must survive a failure.
    const std::size_t before = parent.ChildCount();
    const BuildScope scope;
    try {
        return build(parent);
    } catch (...) {
        // Half a tree is worse than none: the caller sees the error and nothing stays behind.
        // Destroyed inside the scope, so the half-built components never wake.
        for (std::size_t i = parent.ChildCount(); i > before; --i) {
            // New children are taken to follow the old ones. With `before` at 2 and four children
            // now, indexes 3 and then 2 are destroyed; going down keeps the lower indexes valid as
            // children disappear.
            Destroy(parent.Child(i - 1));
        }
        throw;
    }
}

// Does nothing when no template is registered at `path`.
void Resources::UnregisterTemplate(std::string_view path) {
    auto& templates = Templates();
    if (const auto found = templates.find(path); found != templates.end()) {
        templates.erase(found);
    }
}

}  // namespace engine
