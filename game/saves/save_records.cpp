/*
 * Turns the records into JSON and back, and one egg slot's progress into text and back.
 * nlohmann::json finds the to_json and from_json overloads by argument type, and each reader
 * passes its record's FullName down as `where`, so an error names the record and the key. Readers
 * assign field by field, so an exception part way leaves the target half filled. Egg texts inside
 * a record stay plain strings; they are split into numbers when EggOpeningData::ToData is called.
 */
#include "game/saves/save_records.h"
#include "engine/core/wall_clock.h"

#include "game/shared/json_fields.h"

#include <fmt/format.h>

#include <charconv>
#include <chrono>
#include <stdexcept>

namespace PlayerSavesResource {

using json_fields::Json;
using json_fields::JsonFieldError;

std::int64_t NowUnixMilliseconds() {
    return engine::WallClock::UnixMillisNow();
}

namespace {

// The whole text must be the number. std::from_chars skips no blanks, takes no plus sign and stops
// at the first foreign character, so "12a" leaves `end` short of the text's end and is refused, as
// is "300" for the std::uint8_t that ToData asks for.
template <typename Number>
Number ParseNumber(std::string_view text) {
    Number value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
        throw std::invalid_argument("Input string was not in a correct format.");
    }
    return value;
}

// `maxValue` is inclusive and the enumeration must run from 0 without gaps, since just the two
// ends are checked. It has to grow with the enumeration, or a record saved with a new enumerator
// cannot be read back: with 3, a stored 4 throws.
template <typename Enum>
Enum ReadEnum(const Json& value, int maxValue, std::string_view where) {
    const std::int32_t v = json_fields::ToInt(value, where);
    if (v < 0 || v > maxValue) {
        throw JsonFieldError(fmt::format("{} is not a valid value ({})", where, v));
    }
    return static_cast<Enum>(v);
}

EMiniGame ReadGame(const Json& j, std::string_view where) {
    const auto it = j.find("SelectedGame");
    // An absent or null key goes to ReadInt with the default of 1, as for the other scalars; a
    // present value gets the range check below.
    if (it == j.end() || it->is_null()) {
        return static_cast<EMiniGame>(json_fields::ReadInt(j, "SelectedGame", 1, where));
    }
    return ReadEnum<EMiniGame>(*it, 3, fmt::format("{}: key \"SelectedGame\"", where));
}

// Unset and empty stay apart: no array gives nullopt, [] gives an empty vector. The index goes
// into the error text, so a bad third entry is reported as OpenedCharactersId[2].
std::optional<std::vector<std::int32_t>> ReadIntList(const Json& j, std::string_view key, std::string_view where) {
    const Json* array = json_fields::FindArray(j, key, where);
    if (array == nullptr) {
        return std::nullopt;
    }
    std::vector<std::int32_t> out;
    out.reserve(array->size());
    for (std::size_t i = 0; i < array->size(); ++i) {
        out.push_back(json_fields::ToInt((*array)[i], fmt::format("{}: key \"{}[{}]\"", where, key, i)));
    }
    return out;
}

std::optional<std::vector<std::string>> ReadTextList(const Json& j, std::string_view key, std::string_view where) {
    const Json* array = json_fields::FindArray(j, key, where);
    if (array == nullptr) {
        return std::nullopt;
    }
    std::vector<std::string> out;
    out.reserve(array->size());
    for (std::size_t i = 0; i < array->size(); ++i) {
        const Json& item = (*array)[i];
        if (!item.is_string()) {
            throw JsonFieldError(fmt::format("{}: key \"{}[{}]\" has the wrong type (expected a string)", where, key, i));
        }
        out.push_back(item.get<std::string>());
    }
    return out;
}

std::optional<std::vector<EEggState>> ReadStates(const Json& j, std::string_view where) {
    const Json* array = json_fields::FindArray(j, "EggStates", where);
    if (array == nullptr) {
        return std::nullopt;
    }
    std::vector<EEggState> out;
    out.reserve(array->size());
    for (std::size_t i = 0; i < array->size(); ++i) {
        out.push_back(ReadEnum<EEggState>((*array)[i], 4, fmt::format("{}: key \"EggStates[{}]\"", where, i)));
    }
    return out;
}

template <typename T>
Json ListToJson(const std::optional<std::vector<T>>& list) {
    if (!list) {
        return nullptr;
    }
    // Starts as an array because a default Json is null: an empty list would then be stored as
    // null and read back as unset.
    Json out = Json::array();
    for (const T& item : *list) {
        if constexpr (std::is_enum_v<T>) {
            out.push_back(static_cast<int>(item));
        } else {
            out.push_back(item);
        }
    }
    return out;
}

// The progression fields shared by UserProgression and UserSaveData.
template <typename R>
void WriteProgression(Json& j, const R& r) {
    // Just the lists are written here. The callers add the two selections first, as UserSaveData
    // has HighScoresText between them and the lists, and ordered_json keeps the order of
    // insertion.
    j["OpenedCharactersId"] = ListToJson(r.OpenedCharactersId);
    // The stored spelling differs from the field's name and must match ReadProgression; changing
    // it would leave the counts in already saved records unread.
    j["BuyedInSlotEggsCount"] = ListToJson(r.BoughtInSlotEggsCount);
    j["EggOpeningData"] = ListToJson(r.EggOpeningData);
    j["EggStates"] = ListToJson(r.EggStates);
}

// Unlike WriteProgression this also handles the two selections, as lookup by key does not depend
// on order. The lists are assigned even when they come back unset, replacing the defaults the
// record was constructed with.
template <typename R>
void ReadProgression(const Json& j, R& r, std::string_view w) {
    r.SelectedGame = ReadGame(j, w);
    r.SelectedCharacter = json_fields::ReadInt(j, "SelectedCharacter", 1, w);
    r.OpenedCharactersId = ReadIntList(j, "OpenedCharactersId", w);
    r.BoughtInSlotEggsCount = ReadIntList(j, "BuyedInSlotEggsCount", w);
    r.EggOpeningData = ReadTextList(j, "EggOpeningData", w);
    r.EggStates = ReadStates(j, w);
}

}  // namespace

