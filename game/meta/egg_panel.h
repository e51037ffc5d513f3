#pragma once
// The egg panel of the main screen: one view per egg slot, chosen by the slot's state, replaced when
// the state changes, and a bird that flies a bought egg to its slot first. The views only call
// UserEggsManager; they hold no rules beyond what they show.
//
//   BuildEggPanel(card);   // the panel's template, placed inside `card`

#include "game/saves/save_records.h"
#include "game/shared/types.h"

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

#include <glm/vec3.hpp>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class Button;
class Image;
class Label;
class Node;
class Slider;
}  // namespace engine

// Which view template each slot state shows.
class EggSlotViewTable {
public:
    EggSlotViewTable() = delete;
    // The authored list; a later pair for the same state replaces an earlier one. Kept from the
    // first load on.
    static void Load(const std::vector<std::pair<EEggState, std::string>>& dataList);
    // The template path for `state`; std::out_of_range naming the state when there is none.
    static const std::string& GetTemplate(EEggState state);

private:
};

class EggSlotBase : public engine::Component {
public:
    virtual void Initialise(int slotId) { _slotId = slotId; }
    int SlotId() const { return _slotId; }

protected:
    int _slotId = -1;
};

class EggSlotBuy final : public EggSlotBase {
public:
    EggSlotBuy(engine::Label& priseCountLabel, engine::Node& availableNewCharacterHolder, engine::Node& noNewCharacterHolder,
               engine::Button& buyButton);
    void Initialise(int slotId) override;
    void BuyEgg();
    void OnEnable() override;
    void OnDisable() override;

private:
    void ShowAvailable(bool available);

    engine::Ref<engine::Label> _priseCountLabel;
    engine::Ref<engine::Node> _availableNewCharacterHolder;
    engine::Ref<engine::Node> _noNewCharacterHolder;
    engine::Ref<engine::Button> _buyButton;
    engine::Subscription _click;
    engine::Subscription _onLock;
};

class EggSlotInProgress final : public EggSlotBase {
public:
    EggSlotInProgress(engine::Slider& progressSlider, engine::Image& eggImage, engine::Label& leftTimeTextLabel,
                      engine::Button& speedUpButton);
    void Initialise(int slotId) override;
    void WatchAds();
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    float CountedSeconds() const { return _time; }

private:
    void TakeTheClock();

    engine::Ref<engine::Slider> _progressSlider;
    engine::Ref<engine::Image> _eggImage;
    engine::Ref<engine::Label> _leftTimeTextLabel;
    engine::Ref<engine::Button> _speedUpButton;
    std::optional<PlayerSavesResource::EggOpeningData> _openingData;
    float _time = 0.0f;
    engine::Subscription _click;
    engine::Subscription _onYes;
};

class EggSlotReady final : public EggSlotBase {
public:
    EggSlotReady(engine::Image& eggImage, engine::Button& collectButton);
    void Initialise(int slotId) override;
    void Collect();
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    engine::Ref<engine::Image> _eggImage;
    engine::Ref<engine::Button> _collectButton;
    engine::Subscription _click;
    float _wobble = 0.0f;
};

class EggSlotLockedSoft final : public EggSlotBase {
public:
    EggSlotLockedSoft(engine::Label& priseCountLabel, engine::Button& unlockButton);
    void Initialise(int slotId) override;
    void UnlockSlot();
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Ref<engine::Label> _priseCountLabel;
    engine::Ref<engine::Button> _unlockButton;
    engine::Subscription _click;
};

// Flies a bought egg to its slot. Moves in the physics steps, in game time.
class EggBird final : public engine::Component {
public:
    EggBird(engine::Node& birdRoot, float speed, engine::Node& endPlaceholder);
    void Awake() override;

    engine::Routine Move(glm::vec3 position);
    engine::Routine MoveOut();
    void ResetPosition();
    engine::Node& BirdRoot() const { return *_birdRoot; }

private:
    engine::Ref<engine::Node> _birdRoot;
    float _speed;
    engine::Ref<engine::Node> _endPlaceholder;
    glm::vec3 _defaultPosition{0.0f};
};

class EggSlotHolder final : public engine::Component {
public:
    EggSlotHolder(std::vector<engine::Node*> eggPlaceholders, EggBird& eggBird);

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Start() override;

    EggSlotBase* View(int slotId) const;
    bool Delivering() const { return !_delivering.empty(); }
    int SlotCount() const { return static_cast<int>(_eggPlaceholders.size()); }

private:
    void SpawnView(int slotId, EEggState state);
    engine::Routine Deliver(int slotId);

    std::vector<engine::Ref<engine::Node>> _eggPlaceholders;
    engine::Ref<EggBird> _eggBird;
    std::map<int, engine::Ref<EggSlotBase>> _eggSlotTable;
    std::vector<int> _delivering;  // slots whose egg the bird is bringing
    engine::Subscription _onSlotChange;
};

class EggsPanelController final : public engine::Component {
public:
    explicit EggsPanelController(EggSlotHolder& holder) { _eggSlotHolders.emplace_back(&holder); }

private:
    std::vector<engine::Ref<EggSlotHolder>> _eggSlotHolders;
};

// Registers the view templates ("EggSlots/...") and the panel's template data.
void RegisterEggPanelTemplates();
// The panel inside `card` (a UI box about 1000 x 420 units).
engine::Node& BuildEggPanel(engine::Node& card);
