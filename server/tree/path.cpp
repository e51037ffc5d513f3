/*
 * Turns client text into checked paths and JSON values that the tree can store. A request path is
 * split into keys, each held to the key rules; a body is scanned for nesting and then parsed; the
 * parsed value is normalised by a recursive walk that applies the same key rules. Failures come
 * back as readable reasons, not exceptions, and no state is kept between calls.
 */
#include "server/tree/path.h"

#include "common/wire.h"

namespace pt::server::tree {
namespace {

using nlohmann::json;

// '/' must stay out of this set because it separates keys in a joined path, and '"' and '\'
// because the tree writes stored keys into JSON unescaped.
bool IsKeyChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == ':' || c == '@';
}

std::string Printable(std::string_view text) {
    std::string out;
    // Cuts at 40 bytes, not characters, so a non-ASCII letter shows as one '?' per byte.
    for (const char c : text.substr(0, 40)) {
        out += (c >= 0x20 && c < 0x7f && c != '"') ? c : '?';
    }
    return out;
}

// `depth` counts keys from the root. With maxDepth 32 a value at depth 32 passes and one at 33 is
// refused, scalars included. On failure `value` may already be partly changed.
std::optional<std::string> Prepare(json& value, std::size_t depth, std::int64_t nowMs, const Limits& limits) {
    if (depth > limits.maxDepth) return "the value nests deeper than " + std::to_string(limits.maxDepth) + " levels";
    if (common::wire::IsServerTimePlaceholder(value)) {
        value = nowMs;
        return std::nullopt;
    }
    if (value.is_array()) {
        // Nulls stay in arrays so that positions hold: [1, {}] becomes [1, null].
        for (json& item : value) {
            if (auto error = Prepare(item, depth + 1, nowMs, limits)) return error;
        }
        return std::nullopt;
    }
    if (!value.is_object()) return std::nullopt;
    for (auto it = value.begin(); it != value.end();) {
        if (auto error = CheckKey(it.key(), limits)) return "key \"" + Printable(it.key()) + "\": " + *error;
        if (auto error = Prepare(it.value(), depth + 1, nowMs, limits)) return error;
        // Children are prepared first, so emptiness travels upwards: in {"a":{"b":null}} "b" goes,
        // "a" becomes null and goes too, and the whole value ends as null.
        if (it->is_null() || (it->is_object() && it->empty())) {
            it = value.erase(it);
        } else {
            ++it;
        }
    }
    if (value.empty()) value = nullptr;
    return std::nullopt;
}

}  // namespace

std::optional<std::string> CheckKey(std::string_view key, const Limits& limits) {
    if (key.empty()) return std::string("a key must not be empty");
    if (key.size() > limits.maxSegmentBytes) {
        return "a key must be at most " + std::to_string(limits.maxSegmentBytes) + " bytes";
    }
    for (const char c : key) {
        if (!IsKeyChar(c)) return std::string("a key may hold only letters, digits, '_', '-', ':' and '@'");
    }
    return std::nullopt;
}

std::optional<std::string> ParsePath(std::string_view text, const Limits& limits, Path& out) {
    out.clear();
    // The limit is on the path itself: the slashes around it are not part of it.
    while (!text.empty() && text.front() == '/') text.remove_prefix(1);
    while (!text.empty() && text.back() == '/') text.remove_suffix(1);
    if (text.size() > limits.maxPathBytes) {
        return "the path is longer than " + std::to_string(limits.maxPathBytes) + " bytes";
    }
    while (!text.empty()) {
        const std::size_t slash = text.find('/');
        // Without a slash, find gives npos and substr takes the rest. An inner double slash yields
        // an empty key, so "a//b" fails at path key 2.
        const std::string_view key = text.substr(0, slash);
        if (auto error = CheckKey(key, limits)) {
            return "path key " + std::to_string(out.size() + 1) + " (\"" + Printable(key) + "\"): " + *error;
        }
        out.emplace_back(key);
        if (out.size() > limits.maxDepth) return "the path is deeper than " + std::to_string(limits.maxDepth) + " keys";
        text = slash == std::string_view::npos ? std::string_view{} : text.substr(slash + 1);
    }
    return std::nullopt;
}

std::string Join(const Path& path, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count && i < path.size(); ++i) {
        if (i > 0) out += '/';
        out += path[i];
    }
    return out;
}

std::optional<json> ParseJsonBody(std::string_view text, std::size_t maxNesting, std::string& error) {
    // One pass over the text to bound the nesting before any recursive work happens.
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                // Skips the escaped character, so that \" does not end the string and brackets
                // after it are not miscounted.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > maxNesting) {
                error = "the JSON nests deeper than " + std::to_string(maxNesting) + " levels";
                return std::nullopt;
            }
        } else if ((c == '}' || c == ']') && depth > 0) {
            // The test above keeps the unsigned depth from wrapping on a stray closing bracket,
            // which is left for the parser to reject.
            --depth;
        }
    }
    // The false turns exceptions off: bad text gives a discarded value instead.
    json value = json::parse(text, nullptr, false);
    if (value.is_discarded()) {
        error = "the body is not valid JSON";
        return std::nullopt;
    }
    return value;
}

// Starting at the path's depth makes path and value share one limit: under 30 keys, {"a":{"b":1}}
// reaches depth 32 and just fits.
std::optional<std::string> PrepareValue(json& value, std::size_t pathDepth, std::int64_t nowMs,
                                        const Limits& limits) {
    return Prepare(value, pathDepth, nowMs, limits);
}

}  // namespace pt::server::tree
