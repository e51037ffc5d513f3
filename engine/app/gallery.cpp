#include "engine/app/gallery.h"

#include "engine/core/component.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/draw_list.h"
#include "engine/render/font.h"
#include "engine/render/light_environment.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace engine {

namespace {

constexpr glm::vec2 kReference{1080.0f, 1920.0f};
constexpr std::uint32_t kWorldLayer = 1;
constexpr std::uint32_t kTurntableLayer = 2;
constexpr Color kInk = Rgb(0x3a3357);
constexpr Color kCoral = Rgb(0xff7a6e);
constexpr Color kPanel = Rgb(0xffffff, 0.93f);

// Turns its node about the world's up axis.
class Spin final : public Component {
public:
    explicit Spin(float degreesPerSecond) : _speed(degreesPerSecond) {}
    void Update() override { GetNode().Rotate({0.0f, 1.0f, 0.0f}, _speed * Time::DeltaTime()); }

private:
    float _speed;
};

glm::quat LookAlong(const glm::vec3& direction) {
    return glm::quatLookAtLH(glm::normalize(direction), glm::vec3(0.0f, 1.0f, 0.0f));
}

Node& AddShape(Node& parent, std::string name, Primitive primitive, const glm::vec3& position, const glm::vec3& scale,
               const Color& color, std::uint32_t layer = kWorldLayer) {
    Node& node = parent.AddChild(std::move(name));
    node.SetLocalPosition(position);
    node.SetLocalScale(scale);
    node.AddComponent<MeshRenderer>(primitive, Material{.color = color}).SetLayer(layer);
    return node;
}

// A soft dark disc under a shape, in place of a shadow.
void AddBlob(Node& parent, const glm::vec3& at, float diameter, std::uint32_t layer = kWorldLayer) {
    AddShape(parent, "Shadow", Primitive::Cylinder, {at.x, at.y + 0.004f, at.z}, {diameter, 0.004f, diameter},
             Rgb(0x4a3f6b, 0.16f), layer);
}

void BuildWorld(Scene& scene) {
    Node& light = scene.CreateNode("Light");
    light.AddComponent<LightEnvironment>(
        LightSettings{.fog = true, .fogColor = kGallerySkyBottom, .fogStart = 18.0f, .fogEnd = 55.0f});

    Node& cameraNode = scene.CreateNode("MainCamera");
    // Low and far, so the horizon shows above the shapes and the panel below leaves them in view.
    cameraNode.SetLocalPosition({0.0f, 2.8f, -16.0f});
    cameraNode.SetLocalRotation(LookAlong({0.0f, -0.25f, 1.0f}));
    cameraNode.AddComponent<Camera>(CameraSettings{.fieldOfView = 40.0f,
                                                   .skyTop = kGallerySkyTop,
                                                   .skyBottom = kGallerySkyBottom,
                                                   .cullingMask = kWorldLayer});

    Node& world = scene.CreateNode("Shapes");
    AddShape(world, "Ground", Primitive::Plane, {0.0f, 0.0f, 30.0f}, {160.0f, 1.0f, 120.0f}, Rgb(0xd9f2d0));
    constexpr float kPadTop = 0.05f;
    AddShape(world, "Pad", Primitive::Cylinder, {0.0f, kPadTop * 0.5f, 0.4f}, {7.4f, kPadTop, 4.2f}, Rgb(0xf4f0ff));
    struct Placed {
        Primitive primitive;
        glm::vec3 position;
        glm::vec3 scale;
        float turn;
    };
    const float front = -0.5f;
    const float back = 1.3f;
    const float step = 0.95f;
    // In the order of kGalleryShapes, zig-zagging from back-left to front-right.
    const Placed placed[] = {
        {Primitive::Box, {-1.5f * step, kPadTop + 0.5f, front}, glm::vec3(1.0f), 28.0f},
        {Primitive::RoundedBox, {0.5f * step, kPadTop + 0.5f, front}, glm::vec3(1.0f), -22.0f},
        {Primitive::Sphere, {2.5f * step, kPadTop + 0.55f, front}, glm::vec3(1.1f), 0.0f},
        {Primitive::Capsule, {-2.5f * step, kPadTop + 0.85f, back}, glm::vec3(0.85f), 0.0f},
        {Primitive::Cylinder, {-0.5f * step, kPadTop + 0.6f, back}, {1.0f, 1.2f, 1.0f}, 0.0f},
        {Primitive::Cone, {1.5f * step, kPadTop + 0.65f, back}, {1.1f, 1.3f, 1.1f}, 0.0f},
    };
    for (std::size_t i = 0; i < std::size(placed); ++i) {
        const Placed& p = placed[i];
        const GalleryShape& shape = kGalleryShapes[i];
        Node& node = AddShape(world, std::string(shape.path.substr(shape.path.find('/') + 1)), p.primitive, p.position,
                              p.scale, shape.color);
        node.SetLocalEulerAngles({0.0f, p.turn, 0.0f});
        AddBlob(world, {p.position.x, kPadTop, p.position.z}, std::max(p.scale.x, p.scale.z) * 1.3f);
    }
    // A see-through shape in front of the others.
    AddShape(world, "Glass", Primitive::Sphere, {-0.5f * step, kPadTop + 0.42f, front - 1.2f}, glm::vec3(0.8f),
             Rgb(0xff9ed2, 0.45f));
    AddBlob(world, {-0.5f * step, kPadTop, front - 1.2f}, 0.9f);
}

// Far from the main shapes, on a layer only the turntable camera sees.
std::shared_ptr<RenderTexture> BuildTurntable(Scene& scene) {
    auto picture = std::make_shared<RenderTexture>(384, 384);
    Node& stage = scene.CreateNode("Turntable");
    stage.SetLocalPosition({100.0f, 0.0f, 0.0f});
    AddShape(stage, "Plate", Primitive::Cylinder, {0.0f, -0.05f, 0.0f}, {2.6f, 0.1f, 2.6f}, Rgb(0xffffff), kTurntableLayer);
    Node& pivot = stage.AddChild("Pivot");
    pivot.AddComponent<Spin>(45.0f);
    AddShape(pivot, "Body", Primitive::Capsule, {0.0f, 0.85f, 0.0f}, {0.8f, 0.6f, 0.8f}, Rgb(0x7fdcb4), kTurntableLayer);
    AddShape(pivot, "EyeLeft", Primitive::Sphere, {-0.17f, 1.25f, -0.33f}, glm::vec3(0.16f), Rgb(0x2e2a40), kTurntableLayer);
    AddShape(pivot, "EyeRight", Primitive::Sphere, {0.17f, 1.25f, -0.33f}, glm::vec3(0.16f), Rgb(0x2e2a40), kTurntableLayer);
    AddShape(pivot, "Beak", Primitive::Cone, {0.0f, 1.05f, -0.42f}, {0.2f, 0.22f, 0.2f}, Rgb(0xffb38a), kTurntableLayer)
        .SetLocalEulerAngles({-90.0f, 0.0f, 0.0f});
    AddShape(pivot, "Hat", Primitive::Cone, {0.0f, 1.72f, 0.0f}, {0.55f, 0.5f, 0.55f}, kCoral, kTurntableLayer);

    Node& cameraNode = stage.AddChild("TurntableCamera");
    cameraNode.SetLocalPosition({0.0f, 1.9f, -4.0f});
    cameraNode.SetLocalRotation(LookAlong(glm::vec3(0.0f, 0.9f, 0.0f) - cameraNode.LocalPosition()));
    auto& camera = cameraNode.AddComponent<Camera>(CameraSettings{.fieldOfView = 38.0f,
                                                                  .skyTop = Rgb(0xffe3ef),
                                                                  .skyBottom = Rgb(0xfff7e6),
                                                                  .cullingMask = kTurntableLayer});
    camera.SetTarget(picture);
    return picture;
}

// Draws in reference units (1080 x 1920, y up) scaled to the screen, bottom-anchored and centred.
class Painter {
public:
    Painter(DrawList& list, glm::ivec2 screen)
        : _list(list), _atlas(FontAtlas::Get()),
          _scale(std::min(static_cast<float>(screen.x) / kReference.x, static_cast<float>(screen.y) / kReference.y)),
          _origin((static_cast<float>(screen.x) - kReference.x * _scale) * 0.5f, 0.0f) {}

