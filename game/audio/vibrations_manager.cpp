#include "game/audio/vibrations_manager.h"

#include "engine/core/app.h"
#include "game/saves/player_data.h"
#include "platform/device/vibration.h"

namespace Audio {
namespace {

// The App's stand-in for the device's vibrator (tests); the device's own when null.
struct VibratorOverride {
    platform::device::IVibrator* vibrator = nullptr;
};

platform::device::IVibrator*& Override() { return engine::App::Current().Local<VibratorOverride>().vibrator; }

}  // namespace

void VibrationsManager::PlayVibration() {
    if (!PlayerSavesResource::PlayerData::EnabledVibrations()) {
        return;
    }
    platform::device::IVibrator* vibrator = Override();
    (vibrator != nullptr ? *vibrator : platform::device::DefaultVibrator()).Vibrate();
}

void VibrationsManager::SetVibrator(platform::device::IVibrator* vibrator) { Override() = vibrator; }

}  // namespace Audio
