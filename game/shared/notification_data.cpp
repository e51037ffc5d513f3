/*
 * Turns notification kinds into the names used in paths, and a parsed JSON asset into a title and
 * body, refusing an asset that lacks either.
 */
#include "game/shared/notification_data.h"

#include <fmt/format.h>

#include <stdexcept>

namespace LocalNotifications {

std::string_view ToString(ENotification notification) {
    switch (notification) {
        case ENotification::None: return "None";
        case ENotification::EggReady1: return "EggReady1";
        case ENotification::EggReady2: return "EggReady2";
        case ENotification::EggReady3: return "EggReady3";
        case ENotification::EggReady4: return "EggReady4";
        case ENotification::EggReady5: return "EggReady5";
        case ENotification::ComeBack1: return "ComeBack1";
        case ENotification::ComeBack2: return "ComeBack2";
        case ENotification::ComeBack3: return "ComeBack3";
        case ENotification::ComeBack4: return "ComeBack4";
        case ENotification::ComeBack5: return "ComeBack5";
    }
    // Reached only by a number cast to the enumeration, such as 11. A new kind needs its own case
    // above, or ResourcesLoader refuses it.
    return "Unknown";
}

NotificationData NotificationData::FromJson(const nlohmann::ordered_json& asset) {
    auto text = [&asset](const char* field) {
        // An asset that is not an object, say an array, is treated like a missing field. An empty
        // string is accepted.
        const auto it = asset.is_object() ? asset.find(field) : asset.end();
        if (it == asset.end() || !it->is_string()) {
            throw std::runtime_error(fmt::format("Notification text has no string '{}'", field));
        }
        return it->get<std::string>();
    };
    return NotificationData(text("_title"), text("_body"));
}

}  // namespace LocalNotifications
