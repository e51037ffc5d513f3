#pragma once
// The four egg slots: their states, every transition between them, the hatching records and the
// prices. Each change is saved at once and then announced. Main thread only; the slots and the
// events are the current App's.

#include "game/saves/save_records.h"
#include "game/shared/types.h"

#include "engine/core/event.h"

#include <cstdint>
#include <vector>

class UserEggsManager {
public:
    UserEggsManager() = delete;

    static constexpr int kSlotCount = 4;

    static engine::Event<int, EEggState>& OnSlotChange();
    static engine::Event<>& OnLockBuyNewCharacterEvent();
    // A speed-up moved the slot's ready time (its state changes only when the panel sees it hatched).
    static engine::Event<int>& OnSlotSpeedUp();
    // An egg or a slot unlock was asked for with fewer coins than its price (nothing changed).
    static engine::Event<int>& OnNotEnoughCoins();

    // Reads the slot states from the save; a list that is not four long is made four long (missing
    // slots empty) with a warning.
    static void Initialise();

    // std::out_of_range "Slot {0} is missing".
    static EEggState GetEggSlotState(int slotId);
    // The slot's hatching record; a record that cannot be read is logged and reads as ready now.
    static PlayerSavesResource::EggOpeningData GetEggOpeningData(int slotId);
    static std::int32_t GetEggPrice(int slotId);
    static std::int32_t GetSlotUnlockPriceSoft();
    static bool IsNewEggIsAvailable();
    static int CalculateSlotsInProgress();

    static void OpenSoftSlot(int slotId);
    static void BuyEgg(int slotId);
    static PlayerSavesResource::EggOpeningData SpeedUpProgress(int slotId);
    static void SetSlotReady(int slotId);
    static void Collect(int slotId);

    // Seconds of hatching done by `nowTicks`, counting the skipped time; a clock reading before
    // the purchase counts as no waiting yet.
    static double ElapsedSeconds(const PlayerSavesResource::EggOpeningData& data, std::int64_t nowTicks);
    static bool IsHatched(const PlayerSavesResource::EggOpeningData& data, std::int64_t nowTicks);

private:
    static void ChangeState(int slotId, EEggState state);
    static bool InState(int slotId, EEggState state);
    static void KeepClockForward();
};
