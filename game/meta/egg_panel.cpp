/*
 * Draws the egg slots of the panel and swaps the view in a slot as its state changes: buy,
 * hatching, ready or locked. EggSlotHolder hears slot changes from UserEggsManager and builds the
 * new view from that state's template; an egg that starts hatching is flown in by the bird first.
 * Presses on buy, unlock and collect go the other way, to UserEggsManager, and the views do not
 * replace themselves. RegisterEggPanelTemplates has to run in the App before the holder starts,
 * because views are looked up by state in the table it fills.
 */
#include "game/meta/egg_panel.h"

#include "game/localisation/localization_manager.h"
#include "game/meta/character_unlock_screen.h"
#include "game/meta/egg_clock.h"
#include "game/meta/egg_rarity_sprite_table.h"
#include "game/meta/speed_up_popup.h"
#include "game/meta/user_eggs_manager.h"
#include "game/shared/palette.h"
#include "game/ui/popups/popups_controller.h"
#include "game/ui/string_helper.h"

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/storage/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_build.h"
#include "engine/ui/ui_rect.h"

#include <fmt/format.h>

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace build = engine::build;
namespace Palette = UI::Palette;
using engine::Node;
using Localisation::LocalizationManager;

namespace {

// The views place their parts by corner coordinates inside this size: a button at {16, 16, 216,
// 110} is 200 wide and keeps 16 free on both sides of the 232. Changing the size means going over
// those boxes too.
constexpr glm::vec2 kSlotSize{232.0f, 360.0f};
constexpr engine::Color kSlotWell = engine::Rgb(0xf4efff);

std::string Phrase(EPhrase phrase) { return LocalizationManager::GetPhrase(phrase); }

// The actions capture the view's this pointer, so the caller keeps the subscription in a field and
// resets it in OnDisable; a view without the button gets an empty subscription.
engine::Subscription OnClick(const engine::Ref<engine::Button>& button, std::function<void()> action) {
    return button ? button->OnClick.Add(std::move(action)) : engine::Subscription{};
}

// The rounded well every view stands on, filling its place.
Node& SlotRoot(Node& parent, const std::string& name) {
    Node& root = parent.AddChild(name);
    root.AddComponent<engine::UiRect>().Stretch();
    build::Rounded(root, 40.0f, kSlotWell);
    return root;
}

engine::Image& EggPicture(Node& root, glm::vec4 box) {
    // EggSlotHolder::Deliver finds the bird's egg by the name "Egg" to give it the right sprite,
    // so the name must change in both places or in neither.
    Node& egg = build::Box(root, "Egg", box);
    return egg.AddComponent<engine::Image>();
}

// Says "Not enough coins" over the slot and shakes its button when the slot's egg or unlock was
// asked for without the coins: a press that changed nothing must still be seen to have been heard.
class NotEnoughCoinsFeedback final : public engine::Component {
public:
    static constexpr float kShakeSeconds = 0.4f;
    static constexpr float kNoteSeconds = 1.6f;

    NotEnoughCoinsFeedback(engine::UiRect& button, Node& note) : _button(button), _note(note) {}

    // The resting place is read once, before any shake has moved the button. Reading it at the
    // start of a shake could pick up an offset left by one cut short, and the button would creep
    // sideways.
    void Awake() override { _rest = _button->AnchoredPosition(); }
    void OnEnable() override {
        // The event carries a slot number and reaches the feedback of other slots as well, so the
        // number is compared with the view on this node. The view is looked up when the event
        // comes, as it gets its slot only in Initialise.
        _onShort = UserEggsManager::OnNotEnoughCoins().Add([this](int slotId) {
            const EggSlotBase* view = GetComponent<EggSlotBase>();
            if (view != nullptr && view->SlotId() == slotId) Play();
        });
    }
    void OnDisable() override {
        _onShort.Reset();
        // A shake stopped half-way never reaches its own last lines, so the button and the note
        // are put back here.
        StopRoutine(_routine);
        if (_button) _button->SetAnchoredPosition(_rest);
        if (_note) _note->SetActive(false);
    }

private:
    void Play() {
        StopRoutine(_routine);
        _routine = StartRoutine(Shake());
    }
    engine::Routine Shake() {
        if (_note) _note->SetActive(true);
        // Unscaled time lets the note run its course when game time is slowed or paused. The
        // button moves for the first 0.4 s only, the note stays for 1.6 s. The swing fades in a
        // straight line: at t = 0.1 it is 14 * sin(5) * 0.75, about 10 units to the left.
        for (float t = 0.0f; t < kNoteSeconds; t += engine::Time::UnscaledDeltaTime()) {
            const float shake = t < kShakeSeconds ? 14.0f * std::sin(t * 50.0f) * (1.0f - t / kShakeSeconds) : 0.0f;
            if (_button) _button->SetAnchoredPosition(_rest + glm::vec2{shake, 0.0f});
            co_await engine::Wait::NextFrame();
        }
        if (_button) _button->SetAnchoredPosition(_rest);
        if (_note) _note->SetActive(false);
    }

