// The scheduler's file across program runs (what fell due while closed is shown once), a damaged
// file, and where notifications go without a desktop notification service.
#include "platform/notifications/desktop_presenter.h"
#include "platform/notifications/notification_scheduler.h"

#include "engine/core/log.h"
#include "engine/storage/atomic_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace platform::notifications;
using namespace std::chrono_literals;

// Writes down the title of each notification it is given.
class RecordingPresenter final : public NotificationPresenter {
public:
    // Titles are kept in the order of delivery, so a test can compare the whole list and catch a
    // repeated or missing one.
    void Present(const Notification& n) override { shown.push_back(n.title); }
    std::vector<std::string> shown;
};

// Gives each test an empty folder, a clock it moves by hand and one presenter. Schedulers made by
// Run() share all three, so a second call acts as a restart of the program.
class NotificationSchedulerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        // Two random numbers make it unlikely that test processes running side by side pick the
        // same folder.
        _dir = std::filesystem::temp_directory_path() / ("pt-notify-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(_dir);
    }
    void TearDown() override {
        std::error_code ec;
        // The overload with an error code does not throw on a file system error, so a failed
        // clean-up does not fail the test.
        std::filesystem::remove_all(_dir, ec);
    }
    // One run of the program: a scheduler on the same file, reading the shared clock.
    NotificationScheduler Run() {
        // The clock reads the fixture's time at each call, so changing it also affects a scheduler
        // that already exists. The presenter is shared, so its list grows across runs.
        return NotificationScheduler({.file = File(), .presenter = presenter, .clock = [this] { return now; }});
    }
    std::filesystem::path File() const { return _dir / "ScheduledNotifications.json"; }
    static Notification Note(int id, std::string title, TimePoint at) {
        return Notification{.id = id, .title = std::move(title), .body = "b", .deliveryTime = at};
    }

    std::filesystem::path _dir;
    std::shared_ptr<RecordingPresenter> presenter = std::make_shared<RecordingPresenter>();
    // A fixed moment, 20000 days after the clock's epoch. Tests add to it instead of sleeping.
    TimePoint now = TimePoint(std::chrono::hours(24 * 20000));
};

TEST_F(NotificationSchedulerTest, WhatFellDueWhileClosedIsShownOnceAtTheNextStart) {
    const TimePoint start = now;
    {
        NotificationScheduler first = Run();
        first.Schedule(Note(2, "egg", start + 10min));
        first.Schedule(Note(100, "later", start + 7 * 24h));
        first.Schedule(Note(3, "gone", start + 5min));
        EXPECT_TRUE(first.Cancel(3));
        // At the start time the nearest one left is still 10 minutes away.
        EXPECT_EQ(first.DeliverDue(), 0u);
    }
    now = start + 1h;  // the game was closed meanwhile
    {
        NotificationScheduler second = Run();
        // One hour on, "egg" is 50 minutes overdue, "later" has days to go and "gone" was
        // cancelled, which leaves exactly one.
        EXPECT_EQ(second.DeliverDue(), 1u);
        EXPECT_EQ(second.DeliverDue(), 0u);
        // Stops the test here if the list is empty, since the next line reads its first element.
        ASSERT_EQ(second.PendingNotifications().size(), 1u);
        EXPECT_EQ(second.PendingNotifications()[0].id, 100);
    }
    // A third scheduler knows only what the file holds, so this checks the file and not the memory
    // of the second.
    EXPECT_EQ(Run().DeliverDue(), 0u) << "a delivered notification left the file";
    EXPECT_EQ(presenter->shown, (std::vector<std::string>{"egg"}));
}

TEST_F(NotificationSchedulerTest, ASameIdReplacesTheWaitingOne) {
    NotificationScheduler scheduler = Run();
    scheduler.Schedule(Note(2, "old", now + 1h));
    scheduler.Schedule(Note(2, "new", now + 2h));
    now += 3h;
    // After 3 hours both the old time (1 h) and the new one (2 h) have passed, so two entries
    // would give 2. The first scheduler is still alive, so the change must have reached the file
    // when it was scheduled.
    EXPECT_EQ(Run().DeliverDue(), 1u);
    EXPECT_EQ(presenter->shown, (std::vector<std::string>{"new"}));
}

