// Local notifications from the game's side: the ids kept in the preference store, the egg-ready
// notification of a slot, when the egg slots and the application's pause place and withdraw them,
// and one that fell due while the game was closed.
#include "game/meta/meta_test_support.h"

#include "game/localisation/localization_manager.h"
#include "game/services/local_notifications_runner.h"
#include "game/services/push_notification_wrapper.h"
#include "game/shared/resources_loader.h"

#include "platform/notifications/notifications_manager.h"

#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace {

using LocalNotifications::ENotification;
using LocalNotifications::LocalNotificationsRunner;
using LocalNotifications::PushNotificationWrapper;
using platform::notifications::Notification;
using platform::notifications::NotificationsManager;
using platform::notifications::TimePoint;
using PlayerSavesResource::EggOpeningData;
using namespace std::chrono_literals;

// The tests run the game's notification code against a presenter that keeps what it is shown
// instead of displaying it. Launch and Close imitate separate runs of the program: the app is
// rebuilt, while the data folder, the save and the presenter live on in the fixture. Buying an
// egg, pausing the app or starting up places entries in the scheduler, which the tests look up by
// id. Running frames passes due entries to the presenter. The ids recorded in the preference store
// are checked beside the scheduler, since both have to agree on what is placed.
class RecordingPresenter final : public platform::notifications::NotificationPresenter {
public:
    void Present(const Notification& n) override { shown.push_back(n); }
    std::vector<Notification> shown;
};

// Each Launch is one run of the program on the same data folder and save; Close quits it.
class LocalNotificationsTest : public TempDataDir {
protected:
    // A test may already have closed its app, hence the check. A running one is closed before the
    // base teardown.
    void TearDown() override {
        if (app) Close();
        TempDataDir::TearDown();
    }
    // The stores are opened before the managers that read them, and the runner starts last because
    // its start-up already places notifications for eggs in progress. A second Launch reads the
    // same save and folder, which is how state passes from one run to the next.
    void Launch(ELanguage language = ELanguage::Spanish) {
        app.emplace(engine::AppOptions{.headless = true, .seed = 7});
        engine::Prefs::Open(_dir / "prefs.json");
        PlayerSavesResource::PlayerData::Initialise(saves);
        Localisation::LocalizationManager::SetLanguage(language);
        CharacterContainerManager::Initialise(Roster("CCRL"));
        UserEggsManager::Initialise();
        // The running manager is kept: the runner's start-up finds it and uses this presenter.
        NotificationsManager::Init({.file = engine::Paths::DataDir() / "ScheduledNotifications.json", .presenter = presenter});
        LocalNotificationsRunner::Start();
    }
    // Quit is requested first so that Run can carry it out and return. Resetting the optional then
    // marks the app as closed for TearDown.
    void Close() {
        app->Quit();
        app->Run();
        app.reset();
    }
    // Gives the delivery time of the pending entry with this id, or nullopt when there is none, so
    // one lookup serves to test both placement and withdrawal.
    static std::optional<TimePoint> PendingAt(int id) {
        for (const auto& n : NotificationsManager::Scheduler()->PendingNotifications()) {
            if (n.id == id) return n.deliveryTime;
        }
        return std::nullopt;
    }
    // Sets the balance to an exact amount by adding the difference: with 30 coins held,
    // Coins(100000) adds 99970.
    void Coins(int coins) {
        // Through the owner, which keeps the balance it has read.
        PlayerSavesResource::UserDataManager::AddCoin(coins - PlayerSavesResource::UserDataManager::CurrencyCount());
    }

    std::optional<engine::App> app;
    std::shared_ptr<MemorySaves> saves = std::make_shared<MemorySaves>();
    // Shared by successive launches, so its list grows over a whole test and a repeated
    // notification would show up as a second entry.
    std::shared_ptr<RecordingPresenter> presenter = std::make_shared<RecordingPresenter>();
};

