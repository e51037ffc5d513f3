/*
 * Declares the three layers of the selection screen: a cell, the grid that owns the highlight, and
 * the screen that previews and stores the choice. Requests travel upward by events, from cell to
 * grid to screen, while the grid calls back down to switch cells on and off. A cell therefore
 * knows nothing of its neighbors, and one highlight at a time is the grid's rule to keep.
 */
#pragma once
// The character selection screen: a grid of the whole roster, owned or not, with the owned count;
// a tap previews a character, and the select button (only for owned ones) makes it the player's.

#include "game/meta/character_data.h"
#include "game/ui/base_screen.h"
#include "game/ui/screen_type.h"

#include "engine/core/event.h"
#include "engine/core/node.h"
#include "engine/core/object.h"
#include "engine/render/color.h"

#include <memory>
#include <optional>
#include <vector>

namespace engine {
class Button;
class Image;
class Label;
class Node;
class RawImage;
class TextureBase;
class UiRect;
}  // namespace engine
class CharacterInfoView;

class CharacterSelectFrame final : public engine::Component {
public:
    // References, so the parts must exist before the cell's component is made. The component keeps
    // them as Refs and tests those before use.
    struct Parts {
        engine::RawImage& characterImage;
        engine::Node& selectedBack;
        engine::Node& selectedPointerContainer;
        engine::Node& nonSelectedBack;
        engine::UiRect& selectedImageRect;
        engine::UiRect& nonSelectedImageRect;
        engine::Button& button;
    };
    explicit CharacterSelectFrame(const Parts& parts);

    // The current App's: the grid's frames tell their controller.
    static engine::Event<CharacterSelectFrame&>& OnCharacterFrameSelect();

    void Init(int heroId, std::shared_ptr<engine::TextureBase> characterIcon, bool isCharacterAvailable);
    void Toggle(bool isToggled);
    // Raises the request only; Toggle is what changes the look.
    void Select();
    int CharacterId() const { return _characterId; }
    std::optional<bool> IsSelected() const { return _isSelected; }

    void Awake() override;
    void OnEnable() override;

private:
    void Tint(bool available);

    engine::Ref<engine::RawImage> _characterImage;
    engine::Ref<engine::Node> _selectedBack;
    engine::Ref<engine::Node> _selectedPointerContainer;
    engine::Ref<engine::Node> _nonSelectedBack;
    engine::Ref<engine::UiRect> _selectedImageRect;
    engine::Ref<engine::UiRect> _nonSelectedImageRect;
    engine::Ref<engine::Button> _button;
    engine::Color _availableCharacterBackColor{1.0f};
    // Overwritten in the constructor, so the white given here doesn't last.
    engine::Color _lockedCharacterBackColor{1.0f};
    // 0 stands for "not initialised", so a real character can't use that id.
    int _characterId = 0;
    // Empty until the first Toggle, so that a first Toggle(false) is applied instead of being
    // taken for no change.
    std::optional<bool> _isSelected;
    engine::Subscription _click;
};

class CharactersSelectorController final : public engine::Component {
public:
    explicit CharactersSelectorController(engine::Node& container) : _container(container) {}

    // Carries the character id, raised once the highlight has moved. Tapping the highlighted cell
    // again doesn't raise it.
    engine::Event<int> OnCharacterSelectEvent;

    void Initialise(const std::vector<std::shared_ptr<const CharacterData>>& list);
    CharacterSelectFrame* SelectedFrame() const { return _selectedFrame.Get(); }
    // Null if no live cell has that id.
    CharacterSelectFrame* FrameOf(int id) const;

    void Awake() override;
    void OnDestroy() override { _onFrame.Reset(); }

private:
    engine::Ref<engine::Node> _container;
    engine::Ref<CharacterSelectFrame> _selectedFrame;
    std::vector<engine::Ref<CharacterSelectFrame>> _frames;
    engine::Subscription _onFrame;
};

class CharacterSelectScreenController final : public UI::BaseScreen {
public:
    CharacterSelectScreenController(engine::Label& characterCountLabel, engine::Button& selectCharacterButton,
                                    CharacterInfoView& infoView, CharactersSelectorController& selector,
                                    engine::Button& backButton);

    EScreen Type() const override { return EScreen::CharacterSelect; }
    static engine::Node& BuildTemplate(engine::Node& parent);

    int SelectedCharacterId() const { return _selectedCharacterId; }
    CharactersSelectorController& Selector() const { return *_selector; }
    engine::Button& SelectButton() const { return *_selectCharacterButton; }
    const engine::Label& CountLabel() const { return *_characterCountLabel; }

    void Awake() override;
    void OnDestroy() override;
    void Start() override;
    void OnEnable() override;

private:
    void Preview(int id);
    void SelectCharacter();

    engine::Ref<engine::Label> _characterCountLabel;
    engine::Ref<engine::Button> _selectCharacterButton;
    engine::Ref<CharacterInfoView> _infoView;
    engine::Ref<CharactersSelectorController> _selector;
    engine::Ref<engine::Button> _backButton;
    // The character being previewed, which may be locked and may differ from the saved one. It
    // stays 1 until Preview accepts an id.
    int _selectedCharacterId = 1;
    // Set once and not cleared, so showing the screen again reuses the cells.
    bool _gridBuilt = false;
    // These three last from Awake to OnDestroy rather than following each show and hide, so
    // reopening the screen doesn't subscribe twice.
    engine::Subscription _onSelect;
    engine::Subscription _select;
    engine::Subscription _back;
};
