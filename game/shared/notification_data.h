#pragma once
// The kinds of local notification and their texts. Each kind has a title and a body per
// language, authored in "Notification/{Language}/{Kind}.json":
//   { "_title": "Your egg is ready!", "_body": "Something is wiggling in there. ..." }
// Five variants of each message, so that repeated notifications do not read the same.

#include <nlohmann/json.hpp>

#include <array>
#include <string>
#include <string_view>

namespace LocalNotifications {

enum class ENotification : int {
    None = 0,
    EggReady1 = 1,
    EggReady2 = 2,
    EggReady3 = 3,
    EggReady4 = 4,
    EggReady5 = 5,
    ComeBack1 = 6,
    ComeBack2 = 7,
    ComeBack3 = 8,
    ComeBack4 = 9,
    ComeBack5 = 10,
};

inline constexpr std::array kEggReadyNotifications{ENotification::EggReady1, ENotification::EggReady2, ENotification::EggReady3,
                                                   ENotification::EggReady4, ENotification::EggReady5};
inline constexpr std::array kComeBackNotifications{ENotification::ComeBack1, ENotification::ComeBack2, ENotification::ComeBack3,
                                                   ENotification::ComeBack4, ENotification::ComeBack5};

// The value's name, as it appears in resource paths and preference keys; "Unknown" outside the
// enumeration.
std::string_view ToString(ENotification notification);

class NotificationData {
public:
    NotificationData() = default;
    NotificationData(std::string title, std::string body) : _title(std::move(title)), _body(std::move(body)) {}
    // Throws std::runtime_error naming the field that is missing or not a string.
    static NotificationData FromJson(const nlohmann::ordered_json& asset);

    const std::string& Title() const { return _title; }
    const std::string& Body() const { return _body; }

private:
    std::string _title;
    std::string _body;
};

}  // namespace LocalNotifications
