/*
 * Runs the egg slots: a locked slot is opened for coins, an empty one buys an egg, the egg hatches
 * by the clock, and collecting it unlocks a character and empties the slot again. The states and
 * events live in the App's local storage, and ChangeState writes each transition to the save and
 * announces it. Initialise must run first, since until then the state list is empty and the
 * actions guarded by InState do nothing. Hatching records are kept apart from the states, in
 * PlayerData.
 */
#include "game/meta/user_eggs_manager.h"

#include "game/audio/audio_library.h"
#include "game/config/config_manager.h"
#include "game/config/egg_configs.h"
#include "game/meta/character_container_manager.h"
#include "game/meta/egg_clock.h"
#include "game/saves/player_data.h"
#include "game/saves/user_data_manager.h"

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/storage/prefs.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

using ConfigData::ConfigManager;
using PlayerSavesResource::EggOpeningData;
using PlayerSavesResource::PlayerData;
using PlayerSavesResource::UserDataManager;

namespace {

// `states` is the working copy of the saved list, indexed by slot id. The events sit beside it, so
// listeners belong to the same App as the slots.
struct EggSlots {
    engine::Event<int, EEggState> onSlotChange;
    engine::Event<> onLockBuyNewCharacterEvent;
    engine::Event<int> onSlotSpeedUp;
    engine::Event<int> onNotEnoughCoins;
    std::vector<EEggState> states;
};

EggSlots& Slots() { return engine::App::Current().Local<EggSlots>(); }

// The latest egg clock reading seen, so a clock moved back can be noticed.
constexpr std::string_view kLastSeenKey = "EggClockLastSeenTicks";
// Readings this far apart are jitter, not a clock moved back.
constexpr std::int64_t kClockTolerance = 2 * EggClock::kTicksPerSecond;

void PlaySfx(Audio::SfxClipName clip) { Audio::AudioLibrary::PlayAudioClip(clip); }

// The inactive-press sound, and the slot's view shows the shortfall.
void NotEnoughCoins(int slotId) {
    PlaySfx(Audio::SfxClipName::ButtonInactivePress);
    Slots().onNotEnoughCoins.Raise(slotId);
}

// A missing voice clip throws; it must not leave a paid egg half made.
void PlayVoice(const std::vector<Audio::EVoiceClipName>& names) {
    try {
        Audio::AudioLibrary::PlayVoice(names);
    } catch (const std::exception& e) {
        engine::log::Error("[Eggs] {}", e.what());
    }
}

}  // namespace

engine::Event<int, EEggState>& UserEggsManager::OnSlotChange() { return Slots().onSlotChange; }
engine::Event<>& UserEggsManager::OnLockBuyNewCharacterEvent() { return Slots().onLockBuyNewCharacterEvent; }
engine::Event<int>& UserEggsManager::OnSlotSpeedUp() { return Slots().onSlotSpeedUp; }
engine::Event<int>& UserEggsManager::OnNotEnoughCoins() { return Slots().onNotEnoughCoins; }

void UserEggsManager::Initialise() {
    Slots().states = PlayerData::GetEggStates();
    if (Slots().states.size() != kSlotCount) {
        engine::log::Warning("[Eggs] The save holds {} slot states, not {}: missing slots are empty", Slots().states.size(),
                             kSlotCount);
        // A shorter list is padded with empty slots, and a longer one is cut to kSlotCount.
        Slots().states.resize(kSlotCount, EEggState::BuyEgg);
    }
    for (EEggState& state : Slots().states) {
        // Treats BuyEgg and LockedSlotSoft as the two ends of the enum, so a new state has to lie
        // between them or it is reset here.
        if (state < EEggState::BuyEgg || state > EEggState::LockedSlotSoft) {
            engine::log::Warning("[Eggs] Slot state {} is not a slot state: the slot is empty", static_cast<int>(state));
            state = EEggState::BuyEgg;
        }
    }
    // Comes after the repairs, because it indexes the list up to kSlotCount. The repaired list
    // itself reaches the save with the next ChangeState.
    KeepClockForward();
}