    engine::Ref<engine::UiRect> _button;
    engine::Ref<Node> _note;
    glm::vec2 _rest{0.0f};  // the button's place, taken in Awake
    engine::Subscription _onShort;
    engine::RoutineId _routine;
};

// The note NotEnoughCoinsFeedback shows, one line over the slot's title so the egg or lock stays in
// view; hidden at first.
Node& NotEnoughCoinsNote(Node& root) {
    Node& note = build::Box(root, "NotEnoughCoins", {4, 290, 228, 350});
    build::Rounded(note, 30.0f, Palette::kCoral);
    engine::Label& text = build::Text(build::Box(note, "Text", {10, 4, 214, 56}), Phrase(EPhrase::NotEnoughCoins), 30.0f,
                                      Palette::kWhite, engine::FontFace::Bold, engine::HAlign::Center);
    text.SetWrap(false);  // shrinks to one line rather than growing over the egg
    note.SetActive(false);
    return note;
}

Node& BuildBuyView(Node& parent) {
    Node& root = SlotRoot(parent, "EggSlotBuy");
    // Available and NoNewCharacter fill the same box and would cover each other;
    // EggSlotBuy::ShowAvailable turns one on and the other off.
    Node& available = build::Box(root, "Available", {0, 0, kSlotSize.x, kSlotSize.y});
    engine::Image& ghost = EggPicture(available, {56, 130, 176, 280});
    ghost.SetSprite(EggRaritySpriteTable::GetSpriteData(EEggRarity::Bronze).FullSprite);
    ghost.SetColor(engine::Rgb(0xd9d0ee, 0.9f));  // an egg still to come, in the well's shade
    build::Text(build::Box(available, "Plus", {56, 170, 176, 240}), "+", 80.0f, Palette::kWhite, engine::FontFace::Bold,
                engine::HAlign::Center);
    engine::Button& buy = build::PushButton(available, "Buy", "", {16, 16, 216, 110}, Palette::kCoral, Palette::kWhite);
    Node& price = build::Box(buy.GetNode(), "Price", {10, 8, 190, 86});
    engine::Label& priceLabel = build::Text(price, "0", 40.0f, Palette::kWhite, engine::FontFace::Bold, engine::HAlign::Center);
    build::Text(build::Box(available, "Title", {10, 290, 222, 345}), Phrase(EPhrase::Buy), 36.0f, Palette::kInk,
                engine::FontFace::Bold, engine::HAlign::Center);
    Node& none = build::Box(root, "NoNewCharacter", {0, 0, kSlotSize.x, kSlotSize.y});
    build::Text(build::Box(none, "AllFound", {16, 120, 216, 260}), Phrase(EPhrase::ComingSoon), 36.0f, Palette::kMuted,
                engine::FontFace::Bold, engine::HAlign::Center);
    root.AddComponent<EggSlotBuy>(priceLabel, available, none, buy);
    // The price sits inside the button's node, so it shakes along with the button.
    root.AddComponent<NotEnoughCoinsFeedback>(*buy.GetComponent<engine::UiRect>(), NotEnoughCoinsNote(root));
    return root;
}

Node& BuildInProgressView(Node& parent) {
    Node& root = SlotRoot(parent, "EggSlotInProgress");
    engine::Image& egg = EggPicture(root, {56, 150, 176, 300});
    Node& track = build::Box(root, "Progress", {20, 116, 212, 144});
    build::Rounded(track, 14.0f, engine::Rgb(0xe2daf2));
    Node& fill = track.AddChild("Fill");
    auto& fillRect = fill.AddComponent<engine::UiRect>();
    // The fill is pinned to the left edge over the track's full height and starts with no width,
    // so the bar is empty until the slider sets a value.
    fillRect.SetAnchors({0.0f, 0.0f}, {0.0f, 1.0f});
    fillRect.SetPivot({0.0f, 0.5f});
    fillRect.SetSizeDelta({0.0f, 0.0f});
    build::Rounded(fill, 14.0f, Palette::kMint);
    auto& slider = track.AddComponent<engine::Slider>();
    slider.SetFill(&fillRect);
    // The bar only shows progress; the player must not be able to drag it.
    slider.SetInteractable(false);
    engine::Label& left = build::Text(build::Box(root, "TimeLeft", {10, 300, 222, 350}), "", 34.0f, Palette::kInk,
                                      engine::FontFace::Bold, engine::HAlign::Center);
    engine::Button& speedUp =
        build::PushButton(root, "SpeedUp", Phrase(EPhrase::SpeedUp), {16, 16, 216, 104}, Palette::kSky, Palette::kWhite);
    root.AddComponent<EggSlotInProgress>(slider, egg, left, speedUp);
    return root;
}

Node& BuildReadyView(Node& parent) {
    Node& root = SlotRoot(parent, "EggSlotReady");
    build::Rounded(build::Box(root, "Glow", {36, 130, 196, 310}), 80.0f, engine::Rgb(0xfff3b0));
    engine::Image& egg = EggPicture(root, {56, 140, 176, 290});
    build::Text(build::Box(root, "Title", {10, 300, 222, 350}), Phrase(EPhrase::Ready), 36.0f, Palette::kInk,
                engine::FontFace::Bold, engine::HAlign::Center);
    engine::Button& collect =
        build::PushButton(root, "Collect", Phrase(EPhrase::Collect), {16, 16, 216, 110}, Palette::kMint, Palette::kWhite);
    root.AddComponent<EggSlotReady>(egg, collect);
    return root;
}

Node& BuildLockedView(Node& parent) {
    Node& root = SlotRoot(parent, "EggSlotLockedSoft");
    // A padlock of two shapes.
    build::Rounded(build::Box(root, "Shackle", {78, 200, 154, 290}), 38.0f, engine::Rgb(0xb9add6));
    // The hole is painted in the well's own color over the shackle, and the lock's body over the
    // lower end of both. The order of these three shapes makes the padlock, and a new well color
    // has to reach the hole too.
    build::Rounded(build::Box(root, "ShackleHole", {94, 200, 138, 272}), 22.0f, kSlotWell);
    build::Rounded(build::Box(root, "Lock", {62, 130, 170, 222}), 22.0f, Palette::kLilac);
    build::Text(build::Box(root, "Title", {10, 300, 222, 350}), Phrase(EPhrase::Locked), 36.0f, Palette::kMuted,
                engine::FontFace::Bold, engine::HAlign::Center);
    engine::Button& unlock = build::PushButton(root, "Unlock", "", {16, 16, 216, 110}, Palette::kSun, Palette::kInk);
    engine::Label& price = build::Text(build::Box(unlock.GetNode(), "Price", {10, 8, 190, 86}), "0", 40.0f, engine::Rgb(0x8a5a00),
                                       engine::FontFace::Bold, engine::HAlign::Center);
    root.AddComponent<EggSlotLockedSoft>(price, unlock);
    root.AddComponent<NotEnoughCoinsFeedback>(*unlock.GetComponent<engine::UiRect>(), NotEnoughCoinsNote(root));
    return root;
}

// A rarity missing from the sprite table is logged and the image keeps the sprite it had, so one
// bad entry does not stop the view from being set up.
void SetSprite(const engine::Ref<engine::Image>& image, EEggRarity rarity) {
    if (!image) {
        return;
    }
    try {
        image->SetSprite(EggRaritySpriteTable::GetSpriteData(rarity).FullSprite);
    } catch (const std::out_of_range& e) {
        engine::log::Error("[Eggs] {}", e.what());
    }
}

}  // namespace