    float alpha = 1.0f;  // the current group's transparency, multiplied into every colour

    void Rect(glm::vec4 r, Color c) { _list.AddRect(Min(r), Max(r), _atlas.WhiteUv(), Pack(c), _atlas.AtlasTexture().get()); }
    void Round(glm::vec4 r, float radius, Color c) {
        _list.AddSliced(*_atlas.RoundedSprite(), Min(r), Max(r), radius * _scale / 31.0f, Pack(c));
    }
    void Text(std::string_view text, glm::vec4 r, float size, Color c, FontFace face = FontFace::Regular,
              HAlign align = HAlign::Left) {
        const TextStyle style{.face = face, .pixelSize = std::max(1, static_cast<int>(std::lround(size * _scale))),
                              .hAlign = align, .vAlign = VAlign::Middle};
        _atlas.Draw(_list, text, style, Min(r), Max(r) - Min(r), Pack(c), DrawList::kNoClip);
    }
    void Picture(glm::vec4 r, const RenderTexture& texture) {
        // Render textures store rows bottom first: v runs up.
        _list.AddRect(Min(r), Max(r), {0.0f, 1.0f, 1.0f, 0.0f}, Pack(Color(1.0f)), &texture);
    }
    // A rounded button with a darker lip below it; pressed, it sinks onto the lip.
    void Button(std::string_view label, glm::vec4 r, Color face, Color text, bool pressed) {
        const float lip = 10.0f;
        Round({r.x, r.y, r.z, r.w - lip}, 36.0f, Darker(face, 0.78f));
        const glm::vec4 top = pressed ? glm::vec4(r.x, r.y, r.z, r.w - lip) : glm::vec4(r.x, r.y + lip, r.z, r.w);
        Round(top, 36.0f, pressed ? Darker(face, 0.9f) : face);
        Text(label, top, 46.0f, text, FontFace::Bold, HAlign::Center);
    }
    // Screen rectangle of a reference one: x, y from the top-left, width, height.
    glm::vec4 ScreenRect(glm::vec4 r, glm::ivec2 screen) const {
        const glm::vec2 lo = Min(r);
        const glm::vec2 hi = Max(r);
        return {lo.x, static_cast<float>(screen.y) - hi.y, hi.x - lo.x, hi.y - lo.y};
    }

private:
    static Color Darker(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
    glm::vec2 Min(glm::vec4 r) const { return _origin + glm::vec2(r.x, r.y) * _scale; }
    glm::vec2 Max(glm::vec4 r) const { return _origin + glm::vec2(r.z, r.w) * _scale; }
    std::uint32_t Pack(Color c) const { return PackColor({c.r, c.g, c.b, c.a * alpha}); }

    DrawList& _list;
    FontAtlas& _atlas;
    float _scale;
    glm::vec2 _origin;
};

constexpr glm::vec4 kSpanishLabel{520.0f, 740.0f, 1010.0f, 800.0f};

// The UI of the gallery, drawn straight into the renderer's list each frame.
class GalleryOverlay final : public Component {
public:
    explicit GalleryOverlay(std::shared_ptr<RenderTexture> picture) : _picture(std::move(picture)) {}

