#pragma once
// The hatching of a collected egg: the egg shakes and cracks once per shake, the new character pops
// out of it in the preview, its name and rarity appear, sparks of the rarity's color fly and a
// voice line plays. The shakes and the pop are states of the screen's own animation graph; their
// behaviours (EggAnimation, CharacterPopIn) report to the screen.

#include "game/meta/character_data.h"
#include "game/shared/types.h"
#include "game/ui/base_screen.h"
#include "game/ui/screen_type.h"

#include "engine/anim/state_machine.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

#include <array>
#include <memory>
#include <optional>

namespace engine {
class Button;
class Image;
class Node;
struct Sprite;
}  // namespace engine
class CharacterInfoView;

// On the egg's shake state: each entry reports the loop number and hands it to the graph as "Loops".
class EggAnimation final : public engine::StateBehaviour {
public:
    // Loops of the current reveal (the current App's); the screen starts it at 0.
    static int Loops();
    static engine::Event<int>& OnEggAnimationLoop();
    void OnEnter(engine::StateMachine& machine, const engine::StateInfo& state) override;
};

// On the appearance state: the character comes out.
class CharacterPopIn final : public engine::StateBehaviour {
public:
    static engine::Event<>& OnCharacterAnimation();
    void OnEnter(engine::StateMachine& machine, const engine::StateInfo& state) override;
};

class CharacterUnlockScreen final : public UI::BaseScreen {
public:
    CharacterUnlockScreen(engine::Image& eggImage, CharacterInfoView& infoView, engine::Button& closeButton,
                          engine::StateMachine& eggAnimator, engine::Node& picture);

    EScreen Type() const override { return EScreen::CharacterUnlock; }
    static engine::Node& BuildTemplate(engine::Node& parent);

    static void SetEggColor(int slotID);
    static EEggRarity EggRarity();
    void Initialize(const CharacterData& charactersData);

    // The shake state's name, for the graph and for whoever watches the sequence.
    static constexpr std::string_view kShakeState = "Shake";
    bool Revealed() const { return _revealed; }
    engine::Button* CloseButton() const { return _closeButton.Get(); }
    // The one-time rating prompt (marks it shown); called as the screen goes after a legendary.
    static void ShowRateUsPrompt();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void OnLoop(int loop);
    void OnPopIn();
    engine::Routine Reveal();

    engine::Ref<engine::Image> _eggImage;
    engine::Ref<CharacterInfoView> _infoView;
    engine::Ref<engine::Button> _closeButton;
    engine::Ref<engine::StateMachine> _eggAnimator;
    engine::Ref<engine::Node> _picture;
    std::array<std::shared_ptr<engine::Sprite>, 3> _eggCrackSprites{};
    bool _hasSprites = false;
    std::optional<CharacterData> _charactersData;
    bool _revealed = false;
    float _popTime = -1.0f;
    engine::Subscription _onLoop;
    engine::Subscription _onPop;
    engine::Subscription _close;
};