// ---- template data

namespace {
// The current App's slot templates, by state; none until Load.
struct EggSlotTemplates {
    std::optional<std::map<EEggState, std::string>> map;
};
}  // namespace

void EggSlotViewTable::Load(const std::vector<std::pair<EEggState, std::string>>& dataList) {
    auto& map = engine::App::Current().Local<EggSlotTemplates>().map;
    // The first Load in an App wins and later ones are ignored, so registering the templates again
    // does not change the table. If one list names a state twice, the later path stays.
    if (map) {
        return;
    }
    map.emplace();
    for (const auto& [state, path] : dataList) {
        (*map)[state] = path;
    }
}

// Throws std::out_of_range when Load has not run in this App or the state has no entry. The
// returned reference points into the App's own table, which is not changed after Load.
const std::string& EggSlotViewTable::GetTemplate(EEggState state) {
    if (const auto& map = engine::App::Current().Local<EggSlotTemplates>().map) {
        if (const auto it = map->find(state); it != map->end()) {
            return it->second;
        }
    }
    throw std::out_of_range(fmt::format("No egg slot view for state {}", static_cast<int>(state)));
}

// ---- buy

EggSlotBuy::EggSlotBuy(engine::Label& priseCountLabel, Node& availableNewCharacterHolder, Node& noNewCharacterHolder,
                       engine::Button& buyButton)
    : _priseCountLabel(priseCountLabel),
      _availableNewCharacterHolder(availableNewCharacterHolder),
      _noNewCharacterHolder(noNewCharacterHolder),
      _buyButton(buyButton) {}

