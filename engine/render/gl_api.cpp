/*
 * Looks up each listed function by its name with "gl" in front, stopping at the first one missing;
 * later pointers keep their previous values.
 */
#include "engine/render/gl_api.h"

#include <SDL.h>

namespace engine::gl {

const char* Load() {
#define PT_GL_LOAD(type, name)                                               \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));       \
    if (name == nullptr) {                                                   \
        return "gl" #name;                                                   \
    }
    PT_GL_FUNCTIONS(PT_GL_LOAD)
#undef PT_GL_LOAD
    return nullptr;
}

}  // namespace engine::gl