void UserEggsManager::KeepClockForward() {
    // A clock moved back would hold every hatching egg back by as much: shift their starts by the
    // same amount, so the time already hatched stays hatched.
    const std::int64_t now = EggClock::UtcNowTicks();
    const std::string stored = engine::Prefs::GetString(kLastSeenKey);
    std::int64_t lastSeen = 0;
    try {
        // With no readable earlier reading, 0 is used, and the check below then finds no step
        // back.
        lastSeen = stored.empty() ? 0 : std::stoll(stored);
    } catch (const std::exception&) {
        lastSeen = 0;
    }
    if (lastSeen - now > kClockTolerance) {
        const std::int64_t back = lastSeen - now;
        engine::log::Warning("[Eggs] The clock went back {} s; hatching eggs keep their progress",
                             back / EggClock::kTicksPerSecond);
        for (int slot = 0; slot < kSlotCount; ++slot) {
            if (Slots().states[static_cast<std::size_t>(slot)] == EEggState::InProgress) {
                EggOpeningData data = GetEggOpeningData(slot);
                data.StartTimeInTicks -= back;
                PlayerData::SaveEggOpeningData(slot, data);
            }
        }
    }
    if (now > lastSeen) {
        engine::Prefs::SetString(kLastSeenKey, std::to_string(now));
    }
}

// Throws for a bad slot id, unlike InState, which answers false.
EEggState UserEggsManager::GetEggSlotState(int slotId) {
    if (slotId < 0 || static_cast<std::size_t>(slotId) >= Slots().states.size()) {
        throw std::out_of_range(fmt::format("Slot {} is missing", slotId));
    }
    return Slots().states[static_cast<std::size_t>(slotId)];
}

// The guard of the slot actions: a bad slot id or a second press after the state has changed ends
// in a quiet return.
bool UserEggsManager::InState(int slotId, EEggState state) {
    return slotId >= 0 && static_cast<std::size_t>(slotId) < Slots().states.size() &&
           Slots().states[static_cast<std::size_t>(slotId)] == state;
}

EggOpeningData UserEggsManager::GetEggOpeningData(int slotId) {
    try {
        return PlayerData::GetEggOpeningData(slotId);
    } catch (const std::exception& e) {
        // An empty or damaged record must not keep an egg from hatching: it is ready now.
        engine::log::Warning("[Eggs] Slot {} hatching record unreadable ({}): ready now", slotId, e.what());
        // With a duration of 0, IsHatched is true at once, as the elapsed time is at least 0.
        // Collect then treats the egg as Bronze.
        return EggOpeningData(EEggRarity::Bronze, 0, 0, 0);
    }
}

// The price depends on how many eggs this slot has already bought, so each slot climbs its own
// price list.
std::int32_t UserEggsManager::GetEggPrice(int slotId) {
    return ConfigManager::EggPriceConfig().GetPrice(PlayerData::GetBoughtEggCount(slotId));
}

std::int32_t UserEggsManager::GetSlotUnlockPriceSoft() { return ConfigManager::DefaultConfig().SoftSlotPrice; }

// Ready eggs count too, because their character is not unlocked until Collect. Slots in BuyEgg,
// InProgress, Ready and LockedSlotSoft give 2.
int UserEggsManager::CalculateSlotsInProgress() {
    return static_cast<int>(std::count_if(Slots().states.begin(), Slots().states.end(),
                                          [](EEggState s) { return s == EEggState::InProgress || s == EEggState::Ready; }));
}

bool UserEggsManager::IsNewEggIsAvailable() {
    return CharacterContainerManager::IsNewCharacterAvailable(CalculateSlotsInProgress());
}

// The list and the save are updated before the event, so a listener that asks for the state gets
// the new one. The slot id is not checked here; callers go through InState first.
void UserEggsManager::ChangeState(int slotId, EEggState state) {
    Slots().states[static_cast<std::size_t>(slotId)] = state;
    PlayerData::SaveEggStates(Slots().states);
    Slots().onSlotChange.Raise(slotId, state);
}

// The slot changes in the success callback, so a refused purchase leaves it locked and raises the
// shortage event.
void UserEggsManager::OpenSoftSlot(int slotId) {
    if (!InState(slotId, EEggState::LockedSlotSoft)) {
        return;
    }
    UserDataManager::TryToPurchaseSoft(
        GetSlotUnlockPriceSoft(),
        [slotId] {
            PlaySfx(Audio::SfxClipName::EggPurchase);
            ChangeState(slotId, EEggState::BuyEgg);
        },
        [slotId] { NotEnoughCoins(slotId); });
}