    void LateUpdate() override {
        Renderer* renderer = Screen::CurrentRenderer();
        if (!renderer || !renderer->DrawsPixels()) {
            return;
        }
        Painter p(renderer->UiDrawList(), renderer->ScreenSize());
        // Title card.
        p.Round({60, 1690, 1020, 1860}, 48, kPanel);
        p.Text("Pocket Trio · Gallery", {100, 1770, 980, 1840}, 58, kInk, FontFace::Bold, HAlign::Center);
        p.Text("Lit shapes, a turntable, text and controls", {100, 1705, 980, 1765}, 36, Rgb(0x6e6690), FontFace::Regular,
               HAlign::Center);

        // The panel.
        p.Round({40, 40, 1040, 900}, 56, kPanel);
        p.Round({74, 444, 486, 856}, 40, Rgb(0xe9e2f7));
        p.Picture({80, 450, 480, 850}, *_picture);
        p.Text("Ready? Let's go!", {520, 800, 1010, 860}, 46, kInk, FontFace::Bold);
        p.Text("¿Listo? ¡Vamos!", kSpanishLabel, 46, kCoral, FontFace::Bold);
        p.Text("Canción, pingüino, año", {520, 690, 1010, 740}, 38, kInk);
        p.Text("Ñandú · acción · café", {520, 645, 1010, 690}, 34, Rgb(0x6e6690));
        p.Button("Jugar", {520, 540, 1000, 630}, kCoral, Rgb(0xffffff), false);
        p.Button("Pulsado", {520, 444, 750, 526}, Rgb(0x82b4ff), Rgb(0xffffff), true);
        p.alpha = 0.45f;
        p.Button("Cerrado", {770, 444, 1000, 526}, Rgb(0xc9c4d8), Rgb(0x5d5775), false);
        p.alpha = 1.0f;

        // A slider at 65 %.
        const float value = 0.65f;
        const float left = 100.0f;
        const float right = 980.0f;
        const float knob = left + (right - left) * value;
        p.Text("Volumen · Volume", {80, 370, 700, 420}, 36, kInk);
        p.Text("65 %", {700, 370, 1000, 420}, 36, Rgb(0x6e6690), FontFace::Bold, HAlign::Right);
        p.Round({left, 320, right, 352}, 16, Rgb(0xe6e0f0));
        p.Round({left, 320, knob, 352}, 16, kCoral);
        p.Round({knob - 38, 298, knob + 38, 374}, 38, Rgb(0xffffff));
        p.Round({knob - 26, 310, knob + 26, 362}, 26, kCoral);

        // A group drawn at half opacity: the panel shows through it.
        p.alpha = 0.5f;
        p.Round({80, 80, 1000, 270}, 40, Rgb(0xc3a6ff));
        const Color chips[] = {kGalleryShapes[0].color, kGalleryShapes[1].color, kGalleryShapes[2].color,
                               kGalleryShapes[3].color};
        for (int i = 0; i < 4; ++i) {
            const float x = 120.0f + static_cast<float>(i) * 96.0f;
            p.Round({x, 130, x + 76, 206}, 20, chips[i]);
        }
        p.Text("Grupo semitransparente", {510, 175, 990, 235}, 34, kInk, FontFace::Bold);
        p.Text("Semi-transparent group", {510, 115, 990, 170}, 32, kInk);
        p.alpha = 1.0f;
    }

private:
    std::shared_ptr<RenderTexture> _picture;
};

void BuildGallery(Scene& scene) {
    BuildWorld(scene);
    auto picture = BuildTurntable(scene);
    scene.CreateNode("Canvas").AddComponent<GalleryOverlay>(std::move(picture));
}

}  // namespace

glm::vec4 GallerySpanishLabelRect(glm::ivec2 screen) {
    DrawList unused;
    return Painter(unused, screen).ScreenRect(kSpanishLabel, screen);
}

void RegisterGalleryScene() { Scenes::Register(std::string(kGalleryScene), kGalleryBuildIndex, BuildGallery); }

}  // namespace engine