void EggSlotBuy::Initialise(int slotId) {
    EggSlotBase::Initialise(slotId);
    const bool available = UserEggsManager::IsNewEggIsAvailable();
    ShowAvailable(available);
    // The price is asked for only when there is an egg to sell; otherwise its label is hidden
    // along with the rest of the available part.
    if (available && _priseCountLabel) {
        _priseCountLabel->SetText(std::to_string(UserEggsManager::GetEggPrice(slotId)));
    }
}

void EggSlotBuy::ShowAvailable(bool available) {
    if (_availableNewCharacterHolder) {
        _availableNewCharacterHolder->SetActive(available);
    }
    if (_noNewCharacterHolder) {
        _noNewCharacterHolder->SetActive(!available);
    }
}

// Nothing changes in the view here. Success shows when the holder hears OnSlotChange, and a lack
// of coins when the feedback hears OnNotEnoughCoins.
void EggSlotBuy::BuyEgg() { UserEggsManager::BuyEgg(_slotId); }

void EggSlotBuy::OnEnable() {
    _click = OnClick(_buyButton, [this] { BuyEgg(); });
    // The last new character can go while this view is on screen, so it switches over at once
    // instead of waiting for the next Initialise.
    _onLock = UserEggsManager::OnLockBuyNewCharacterEvent().Add([this] { ShowAvailable(false); });
}

void EggSlotBuy::OnDisable() {
    _click.Reset();
    _onLock.Reset();
}

// ---- hatching

EggSlotInProgress::EggSlotInProgress(engine::Slider& progressSlider, engine::Image& eggImage, engine::Label& leftTimeTextLabel,
                                     engine::Button& speedUpButton)
    : _progressSlider(progressSlider),
      _eggImage(eggImage),
      _leftTimeTextLabel(leftTimeTextLabel),
      _speedUpButton(speedUpButton) {}

void EggSlotInProgress::Initialise(int slotId) {
    EggSlotBase::Initialise(slotId);
    _openingData = UserEggsManager::GetEggOpeningData(slotId);
    SetSprite(_eggImage, _openingData->EggRarity);
    TakeTheClock();
}

