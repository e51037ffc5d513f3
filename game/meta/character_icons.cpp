/*
 * Draws each character's icon by building its model on a small stage with its own camera, which
 * renders into the texture kept for that id. Start builds a stage for each character of the
 * roster, and LateUpdate switches a stage off once its picture is drawn. An unlock tears the
 * character's stage down and builds it again in the same place, now with the owned look. The
 * textures belong to the App rather than to the stages, so they outlast a rebuild.
 */
#include "game/meta/character_icons.h"

#include "game/meta/character_container_manager.h"
#include "game/meta/character_models.h"

#include "engine/core/app.h"
#include "engine/core/node.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"

#include <glm/gtc/quaternion.hpp>

#include <map>

namespace {

struct IconTable {
    std::map<int, std::shared_ptr<engine::RenderTexture>> icons;
};

// Far from everything else; one stage per character along X.
constexpr glm::vec3 kStudio{-400.0f, 0.0f, -400.0f};
constexpr float kStageSpacing = 6.0f;

}  // namespace

// Creates the texture at the first request, so a caller may ask before the studio has drawn
// anything. Later calls for the id return the same texture, and a redraw reaches its users without
// a new lookup.
std::shared_ptr<engine::RenderTexture> CharacterIcons::IconOf(int id) {
    auto& table = engine::App::Current().Local<IconTable>();
    auto& icon = table.icons[id];
    if (!icon) {
        icon = std::make_shared<engine::RenderTexture>(kSize, kSize);
    }
    return icon;
}

void CharacterIconStudio::OnEnable() {
    _onUnlock = CharacterContainerManager::OnCharacterUnlock().Add([this](const CharacterData& data) { Redraw(data.Id()); });
}

// The handler captures `this`, so the subscription must not outlive the component's active time.
void CharacterIconStudio::OnDisable() { _onUnlock.Reset(); }

void CharacterIconStudio::Start() {
    const auto roster = CharacterContainerManager::GetListOfAllCharactersData();
    for (std::size_t i = 0; i < roster.size(); ++i) {
        Build(roster[i]->Id(), i);
    }
}

void CharacterIconStudio::Redraw(int id) {
    if (!CharacterContainerManager::HasCharacterData(id)) {
        return;
    }
    for (Stage& s : _stages) {
        if (s.id == id) {
            // Destroy and the index both need `s`, so they come before the erase, which leaves the
            // reference dangling; the return then ends the loop over the changed vector.
            engine::Destroy(*s.root);
            const auto place = static_cast<std::size_t>(&s - _stages.data());
            _stages.erase(_stages.begin() + static_cast<std::ptrdiff_t>(place));
            Build(id, place);
            return;
        }
    }
    Build(id, _stages.size());
}

void CharacterIconStudio::Build(int id, std::size_t place) {
    engine::Node& root = GetNode().AddChild("Icon" + std::to_string(id));
    // The place is both the index in _stages and the slot along X: place 2 stands at x = -400 + 6
    // * 2 = -388. Reusing it on a redraw keeps stages from overlapping.
    root.SetWorldPosition(kStudio + glm::vec3(kStageSpacing * static_cast<float>(place), 0.0f, 0.0f));
    engine::Node& turn = root.AddChild("Turn");
    turn.SetLocalEulerAngles({0.0f, 205.0f, 0.0f});  // three-quarters towards the camera
    engine::Node& look =
        CharacterContainerManager::GetCharacterData(id).Create(turn, CharacterContainerManager::IsCharacterOpened(id));
    std::vector<engine::MeshRenderer*> renderers;
    look.GetComponentsInChildren(renderers, true);
    for (auto* r : renderers) {
        // The camera below draws this layer alone, so a renderer left on another one would be
        // missing from the icon.
        r->SetLayer(CharacterIcons::kLayer);
    }
    engine::Node& eye = root.AddChild("Camera");
    eye.SetLocalPosition({0.0f, 0.75f, -2.6f});
    const glm::vec3 at{0.0f, 0.45f, 0.0f};
    // The eye looks from height 0.75 to 0.45 over a distance of 2.6, which tilts it down by about
    // 6.6 degrees.
    eye.SetLocalRotation(glm::quatLookAtLH(glm::normalize(at - eye.LocalPosition()), glm::vec3(0, 1, 0)));
    auto& camera = eye.AddComponent<engine::Camera>(engine::CameraSettings{.fieldOfView = 30.0f,
                                                                           .clear = engine::ClearMode::SolidColor,
                                                                           .clearColor = engine::Rgb(0xffffff, 0.0f),
                                                                           .cullingMask = CharacterIcons::kLayer});
    camera.SetTarget(CharacterIcons::IconOf(id));
    // The clamp keeps the insert position inside the vector when the place lies past its end.
    _stages.insert(_stages.begin() + static_cast<std::ptrdiff_t>(std::min(place, _stages.size())), Stage{id, &root, 2});
}

void CharacterIconStudio::LateUpdate() {
    // Two frames: the look takes its pose in the first; the picture keeps what was drawn last.
    for (Stage& s : _stages) {
        // Counts 2, 1, 0 and switches the stage off on the step to 0. A finished stage fails the
        // first test and is left alone; a redraw makes a new Stage that starts at 2 again.
        if (s.framesLeft > 0 && --s.framesLeft == 0) {
            s.root->SetActive(false);
        }
    }
}
