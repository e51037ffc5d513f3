/*
 * Turns a pair of GLSL bodies into one linked GL program and owns that program's name. Build
 * compiles both stages through Compile, which puts the dialect's header in front, links them, and
 * only then replaces the program held so far. Use and Uniform work on what the last successful
 * Build left.
 */
#include "engine/render/gl_program.h"

#include "engine/render/gl_api.h"

#include <fmt/format.h>

#include <stdexcept>
#include <string>

namespace engine {

namespace {
std::uint32_t Compile(std::string_view name, GLenum stage, GlDialect dialect, std::string_view body) {
    const std::string_view header = GlslHeader(dialect);
    // The lengths are passed because a string_view need not end in a zero. The header goes first
    // since GLSL wants #version ahead of other code.
    const GLchar* parts[] = {header.data(), body.data()};
    const GLint lengths[] = {static_cast<GLint>(header.size()), static_cast<GLint>(body.size())};
    const GLuint shader = gl::CreateShader(stage);
    gl::ShaderSource(shader, 2, parts, lengths);
    gl::CompileShader(shader);
    GLint ok = 0;
    gl::GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        gl::GetShaderInfoLog(shader, sizeof log, nullptr, log);
        gl::DeleteShader(shader);
        throw std::runtime_error(fmt::format("Shader '{}' ({}) did not compile: {}", name,
                                             stage == GL_VERTEX_SHADER ? "vertex" : "fragment", log));
    }
    return shader;
}
}  // namespace

std::string_view GlslHeader(GlDialect dialect) {
    if (dialect == GlDialect::Es30) {
        return "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision mediump sampler2D;\n";
    }
    return "#version 330 core\n";
}

GlProgram::~GlProgram() {
    if (_program != 0 && gl::DeleteProgram) {
        gl::DeleteProgram(_program);
    }
}

void GlProgram::Build(std::string_view name, GlDialect dialect, std::string_view vertexBody, std::string_view fragmentBody) {
    const GLuint vs = Compile(name, GL_VERTEX_SHADER, dialect, vertexBody);
    GLuint fs = 0;
    try {
        fs = Compile(name, GL_FRAGMENT_SHADER, dialect, fragmentBody);
    } catch (...) {
        // vs is a bare GL name without an owner, so it has to be deleted by hand when the fragment
        // stage throws.
        gl::DeleteShader(vs);
        throw;
    }
    const GLuint program = gl::CreateProgram();
    gl::AttachShader(program, vs);
    gl::AttachShader(program, fs);
    gl::LinkProgram(program);
    // An attached shader is only marked here; GL frees it together with the program.
    gl::DeleteShader(vs);
    gl::DeleteShader(fs);
    GLint ok = 0;
    gl::GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        gl::GetProgramInfoLog(program, sizeof log, nullptr, log);
        gl::DeleteProgram(program);
        throw std::runtime_error(fmt::format("Shader '{}' did not link: {}", name, log));
    }
    // Reached only after a successful link, so a failed Build leaves the earlier program usable.
    // After a rebuild, uniform locations must be looked up again.
    if (_program != 0) {
        gl::DeleteProgram(_program);
    }
    _program = program;
}

void GlProgram::Use() const { gl::UseProgram(_program); }

int GlProgram::Uniform(const char* name) const { return gl::GetUniformLocation(_program, name); }

}  // namespace engine