// Sets the waiting time from the stored start, which also counts time spent hidden or out of the
// game. For a start 900 s ago it gives 900; a start in the future gives 0. Before Initialise there
// is no data and nothing happens, so OnEnable may come first.
void EggSlotInProgress::TakeTheClock() {
    if (_openingData) {
        const double waited =
            static_cast<double>(EggClock::UtcNowTicks() - _openingData->StartTimeInTicks) / EggClock::kTicksPerSecond;
        // Never counted backwards: a clock moved back while the view was away does not undo hatching.
        _time = std::max(_time, static_cast<float>(std::max(0.0, waited)));
    }
}

void EggSlotInProgress::OnEnable() {
    TakeTheClock();
    _click = OnClick(_speedUpButton, [this] { WatchAds(); });
}

void EggSlotInProgress::OnDisable() {
    _click.Reset();
    _onYes.Reset();
}

void EggSlotInProgress::Update() {
    if (!_openingData) {
        return;
    }
    // Between readings of the clock, frame time moves the bar, so a clock shifted while the view
    // stays enabled shows only at the next OnEnable or Initialise.
    _time += engine::Time::DeltaTime();
    const double elapsed = static_cast<double>(_time) + _openingData->SkippedTimeInSeconds;
    // For a 3600 s egg with 900 s waited and 1800 s skipped, elapsed is 2700, progress 0.75 and
    // 900 s are left. An egg with no duration counts as done at once, and the lower bound of 1
    // keeps the division valid.
    const double duration = std::max(1, _openingData->DurationInSeconds);
    const double progress = _openingData->DurationInSeconds > 0 ? elapsed / duration : 1.0;
    if (_progressSlider) {
        _progressSlider->SetValueWithoutNotify(static_cast<float>(std::min(progress, 1.0)));
    }
    if (_leftTimeTextLabel) {
        // Part seconds are dropped, so 59.9 s left reads as 59. The last frame can overshoot the
        // duration, hence the floor of 0 for the text.
        const int left = static_cast<int>(std::trunc(_openingData->DurationInSeconds - elapsed));
        _leftTimeTextLabel->SetText(StringHelper::ConvertToTimeString(std::max(left, 0), true, true, true, true, " "));
    }
    if (progress >= 1.0) {
        // Kept as the last step, because a change to Ready makes the holder destroy this view and
        // put another in its place.
        UserEggsManager::SetSlotReady(_slotId);
    }
}

void EggSlotInProgress::WatchAds() {
    if (!_openingData) {
        return;
    }
    auto& popup = UI::Popups::PopupsController::Instance().Show<SpeedUpPopup>();
    popup.Init(_openingData->EggRarity);
    // The path is popup, yes, video, then SpeedUpProgress. The view may be destroyed while the
    // video plays, so the callback holds a Ref and checks it; a video not watched to the end
    // changes nothing. OnDisable drops the subscription, so a yes after that is not heard.
    _onYes = popup.OnYesButtonPressedEvent.Add([self = engine::Ref<EggSlotInProgress>(this)] {
        PlaySpeedUpVideo([self](bool finished) {
            if (finished && self) {
                // The new data brings its own SkippedTimeInSeconds, which the next Update adds to
                // _time. The waiting time must not be raised here as well, or the skip would count
                // twice.
                self->_openingData = UserEggsManager::SpeedUpProgress(self->_slotId);
            }
        });
    });
}

// ---- ready

EggSlotReady::EggSlotReady(engine::Image& eggImage, engine::Button& collectButton)
    : _eggImage(eggImage), _collectButton(collectButton) {}

void EggSlotReady::Initialise(int slotId) {
    EggSlotBase::Initialise(slotId);
    SetSprite(_eggImage, UserEggsManager::GetEggOpeningData(slotId).EggRarity);
}

void EggSlotReady::Collect() {
    // The unlock screen is given only the slot number, so it has to be told while the slot still
    // holds the egg, before Collect can change the slot.
    CharacterUnlockScreen::SetEggColor(_slotId);
    UserEggsManager::Collect(_slotId);
}

void EggSlotReady::OnEnable() {
    _click = OnClick(_collectButton, [this] { Collect(); });
}
void EggSlotReady::OnDisable() { _click.Reset(); }

