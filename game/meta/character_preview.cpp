/*
 * Stages one character for the menus: a turntable, spark bursts and a camera that draws into a
 * texture which UI images then show. Static methods reach the one live controller through its
 * instance slot. Build creates the stage and Awake claims the slot, which must happen before a
 * picture is enabled or a character set. Setting a character builds its look and raises the lock
 * event; each picture component listens and has the controller put the locked or unlocked look on
 * the model. Small helpers build the picture and the name and rarity labels.
 */
#include "game/meta/character_preview.h"

#include "game/localisation/localization_manager.h"
#include "game/meta/character_container_manager.h"
#include "game/meta/character_resource_resolver.h"
#include "game/shared/palette.h"

#include "engine/core/instance_slot.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_burst.h"
#include "engine/render/texture.h"
#include "engine/ui/label.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/ui_build.h"

#include <glm/gtc/quaternion.hpp>

namespace build = engine::build;

namespace {
constexpr glm::vec3 kStage{300.0f, 0.0f, 0.0f};
// A three-quarter view towards the camera: our models face +Z and the camera looks along +Z.
constexpr float kFacing = 210.0f;
}  // namespace

engine::Color RarityColor(ECharacterRarity rarity) {
    switch (rarity) {
    case ECharacterRarity::Rare: return engine::Rgb(0x5aa9ff);
    case ECharacterRarity::Legendary: return engine::Rgb(0xffb21f);
    default: return engine::Rgb(0x4fc48d);
    }
}

RenderCharacterController::RenderCharacterController(engine::Node& characterSpawnTransform,
                                                     std::array<engine::ParticleBurst*, 3> bursts,
                                                     std::shared_ptr<engine::RenderTexture> picture)
    : _characterSpawnTransform(characterSpawnTransform), _bursts{bursts[0], bursts[1], bursts[2]}, _picture(std::move(picture)) {}

RenderCharacterController& RenderCharacterController::Build(engine::Scene& scene) {
    engine::Node& stage = scene.CreateNode("CharacterPreview");
    stage.SetLocalPosition(kStage);
    engine::Node& plate = stage.AddChild("Plate");
    plate.SetLocalPosition({0.0f, -0.04f, 0.0f});
    plate.SetLocalScale({1.5f, 0.08f, 1.5f});
    plate.AddComponent<engine::MeshRenderer>(engine::Primitive::Cylinder, engine::Material{.color = engine::Rgb(0xffffff)});
    engine::Node& turntable = stage.AddChild("Turntable");
    std::array<engine::ParticleBurst*, 3> bursts{};
    const ECharacterRarity rarities[] = {ECharacterRarity::Common, ECharacterRarity::Rare, ECharacterRarity::Legendary};
    for (std::size_t i = 0; i < 3; ++i) {
        engine::Node& sparks = stage.AddChild("Sparks" + std::string(ToString(rarities[i])));
        sparks.SetLocalPosition({0.0f, 0.45f, 0.0f});
        bursts[i] =
            &sparks.AddComponent<engine::ParticleBurst>(engine::ParticleBurstSettings{.poolSize = 48,
                                                                                      .primitive = engine::Primitive::Sphere,
                                                                                      .color = RarityColor(rarities[i]),
                                                                                      .speedMin = 1.6f,
                                                                                      .speedMax = 3.0f,
                                                                                      .spreadDegrees = 75.0f,
                                                                                      .gravity = {0.0f, -3.0f, 0.0f},
                                                                                      .lifetimeMin = 0.8f,
                                                                                      .lifetimeMax = 1.3f,
                                                                                      .startScale = 0.14f,
                                                                                      .seed = static_cast<std::uint32_t>(i + 1)});
    }
    engine::Node& eye = stage.AddChild("PreviewCamera");
    eye.SetLocalPosition({0.0f, 0.95f, -3.1f});
    const glm::vec3 at{0.0f, 0.5f, 0.0f};
    // Both points are in the stage's space, so the stage's own offset does not matter. The
    // direction is (0, -0.45, 3.1), about 8 degrees downwards.
    eye.SetLocalRotation(glm::quatLookAtLH(glm::normalize(at - eye.LocalPosition()), glm::vec3(0, 1, 0)));
    auto picture = std::make_shared<engine::RenderTexture>(512, 512);
    auto& camera = eye.AddComponent<engine::Camera>(
        engine::CameraSettings{.fieldOfView = 30.0f, .skyTop = engine::Rgb(0xffe3ef), .skyBottom = engine::Rgb(0xfff7e6)});
    // Camera and controller share this texture, and the UI is given the same one, so newly drawn
    // frames show there without another assignment.
    camera.SetTarget(picture);
    return stage.AddComponent<RenderCharacterController>(turntable, bursts, picture);
}

namespace {
struct PreviewEvents {
    engine::Event<bool> renderStateChange;
};
}  // namespace

engine::Event<bool>& RenderCharacterController::RenderStateChange() {
    return engine::App::Current().Local<PreviewEvents>().renderStateChange;
}

RenderCharacterController* RenderCharacterController::Instance() {
    return engine::InstanceSlot<RenderCharacterController>().Get();
}

void RenderCharacterController::Awake() {
    auto& instance = engine::InstanceSlot<RenderCharacterController>();
    if (instance) {
        // A second stage removes itself with its whole node; the first one keeps the slot.
        engine::Destroy(GetNode());
        return;
    }
    instance = this;
}

