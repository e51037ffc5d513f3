#pragma once
// Shader bodies, in the subset GLSL 3.30 core and GLSL ES 3.00 share (GlProgram adds the version
// line). Colors are straight alpha throughout; blending is src-alpha / one-minus-src-alpha, with
// the destination's alpha kept as coverage so render textures come out opaque where drawn.

#include <string_view>

namespace engine::shaders {

// Instanced meshes: per vertex a position and a face normal, per instance a model matrix and a
// color. Light: a sun, a hemisphere ambient from sky to ground, and linear distance fog.
inline constexpr std::string_view kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec4 aColor;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    // Inverse transpose keeps faces' normals right under non-uniform scale (a squashed box).
    vNormal = transpose(inverse(mat3(model))) * aNormal;
    vColor = aColor;
    gl_Position = uViewProjection * world;
}
)";

inline constexpr std::string_view kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform int uLit;
uniform int uFog;
layout(location = 0) out vec4 fragColor;
void main() {
    vec3 color = vColor.rgb;
    if (uLit != 0) {
        vec3 n = normalize(vNormal);
        // A slightly wrapped sun keeps the faces turned away from it soft rather than flat grey.
        float sun = clamp(dot(n, -uSunDirection) * 0.85 + 0.15, 0.0, 1.0);
        vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
        color *= ambient + uSunColor * sun;
    }
    if (uFog != 0) {
        float d = distance(vWorld, uCameraPosition);
        float f = clamp((d - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
        color = mix(color, uFogColor, f);
    }
    fragColor = vec4(color, vColor.a);
}
)";

// The sky over the camera's viewport, from one full-screen triangle: a gradient from the horizon
// color up to the top color by the height of the view direction (by screen height for
// orthographic cameras, whose view has no horizon).
inline constexpr std::string_view kSkyVertex = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vNdc = p * 2.0 - 1.0;
    gl_Position = vec4(vNdc, 1.0, 1.0);
}
)";

inline constexpr std::string_view kSkyFragment = R"(
in vec2 vNdc;
uniform vec3 uSkyTop;
uniform vec3 uSkyBottom;
uniform mat4 uInverseViewProjection;
uniform int uHorizon;
layout(location = 0) out vec4 fragColor;
void main() {
    float t = vNdc.y * 0.5 + 0.5;
    if (uHorizon != 0) {
        vec4 far = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
        vec4 near = uInverseViewProjection * vec4(vNdc, -1.0, 1.0);
        vec3 dir = normalize(far.xyz / far.w - near.xyz / near.w);
        t = clamp(dir.y * 4.0, 0.0, 1.0);
    }
    fragColor = vec4(mix(uSkyBottom, uSkyTop, t * (2.0 - t)), 1.0);
}
)";

// Textured, colored triangles: world sprites (3D positions) and the UI (pixel positions).
inline constexpr std::string_view kQuadVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uTransform;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uTransform * vec4(aPosition, 1.0);
}
)";

inline constexpr std::string_view kQuadFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
layout(location = 0) out vec4 fragColor;
void main() {
    fragColor = texture(uTexture, vUv) * vColor;
}
)";

}  // namespace engine::shaders