void EggSlotReady::Update() {
    // A ready egg rocks now and then, so it reads as waiting for the player.
    _wobble += engine::Time::DeltaTime();
    if (_eggImage) {
        // Each 2.2 s cycle rocks for 0.6 s and then rests at 0. The rocking is two full swings
        // fading from 9 degrees: at phase 0.075 the sine is at its peak and the fade at 0.875,
        // which gives about 7.9 degrees.
        const float phase = std::fmod(_wobble, 2.2f);
        const float angle = phase < 0.6f ? 9.0f * std::sin(phase / 0.6f * 6.2832f * 2.0f) * (1.0f - phase / 0.6f) : 0.0f;
        _eggImage->GetNode().SetLocalEulerAngles({0.0f, 0.0f, angle});
    }
}

// ---- locked

EggSlotLockedSoft::EggSlotLockedSoft(engine::Label& priseCountLabel, engine::Button& unlockButton)
    : _priseCountLabel(priseCountLabel), _unlockButton(unlockButton) {}

void EggSlotLockedSoft::Initialise(int slotId) {
    EggSlotBase::Initialise(slotId);
    if (_priseCountLabel) {
        _priseCountLabel->SetText(std::to_string(UserEggsManager::GetSlotUnlockPriceSoft()));
    }
}

void EggSlotLockedSoft::UnlockSlot() { UserEggsManager::OpenSoftSlot(_slotId); }
void EggSlotLockedSoft::OnEnable() {
    _click = OnClick(_unlockButton, [this] { UnlockSlot(); });
}
void EggSlotLockedSoft::OnDisable() { _click.Reset(); }

// ---- bird

EggBird::EggBird(Node& birdRoot, float speed, Node& endPlaceholder)
    : _birdRoot(birdRoot), _speed(speed), _endPlaceholder(endPlaceholder) {}

namespace {
// Anchored positions can be compared only between nodes with the same parent and anchor. The bird,
// its exit and the slots are all children of the panel placed from {0, 0}, so one's position can
// be the other's target.
glm::vec3 UiPosition(const Node& node) {
    const auto* rect = node.GetComponent<engine::UiRect>();
    return rect ? glm::vec3(rect->AnchoredPosition(), 0.0f) : node.LocalPosition();
}
void SetUiPosition(Node& node, glm::vec3 p) {
    if (auto* rect = node.GetComponent<engine::UiRect>()) {
        rect->SetAnchoredPosition({p.x, p.y});
    }
}
}  // namespace

void EggBird::Awake() {
    // Home is read before anything moves the bird. The component sits on the panel and not on the
    // bird's node, so hiding the bird does not disable it.
    _defaultPosition = UiPosition(*_birdRoot);
    _birdRoot->SetActive(false);
}

// Flies in a straight line from wherever the bird is now, so callers set the start first. The
// position comes from the total time since the start, not from summed steps: at a speed of 1400, a
// distance of 700 takes half a second and ends exactly on the target. The arrival test comes
// before the division, so a distance of 0 ends at the first step.
engine::Routine EggBird::Move(glm::vec3 end) {
    const double startTime = engine::Time::GameTime();
    const glm::vec3 start = UiPosition(*_birdRoot);
    const float distance = glm::length(end - start);
    for (;;) {
        co_await engine::Wait::FixedStep();
        // The bird may have been destroyed during the wait.
        if (!_birdRoot) {
            co_return;
        }
        const float travelled = static_cast<float>(engine::Time::GameTime() - startTime) * _speed;
        if (travelled >= distance) {
            SetUiPosition(*_birdRoot, end);
            co_return;
        }
        SetUiPosition(*_birdRoot, glm::mix(start, end, std::clamp(travelled / distance, 0.0f, 1.0f)));
    }
}

engine::Routine EggBird::MoveOut() {
    // Without an exit the bird flies back home.
    const glm::vec3 end = _endPlaceholder ? UiPosition(*_endPlaceholder) : _defaultPosition;
    const engine::Routine move = Move(end);
    co_await move;
}

void EggBird::ResetPosition() {
    if (_birdRoot) {
        SetUiPosition(*_birdRoot, _defaultPosition);
    }
}

// ---- holder

