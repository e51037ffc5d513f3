#pragma once
// When the game places its local notifications:
//   - egg ready: when an egg is bought, at the time it will be ready, with the slot as the
//     notification's id; moved earlier by a speed-up, withdrawn by a speed-up past ready and when
//     the egg is collected.
//   - come back: startSchedulePeriod after the game goes to the background (its window minimised
//     or left, or the program closed); withdrawn when the game comes back, so at most one waits.
// Main thread only.

#include "game/shared/types.h"

#include <chrono>
#include <optional>

namespace LocalNotifications {

class LocalNotificationsRunner {
public:
    LocalNotificationsRunner() = delete;

    // Seconds from going to the background to the come-back notification (7 days).
    static constexpr int startSchedulePeriod = 604800;
    // The come-back notification's id; egg-ready notifications use the slot ids 0 to 3.
    static constexpr int kComeBackNotificationId = 100;

    // At start-up, once the egg slots are read: starts the scheduler (its file in the data folder),
    // shows what fell due while the game was closed, withdraws a come-back notification still
    // waiting (the player is back), brings the egg-ready ones in line with the slots and hooks the
    // egg slots and the application's pause. Again: no effect.
    static void Start();

    // The pause hook: the game went to the background (true) or came back (false).
    static void ApplicationPaused(bool paused);

private:
    using TimePoint = std::chrono::system_clock::time_point;

    static void ScheduleComeBack();
    static void WithdrawComeBack();
    static void SyncEggReady();
    static void OnSlotChange(int slotId, EEggState state);
    static void OnSlotSpeedUp(int slotId);
    // When the slot's egg will be ready; nothing when it already is.
    static std::optional<TimePoint> ReadyTime(int slotId);
};

}  // namespace LocalNotifications
