#pragma once
// Haptics: one short vibration, when the player has them switched on. `Vibration` is the same call
// as a component, for binding to controls.

#include "engine/core/component.h"

namespace platform::device {
class IVibrator;
}

namespace Audio {

class VibrationsManager {
public:
    VibrationsManager() = delete;

    static void PlayVibration();
    // For the current App; nullptr goes back to the device's own. Tests use it.
    static void SetVibrator(platform::device::IVibrator* vibrator);
};

class Vibration final : public engine::Component {
public:
    void Vibrate() { VibrationsManager::PlayVibration(); }
};

}  // namespace Audio
