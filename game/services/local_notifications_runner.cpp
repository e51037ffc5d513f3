#include "game/services/local_notifications_runner.h"
#include "engine/core/wall_clock.h"

#include "game/meta/egg_clock.h"
#include "game/meta/user_eggs_manager.h"
#include "game/services/push_notification_wrapper.h"

#include "platform/notifications/notifications_manager.h"

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/storage/paths.h"

#include <algorithm>
#include <cmath>

namespace LocalNotifications {

namespace {

using platform::notifications::NotificationsManager;

// The hooks live as long as the App whose scheduler they feed.
struct AppHooks {
    engine::Subscription pause;
    engine::Subscription quit;
    engine::Subscription slotChange;
    engine::Subscription speedUp;
};

// A notification this close to the slot's ready time is the right one.
constexpr auto kReadyTolerance = std::chrono::seconds(2);

// The hooks run inside a purchase, a collect or the engine's pause: a notification that cannot be
// placed (no texts for the language) is logged and must not stop what the player did half-way.
template <typename F>
void Guarded(const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        engine::log::Error("[PN] {} failed: {}", what, e.what());
    }
}

}  // namespace

void LocalNotificationsRunner::Start() {
    engine::App& app = engine::App::Current();
    NotificationsManager::Init({
        .file = engine::Paths::DataDir() / "ScheduledNotifications.json",
        .presenter = platform::notifications::MakeDefaultPresenter("Pocket Trio", app.Options().headless),
    });
    AppHooks& hooks = app.Local<AppHooks>();
    if (hooks.pause.IsActive()) return;
    hooks.pause = app.OnPause().Add([](bool paused) { Guarded("Pause hook", [paused] { ApplicationPaused(paused); }); });
    // A desktop game is closed rather than sent to the background: closing counts as leaving.
    hooks.quit = app.OnQuit().Add([] { Guarded("Quit hook", [] { ApplicationPaused(true); }); });
    hooks.slotChange = UserEggsManager::OnSlotChange().Add(
        [](int slot, EEggState state) { Guarded("Egg-ready notification", [=] { OnSlotChange(slot, state); }); });
    hooks.speedUp = UserEggsManager::OnSlotSpeedUp().Add(
        [](int slot) { Guarded("Egg-ready notification", [slot] { OnSlotSpeedUp(slot); }); });
    Guarded("Notifications at start", [] {
        // What fell due while the game was closed is shown first; only a come-back still waiting is
        // moot now that the player is back.
        NotificationsManager::Scheduler()->DeliverDue();
        WithdrawComeBack();
        SyncEggReady();
        PushNotificationWrapper::CheckLastNotificationIntent();
    });
}

void LocalNotificationsRunner::ApplicationPaused(bool paused) {
    WithdrawComeBack();
    if (paused) {
        ScheduleComeBack();
    } else {
        PushNotificationWrapper::CheckLastNotificationIntent();
    }
}

void LocalNotificationsRunner::ScheduleComeBack() {
    const int pick = engine::Random::RangeInt(0, static_cast<int>(kComeBackNotifications.size()));
    const ENotification type = kComeBackNotifications[static_cast<std::size_t>(pick)];
    const TimePoint time = engine::WallClock::Now() + std::chrono::seconds(startSchedulePeriod);
    if (PushNotificationWrapper::ScheduleNotification(type, time, kComeBackNotificationId)) {
        PushNotificationWrapper::RecordScheduledNotificationID(type, kComeBackNotificationId);
    }
}

void LocalNotificationsRunner::WithdrawComeBack() {
    for (const ENotification type : kComeBackNotifications) {
        const int id = PushNotificationWrapper::ReadScheduledNotificationID(type);
        if (id == -1) continue;
        PushNotificationWrapper::CancelNotification(id);
        PushNotificationWrapper::RecordScheduledNotificationID(type, -1);
    }
}

void LocalNotificationsRunner::SyncEggReady() {
    const auto* scheduler = NotificationsManager::Scheduler();
    if (!scheduler) return;
    const auto pending = scheduler->PendingNotifications();
    for (int slot = 0; slot < UserEggsManager::kSlotCount; ++slot) {
        const EEggState state = UserEggsManager::GetEggSlotState(slot);
        if (state == EEggState::BuyEgg || state == EEggState::LockedSlotSoft) {
            PushNotificationWrapper::CancelNotification(slot);  // left from an egg collected elsewhere
            continue;
        }
        const std::optional<TimePoint> ready = state == EEggState::InProgress ? ReadyTime(slot) : std::nullopt;
        if (!ready) continue;  // a ready egg's note is shown or withdrawn already
        const auto waiting = std::find_if(pending.begin(), pending.end(), [slot](const auto& n) { return n.id == slot; });
        const bool inLine = waiting != pending.end() && waiting->deliveryTime &&
                            std::chrono::abs(*waiting->deliveryTime - *ready) <= kReadyTolerance;
        if (!inLine) PushNotificationWrapper::ScheduleEggReady(*ready, static_cast<std::uint8_t>(slot));
    }
}

void LocalNotificationsRunner::OnSlotChange(int slotId, EEggState state) {
    if (state == EEggState::InProgress) {
        if (const std::optional<TimePoint> ready = ReadyTime(slotId)) {
            PushNotificationWrapper::ScheduleEggReady(*ready, static_cast<std::uint8_t>(slotId));
        }
    } else if (state == EEggState::BuyEgg) {
        PushNotificationWrapper::CancelNotification(slotId);  // collected
    }
}

void LocalNotificationsRunner::OnSlotSpeedUp(int slotId) {
    if (const std::optional<TimePoint> ready = ReadyTime(slotId)) {
        PushNotificationWrapper::ScheduleEggReady(*ready, static_cast<std::uint8_t>(slotId));
    } else {
        PushNotificationWrapper::CancelNotification(slotId);  // ready now, with the player looking at it
    }
}

std::optional<LocalNotificationsRunner::TimePoint> LocalNotificationsRunner::ReadyTime(int slotId) {
    const PlayerSavesResource::EggOpeningData data = UserEggsManager::GetEggOpeningData(slotId);
    // From the egg clock's remaining seconds, so a bot's moved clock does not move the real time.
    const double left = data.DurationInSeconds - UserEggsManager::ElapsedSeconds(data, EggClock::UtcNowTicks());
    if (left <= 0.0) return std::nullopt;
    return engine::WallClock::Now() + std::chrono::seconds(static_cast<std::int64_t>(std::ceil(left)));
}

}  // namespace LocalNotifications
