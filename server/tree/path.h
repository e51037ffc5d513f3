#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace pt::server::tree {

// Limits on what a client may address and store. A path's depth plus its value's nesting
// must stay within maxDepth, so that no stored node lies deeper than a path could reach.
struct Limits {
    std::size_t maxDepth = 32;
    std::size_t maxSegmentBytes = 128;
    std::size_t maxPathBytes = 768;
};

using Path = std::vector<std::string>;

// A key is 1..maxSegmentBytes of letters, digits, '_', '-', ':' and '@'.
// None when `key` is acceptable, else why not.
std::optional<std::string> CheckKey(std::string_view key, const Limits& limits);

// Splits "Users/abc" (leading and trailing '/' allowed; "" or "/" is the root) into keys.
// None on success, else the reason; `out` is then unspecified.
std::optional<std::string> ParsePath(std::string_view text, const Limits& limits, Path& out);

std::string Join(const Path& path, std::size_t count);
inline std::string Join(const Path& path) { return Join(path, path.size()); }

// Parses a request body as one JSON value, refusing nesting deeper than `maxNesting` before
// the parser sees it. None with `error` set when the text is not acceptable.
std::optional<nlohmann::json> ParseJsonBody(std::string_view text, std::size_t maxNesting, std::string& error);

// Makes a value ready to store at a path of `pathDepth` keys: checks every object key and the
// nesting, replaces each server-time placeholder by `nowMs`, and drops nulls and empty objects
// (which mean "nothing here"). None on success, else the reason.
std::optional<std::string> PrepareValue(nlohmann::json& value, std::size_t pathDepth, std::int64_t nowMs,
                                        const Limits& limits);

}  // namespace pt::server::tree
