#pragma once
// The shared character preview of the main scene: a model on a turntable far from the world,
// filmed by its own camera into a picture that the screens show (CharacterTextureRenderer), and the
// name and rarity labels beside it (CharacterInfoView).

#include "game/meta/character_data.h"
#include "game/shared/types.h"

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/node.h"
#include "engine/core/object.h"
#include "engine/render/color.h"
#include "engine/ui/label.h"
#include "engine/ui/raw_image.h"

#include <array>
#include <memory>

namespace engine {
class Label;
class Node;
class ParticleBurst;
class RawImage;
class RenderTexture;
class Scene;
}  // namespace engine

// The color a rarity is shown in (labels, the reveal's burst).
engine::Color RarityColor(ECharacterRarity rarity);

class RenderCharacterController final : public engine::Component {
public:
    // One burst of sparks per rarity, in its color.
    RenderCharacterController(engine::Node& characterSpawnTransform, std::array<engine::ParticleBurst*, 3> bursts,
                              std::shared_ptr<engine::RenderTexture> picture);

    static engine::Event<bool>& RenderStateChange();

    static RenderCharacterController* Instance();
    static void SetCharacter(const CharacterData& data, bool unlocked);
    static void SetUnlocked(bool unlocked);
    static void EnableRotation(bool on);
    // A burst of sparks in the rarity's color around the model (the reveal).
    static void Celebrate(ECharacterRarity rarity);

    const std::shared_ptr<engine::RenderTexture>& Picture() const { return _picture; }
    engine::Node* CurrentCharacterObject() const { return _currentCharacterObject.Get(); }
    int CurrentCharacterId() const { return _currentId; }
    // Paints the current model with the locked look, or its own.
    void ShowLocked(bool locked);

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    // The preview's stage and camera, far from the scene's world.
    static RenderCharacterController& Build(engine::Scene& scene);

private:
    engine::Ref<engine::Node> _characterSpawnTransform;
    std::array<engine::Ref<engine::ParticleBurst>, 3> _bursts;
    std::shared_ptr<engine::RenderTexture> _picture;
    float _rotationSpeed = 15.0f;
    bool _rotationOn = true;
    engine::Ref<engine::Node> _currentCharacterObject;
    int _currentId = 0;
};

// The UI picture of the preview. A locked character shows as the dark silhouette.
class CharacterTextureRenderer final : public engine::Component {
public:
    explicit CharacterTextureRenderer(engine::RawImage& rawImage) : _rawImage(rawImage) {}
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override { _onState.Reset(); }

private:
    engine::Ref<engine::RawImage> _rawImage;
    engine::Subscription _onState;
};

class CharacterInfoView final : public engine::Component {
public:
    CharacterInfoView(engine::Label& characterNameLabel, engine::Label& characterRarityLabel)
        : _characterNameLabel(characterNameLabel), _characterRarityLabel(characterRarityLabel) {}
    void SetInfo(const std::string& characterName, ECharacterRarity rarity);
    const engine::Label* NameLabel() const { return _characterNameLabel.Get(); }

private:
    engine::Ref<engine::Label> _characterNameLabel;
    engine::Ref<engine::Label> _characterRarityLabel;
};

// UI builders for the screens: the picture in `box` of `parent`, and an info view.
engine::RawImage& BuildCharacterPicture(engine::Node& parent, glm::vec4 box);
CharacterInfoView& BuildCharacterInfo(engine::Node& parent, glm::vec4 box);
