/*
 * Static entry points that fetch the current App's store through SavesResource on each call, so a
 * store swapped in by Initialise takes effect with the next call. Progression and scores go to
 * that store, and a new high score also goes to the score links when a provider is signed in. The
 * device flags bypass the store and are read from and written to engine::Prefs directly, with the
 * popup date kept as text by the two date functions at the end.
 */
#include "game/saves/player_data.h"

#include "game/saves/player_data_links.h"
#include "game/saves/player_data_state.h"

#include "engine/core/log.h"
#include "engine/storage/prefs.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace PlayerSavesResource {

namespace {

using namespace std::chrono;

// These texts are the names under which values are already stored on devices, and some differ from
// the constant's own name. Changing one would make the stored value unreachable, and the flag
// would read as its default again.
constexpr std::string_view EnabledSoundKey = "EnabledSound";
constexpr std::string_view EnabledVibrationsKey = "EnabledVibrations";
constexpr std::string_view WasRateUsPopupShownKey = "WasRateUsPopupShowed";
constexpr std::string_view WasAdExperiencePopupShownKey = "WasPersonaliseAdPopupShowed";
constexpr std::string_view AdExperiencePopupShownCounterKey = "AdExperiencePopupShowedCounter";
constexpr std::string_view AppTrackingPermissionKey = "AllowAppTracking";
constexpr std::string_view LastAdExperiencePopupShownKey = "LastAdExperiencePopupShowed";

// Stands for "never shown". Formatted, it is "0001-01-01 00:00:00Z", the lowest year that the
// formatter and the parser both accept.
constexpr sys_seconds EarliestDate = sys_days{year{1} / January / 1};

bool GetFlag(std::string_view key, bool defaultValue) { return engine::Prefs::GetInt(key, defaultValue ? 1 : 0) == 1; }
void SetFlag(std::string_view key, bool value) { engine::Prefs::SetInt(key, value ? 1 : 0); }

[[noreturn]] void NotADate(std::string_view text) {
    throw std::invalid_argument(fmt::format("String '{}' was not recognized as a valid DateTime.", text));
}

// Reads exactly count decimal digits, so "0042" gives 42, while a sign or a space is refused. The
// caller must have checked that the range lies inside the text; the whole text is passed along
// only for the error message.
int Digits(std::string_view text, std::size_t from, std::size_t count) {
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            NotADate(text);
        }
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

void PlayerData::Initialise(std::shared_ptr<IPlayerSavesResource> playerSavesResource) {
    CurrentPlayerData().resource = std::move(playerSavesResource);
}

std::vector<std::int32_t> PlayerData::GetOpenedCharactersId() { return SavesResource().GetOpenedCharactersId(); }
void PlayerData::SaveOpenedCharacter(const std::vector<std::int32_t>& charactersIds) {
    SavesResource().SaveOpenedCharacter(charactersIds);
}
std::vector<EEggState> PlayerData::GetEggStates() { return SavesResource().GetEggStates(); }
void PlayerData::SaveEggStates(const std::vector<EEggState>& eggStates) { SavesResource().SaveEggStates(eggStates); }
EggOpeningData PlayerData::GetEggOpeningData(int slotId) { return SavesResource().GetEggOpeningData(slotId); }
void PlayerData::SaveEggOpeningData(int slotId, const EggOpeningData& eggOpeningData) {
    SavesResource().SaveEggOpeningData(slotId, eggOpeningData);
}
std::int32_t PlayerData::GetHighScore(EMiniGame game, std::int64_t sinceTime) {
    return SavesResource().GetHighScore(game, sinceTime);
}
std::int32_t PlayerData::GetBoughtEggCount(int slotId) { return SavesResource().GetBoughtEggCount(slotId); }

// The local store comes first, so the score is kept on the device even when the function returns
// early for an offline player. The same store reference then supplies the scores for the sum.
void PlayerData::SetNewHighScore(EMiniGame game, std::int32_t score) {
    engine::log::Info("[Score] New High Score for {}: {}", ToString(game), score);
    IPlayerSavesResource& resource = SavesResource();
    resource.SetNewHighScore(game, score);
    if (PlayerDataLinks::CurrentProvider() == LoginProvider::None) {
        return;
    }
    IScoreReporting& scores = PlayerDataLinks::ScoreManager();
    scores.SetNewHighScore(game, score);
    // Summed wide: three stored scores near the int limit must not wrap into a negative total.
    const std::int64_t sum = std::int64_t{resource.GetHighScore(EMiniGame::Run, 0)} +
                             resource.GetHighScore(EMiniGame::StackJump, 0) + resource.GetHighScore(EMiniGame::FutureTwist, 0);
    // The leaderboard call takes an int, so the sum is limited before the cast: three scores of
    // 2,000,000,000 add up to 6,000,000,000 and are sent as 2,147,483,647.
    scores.SetBestScore(static_cast<int>(
        std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max())));
}