TEST_F(NotificationSchedulerTest, ADamagedFileIsReportedSetAsideAndReplaced) {
    // Three kinds of damage: text cut off in the middle, valid JSON with a word where the id
    // should be a number, and valid JSON whose top level is an array.
    for (const std::string& damaged : {std::string("{\"Notifications\": [ {\"Id\": 1, \"Ti"),
                                      std::string(R"({"Notifications": [{"Id": "two", "Title": "t", "Body": "b", "DeliveryTime": 0}]})"),
                                      std::string("[]")}) {
        SCOPED_TRACE(damaged);
        engine::WriteFileAtomic(File(), damaged);
        // Must exist before the scheduler, which reads the file and reports the damage while it is
        // constructed.
        engine::log::Capture log;
        NotificationScheduler scheduler = Run();
        EXPECT_EQ(log.Count("is damaged", engine::log::Level::Error), 1u);
        EXPECT_TRUE(scheduler.PendingNotifications().empty());
        // The damaged bytes are kept unchanged. Later passes also show that an older .corrupt file
        // is replaced, as only the main file is removed between them.
        EXPECT_EQ(engine::ReadFile(File().string() + ".corrupt"), damaged);

        scheduler.Schedule(Note(1, "fresh", now + 1h));
        EXPECT_EQ(Run().PendingNotifications().size(), 1u) << "the new file reads back";
        std::filesystem::remove(File());
    }
}

// Sets an environment variable for one scope, or removes it (nullptr).
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : _name(name) {
        // The old value is copied at once, because changing the environment may invalidate the
        // pointer from getenv.
        if (const char* old = std::getenv(name)) _old = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    // An empty optional means the variable was not set and is removed again. One that was set to
    // an empty string gets that back.
    ~ScopedEnv() { _old ? ::setenv(_name, _old->c_str(), 1) : ::unsetenv(_name); }

private:
    // Only the pointer is kept, so the name must outlive the object, as a string literal does.
    const char* _name;
    std::optional<std::string> _old;
};

TEST(NotificationPresenterTest, WithoutASessionBusOrHeadlessANotificationIsALogLine) {
    struct Case {
        const char* name;
        bool noBus;
        bool headless;
    };
    for (const Case c : {Case{"no bus", true, false}, Case{"headless", false, true}}) {
        SCOPED_TRACE(c.name);
        // The headless case has a bus address set, so a missing variable cannot be what rules out
        // the desktop presenter there.
        const ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", c.noBus ? nullptr : "unix:path=/nonexistent/bus");
        // A session bus can also be found through this folder, so it is removed too.
        const ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
        engine::log::Capture log;
        const auto presenter = MakeDefaultPresenter("Pocket Trio", c.headless);
        EXPECT_EQ(dynamic_cast<DesktopPresenter*>(presenter.get()), nullptr);
        presenter->Present(Notification{.id = 1, .title = "Your egg is ready!", .body = "Come and see"});
        EXPECT_EQ(log.Count("[Notifications] Your egg is ready!: Come and see", engine::log::Level::Info), 1u);
    }
}

// Run for real under `dbus-run-session` (see tests/CMakeLists.txt): a bus with no notification
// service on it still gives a log line rather than losing the notification.
TEST(NotificationPresenterTest, ASessionBusWithoutANotificationServiceFallsBackToTheLog) {
    if (!SessionBusAvailable()) GTEST_SKIP() << "no session bus";
    engine::log::Capture log;
    const auto presenter = MakeDefaultPresenter("Pocket Trio", false);
    auto* desktop = dynamic_cast<DesktopPresenter*>(presenter.get());
    // The cast gives null for any other presenter, and the next line uses the pointer.
    ASSERT_NE(desktop, nullptr);
    // A running service would take the notification, and no log line would follow.
    if (desktop->ServiceAnswered()) GTEST_SKIP() << "a notification service is running on this bus";
    presenter->Present(Notification{.id = 1, .title = "Time to hop back in", .body = "Come back"});
    // The worker writes it.
    for (int i = 0; i < 200 && !log.Contains("Time to hop back in"); ++i) std::this_thread::sleep_for(10ms);
    // The loop above waits about 2 s at most and ends quietly, so a line that never came shows up
    // here as a count of 0.
    EXPECT_EQ(log.Count("[Notifications] Time to hop back in: Come back", engine::log::Level::Info), 1u);
}

}  // namespace
