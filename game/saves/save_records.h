#pragma once
// The records of one player's data, each stored as a JSON object with one key per field in the
// order declared here, enumerations as numbers. A list left unset is stored as null and reads back
// as unset; a missing scalar reads as the new record's value (with a warning); a value of the wrong
// type or an enumeration out of range makes the whole record unreadable (json_fields::JsonFieldError).

#include "game/shared/types.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace PlayerSavesResource {

// Unix time in milliseconds, UTC.
std::int64_t NowUnixMilliseconds();

struct CurrencyData {
    static constexpr std::string_view FullName = "PlayerSavesResource.CurrencyData";

    std::string Id;               // owning user id; empty for offline and guest records
    std::int64_t Version = 0;     // time stamp of the last save (local clock or server clock)
    std::int32_t CurrencyCount = 0;

    CurrencyData() = default;
    explicit CurrencyData(std::string id) : Id(std::move(id)) {}

    // Newer by Version.
    friend bool operator>(const CurrencyData& a, const CurrencyData& b) { return a.Version > b.Version; }
};

// One egg slot's hatching progress, kept as the text "rarity startTicks duration skipped".
struct EggOpeningData {
    EEggRarity EggRarity = EEggRarity::None;
    std::int64_t StartTimeInTicks = 0;  // 100 ns units since 1 January of year 1, UTC
    std::int32_t DurationInSeconds = 0;
    std::int32_t SkippedTimeInSeconds = 0;

    EggOpeningData() = default;
    EggOpeningData(EEggRarity eggRarity, std::int64_t startTimeInTicks, std::int32_t durationInSeconds,
                   std::int32_t skippedTimeInSeconds)
        : EggRarity(eggRarity),
          StartTimeInTicks(startTimeInTicks),
          DurationInSeconds(durationInSeconds),
          SkippedTimeInSeconds(skippedTimeInSeconds) {}

    std::string ToString() const;
    // std::invalid_argument for a part that is not a number of its type (empty text included);
    // std::out_of_range for fewer than four parts.
    static EggOpeningData ToData(std::string_view str);

    friend bool operator==(const EggOpeningData&, const EggOpeningData&) = default;
};

struct UserProgression {
    static constexpr std::string_view FullName = "PlayerSavesResource.UserProgression";

    EMiniGame SelectedGame = EMiniGame::StackJump;
    std::int32_t SelectedCharacter = 1;
    std::optional<std::vector<std::int32_t>> OpenedCharactersId = std::vector<std::int32_t>{1};
    std::optional<std::vector<std::int32_t>> BoughtInSlotEggsCount = std::vector<std::int32_t>{0, 0, 0, 0};
    // A new player's slot 0 holds a bronze egg of one second, ready at once.
    std::optional<std::vector<std::string>> EggOpeningData = std::vector<std::string>{"1 0 1 0", "", "", ""};
    std::optional<std::vector<EEggState>> EggStates =
        std::vector<EEggState>{EEggState::Ready, EEggState::LockedSlotSoft, EEggState::BuyEgg, EEggState::BuyEgg};
};

struct BackupScore {
    static constexpr std::string_view FullName = "PlayerSavesResource.BackupScore";

    std::int32_t RunGameScore = 0;
    std::int32_t StackGameScore = 0;
    std::int32_t FutureTwistGameScore = 0;
    std::int64_t TimeStamp = NowUnixMilliseconds();  // last best score, or creation

    // std::out_of_range naming "game" outside None..FutureTwist.
    std::int32_t GetScore(EMiniGame game) const;
};

// The single record of the older save layout; read only by the migration.
struct UserSaveData {
    static constexpr std::string_view FullName = "PlayerSavesResource.UserSaveData";

    std::string Id;
    std::int64_t Version = 0;
    std::int32_t CurrencyCount = 0;
    EMiniGame SelectedGame = EMiniGame::StackJump;
    std::int32_t SelectedCharacter = 1;
    std::optional<std::string> HighScoresText;
    std::optional<std::vector<std::int32_t>> OpenedCharactersId = std::vector<std::int32_t>{1};
    std::optional<std::vector<std::int32_t>> BoughtInSlotEggsCount = std::vector<std::int32_t>{0, 0, 0, 0};
    std::optional<std::vector<std::string>> EggOpeningData = std::vector<std::string>{"1 0 1 0", "", "", ""};
    std::optional<std::vector<EEggState>> EggStates =
        std::vector<EEggState>{EEggState::Ready, EEggState::LockedSlotSoft, EEggState::BuyEgg, EEggState::BuyEgg};

    UserSaveData() = default;
    explicit UserSaveData(std::string id) : Id(std::move(id)) {}
};

void to_json(nlohmann::ordered_json& j, const CurrencyData& r);
void from_json(const nlohmann::ordered_json& j, CurrencyData& r);
void to_json(nlohmann::ordered_json& j, const UserProgression& r);
void from_json(const nlohmann::ordered_json& j, UserProgression& r);
void to_json(nlohmann::ordered_json& j, const BackupScore& r);
void from_json(const nlohmann::ordered_json& j, BackupScore& r);
void to_json(nlohmann::ordered_json& j, const UserSaveData& r);
void from_json(const nlohmann::ordered_json& j, UserSaveData& r);

}  // namespace PlayerSavesResource
