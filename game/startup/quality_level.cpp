/*
 * Scores the device's shader level, processor count and video memory as a rate, weighs it against
 * the screen's pixel count, and keeps the resulting level per App for Current to read.
 */
#include "game/startup/quality_level.h"

#include "engine/core/app.h"
#include "engine/core/log.h"

namespace {
struct ChosenQuality {
    int level = 0;
};
}  // namespace

int QualityLevel::Current() { return engine::App::Current().Local<ChosenQuality>().level; }

QualityLevel::Choice QualityLevel::Choose(const platform::device::DeviceFigures& f, int levelCount) {
    int rate = f.shaderLevel < 10 ? 1000 : f.shaderLevel < 20 ? 1300 : f.shaderLevel < 40 ? 2000 : 3000;
    if (f.processorCount >= 6) {
        rate *= 3;
    } else if (f.processorCount >= 3) {
        rate *= 2;
    }
    // A driver that reports no video memory leaves the rate as it is.
    if (f.graphicsMemoryMb > 0 && f.graphicsMemoryMb <= 128) {
        rate /= 2;
    } else if (f.graphicsMemoryMb >= 512) {
        rate *= 2;
    }
    const double needed = (static_cast<double>(f.screen.x) * f.screen.y + 120000.0) * 0.00003;
    constexpr float kThresholds[] = {5.0f, 140.0f, 150.0f, 320.0f};
    int level = 0;
    // Climbs while the rate beats the next threshold, stopping at the first miss; the 3 keeps the
    // index inside the table. A 1920x1080 screen needs 65.8, so a rate of 12000 passes 140 (9213)
    // and 150 (9871), fails 320 (21059) and gives level 2.
    while (level < levelCount - 1 && level < 3 && needed * kThresholds[level + 1] < rate) {
        ++level;
    }
    return {level, needed, rate};
}

void QualityLevel::Apply(const platform::device::DeviceFigures& f) {
    const Choice c = Choose(f, LevelCount);
    engine::App::Current().Local<ChosenQuality>().level = c.level;
    engine::log::Info("QualityLevel: {} TrueRes: {} Rate: {} \n ShaderLevel: {} \n VRam: {}\n CPUs: {}", c.level, c.needed,
                      c.rate, f.shaderLevel, f.graphicsMemoryMb, f.processorCount);
}
