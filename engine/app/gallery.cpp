/*
 * Builds a showcase scene in code: lit shapes with confetti, a spinning figure drawn into a
 * texture, and a panel of text, buttons and a slider. RegisterGalleryScene hands over
 * BuildGallery, which makes the world, then the turntable, whose texture goes on to BuildUi to be
 * shown in the panel. Two layer masks keep the main camera and the turntable camera to their own
 * shapes. Afterwards small components carry the scene: Spin, Fountain and BackOnEscape work from
 * Update, while SliderReadout and ClickCounter listen to their controls between OnEnable and
 * OnDisable.
 */
#include "engine/app/gallery.h"

#include "engine/core/app.h"
#include "engine/core/component.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/font.h"
#include "engine/render/light_environment.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_burst.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_build.h"
#include "engine/ui/canvas.h"
#include "engine/ui/group.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/safe_area_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_rect.h"

#include <fmt/format.h>

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

namespace engine {

namespace {

// Used both as mesh layers and as camera culling masks, so the two values must not share a bit; a
// further layer would take 4, not 3.
constexpr std::uint32_t kWorldLayer = 1;
constexpr std::uint32_t kTurntableLayer = 2;
constexpr Color kInk = Rgb(0x3a3357);
constexpr Color kCoral = Rgb(0xff7a6e);
constexpr Color kPanel = Rgb(0xffffff, 0.93f);

// Turns its node about the world's up axis.
class Spin final : public Component {
public:
    explicit Spin(float degreesPerSecond) : _speed(degreesPerSecond) {}
    // Scaling by DeltaTime keeps the turn independent of the frame rate: at 45 degrees a second a
    // full turn takes 8 seconds.
    void Update() override { GetNode().Rotate({0.0f, 1.0f, 0.0f}, _speed * Time::DeltaTime()); }

private:
    float _speed;
};

// Throws a burst of confetti from its node every so often.
class Fountain final : public Component {
public:
    void Start() override { _burst = GetComponent<ParticleBurst>(); }
    void Update() override {
        _wait -= Time::DeltaTime();
        // _wait starts at 0, so the first Update throws a burst. It is then set to 0.7 rather than
        // raised by it, so a long frame yields one burst and not several.
        if (_wait <= 0.0f && _burst) {
            _burst->Emit(16);
            _wait = 0.7f;
        }
    }

private:
    Ref<ParticleBurst> _burst;
    float _wait = 0.0f;
};

// The direction may have any length but zero, and must not point straight up or down, where the up
// vector gives no sideways axis. Forward is +z, so {0, -0.25, 1} looks ahead and about 14 degrees
// down.
glm::quat LookAlong(const glm::vec3& direction) {
    return glm::quatLookAtLH(glm::normalize(direction), glm::vec3(0.0f, 1.0f, 0.0f));
}

// Position and scale are relative to the parent, and the node is returned so that callers can turn
// it. Shapes for the turntable must pass their layer, or its camera would not draw them.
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
    // `at` is a point on the surface below. The disc is 0.004 thick and centred 0.004 above that
    // point, which leaves a gap of 0.002 so that the two faces do not flicker through each other.
    AddShape(parent, "Shadow", Primitive::Cylinder, {at.x, at.y + 0.004f, at.z}, {diameter, 0.004f, diameter},
             Rgb(0x4a3f6b, 0.16f), layer);
}

void BuildWorld(Scene& scene) {
    Node& light = scene.CreateNode("Light");
    // The fog has the colour of the lower sky, so the far ground fades into the horizon. The
    // centres of the two rows of shapes are less than 18 units from the camera, where the fog has
    // not begun.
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
    // The columns run from -2.5 to 2.5 steps and alternate between the rows: neighbours are 0.95
    // apart across the view, two shapes in one row 1.9. The heights lift the shapes onto the pad,
    // as with 0.6 for the cylinder, which is 1.2 tall.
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
    // The two arrays are paired by index, so reordering one alone would give shapes the wrong name
    // and colour, and kGalleryShapes needs at least as many entries as placed.
    for (std::size_t i = 0; i < std::size(placed); ++i) {
        const Placed& p = placed[i];
        const GalleryShape& shape = kGalleryShapes[i];
        // The node is named after the part of the path behind its first slash: "a/b" gives "b".
        // Without a slash, find returns npos and adding 1 wraps to 0, which keeps the whole path.
        Node& node = AddShape(world, std::string(shape.path.substr(shape.path.find('/') + 1)), p.primitive, p.position,
                              p.scale, shape.color);
        node.SetLocalEulerAngles({0.0f, p.turn, 0.0f});
        // The disc follows the wider side: the sphere, 1.1 across, gets 1.43. It hangs from the
        // world and not from the shape, whose scale would distort it.
        AddBlob(world, {p.position.x, kPadTop, p.position.z}, std::max(p.scale.x, p.scale.z) * 1.3f);
    }
    // A see-through shape in front of the others.
    AddShape(world, "Glass", Primitive::Sphere, {-0.5f * step, kPadTop + 0.42f, front - 1.2f}, glm::vec3(0.8f),
             Rgb(0xff9ed2, 0.45f));
    AddBlob(world, {-0.5f * step, kPadTop, front - 1.2f}, 0.9f);

    Node& fountain = world.AddChild("Confetti");
    fountain.SetLocalPosition({0.5f, kPadTop + 1.0f, 2.6f});  // behind the back row, rising over it
    // Fountain throws 16 pieces at least 0.7 seconds apart and a piece lives 1.2 seconds at most,
    // so no more than two bursts overlap: 32 pieces, within the pool of 48.
    fountain.AddComponent<ParticleBurst>(ParticleBurstSettings{.poolSize = 48,
                                                               .primitive = Primitive::RoundedBox,
                                                               .color = Rgb(0xffc83d),
                                                               .speedMin = 3.5f,
                                                               .speedMax = 5.0f,
                                                               .spreadDegrees = 35.0f,
                                                               .lifetimeMin = 0.9f,
                                                               .lifetimeMax = 1.2f,
                                                               .startScale = 0.28f,
                                                               .endScale = 0.05f,
                                                               .startAlpha = 1.0f,
                                                               .endAlpha = 0.2f});
    fountain.AddComponent<Fountain>();
}

// Far from the main shapes, on a layer only the turntable camera sees.
std::shared_ptr<RenderTexture> BuildTurntable(Scene& scene) {
    // The turntable camera draws into this texture and the panel's RawImage shows it. It is
    // square, like the 400 by 400 box it appears in, so the picture keeps its proportions.
    auto picture = std::make_shared<RenderTexture>(384, 384);
    Node& stage = scene.CreateNode("Turntable");
    stage.SetLocalPosition({100.0f, 0.0f, 0.0f});
    AddShape(stage, "Plate", Primitive::Cylinder, {0.0f, -0.05f, 0.0f}, {2.6f, 0.1f, 2.6f}, Rgb(0xffffff), kTurntableLayer);
    // The figure's parts hang from the pivot and turn with it; the plate and the camera hang from
    // the stage and stay still.
    Node& pivot = stage.AddChild("Pivot");
    pivot.AddComponent<Spin>(45.0f);
    AddShape(pivot, "Body", Primitive::Capsule, {0.0f, 0.85f, 0.0f}, {0.8f, 0.6f, 0.8f}, Rgb(0x7fdcb4), kTurntableLayer);
    AddShape(pivot, "EyeLeft", Primitive::Sphere, {-0.17f, 1.25f, -0.33f}, glm::vec3(0.16f), Rgb(0x2e2a40), kTurntableLayer);
    AddShape(pivot, "EyeRight", Primitive::Sphere, {0.17f, 1.25f, -0.33f}, glm::vec3(0.16f), Rgb(0x2e2a40), kTurntableLayer);
    // Turning by -90 degrees about x points the cone's up axis towards -z, the side that holds the
    // eyes and faces the camera before the pivot starts to turn.
    AddShape(pivot, "Beak", Primitive::Cone, {0.0f, 1.05f, -0.42f}, {0.2f, 0.22f, 0.2f}, Rgb(0xffb38a), kTurntableLayer)
        .SetLocalEulerAngles({-90.0f, 0.0f, 0.0f});
    AddShape(pivot, "Hat", Primitive::Cone, {0.0f, 1.72f, 0.0f}, {0.55f, 0.5f, 0.55f}, kCoral, kTurntableLayer);

    Node& cameraNode = stage.AddChild("TurntableCamera");
    cameraNode.SetLocalPosition({0.0f, 1.9f, -4.0f});
    // Aims at a point 0.9 above the stage's origin: {0, 0.9, 0} minus {0, 1.9, -4} gives {0, -1,
    // 4}. The position is read back here, so it has to be set first.
    cameraNode.SetLocalRotation(LookAlong(glm::vec3(0.0f, 0.9f, 0.0f) - cameraNode.LocalPosition()));
    auto& camera = cameraNode.AddComponent<Camera>(CameraSettings{.fieldOfView = 38.0f,
                                                                  .skyTop = Rgb(0xffe3ef),
                                                                  .skyBottom = Rgb(0xfff7e6),
                                                                  .cullingMask = kTurntableLayer});
    camera.SetTarget(picture);
    return picture;
}

// Escape leaves for the first scene, the way back to the game's title screen.
class BackOnEscape final : public Component {
public:
    void Update() override {
        if (!Input::KeyDown(Key::Escape)) {
            return;
        }
        // An invalid_argument is taken to mean that there is no scene 0, and the app quits; other
        // exceptions pass through.
        try {
            Scenes::Load(0);
        } catch (const std::invalid_argument&) {
            App::Current().Quit();  // nothing to go back to
        }
    }
};

// Shows a slider's value as a percentage.
class SliderReadout final : public Component {
public:
    SliderReadout(Slider& slider, Label& label) : _slider(slider), _label(label) {}
    void OnEnable() override {
        // The handler captures this, so the subscription must not outlive the component; OnDisable
        // drops it. The label is tested on each call in case it has gone before the slider.
        _changed = _slider->OnValueChanged.Add([this](float v) {
            if (_label) {
                // lround goes to the nearest whole number: 0.656 shows as 66 %, where a plain cast
                // would give 65.
                _label->SetText(fmt::format("{} %", static_cast<int>(std::lround(v * 100.0f))));
            }
        });
    }
    void OnDisable() override { _changed.Reset(); }

private:
    Ref<Slider> _slider;
    Ref<Label> _label;
    Subscription _changed;
};

// Counts the clicks of a button on a label.
class ClickCounter final : public Component {
public:
    ClickCounter(Button& button, Label& label) : _button(button), _label(label) {}
    void OnEnable() override {
        _click = _button->OnClick.Add([this] {
            // The count belongs to the component and not to the subscription, so it carries on
            // after a disable and enable.
            ++_clicks;
            if (_label) {
                _label->SetText(fmt::format("¡Pulsado {} {}!", _clicks, _clicks == 1 ? "vez" : "veces"));
            }
        });
    }
    void OnDisable() override { _click.Reset(); }

private:
    Ref<Button> _button;
    Ref<Label> _label;
    Subscription _click;
    int _clicks = 0;
};

// The starting value is written in four places, which must change together: the percent text, the
// fill's anchor, the handle's anchor and the slider's own value. The readout writes its text on a
// change, so it does not correct the first one.
void BuildSlider(Node& panel) {
    build::Text(build::Box(panel, "VolumeLabel", {40, 330, 660, 380}), "Volumen · Volume", 36.0f, kInk);
    Label& percent = build::Text(build::Box(panel, "VolumeValue", {660, 330, 960, 380}), "65 %", 36.0f, Rgb(0x6e6690),
                          FontFace::Bold, HAlign::Right);
    Node& track = build::Box(panel, "Slider", {60, 270, 940, 330});
    track.AddComponent<Image>().SetColor(Color(0.0f));  // invisible, so the whole height takes presses
    Node& rail = track.AddChild("Rail");
    // The track is 60 tall, so insets of 14 leave a rail of 32, and a corner radius of 16 rounds
    // its ends fully.
    rail.AddComponent<UiRect>().Stretch({0.0f, 14.0f, 0.0f, 14.0f});
    build::Rounded(rail, 16.0f, Rgb(0xe6e0f0));
    Node& fill = rail.AddChild("Fill");
    auto& fillRect = fill.AddComponent<UiRect>();
    // With a zero size delta the anchors alone set the width: 0.65 of the rail's 880 units is 572.
    fillRect.SetAnchors({0.0f, 0.0f}, {0.65f, 1.0f});
    fillRect.SetPivot({0.0f, 0.5f});
    fillRect.SetSizeDelta({0.0f, 0.0f});
    build::Rounded(fill, 16.0f, kCoral);
    Node& handle = track.AddChild("Handle");
    auto& handleRect = handle.AddComponent<UiRect>();
    handleRect.Place({0.65f, 0.5f}, {76.0f, 76.0f});
    handleRect.SetPivot({0.5f, 0.5f});
    build::Rounded(handle, 38.0f, Rgb(0xffffff));
    Node& dot = handle.AddChild("Dot");
    dot.AddComponent<UiRect>().Stretch(glm::vec4(12.0f));
    build::Rounded(dot, 26.0f, kCoral);
    auto& slider = track.AddComponent<Slider>();
    slider.SetFill(&fillRect);
    slider.SetHandle(&handleRect);
    slider.SetValueWithoutNotify(0.65f);
    track.AddComponent<SliderReadout>(slider, percent);
}

// A group drawn at half opacity: the panel shows through everything in it.
void BuildGroup(Node& panel) {
    Node& node = build::Box(panel, "Group", {40, 40, 960, 230});
    node.AddComponent<Group>().SetAlpha(0.5f);
    build::Rounded(node, 40.0f, Rgb(0xc3a6ff));
    // Chips are 76 wide with gaps of 20, so they start at 40, 136, 232 and 328, and the last ends
    // at 404, short of the text at 430. Running from 57 to 133 centres them in the box, which is
    // 190 tall.
    for (int i = 0; i < 4; ++i) {
        const float x = 40.0f + static_cast<float>(i) * 96.0f;
        build::Rounded(build::Box(node, fmt::format("Chip{}", i), {x, 57, x + 76, 133}), 20.0f, kGalleryShapes[i].color);
    }
    build::Text(build::Box(node, "Title", {430, 95, 900, 155}), "Grupo semitransparente", 36.0f, kInk, FontFace::Bold);
    build::Text(build::Box(node, "Subtitle", {430, 35, 900, 90}), "Semi-transparent group", 32.0f, kInk);
}

void BuildUi(Scene& scene, std::shared_ptr<RenderTexture> picture) {
    Node& canvasNode = scene.CreateNode("Canvas");
    canvasNode.AddComponent<Canvas>();
    // The title is anchored to the top of this node and the panel to its bottom, so a taller
    // screen widens the gap between them and both stay inside the safe area.
    Node& safe = canvasNode.AddChild("Safe");
    safe.AddComponent<UiRect>().Stretch();
    safe.AddComponent<SafeAreaRect>();

    Node& title = safe.AddChild("Title");
    title.AddComponent<UiRect>().Place({0.5f, 1.0f}, {960.0f, 170.0f}, {0.0f, -60.0f});
    build::Rounded(title, 48.0f, kPanel);
    build::Text(build::Box(title, "Heading", {40, 80, 920, 150}), "Pocket Trio · Gallery", 58.0f, kInk, FontFace::Bold,
         HAlign::Center);
    build::Text(build::Box(title, "Subheading", {40, 15, 920, 75}), "Lit shapes, a turntable, text and controls · Esc: back", 36.0f,
         Rgb(0x6e6690), FontFace::Regular, HAlign::Center);

    Node& panel = safe.AddChild("Panel");
    panel.AddComponent<UiRect>().Place({0.5f, 0.0f}, {1000.0f, 860.0f}, {0.0f, 40.0f});
    build::Rounded(panel, 56.0f, kPanel);
    // The frame reaches 6 units past the picture on each side and is added before it, so it shows
    // as a border.
    build::Rounded(build::Box(panel, "Frame", {34, 404, 446, 816}), 40.0f, Rgb(0xe9e2f7));
    build::Box(panel, "Turntable", {40, 410, 440, 810}).AddComponent<RawImage>().SetTexture(std::move(picture));
    build::Text(build::Box(panel, "English", {480, 760, 970, 820}), "Ready? Let's go!", 46.0f, kInk, FontFace::Bold);
    build::Text(build::Box(panel, "Spanish", {480, 700, 970, 760}), "¿Listo? ¡Vamos!", 46.0f, kCoral, FontFace::Bold);
    build::Text(build::Box(panel, "Words", {480, 650, 970, 700}), "Canción, pingüino, año", 38.0f, kInk);
    // Holds sample text until the first click, when ClickCounter replaces it.
    Label& clicks = build::Text(build::Box(panel, "Clicks", {480, 605, 970, 650}), "Ñandú · acción · café", 34.0f, Rgb(0x6e6690));
    Button& play = build::PushButton(panel, "Play", "Jugar", {480, 500, 960, 590}, kCoral, Rgb(0xffffff));
    panel.AddComponent<ClickCounter>(play, clicks);
    build::PushButton(panel, "Sound", "Sonido", {480, 404, 710, 486}, Rgb(0x82b4ff), Rgb(0xffffff));
    build::PushButton(panel, "Locked", "Cerrado", {730, 404, 960, 486}, Rgb(0xb9b4c8), Rgb(0x5d5775)).SetInteractable(false);
    BuildSlider(panel);
    BuildGroup(panel);
}

void BuildGallery(Scene& scene) {
    scene.CreateNode("Back").AddComponent<BackOnEscape>();
    BuildWorld(scene);
    BuildUi(scene, BuildTurntable(scene));
}

}  // namespace

// No nodes are made here: BuildGallery is passed on as a function, to be run when the scene is
// wanted.
void RegisterGalleryScene() { Scenes::Register(std::string(kGalleryScene), kGalleryBuildIndex, BuildGallery); }

}  // namespace engine