void UserEggsManager::BuyEgg(int slotId) {
    if (!InState(slotId, EEggState::BuyEgg)) {
        return;
    }
    // Roll first: coins are taken only for an egg that has a character to hatch into.
    const int rolled = IsNewEggIsAvailable() ? CharacterContainerManager::RollNewCharacter(ECharacterRarity::None) : -1;
    // -1 stands both for no character being available and for a roll that found none; either way
    // no coins are asked for.
    if (rolled == -1) {
        engine::log::Warning("[Eggs] No character left to win: slot {} sells no egg", slotId);
        PlaySfx(Audio::SfxClipName::ButtonInactivePress);
        return;
    }
    // The rolled character itself is not kept, just its rarity. Collect later unlocks a character
    // by the rarity stored with the egg.
    const ECharacterRarity rarity = CharacterContainerManager::GetCharacterData(rolled).Rarity();
    UserDataManager::TryToPurchaseSoft(
        GetEggPrice(slotId),
        [slotId, rarity] {
            PlaySfx(Audio::SfxClipName::EggPurchase);
            PlayVoice({Audio::EVoiceClipName::EggPurchase1, Audio::EVoiceClipName::EggPurchase2});
            const EEggRarity eggRarity = ConfigData::ConfigExt::ToEggRarity(rarity);
            // The record is saved before the state changes, so a listener reacting to InProgress
            // reads this egg's times and not those of the slot's previous one.
            PlayerData::SaveEggOpeningData(
                slotId, EggOpeningData(eggRarity, EggClock::UtcNowTicks(), ConfigManager::EggUnlockConfig().Get(eggRarity), 0));
            ChangeState(slotId, EEggState::InProgress);
            PlayerData::IncreaseBoughtEggsCount(slotId);
            // Asked after ChangeState, so the egg just bought is already counted. If it took the
            // last available character, the other slots learn here that buying is closed.
            if (!IsNewEggIsAvailable()) {
                Slots().onLockBuyNewCharacterEvent.Raise();
            }
        },
        [slotId] { NotEnoughCoins(slotId); });
}

// The skip goes into its own field and the start time stays as it was, so several videos add up.
// The state does not change here even if the skip covers the rest; that takes SetSlotReady. The
// record is saved before the event, so listeners can read the new value.
EggOpeningData UserEggsManager::SpeedUpProgress(int slotId) {
    EggOpeningData data = GetEggOpeningData(slotId);
    data.SkippedTimeInSeconds += ConfigManager::DefaultConfig().SecondsOfReduceTheHatchTimeByAds;
    PlayerData::SaveEggOpeningData(slotId, data);
    Slots().onSlotSpeedUp.Raise(slotId);
    return data;
}

// The clock is not consulted, so the caller decides when the egg is done. Repeated calls do
// nothing, because the slot is no longer InProgress.
void UserEggsManager::SetSlotReady(int slotId) {
    if (InState(slotId, EEggState::InProgress)) {
        ChangeState(slotId, EEggState::Ready);
    }
}

void UserEggsManager::Collect(int slotId) {
    if (!InState(slotId, EEggState::Ready)) {
        return;
    }
    const EggOpeningData data = GetEggOpeningData(slotId);
    // Unlocks before the slot is emptied: if this throws, the slot is still Ready and the egg is
    // not lost.
    CharacterContainerManager::UnlockNewCharacter(ConfigData::ConfigExt::ToCharacterRarity(data.EggRarity));
    ChangeState(slotId, EEggState::BuyEgg);
}

// The cast comes before the division, so fractions of a second are kept. A start later than
// `nowTicks` counts as no waiting, but skipped time still counts: a start 50 s ahead with 600 s
// skipped gives 600.
double UserEggsManager::ElapsedSeconds(const EggOpeningData& data, std::int64_t nowTicks) {
    const double waited = static_cast<double>(nowTicks - data.StartTimeInTicks) / EggClock::kTicksPerSecond;
    return std::max(0.0, waited) + data.SkippedTimeInSeconds;
}

// Reaching the duration exactly is enough: 3000 s waited plus 600 s skipped hatches an egg of 3600
// s.
bool UserEggsManager::IsHatched(const EggOpeningData& data, std::int64_t nowTicks) {
    return ElapsedSeconds(data, nowTicks) >= data.DurationInSeconds;
}