TEST_F(LocalNotificationsTest, RecordingNoIdOrMinusOneDeletesTheKey) {
    Launch();
    for (const std::optional<int> none : {std::optional<int>(), std::optional<int>(-1)}) {
        // An id is recorded before each attempt, so that the deletion has a key to remove in both
        // cases.
        PushNotificationWrapper::RecordScheduledNotificationID(ENotification::ComeBack2, 5);
        EXPECT_EQ(engine::Prefs::GetInt("notificationType_ComeBack2"), 5);
        PushNotificationWrapper::RecordScheduledNotificationID(ENotification::ComeBack2, none);
        EXPECT_FALSE(engine::Prefs::HasKey("notificationType_ComeBack2"));
        // With the key gone, reading falls back to -1, the same value that asks for deletion.
        EXPECT_EQ(PushNotificationWrapper::ReadScheduledNotificationID(ENotification::ComeBack2), -1);
    }
}

TEST_F(LocalNotificationsTest, EggReadyForSlotTwoHasIdTwoAndOneOfTheFiveTextsOfTheLanguage) {
    Launch(ELanguage::Spanish);
    engine::log::Capture log;
    // The time is already a second past, so the notification is due at once and the single frame
    // below is enough to show it.
    ASSERT_TRUE(PushNotificationWrapper::ScheduleEggReady(std::chrono::system_clock::now() - 1s, 2));
    EXPECT_TRUE(log.Contains("[PN] \nID: 2 Time: ")) << "the pending list, as one entry";
    EXPECT_TRUE(log.Contains("Scheduled: True"));
    app->Frame();
    ASSERT_EQ(presenter->shown.size(), 1u);
    const Notification& n = presenter->shown[0];
    EXPECT_EQ(n.id, 2);
    EXPECT_EQ(n.smallIcon, "icon_0");
    EXPECT_EQ(n.largeIcon, "icon_1");
    // The kind is picked by the scheduling code, so a match with one of the listed kinds is
    // accepted. Title and body must come from the same kind.
    const bool eggText = std::any_of(LocalNotifications::kEggReadyNotifications.begin(),
                                     LocalNotifications::kEggReadyNotifications.end(), [&n](ENotification kind) {
                                         const auto text = ResourcesLoader::GetNotificationData(kind, ELanguage::Spanish);
                                         return text.Title() == n.title && text.Body() == n.body;
                                     });
    EXPECT_TRUE(eggText) << n.title << " / " << n.body;
}

