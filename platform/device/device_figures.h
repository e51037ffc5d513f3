#pragma once
// What this machine tells about itself for choosing a graphics quality: processors, the GL
// shading-language level and video memory where the driver reports them, the screen size.

#include <glm/vec2.hpp>

namespace platform::device {

struct DeviceFigures {
    int shaderLevel = 0;      // GLSL version as major*10 + minor ("4.50" -> 45); 0 without a context
    int processorCount = 1;
    int graphicsMemoryMb = 0; // 0 when the driver does not say
    glm::ivec2 screen{0, 0};
};

// Reads the current GL context (when there is one) and the OS.
DeviceFigures ReadDeviceFigures(glm::ivec2 screen);

}  // namespace platform::device
