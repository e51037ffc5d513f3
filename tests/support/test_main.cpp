// Every test binary runs headless, whether started by ctest or by hand: GL through EGL offscreen,
// OpenAL and SDL audio on their silent drivers, llvmpipe on two threads. A variable already set
// by the caller wins, so a developer can still point a run at a real display.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::setenv("LP_NUM_THREADS", "2", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