// For a store that reads a missing list as 0 and creates it on update, as the local one does, the
// first purchase in slot 2 stores 1. A slot beyond the list also reads as 0, but the update then
// throws.
void PlayerData::IncreaseBoughtEggsCount(int slotId) {
    IPlayerSavesResource& resource = SavesResource();
    resource.UpdateBoughtEggCount(slotId, resource.GetBoughtEggCount(slotId) + 1);
}

bool PlayerData::EnabledSound() { return GetFlag(EnabledSoundKey, true); }
void PlayerData::SetEnabledSound(bool value) { SetFlag(EnabledSoundKey, value); }
bool PlayerData::EnabledVibrations() { return GetFlag(EnabledVibrationsKey, true); }
void PlayerData::SetEnabledVibrations(bool value) { SetFlag(EnabledVibrationsKey, value); }
bool PlayerData::WasRateUsPopupShown() { return GetFlag(WasRateUsPopupShownKey, false); }
void PlayerData::SetWasRateUsPopupShown(bool value) { SetFlag(WasRateUsPopupShownKey, value); }
bool PlayerData::WasAdExperiencePopupShown() { return GetFlag(WasAdExperiencePopupShownKey, false); }
void PlayerData::SetWasAdExperiencePopupShown(bool value) { SetFlag(WasAdExperiencePopupShownKey, value); }

std::uint8_t PlayerData::AdExperiencePopupShownCounter() {
    // The mask keeps the low byte: a stored 257 reads as 1.
    return static_cast<std::uint8_t>(engine::Prefs::GetInt(AdExperiencePopupShownCounterKey, 0) & 0xff);
}
void PlayerData::SetAdExperiencePopupShownCounter(std::uint8_t value) {
    engine::Prefs::SetInt(AdExperiencePopupShownCounterKey, value & 0xff);
}

EAppTrackingStatus PlayerData::AppTrackingPermission() {
    // The choice is stored as the enum's number, so the existing values must not be renumbered. A
    // device with nothing stored reads as None.
    return static_cast<EAppTrackingStatus>(engine::Prefs::GetInt(AppTrackingPermissionKey, 0));
}
void PlayerData::SetAppTrackingPermission(EAppTrackingStatus value) {
    engine::Prefs::SetInt(AppTrackingPermissionKey, static_cast<int>(value));
}

std::chrono::sys_seconds PlayerData::LastAdExperiencePopupShown() {
    // The default goes through the formatter too, so a stored date and a missing one take the same
    // path through the parser.
    return ParseUniversalSortable(engine::Prefs::GetString(LastAdExperiencePopupShownKey, FormatUniversalSortable(EarliestDate)));
}
void PlayerData::SetLastAdExperiencePopupShown(std::chrono::sys_seconds value) {
    engine::Prefs::SetString(LastAdExperiencePopupShownKey, FormatUniversalSortable(value));
}

std::string PlayerData::FormatUniversalSortable(std::chrono::sys_seconds value) {
    // Rounding down, not toward zero, keeps the time of day non-negative for dates before 1970.
    // One second before the epoch falls on 1969-12-31 and leaves 23:59:59.
    const sys_days day = floor<days>(value);
    const year_month_day ymd{day};
    const hh_mm_ss<seconds> time{value - day};
    const int y = static_cast<int>(ymd.year());
    // Outside this range the year would not fit the four digits that the parser reads at fixed
    // positions.
    if (y < 1 || y > 9999) {
        throw std::out_of_range("The date is outside the years 1 to 9999");
    }
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}Z", y, static_cast<unsigned>(ymd.month()),
                       static_cast<unsigned>(ymd.day()), time.hours().count(), time.minutes().count(), time.seconds().count());
}

std::chrono::sys_seconds PlayerData::ParseUniversalSortable(std::string_view text) {
    // The length is tested first, which keeps every fixed index here and in Digits within the
    // text.
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':' ||
        text[19] != 'Z') {
        NotADate(text);
    }
    // Building the date doesn't check it; an impossible month or day is simply held until ok() is
    // asked below.
    const year_month_day ymd{year{Digits(text, 0, 4)}, month{static_cast<unsigned>(Digits(text, 5, 2))},
                             day{static_cast<unsigned>(Digits(text, 8, 2))}};
    const int h = Digits(text, 11, 2);
    const int m = Digits(text, 14, 2);
    const int s = Digits(text, 17, 2);
    // ok() knows month lengths and leap years: 2024-02-29 passes, 2023-02-29 doesn't. Year 0 is
    // valid for the calendar type, so it needs its own test to match the formatter's range. A leap
    // second written as 60 is refused.
    if (!ymd.ok() || static_cast<int>(ymd.year()) < 1 || h > 23 || m > 59 || s > 59) {
        NotADate(text);
    }
    // Converted only after the checks, since the day count is meaningful only for a valid date.
    return sys_days{ymd} + hours{h} + minutes{m} + seconds{s};
}

}  // namespace PlayerSavesResource
