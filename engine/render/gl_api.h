/*
 * Holds the list of OpenGL functions once, as a macro that takes another macro and applies it to
 * each entry. Here the list is expanded into function pointers that start out null; in Load it is
 * expanded again into the lookups that fill them. Load must therefore succeed before the first
 * call through a pointer, since calling a null one is undefined. Because both expansions read the
 * same list, a function can't be declared and then forgotten when loading.
 */
#pragma once
// The OpenGL entry points the renderer uses, loaded from the current context through SDL. Only
// functions that OpenGL 3.3 core and OpenGL ES 3.0 share are listed, so one renderer runs on both.
// Call as gl::DrawArrays(...). Main thread only, with the renderer's context current.

#include <GL/glcorearb.h>

namespace engine::gl {

// Each entry pairs the pointer type from glcorearb.h with the function's name without its "gl"
// prefix, which Load puts back for the lookup. X(PFNGLCLEARPROC, Clear) thus becomes a variable
// called Clear, filled from "glClear". The type must belong to that very function: Load casts the
// address with reinterpret_cast, so the compiler won't notice a mismatch. Entries load in the
// order listed, which decides the name reported when several are missing. Every line but the last
// needs its closing backslash, and a // comment inside would swallow the entries after it.
#define PT_GL_FUNCTIONS(X)                                                      \
    X(PFNGLGETSTRINGPROC, GetString)                                            \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                                        \
    X(PFNGLGETERRORPROC, GetError)                                              \
    X(PFNGLVIEWPORTPROC, Viewport)                                              \
    X(PFNGLSCISSORPROC, Scissor)                                                \
    X(PFNGLENABLEPROC, Enable)                                                  \
    X(PFNGLDISABLEPROC, Disable)                                                \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)                            \
    X(PFNGLDEPTHMASKPROC, DepthMask)                                            \
    X(PFNGLDEPTHFUNCPROC, DepthFunc)                                            \
    X(PFNGLCOLORMASKPROC, ColorMask)                                            \
    X(PFNGLCLEARCOLORPROC, ClearColor)                                          \
    X(PFNGLCLEARPROC, Clear)                                                    \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                                        \
    X(PFNGLREADPIXELSPROC, ReadPixels)                                          \
    X(PFNGLFINISHPROC, Finish)                                                  \
    X(PFNGLGENTEXTURESPROC, GenTextures)                                        \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                  \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                                        \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                    \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                          \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                                    \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                    \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                                          \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                    \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                          \
    X(PFNGLBUFFERDATAPROC, BufferData)                                          \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                                    \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                                \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                          \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                                \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                        \
    X(PFNGLVERTEXATTRIBDIVISORPROC, VertexAttribDivisor)                        \
    X(PFNGLCREATESHADERPROC, CreateShader)                                      \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                                      \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                                    \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                        \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                              \
    X(PFNGLDELETESHADERPROC, DeleteShader)                                      \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                    \
    X(PFNGLATTACHSHADERPROC, AttachShader)                                      \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                        \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                      \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                            \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                    \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                          \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                          \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                            \
    X(PFNGLUNIFORM1FPROC, Uniform1f)                                            \
    X(PFNGLUNIFORM2FPROC, Uniform2f)                                            \
    X(PFNGLUNIFORM3FVPROC, Uniform3fv)                                          \
    X(PFNGLUNIFORM4FVPROC, Uniform4fv)                                          \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                              \
    X(PFNGLDRAWARRAYSPROC, DrawArrays)                                          \
    X(PFNGLDRAWELEMENTSPROC, DrawElements)                                      \
    X(PFNGLDRAWELEMENTSINSTANCEDPROC, DrawElementsInstanced)                    \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                                \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                          \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                      \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)                \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                  \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)                                \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                              \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)                        \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                              \
    X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, RenderbufferStorageMultisample)

// The pointers are inline variables, so all source files that include this header share one copy,
// and a single Load serves them all. Without inline, each file would define its own and linking
// would fail with duplicate symbols; with static, Load would fill only the copy in its own file.
// The semicolon is part of the macro because the list puts nothing between entries.
#define PT_GL_DECLARE(type, name) inline type name = nullptr;
// Expanded inside the namespace, so short names such as Enable or Clear don't collide with others.
// The helper macro is dropped right after use, but PT_GL_FUNCTIONS has to stay defined, as Load
// expands it too.
PT_GL_FUNCTIONS(PT_GL_DECLARE)
#undef PT_GL_DECLARE

// Loads every function from the current context. Returns the name of the first one missing, or
// nullptr when all were found.
const char* Load();

}  // namespace engine::gl