void RenderCharacterController::OnDestroy() {
    auto& instance = engine::InstanceSlot<RenderCharacterController>();
    // A rejected duplicate is destroyed too, and must not clear the slot of the live one.
    if (instance == this) {
        instance.Reset();
    }
}

void RenderCharacterController::Update() {
    if (_rotationOn && _currentCharacterObject && _characterSpawnTransform) {
        // Scaled by frame time, so the turn does not speed up with the frame rate. Without a
        // character the turntable rests.
        _characterSpawnTransform->Rotate({0.0f, 1.0f, 0.0f}, _rotationSpeed * engine::Time::DeltaTime());
    }
}

void RenderCharacterController::SetCharacter(const CharacterData& data, bool unlocked) {
    RenderCharacterController* self = Instance();
    if (!self || !self->_characterSpawnTransform) {
        return;
    }
    if (self->_currentCharacterObject) {
        engine::Destroy(*self->_currentCharacterObject);
    }
    // Undoes whatever turn Update has added. The model faces +Z and the camera looks along +Z, so
    // 180 would show the face head-on and the further 30 gives the angle.
    self->_characterSpawnTransform->SetLocalEulerAngles({0.0f, kFacing, 0.0f});
    self->_currentCharacterObject =
        &data.Create(*self->_characterSpawnTransform, CharacterContainerManager::IsCharacterOpened(data.Id()));
    self->_currentId = data.Id();
    // Comes last, since listeners act on the new look. Create was told what IsCharacterOpened
    // says, and this event lets the caller's flag decide instead: with unlocked false, the
    // listener calls ShowLocked(true) even for an owned character.
    SetUnlocked(unlocked);
}

void RenderCharacterController::SetUnlocked(bool unlocked) { RenderStateChange().Raise(unlocked); }

void RenderCharacterController::EnableRotation(bool on) {
    if (RenderCharacterController* self = Instance()) {
        self->_rotationOn = on;
    }
}

void RenderCharacterController::Celebrate(ECharacterRarity rarity) {
    RenderCharacterController* self = Instance();
    // Build fills the bursts in the order common, rare, legendary, so the enum must count from 1
    // in that order. A value of 2 picks index 1; 0 or 4 is dropped below.
    const int index = static_cast<int>(rarity) - 1;
    if (!self || index < 0 || index > 2 || !self->_bursts[static_cast<std::size_t>(index)]) {
        return;
    }
    // The 40 sparks fit the pool of 48. A second call within their lifetime of up to 1.3 seconds
    // can find as few as 8 free.
    self->_bursts[static_cast<std::size_t>(index)]->Emit(40);
}

void RenderCharacterController::ShowLocked(bool locked) {
    if (_currentCharacterObject) {
        if (auto* resolver = _currentCharacterObject->GetComponent<CharacterResourceResolver>()) {
            resolver->ShowLocked(locked);
        }
    }
}

void CharacterTextureRenderer::OnEnable() {
    // The texture is taken only at this moment, so a stage built afterwards reaches the image at
    // its next enable.
    if (auto* preview = RenderCharacterController::Instance(); preview && _rawImage) {
        _rawImage->SetTexture(preview->Picture());
    }
}

void CharacterTextureRenderer::Awake() {
    // Our renderer draws the picture as it is, so the locked look is worn by the model itself.
    _onState = RenderCharacterController::RenderStateChange().Add([](bool unlocked) {
        // Looks the preview up at each event instead of keeping a pointer, as the stage may be
        // gone or replaced by then. With several pictures the call repeats with the same result.
        if (auto* preview = RenderCharacterController::Instance()) {
            preview->ShowLocked(!unlocked);
        }
    });
}

void CharacterInfoView::SetInfo(const std::string& characterName, ECharacterRarity rarity) {
    // Either label may be missing; the other is still filled.
    if (_characterNameLabel) {
        _characterNameLabel->SetText(characterName);
    }
    if (_characterRarityLabel) {
        _characterRarityLabel->SetText(Localisation::LocalizationManager::GetRarity(rarity));
        _characterRarityLabel->SetColor(RarityColor(rarity));
    }
}

engine::RawImage& BuildCharacterPicture(engine::Node& parent, glm::vec4 box) {
    engine::Node& node = build::Box(parent, "CharacterPicture", box);
    auto& image = node.AddComponent<engine::RawImage>();
    node.AddComponent<CharacterTextureRenderer>(image);
    return image;
}

CharacterInfoView& BuildCharacterInfo(engine::Node& parent, glm::vec4 box) {
    engine::Node& node = build::Box(parent, "CharacterInfo", box);
    // The box holds two corners, (x, y) and (z, w). A box of (100, 50, 500, 250) is 400 wide and
    // 200 high; in the node's own space the name then takes 84 to 200 in height and the rarity 0
    // to 80, with 4 left between them.
    const float h = box.w - box.y;
    const float w = box.z - box.x;
    engine::Label& name = build::Text(build::Box(node, "Name", {0, h * 0.42f, w, h}), "", 72.0f, UI::Palette::kInk,
                                      engine::FontFace::Bold, engine::HAlign::Center);
    engine::Label& rarity = build::Text(build::Box(node, "Rarity", {0, 0, w, h * 0.4f}), "", 44.0f, UI::Palette::kMuted,
                                        engine::FontFace::Bold, engine::HAlign::Center);
    return node.AddComponent<CharacterInfoView>(name, rarity);
}
