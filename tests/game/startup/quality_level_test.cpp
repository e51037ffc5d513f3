/*
 * Checks, row by row, which quality level and rate are chosen from a device's figures and the
 * number of levels on offer.
 */
#include "game/startup/quality_level.h"

#include <gtest/gtest.h>

namespace {

TEST(QualityLevel, RateFromTheDeviceAgainstWhatTheScreenNeeds) {
    struct Case {
        const char* name;
        platform::device::DeviceFigures figures;
        int levels;
        int level;
        int rate;
    };
    // The rate does not depend on the number of levels: the strongest device gets 18000 with four
    // and with two, and takes the highest level there is, 3 or 1. Halving the middle device's
    // memory from 512 to 256 halves its rate and drops its level from 2 to 0.
    const Case cases[] = {
        {"strongest device, 720x1280, four levels", {40, 6, 512, {720, 1280}}, 4, 3, 18000},
        {"strongest device, fewer levels", {40, 6, 512, {720, 1280}}, 2, 1, 18000},
        {"weak device", {9, 2, 128, {720, 1280}}, 4, 0, 500},
        {"middle device", {30, 4, 512, {720, 1280}}, 4, 2, 8000},
        {"middle device, less memory", {30, 4, 256, {720, 1280}}, 4, 0, 4000},
        {"memory not reported leaves the rate", {45, 15, 0, {540, 960}}, 4, 3, 9000},
        {"one level only", {45, 15, 0, {540, 960}}, 1, 0, 9000},
    };
    for (const Case& c : cases) {
        const QualityLevel::Choice choice = QualityLevel::Choose(c.figures, c.levels);
        EXPECT_EQ(choice.level, c.level) << c.name;
        EXPECT_EQ(choice.rate, c.rate) << c.name;
    }
}

}  // namespace
