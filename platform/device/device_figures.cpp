/*
 * Fills a DeviceFigures step by step and returns early with the defaults still in place when there
 * is no GL context or a GL function cannot be found. GL is reached through pointers SDL looks up
 * at run time, so the context must be current on the calling thread.
 */
#include "platform/device/device_figures.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <thread>

namespace platform::device {
namespace {

constexpr unsigned kShadingLanguageVersion = 0x8B8C;
constexpr unsigned kNvxTotalMemoryKb = 0x9048;   // GL_NVX_gpu_memory_info
constexpr unsigned kAtiTextureFreeMemory = 0x87FC; // GL_ATI_meminfo: [0] free kB

using GetStringFn = const unsigned char* (*)(unsigned);
using GetIntegervFn = void (*)(unsigned, int*);
using GetErrorFn = unsigned (*)();

int ParseShaderLevel(const char* version) {
    // "4.50", "OpenGL ES GLSL ES 3.20"
    const char* p = version;
    while (*p != '\0' && (*p < '0' || *p > '9')) ++p;
    int major = 0, minor = 0;
    if (std::sscanf(p, "%d.%d", &major, &minor) != 2) return 0;
    // A two-digit minor keeps its first digit: "4.50" gives 4 * 10 + 50 / 10 = 45, and "3.2" gives
    // 32.
    return major * 10 + (minor >= 10 ? minor / 10 : minor);
}

}  // namespace

DeviceFigures ReadDeviceFigures(glm::ivec2 screen) {
    DeviceFigures f;
    f.screen = screen;
    // hardware_concurrency may answer 0 when the count is unknown, hence the floor of 1.
    f.processorCount = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
    if (SDL_GL_GetCurrentContext() == nullptr) return f;
    const auto getString = reinterpret_cast<GetStringFn>(SDL_GL_GetProcAddress("glGetString"));
    const auto getIntegerv = reinterpret_cast<GetIntegervFn>(SDL_GL_GetProcAddress("glGetIntegerv"));
    const auto getError = reinterpret_cast<GetErrorFn>(SDL_GL_GetProcAddress("glGetError"));
    if (getString == nullptr || getIntegerv == nullptr || getError == nullptr) return f;
    if (const unsigned char* v = getString(kShadingLanguageVersion)) {
        f.shaderLevel = ParseShaderLevel(reinterpret_cast<const char*>(v));
    }
    // The ATI query writes four integers, so a single int would be overrun.
    int kb[4] = {0, 0, 0, 0};
    if (SDL_GL_ExtensionSupported("GL_NVX_gpu_memory_info")) {
        getIntegerv(kNvxTotalMemoryKb, kb);
    } else if (SDL_GL_ExtensionSupported("GL_ATI_meminfo")) {
        getIntegerv(kAtiTextureFreeMemory, kb);
    }
    // Empties the GL error queue, so a failed query here is not blamed on later drawing code.
    while (getError() != 0) {
    }
    f.graphicsMemoryMb = kb[0] / 1024;
    return f;
}

}  // namespace platform::device
