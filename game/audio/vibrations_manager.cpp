/*
 * Reads the player's preference on each call, then vibrates through the injected device or the
 * platform default.
 */
#include "game/audio/vibrations_manager.h"

#include "game/saves/user_preference_saves_manager.h"
#include "platform/device/vibration.h"

namespace Audio {
namespace {

platform::device::IVibrator* g_vibrator = nullptr;  // set by SetVibrator; the device's own when null

}  // namespace

void VibrationsManager::PlayVibration() {
    if (!PlayerSavesResource::UserPreferenceSavesManager::EnabledVibrations()) {
        return;
    }
    (g_vibrator != nullptr ? *g_vibrator : platform::device::DefaultVibrator()).Vibrate();
}

// The pointer is borrowed: it must stay valid until it is replaced or reset.
void VibrationsManager::SetVibrator(platform::device::IVibrator* vibrator) { g_vibrator = vibrator; }

}  // namespace Audio
