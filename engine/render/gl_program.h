#pragma once
// A linked shader program. Shader bodies are written in the subset that GLSL 3.30 core and
// GLSL ES 3.00 share; Build puts the version line (and, for ES, the precision) in front.

#include <cstdint>
#include <string_view>

namespace engine {

enum class GlDialect : std::uint8_t { Core33, Es30 };

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Compiles and links. Throws std::runtime_error with the driver's log, naming `name`.
    void Build(std::string_view name, GlDialect dialect, std::string_view vertexBody, std::string_view fragmentBody);
    void Use() const;
    // -1 when the program has no such uniform (the driver may drop unused ones).
    int Uniform(const char* name) const;
    std::uint32_t Name() const { return _program; }

private:
    std::uint32_t _program = 0;
};

// The header that turns a shared body into a shader of `dialect`.
std::string_view GlslHeader(GlDialect dialect);

}  // namespace engine
