/*
 * Looks up fields through Find and converts them with strict checks; a failed check ends in a
 * JsonFieldError whose text says where. Required and Optional hold the two policies for an absent
 * key, and the integer readers share ToInteger. Returned pointers and references point into the
 * caller's Json, so they last only while that object is alive and unchanged.
 */
#include "game/shared/json_fields.h"

#include "engine/core/log.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>

namespace json_fields {

namespace {

// An empty key marks an array element, as passed by ToInt and ToLong: `Values[2] is out of range`
// against `Values[2]: key "Speed" is missing`.
[[noreturn]] void Fail(std::string_view where, std::string_view key, std::string_view problem) {
    if (key.empty()) {
        throw JsonFieldError(fmt::format("{} {}", where, problem));
    }
    throw JsonFieldError(fmt::format("{}: key \"{}\" {}", where, key, problem));
}

// The library's find gives end() on a non-object too, so a number or array passed as `obj` looks
// like a missing key, not a type error.
const Json* Find(const Json& obj, std::string_view key) {
    const auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

template <typename Int>
Int ToInteger(const Json& value, std::string_view where, std::string_view key) {
    if (value.is_number_integer()) {
        // The parser stores non-negative integers as unsigned, and one above the int64 maximum
        // would wrap if read as signed. For an int32 field, 3000000000 exceeds 2147483647 and
        // fails here.
        if (value.is_number_unsigned()) {
            const auto u = value.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) {
                Fail(where, key, "is out of range");
            }
            return static_cast<Int>(u);
        }
        const auto i = value.get<std::int64_t>();
        if (i < std::numeric_limits<Int>::min() || i > std::numeric_limits<Int>::max()) {
            Fail(where, key, "is out of range");
        }
        return static_cast<Int>(i);
    }
    if (value.is_number_float()) {
        // 28800.0 is a fine int; 1.5 is not.
        const double d = value.get<double>();
        // The upper bound is the negated minimum because that power of two is exact in a double,
        // while the int64 maximum would round up. For int32 the bound is 2147483648.0, so
        // 2147483647.0 passes and 2147483648.0 fails. Casting an out-of-range double is undefined,
        // so the checks come first.
        if (!std::isfinite(d) || d != std::trunc(d) || d < static_cast<double>(std::numeric_limits<Int>::min()) ||
            d >= -static_cast<double>(std::numeric_limits<Int>::min())) {
            Fail(where, key, "is not a whole number in range");
        }
        return static_cast<Int>(d);
    }
    Fail(where, key, "has the wrong type (expected a number)");
}

const Json& Required(const Json& obj, std::string_view key, std::string_view where) {
    const Json* value = Find(obj, key);
    if (value == nullptr) {
        Fail(where, key, "is missing");
    }
    return *value;
}

// Null counts as missing: older writers stored unset fields as null.
const Json* Optional(const Json& obj, std::string_view key, std::string_view where) {
    const Json* value = Find(obj, key);
    if (value == nullptr || value->is_null()) {
        engine::log::Warning("{}: key \"{}\" is missing, using its default", where, key);
        return nullptr;
    }
    return value;
}

}  // namespace

const Json& RequireObject(const Json& value, std::string_view where) {
    if (!value.is_object()) {
        throw JsonFieldError(fmt::format("{}: expected a JSON object", where));
    }
    return value;
}

const Json& RequireArray(const Json& obj, std::string_view key, std::string_view where) {
    const Json& value = Required(obj, key, where);
    // A null value gets this far, since Required only tests that the key exists, and fails as a
    // wrong type. An empty array passes.
    if (!value.is_array()) {
        Fail(where, key, "has the wrong type (expected an array)");
    }
    return value;
}

float RequireFloat(const Json& obj, std::string_view key, std::string_view where) {
    const Json& value = Required(obj, key, where);
    if (!value.is_number()) {
        Fail(where, key, "has the wrong type (expected a number)");
    }
    const double d = value.get<double>();
    // Checked before narrowing: 1e39 is a valid double but exceeds the largest float, about
    // 3.4e38.
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
        Fail(where, key, "is out of range");
    }
    return static_cast<float>(d);
}

std::int32_t RequireInt(const Json& obj, std::string_view key, std::string_view where) {
    return ToInteger<std::int32_t>(Required(obj, key, where), where, key);
}

std::int32_t ReadInt(const Json& obj, std::string_view key, std::int32_t fallback, std::string_view where) {
    const Json* value = Optional(obj, key, where);
    // Only a stored value is range-checked; the fallback is returned as given.
    return value ? ToInteger<std::int32_t>(*value, where, key) : fallback;
}

std::int64_t ReadLong(const Json& obj, std::string_view key, std::int64_t fallback, std::string_view where) {
    const Json* value = Optional(obj, key, where);
    return value ? ToInteger<std::int64_t>(*value, where, key) : fallback;
}

std::string ReadString(const Json& obj, std::string_view key, std::string fallback, std::string_view where) {
    const Json* value = Optional(obj, key, where);
    if (value == nullptr) {
        return fallback;
    }
    if (!value->is_string()) {
        Fail(where, key, "has the wrong type (expected a string)");
    }
    return value->get<std::string>();
}

const Json* FindArray(const Json& obj, std::string_view key, std::string_view where) {
    const Json* value = Find(obj, key);
    if (value == nullptr || value->is_null()) {
        return nullptr;
    }
    if (!value->is_array()) {
        Fail(where, key, "has the wrong type (expected an array)");
    }
    return value;
}

std::int32_t ToInt(const Json& value, std::string_view where) { return ToInteger<std::int32_t>(value, where, ""); }
std::int64_t ToLong(const Json& value, std::string_view where) { return ToInteger<std::int64_t>(value, where, ""); }

Json FloatToJson(float value) {
    // fmt prints the shortest text that reads back as the same float.
    const std::string text = fmt::format("{}", value);
    double d = 0;
    // Parsing "0.45" as a double gives the double nearest to 0.45, which a direct widening of the
    // float would not. from_chars ignores the locale, so a decimal comma setting has no effect.
    std::from_chars(text.data(), text.data() + text.size(), d);
    return Json(d);
}

Json Parse(std::string_view text, std::string_view where) {
    // Turns the library's exceptions into JsonFieldError, so callers can catch one type for bad
    // syntax and bad fields.
    try {
        return Json::parse(text);
    } catch (const Json::exception& e) {
        throw JsonFieldError(fmt::format("{}: {}", where, e.what()));
    }
}

}  // namespace json_fields
