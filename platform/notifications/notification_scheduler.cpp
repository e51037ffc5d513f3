/*
 * Keeps the pending notifications in memory and mirrors them to a JSON file. The constructor loads
 * the file, Schedule and Cancel change the list and save it, and DeliverDue takes out what is due,
 * saves, then hands it to the presenter. The list stays in scheduling order; sorting by time is
 * done on copies or on what was taken out.
 */
#include "platform/notifications/notification_scheduler.h"

#include "engine/core/log.h"
#include "engine/storage/atomic_file.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

namespace platform::notifications {

namespace {

using Json = nlohmann::ordered_json;

// Delivery times are stored as Unix time in milliseconds, UTC.
std::int64_t ToUnixMs(TimePoint time) {
    // The cast cuts off anything below a millisecond: 1999.9 ms is stored as 1999, so after a
    // reload a notification can fall due a fraction of a millisecond earlier.
    return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}
TimePoint FromUnixMs(std::int64_t ms) { return TimePoint(std::chrono::duration_cast<Clock::duration>(std::chrono::milliseconds(ms))); }

Json ToJson(const Notification& n) {
    Json j;
    j["Id"] = n.id ? Json(*n.id) : Json(nullptr);
    j["Title"] = n.title;
    j["Body"] = n.body;
    j["DeliveryTime"] = n.deliveryTime ? Json(ToUnixMs(*n.deliveryTime)) : Json(nullptr);
    j["SmallIcon"] = n.smallIcon;
    j["LargeIcon"] = n.largeIcon;
    return j;
}

// Throws on a field of the wrong kind, so one bad entry marks the file as damaged.
Notification FromJson(const Json& j) {
    Notification n;
    // `at` throws when the key is absent, so a missing id or time must be written as null, as
    // ToJson does. The two icons may be absent and then read as empty.
    if (!j.at("Id").is_null()) n.id = j.at("Id").get<int>();
    n.title = j.at("Title").get<std::string>();
    n.body = j.at("Body").get<std::string>();
    if (!j.at("DeliveryTime").is_null()) n.deliveryTime = FromUnixMs(j.at("DeliveryTime").get<std::int64_t>());
    n.smallIcon = j.value("SmallIcon", "");
    n.largeIcon = j.value("LargeIcon", "");
    return n;
}

// A delivery time equal to `now` is already due.
bool IsDue(const Notification& n, TimePoint now) { return !n.deliveryTime || *n.deliveryTime <= now; }

// Soonest first; one without a time (shown at once) before any with one.
template <class Entry>
bool EarlierFirst(const Entry& a, const Entry& b) {
    return a.deliveryTime.value_or(TimePoint::min()) < b.deliveryTime.value_or(TimePoint::min());
}

}  // namespace

NotificationScheduler::NotificationScheduler(NotificationSchedulerOptions options) : _options(std::move(options)) {
    // The other methods use the presenter without a null check, so it is filled in here.
    if (!_options.presenter) _options.presenter = std::make_shared<LogPresenter>();
    Load();
}

TimePoint NotificationScheduler::Now() const { return _options.clock ? _options.clock() : Clock::now(); }

void NotificationScheduler::Load() {
    std::optional<std::string> bytes;
    try {
        bytes = engine::ReadFile(_options.file);
        if (!bytes) return;
        const Json document = Json::parse(*bytes);
        std::vector<Notification> read;
        // Entries are gathered aside and taken over only when all of them were read: one bad entry
        // among three drops all three.
        for (const Json& entry : document.at("Notifications")) read.push_back(FromJson(entry));
        _pending = std::move(read);
    } catch (const std::exception& e) {
        engine::log::Error("[Notifications] {} is damaged ({}): starting with no scheduled notifications",
                           _options.file.string(), e.what());
        std::error_code error;
        // Moving the file aside keeps the next Save from overwriting the damaged data. With the
        // error code a failed rename does not throw out of the constructor.
        std::filesystem::rename(_options.file, _options.file.string() + ".corrupt", error);
        _pending.clear();
    }
}

void NotificationScheduler::Save() const {
    Json list = Json::array();
    for (const Notification& n : _pending) list.push_back(ToJson(n));
    Json document;
    document["Notifications"] = std::move(list);
    try {
        // The dump is inside the try as well, because it throws on text that is not valid UTF-8.
        engine::WriteFileAtomic(_options.file, document.dump(2));
    } catch (const std::exception& e) {
        engine::log::Error("[Notifications] Scheduled notifications not saved: {}", e.what());
    }
}

std::optional<Notification> NotificationScheduler::CreateNotification() const {
    // With the default limit of 64, a blank is given at 63 pending and refused at 64. Nothing is
    // reserved: the count grows only in Schedule.
    if (_pending.size() >= _options.maxPending) {
        engine::log::Warning("[Notifications] {} notifications are already scheduled: no more", _pending.size());
        return std::nullopt;
    }
    return Notification{};
}

void NotificationScheduler::Schedule(Notification notification) {
    if (notification.id) Cancel(*notification.id);  // no save in between: Save below covers both
    _pending.push_back(std::move(notification));
    Save();
}

bool NotificationScheduler::Cancel(int id) {
    // An empty id never equals a number, so notifications without an id cannot be cancelled this
    // way.
    const auto removed = std::erase_if(_pending, [id](const Notification& n) { return n.id == id; });
    if (removed > 0) Save();
    return removed > 0;
}

std::vector<PendingNotification> NotificationScheduler::PendingNotifications() const {
    std::vector<PendingNotification> list;
    for (const Notification& n : _pending) list.push_back({n.id, n.deliveryTime, true});
    // Entries with equal times keep their scheduling order.
    std::stable_sort(list.begin(), list.end(), EarlierFirst<PendingNotification>);
    return list;
}

std::optional<NotificationIntent> NotificationScheduler::LastNotificationIntent() const {
    if (const std::optional<int> id = _options.presenter->LastActivatedId()) return NotificationIntent{*id};
    return std::nullopt;
}

std::size_t NotificationScheduler::DeliverDue() {
    // One reading of the clock serves the whole pass, so the check and the split below agree on
    // what is due.
    const TimePoint now = Now();
    // Runs every frame, so the usual case of nothing due must not rewrite the file.
    if (std::none_of(_pending.begin(), _pending.end(), [now](const Notification& n) { return IsDue(n, now); })) {
        return 0;
    }
    // Moves the due ones to the tail. At time 20, A(10), B(no time), C(30) become C | A, B; C
    // stays pending and the sort below shows B before A.
    const auto split = std::stable_partition(_pending.begin(), _pending.end(),
                                             [now](const Notification& n) { return !IsDue(n, now); });
    std::vector<Notification> due(std::make_move_iterator(split), std::make_move_iterator(_pending.end()));
    _pending.erase(split, _pending.end());
    // Out of the file first: a crash between the two loses a notification rather than showing it twice.
    Save();
    std::stable_sort(due.begin(), due.end(), EarlierFirst<Notification>);
    for (const Notification& n : due) _options.presenter->Present(n);
    return due.size();
}

}  // namespace platform::notifications
