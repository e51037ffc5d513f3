#pragma once
// Reading record fields out of JSON objects with every key and type checked.
//
// Two rules, one per kind of data:
//  - Require*: the key must be there with the right type, else JsonFieldError naming the key.
//    Tuning tables use these: a table with a hole in it is refused whole, never half-read.
//  - Read*: a missing (or null) key gives the field's default with a warning, so that a save
//    written before a field existed still loads; a key of the wrong type is still an error.
// Numbers must fit the field: an int field refuses 1.5 and 3e9.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace json_fields {

using Json = nlohmann::ordered_json;

class JsonFieldError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// `where` names the object for messages ("RunGameConfig.Values[2]").
const Json& RequireObject(const Json& value, std::string_view where);
const Json& RequireArray(const Json& obj, std::string_view key, std::string_view where);
float RequireFloat(const Json& obj, std::string_view key, std::string_view where);
std::int32_t RequireInt(const Json& obj, std::string_view key, std::string_view where);

std::int32_t ReadInt(const Json& obj, std::string_view key, std::int32_t fallback, std::string_view where);
std::int64_t ReadLong(const Json& obj, std::string_view key, std::int64_t fallback, std::string_view where);
std::string ReadString(const Json& obj, std::string_view key, std::string fallback, std::string_view where);
// The array under `key`, or nullptr when the key is missing or null (no warning: a list may be unset).
const Json* FindArray(const Json& obj, std::string_view key, std::string_view where);

// Converts one element of an array (already known to exist) to an int; `where` names the element.
std::int32_t ToInt(const Json& value, std::string_view where);
std::int64_t ToLong(const Json& value, std::string_view where);

// A float stored as its shortest decimal form (0.45, not 0.449999988079071).
Json FloatToJson(float value);

// Parses a whole text; a syntax error becomes JsonFieldError naming `where`.
Json Parse(std::string_view text, std::string_view where);

}  // namespace json_fields