std::string EggOpeningData::ToString() const {
    return fmt::format("{} {} {} {}", static_cast<int>(EggRarity), StartTimeInTicks, DurationInSeconds,
                       SkippedTimeInSeconds);
}

// Cuts at every single space, so "1 0 1 0" gives rarity 1, start 0, duration 1 and skipped 0, the
// order ToString writes. Two spaces in a row make an empty part, which ParseNumber refuses if it
// is among the first four; parts after the fourth are ignored.
EggOpeningData EggOpeningData::ToData(std::string_view str) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t space = str.find(' ', start);
        parts.push_back(str.substr(start, space == std::string_view::npos ? std::string_view::npos : space - start));
        if (space == std::string_view::npos) {
            break;
        }
        start = space + 1;
    }
    if (parts.size() < 4) {
        throw std::out_of_range("Index was outside the bounds of the array.");
    }
    return EggOpeningData(static_cast<EEggRarity>(ParseNumber<std::uint8_t>(parts[0])),
                          ParseNumber<std::int64_t>(parts[1]), ParseNumber<std::int32_t>(parts[2]),
                          ParseNumber<std::int32_t>(parts[3]));
}

std::int32_t BackupScore::GetScore(EMiniGame game) const {
    switch (game) {
        case EMiniGame::None: return 0;
        case EMiniGame::StackJump: return StackGameScore;
        case EMiniGame::Run: return RunGameScore;
        case EMiniGame::FutureTwist: return FutureTwistGameScore;
    }
    throw std::out_of_range("Specified argument was out of the range of valid values. (Parameter 'game')");
}

void to_json(Json& j, const CurrencyData& r) {
    j = Json::object();
    j["Id"] = r.Id;
    j["Version"] = r.Version;
    j["CurrencyCount"] = r.CurrencyCount;
}

// The defaults repeat the initialisers in the struct; change both together, or a record lacking a
// key will differ from a new one.
void from_json(const Json& j, CurrencyData& r) {
    constexpr std::string_view w = CurrencyData::FullName;
    json_fields::RequireObject(j, w);
    r.Id = json_fields::ReadString(j, "Id", "", w);
    r.Version = json_fields::ReadLong(j, "Version", 0, w);
    r.CurrencyCount = json_fields::ReadInt(j, "CurrencyCount", 0, w);
}

void to_json(Json& j, const UserProgression& r) {
    j = Json::object();
    j["SelectedGame"] = static_cast<int>(r.SelectedGame);
    j["SelectedCharacter"] = r.SelectedCharacter;
    WriteProgression(j, r);
}

void from_json(const Json& j, UserProgression& r) {
    json_fields::RequireObject(j, UserProgression::FullName);
    ReadProgression(j, r, UserProgression::FullName);
}

void to_json(Json& j, const BackupScore& r) {
    j = Json::object();
    j["RunGameScore"] = r.RunGameScore;
    j["StackGameScore"] = r.StackGameScore;
    j["FutureTwistGameScore"] = r.FutureTwistGameScore;
    j["TimeStamp"] = r.TimeStamp;
}

void from_json(const Json& j, BackupScore& r) {
    constexpr std::string_view w = BackupScore::FullName;
    json_fields::RequireObject(j, w);
    r.RunGameScore = json_fields::ReadInt(j, "RunGameScore", 0, w);
    r.StackGameScore = json_fields::ReadInt(j, "StackGameScore", 0, w);
    r.FutureTwistGameScore = json_fields::ReadInt(j, "FutureTwistGameScore", 0, w);
    // A record without a time stamp counts as made now, like a newly constructed one.
    r.TimeStamp = json_fields::ReadLong(j, "TimeStamp", NowUnixMilliseconds(), w);
}

void to_json(Json& j, const UserSaveData& r) {
    j = Json::object();
    j["Id"] = r.Id;
    j["Version"] = r.Version;
    j["CurrencyCount"] = r.CurrencyCount;
    j["SelectedGame"] = static_cast<int>(r.SelectedGame);
    j["SelectedCharacter"] = r.SelectedCharacter;
    j["HighScoresText"] = r.HighScoresText ? Json(*r.HighScoresText) : Json(nullptr);
    WriteProgression(j, r);
}

void from_json(const Json& j, UserSaveData& r) {
    constexpr std::string_view w = UserSaveData::FullName;
    json_fields::RequireObject(j, w);
    r.Id = json_fields::ReadString(j, "Id", "", w);
    r.Version = json_fields::ReadLong(j, "Version", 0, w);
    r.CurrencyCount = json_fields::ReadInt(j, "CurrencyCount", 0, w);
    const auto text = j.find("HighScoresText");
    if (text != j.end() && !text->is_null()) {
        if (!text->is_string()) {
            throw JsonFieldError(fmt::format("{}: key \"HighScoresText\" has the wrong type (expected a string)", w));
        }
        r.HighScoresText = text->get<std::string>();
    } else {
        // The target may already hold a text, so a null or absent key has to clear it.
        r.HighScoresText.reset();
    }
    ReadProgression(j, r, w);
}

}  // namespace PlayerSavesResource