EggSlotHolder::EggSlotHolder(std::vector<Node*> eggPlaceholders, EggBird& eggBird)
    : _eggPlaceholders(eggPlaceholders.begin(), eggPlaceholders.end()), _eggBird(eggBird) {}

void EggSlotHolder::Awake() {
    // Subscribed from Awake to OnDestroy, not just while enabled, so that slot changes are heard
    // with the panel hidden. SpawnView indexes the placeholders without a check of its own, so
    // numbers outside the panel are dropped here.
    _onSlotChange = UserEggsManager::OnSlotChange().Add([this](int slot, EEggState state) {
        if (slot < 0 || slot >= SlotCount()) {
            return;
        }
        if (state == EEggState::InProgress) {
            StartRoutine(Deliver(slot));
        } else {
            SpawnView(slot, state);
        }
    });
}

void EggSlotHolder::OnDisable() {
    // A hidden panel stops its routines: land the eggs in flight at once and send the bird home,
    // so the panel comes back whole rather than with a bird stuck half-way.
    const std::vector<int> delivering = std::exchange(_delivering, {});
    for (int slot : delivering) {
        SpawnView(slot, UserEggsManager::GetEggSlotState(slot));
    }
    if (_eggBird) {
        _eggBird->ResetPosition();
        _eggBird->BirdRoot().SetActive(false);
    }
}

void EggSlotHolder::OnDestroy() { _onSlotChange.Reset(); }

void EggSlotHolder::Start() {
    for (int i = 0; i < SlotCount(); ++i) {
        SpawnView(i, UserEggsManager::GetEggSlotState(i));
    }
}

EggSlotBase* EggSlotHolder::View(int slotId) const {
    const auto it = _eggSlotTable.find(slotId);
    return it != _eggSlotTable.end() ? it->second.Get() : nullptr;
}

// Replaces whatever the slot shows. The table holds Refs, so a view already destroyed elsewhere is
// just dropped from it. The slot number must be a valid placeholder index, and a state without a
// template throws from GetTemplate.
void EggSlotHolder::SpawnView(int slotId, EEggState state) {
    if (auto it = _eggSlotTable.find(slotId); it != _eggSlotTable.end()) {
        if (it->second) {
            engine::Destroy(it->second->GetNode());
        }
        _eggSlotTable.erase(it);
    }
    Node& place = *_eggPlaceholders[static_cast<std::size_t>(slotId)];
    Node& view = engine::Resources::Instantiate(EggSlotViewTable::GetTemplate(state), place);
    auto* slot = view.GetComponent<EggSlotBase>();
    if (!slot) {
        throw std::logic_error(fmt::format("The view for state {} has no slot component", static_cast<int>(state)));
    }
    slot->Initialise(slotId);
    _eggSlotTable[slotId] = slot;
}

// Shows a newly hatching egg: the bird carries it to the slot, the view appears on arrival, and
// the bird leaves. Without a bird or with the panel hidden the view appears at once. The slot is
// in _delivering only during the flight in, so hiding the panel while the bird flies out does not
// build the view a second time.
engine::Routine EggSlotHolder::Deliver(int slotId) {
    const engine::Ref<EggBird> bird = _eggBird;
    if (!bird || !IsActiveAndEnabled()) {
        SpawnView(slotId, EEggState::InProgress);
        co_return;
    }
    _delivering.push_back(slotId);
    // Move starts from the current position, so the bird is sent home before the flight. It is
    // shown only once it is in place and carries the right egg.
    bird->ResetPosition();
    if (engine::Node* carried = bird->BirdRoot().Find("Egg")) {
        SetSprite(carried->GetComponent<engine::Image>(), UserEggsManager::GetEggOpeningData(slotId).EggRarity);
    }
    bird->BirdRoot().SetActive(true);
    // The bird stops 150 above the slot's own position: a slot at height 30 gives a target of 180.
    const glm::vec3 target = UiPosition(*_eggPlaceholders[static_cast<std::size_t>(slotId)]) + glm::vec3(0.0f, 150.0f, 0.0f);
    const engine::Routine in = bird->Move(target);
    co_await in;
    std::erase(_delivering, slotId);
    SpawnView(slotId, EEggState::InProgress);
    const engine::Routine out = bird->MoveOut();
    co_await out;
    if (bird) {
        bird->ResetPosition();
        bird->BirdRoot().SetActive(false);
    }
}