TEST_F(LocalNotificationsTest, ABoughtEggIsAnnouncedAtItsReadyTimeAndCollectingOrSpeedingUpPastReadyWithdrawsIt) {
    struct Case {
        const char* name;
        std::function<void(int slot)> finish;
    };
    const Case cases[] = {
        {"collected",
         [](int slot) {
             // Moves only the game's egg clock, by 48 hours; the system clock, which the
             // notification times use, stays where it is.
             EggClock::SetOffsetSeconds(48 * 3600);  // hatched meanwhile
             UserEggsManager::SetSlotReady(slot);
             UserEggsManager::Collect(slot);
             EXPECT_EQ(UserEggsManager::GetEggSlotState(slot), EEggState::BuyEgg);
         }},
        {"sped up past ready",
         [](int slot) {
             // Each step shortens the wait, and the loop ends once the egg counts as hatched. The
             // limit of 100 steps keeps the test from hanging if that never happens, in which case
             // the pending check afterwards decides.
             for (int i = 0;
                  i < 100 && !UserEggsManager::IsHatched(UserEggsManager::GetEggOpeningData(slot), EggClock::UtcNowTicks());
                  ++i) {
                 UserEggsManager::SpeedUpProgress(slot);
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new save for each case, so slot 2 is free to buy again and nothing is carried over
        // from the case before.
        saves = std::make_shared<MemorySaves>();
        Launch();
        Coins(100000);
        // Taken before the purchase, so the expected time can be slightly early. The two seconds
        // of tolerance cover the time the purchase takes.
        const auto bought = std::chrono::system_clock::now();
        UserEggsManager::BuyEgg(2);
        ASSERT_EQ(UserEggsManager::GetEggSlotState(2), EEggState::InProgress);
        const auto duration = std::chrono::seconds(saves->Record(2).DurationInSeconds);
        const std::optional<TimePoint> at = PendingAt(2);
        ASSERT_TRUE(at);
        EXPECT_LE(std::chrono::abs(*at - (bought + duration)), 2s);

        c.finish(2);
        // Nothing may be left pending under the slot's id, whichever way the egg was finished.
        EXPECT_FALSE(PendingAt(2));
        Close();
    }
}

TEST_F(LocalNotificationsTest, NoTextsForTheLanguageDoNotStopAPurchase) {
    Launch(ELanguage::Ukrainian);
    Coins(100000);
    engine::log::Capture log;
    UserEggsManager::BuyEgg(2);
    EXPECT_EQ(saves->bought[2], 1) << "the purchase ran to its end";
    // The searched text stops before the number of the kind, so it matches whichever egg-ready
    // text was picked. One error shows that the failed lookup was reported and not repeated.
    EXPECT_EQ(log.Count("Notification Ukrainian/EggReady", engine::log::Level::Error), 1u);
}

TEST_F(LocalNotificationsTest, LeavingTheWindowPlacesOneComeBackAWeekAheadAndReturningWithdrawsIt) {
    Launch();
    const auto left = std::chrono::system_clock::now();
    app->SetApplicationPaused(true);
    const std::optional<TimePoint> at = PendingAt(LocalNotificationsRunner::kComeBackNotificationId);
    ASSERT_TRUE(at);
    EXPECT_LE(std::chrono::abs(*at - (left + std::chrono::seconds(LocalNotificationsRunner::startSchedulePeriod))), 2s);
    // Counts the come-back kinds with a recorded id. Exactly one may have it, since the kinds are
    // alternative texts for one notification.
    const auto recorded =
        std::count_if(LocalNotifications::kComeBackNotifications.begin(), LocalNotifications::kComeBackNotifications.end(),
                      [](ENotification kind) { return PushNotificationWrapper::ReadScheduledNotificationID(kind) != -1; });
    EXPECT_EQ(recorded, 1);

    app->SetApplicationPaused(false);
    EXPECT_FALSE(PendingAt(LocalNotificationsRunner::kComeBackNotificationId));
    // All the kinds are checked, because the test does not know which one the pause had recorded.
    for (const ENotification kind : LocalNotifications::kComeBackNotifications) {
        EXPECT_EQ(PushNotificationWrapper::ReadScheduledNotificationID(kind), -1);
    }
}

TEST_F(LocalNotificationsTest, AFullSchedulerCreatesNothingAndNothingIsRecorded) {
    Launch();
    auto* scheduler = NotificationsManager::Scheduler();
    // The loop fills the scheduler until it refuses to create another entry, so the test needs no
    // knowledge of its capacity. Ids from 1000 up stay clear of slot id 2, and delivery a day
    // ahead keeps the entries pending throughout.
    for (int id = 1000; scheduler->CreateNotification(); ++id) {
        scheduler->Schedule(Notification{.id = id, .deliveryTime = std::chrono::system_clock::now() + 24h});
    }
    const auto full = scheduler->PendingNotifications().size();
    EXPECT_FALSE(PushNotificationWrapper::ScheduleEggReady(std::chrono::system_clock::now() + 1h, 2));
    app->SetApplicationPaused(true);
    // An unchanged size shows that the pause neither squeezed in its own entry nor pushed out
    // another.
    EXPECT_EQ(scheduler->PendingNotifications().size(), full);
    for (const ENotification kind : LocalNotifications::kComeBackNotifications) {
        EXPECT_EQ(PushNotificationWrapper::ReadScheduledNotificationID(kind), -1);
    }
}

TEST_F(LocalNotificationsTest, AnEggThatHatchedWhileTheGameWasClosedIsAnnouncedOnceAtTheNextStart) {
    // An egg a moment from hatching when the game closes.
    saves->states[3] = EEggState::InProgress;
    // The egg was started 9 seconds ago and takes 10, so it has about one second left when the
    // game launches.
    saves->records[3] =
        EggOpeningData(EEggRarity::Bronze, EggClock::UtcNowTicks() - 9 * EggClock::kTicksPerSecond, 10, 0).ToString();
    Launch();
    ASSERT_TRUE(PendingAt(3)) << "start-up placed the slot's notification";
    Close();
    EXPECT_TRUE(presenter->shown.empty());

    // Longer than the second that was left, so the egg is due before the next launch.
    std::this_thread::sleep_for(1100ms);
    Launch();
    app->RunFrames(3);
    ASSERT_EQ(presenter->shown.size(), 1u);
    EXPECT_EQ(presenter->shown[0].id, 3);
    Close();

    Launch();
    app->RunFrames(3);
    // The presenter has lived through all three runs, so a count still at one means that the last
    // run added nothing.
    EXPECT_EQ(presenter->shown.size(), 1u) << "shown once, then gone from the file";
}

}  // namespace
