#pragma once
// The graphics quality level, chosen once before the first frame from the device's figures.

#include "platform/device/device_figures.h"

class QualityLevel {
public:
    QualityLevel() = delete;

    static constexpr int LevelCount = 4;  // Low, Medium, High, Ultra

    struct Choice {
        int level = 0;
        double needed = 0;  // what the screen size asks for
        int rate = 0;       // what the device offers
    };
    // `levelCount`: how many levels are defined.
    static Choice Choose(const platform::device::DeviceFigures& figures, int levelCount);

    // Chooses, applies and logs the level ("QualityLevel: ...").
    static void Apply(const platform::device::DeviceFigures& figures);
    // The level Apply chose for the current App; 0 before.
    static int Current();
};