// ---- templates

void RegisterEggPanelTemplates() {
    // The same paths go to Resources as builders and to the table by state, so SpawnView can get
    // from a state to a path to a view. A new state needs its entry here and a RegisterTemplate
    // call, and its builder must add an EggSlotBase component or SpawnView throws.
    const std::pair<EEggState, std::string> views[] = {
        {EEggState::BuyEgg, "EggSlots/EggSlotBuy"},
        {EEggState::InProgress, "EggSlots/EggSlotInProgress"},
        {EEggState::Ready, "EggSlots/EggSlotReady"},
        {EEggState::LockedSlotSoft, "EggSlots/EggSlotLockedSoft"},
    };
    engine::Resources::RegisterTemplate(views[0].second, BuildBuyView);
    engine::Resources::RegisterTemplate(views[1].second, BuildInProgressView);
    engine::Resources::RegisterTemplate(views[2].second, BuildReadyView);
    engine::Resources::RegisterTemplate(views[3].second, BuildLockedView);
    EggSlotViewTable::Load({std::begin(views), std::end(views)});
}

namespace {

// The bird: a round body with a wing, a beak and the egg it carries beneath.
Node& BuildBird(Node& panel) {
    Node& root = panel.AddChild("EggBird");
    // Home is at x = -240 with a width of 180, so the waiting bird lies wholly to the left of the
    // panel's edge.
    root.AddComponent<engine::UiRect>().Place({0.0f, 0.0f}, {180.0f, 200.0f}, {-240.0f, 560.0f});
    engine::Image& egg = EggPicture(root, {60, 0, 120, 80});
    egg.SetSprite(EggRaritySpriteTable::GetSpriteData(EEggRarity::Silver).FullSprite);
    build::Rounded(build::Box(root, "Body", {30, 70, 150, 170}), 50.0f, engine::Rgb(0x5fb8f0));
    build::Rounded(build::Box(root, "Belly", {60, 76, 140, 140}), 32.0f, engine::Rgb(0xe6f6ff));
    build::Rounded(build::Box(root, "Wing", {20, 110, 90, 180}), 30.0f, engine::Rgb(0x3f7fd6));
    build::Rounded(build::Box(root, "Beak", {146, 118, 180, 140}), 10.0f, engine::Rgb(0xffc145));
    build::Rounded(build::Box(root, "Eye", {118, 136, 134, 152}), 8.0f, engine::Rgb(0x2e2a40));
    return root;
}

}  // namespace

Node& BuildEggPanel(Node& card) {
    Node& panel = card.AddChild("EggsPanel");
    panel.AddComponent<engine::UiRect>().Stretch();
    std::vector<Node*> places;
    // Shares out what the slots leave of 1000 units, with a gap before, between and after them.
    // Four slots, for example, would take 928 and leave 72 for five gaps of 14.4; from five slots
    // on the gap is negative and they overlap.
    const float gap = (1000.0f - UserEggsManager::kSlotCount * kSlotSize.x) / (UserEggsManager::kSlotCount + 1);
    for (int i = 0; i < UserEggsManager::kSlotCount; ++i) {
        Node& place = panel.AddChild("Slot" + std::to_string(i));
        place.AddComponent<engine::UiRect>().Place({0.0f, 0.0f}, kSlotSize,
                                                   {gap + static_cast<float>(i) * (kSlotSize.x + gap), 30.0f});
        places.push_back(&place);
    }
    Node& bird = BuildBird(panel);
    Node& exit = panel.AddChild("BirdExit");
    // An empty node that only marks where the bird flies out, to the right of the 1000 units the
    // slots are spread over.
    exit.AddComponent<engine::UiRect>().Place({0.0f, 0.0f}, {10.0f, 10.0f}, {1240.0f, 640.0f});
    auto& eggBird = panel.AddComponent<EggBird>(bird, 1400.0f, exit);
    auto& holder = panel.AddComponent<EggSlotHolder>(places, eggBird);
    panel.AddComponent<EggsPanelController>(holder);
    return panel;
}
