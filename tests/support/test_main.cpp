// Every test binary runs headless, whether started by ctest or by hand: GL through EGL offscreen,
// OpenAL and SDL audio on their silent drivers, llvmpipe on two threads (none under sanitizers).
// A variable already set by the caller wins, so a developer can still point a run at a real
// display.
#include <gtest/gtest.h>

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>

// Mesa's drivers keep state they never free, and are unloaded when the last GL context goes, which
// leaves LeakSanitizer with stacks in "unknown modules" that no suppression can name. Keeping them
// loaded lets the suppressions below name them; our own leaks are still reported.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\n"
           "leak:kms_swrast_dri.so\n"
           "leak:libEGL_mesa.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:libLLVM\n";
}

namespace {
void PinGlDrivers() {
    for (const char* name : {"libEGL_mesa.so.0", "libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                             "/usr/lib/x86_64-linux-gnu/dri/kms_swrast_dri.so"}) {
        // A driver missing here is simply not used; nothing to pin.
        static_cast<void>(::dlopen(name, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE));
    }
}
}  // namespace
#endif

int main(int argc, char** argv) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
#if defined(__SANITIZE_ADDRESS__)
    // Rasterise on the calling thread: LeakSanitizer's exit-time check has crashed while
    // suspending llvmpipe's worker threads on a loaded machine.
    ::setenv("LP_NUM_THREADS", "0", 0);
    PinGlDrivers();
#else
    ::setenv("LP_NUM_THREADS", "2", 0);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
