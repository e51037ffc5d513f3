/*
 * Plays the hatching of an egg and the reveal of the character inside. SetEggColor must come
 * before Initialize, which picks the egg's sprites by the stored rarity. A state graph then runs
 * the timing, Wait, three Shakes, Appear, and its states raise events that the screen turns into
 * sprites, sounds and the pop of the picture. The Reveal routine finishes with the name, the
 * sparks and the close button. The progress is shared through the App's RevealState, and the
 * preview model is shared with other screens, so OnDisable puts it back.
 */
#include "game/meta/character_unlock_screen.h"

#include "game/ui/link_button.h"
#include "game/ui/popups/popups_controller.h"
#include "game/ui/popups/rate_us_popup.h"
#include "game/ui/portrait_column.h"

#include "game/audio/audio_library.h"
#include "game/audio/vibrations_manager.h"
#include "game/config/egg_configs.h"
#include "game/localisation/localization_manager.h"
#include "game/meta/character_preview.h"
#include "game/meta/egg_rarity_sprite_table.h"
#include "game/meta/meta_ui.h"
#include "game/meta/user_eggs_manager.h"
#include "game/saves/player_data.h"
#include "game/shared/palette.h"
#include "game/shared/resources_loader.h"
#include "game/ui/popups/popups_controller.h"

#include "engine/anim/state_graph.h"
#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/ui_build.h"
#include "engine/ui/ui_rect.h"

#include <cmath>

namespace build = engine::build;
namespace Palette = UI::Palette;
using engine::Node;
using PlayerSavesResource::PlayerData;

namespace {

// The number of shakes before the character appears. Loops holds 0, 1, 2 during the three shakes,
// and the way out needs Loops > kShakes - 2 = 1, which first holds in the third.
constexpr int kShakes = 3;
constexpr float kPopSeconds = 0.45f;

// The reveal in progress, the current App's.
struct RevealState {
    int loops = 0;
    engine::Event<int> onEggAnimationLoop;
    engine::Event<> onCharacterAnimation;
    EEggRarity eggRarity = EEggRarity::Bronze;
};

RevealState& CurrentReveal() { return engine::App::Current().Local<RevealState>(); }

// Built on the first call and shared from then on. It holds factories for the behaviours rather
// than the behaviours themselves, and the progress of a reveal lives in RevealState, so the graph
// can stay const.
std::shared_ptr<const engine::StateGraph> EggGraph() {
    static const std::shared_ptr<const engine::StateGraph> graph = [] {
        auto g = std::make_shared<engine::StateGraph>();
        g->AddInt("Loops");
        g->AddState({.name = "Wait", .length = 0.5f, .loop = false});
        // The transitions below spell this state "Shake", so kShakeState must keep that value.
        g->AddState({.name = std::string(CharacterUnlockScreen::kShakeState),
                     .length = 0.75f,
                     .loop = false,
                     .behaviours = {[] { return std::make_unique<EggAnimation>(); }}});
        g->AddState(
            {.name = "Appear", .length = 1.0f, .loop = false, .behaviours = {[] { return std::make_unique<CharacterPopIn>(); }}});
        g->AddTransition({.from = "Wait", .to = "Shake", .exitTime = 1.0f});
        // Listed ahead of the unconditional repeat. Both fall due at the end of a shake, and if
        // the repeat were taken first the egg would go on shaking.
        g->AddTransition({.from = "Shake",
                          .to = "Appear",
                          .conditions = {{"Loops", engine::Compare::Greater, static_cast<float>(kShakes - 2)}},
                          .exitTime = 1.0f});
        g->AddTransition({.from = "Shake", .to = "Shake", .exitTime = 1.0f});
        return g;
    }();
    return graph;
}

}  // namespace

// Counts the shakes entered so far, so during the first shake it is already 1, while the event and
// the Loops parameter carried 0.
int EggAnimation::Loops() { return CurrentReveal().loops; }
engine::Event<int>& EggAnimation::OnEggAnimationLoop() { return CurrentReveal().onEggAnimationLoop; }
engine::Event<>& CharacterPopIn::OnCharacterAnimation() { return CurrentReveal().onCharacterAnimation; }

// Publishes the zero-based number of this shake to the listeners and the graph, then counts it.
// Incrementing first would skip the first sprite and end the shaking one round early.
void EggAnimation::OnEnter(engine::StateMachine& machine, const engine::StateInfo& /*state*/) {
    RevealState& r = CurrentReveal();
    r.onEggAnimationLoop.Raise(r.loops);
    machine.SetInt(engine::NameId::Of("Loops"), r.loops);
    ++r.loops;
}

void CharacterPopIn::OnEnter(engine::StateMachine& /*machine*/, const engine::StateInfo& /*state*/) {
    CurrentReveal().onCharacterAnimation.Raise();
}

CharacterUnlockScreen::CharacterUnlockScreen(engine::Image& eggImage, CharacterInfoView& infoView, engine::Button& closeButton,
                                             engine::StateMachine& eggAnimator, Node& picture)
    : _eggImage(eggImage), _infoView(infoView), _closeButton(closeButton), _eggAnimator(eggAnimator), _picture(picture) {}

Node& CharacterUnlockScreen::BuildTemplate(Node& parent) {
    Node& root = parent.AddChild("CharacterUnlockScreen");
    root.AddComponent<engine::UiRect>().Stretch();
    root.AddComponent<engine::Image>().SetColor(engine::Rgb(0x2b2146, 0.86f));  // takes every tap beneath
    Node& card = build::Box(root, "Card", {90, 520, 990, 1620});
    build::Rounded(card, 70.0f, Palette::kCard);
    engine::RawImage& picture = BuildCharacterPicture(card, {60, 300, 840, 1080});
    CharacterInfoView& info = BuildCharacterInfo(card, {40, 120, 860, 290});
    Node& eggNode = build::Box(card, "Egg", {250, 360, 650, 860});
    auto& egg = eggNode.AddComponent<engine::Image>();
    auto& animator = eggNode.AddComponent<engine::StateMachine>(EggGraph());
    engine::Button& close = build::PushButton(root, "Close", "OK", {340, 300, 740, 460}, Palette::kCoral, Palette::kWhite);
    root.AddComponent<UI::PortraitColumn>(glm::vec2{1080.0f, 1920.0f});
    root.AddComponent<CharacterUnlockScreen>(egg, info, close, animator, picture.GetNode());
    return root;
}

void CharacterUnlockScreen::SetEggColor(int slotID) {
    CurrentReveal().eggRarity = UserEggsManager::GetEggOpeningData(slotID).EggRarity;
}
EEggRarity CharacterUnlockScreen::EggRarity() { return CurrentReveal().eggRarity; }

void CharacterUnlockScreen::Awake() {
    if (_closeButton) {
        _close = _closeButton->OnClick.Add([this] { HideScreen(); });
    }
}

// Resets what an earlier reveal left behind and hides the result. Listeners are added before the
// animator is started, so they are in place for the first shake.
void CharacterUnlockScreen::OnEnable() {
    _revealed = false;
    // A negative time means no pop is running; Update leaves the picture's scale alone until
    // OnPopIn sets it to 0.
    _popTime = -1.0f;
    if (_closeButton) {
        ShowPushButton(*_closeButton, false);
    }
    if (_infoView) {
        _infoView->GetNode().SetActive(false);
    }
    RenderCharacterController::SetUnlocked(false);
    // The character waits inside the egg: taller than the egg, its picture would show over it.
    if (_picture) {
        _picture->SetActive(false);
    }
    if (_eggImage) {
        _eggImage->GetNode().SetActive(true);
        _eggImage->GetNode().SetLocalEulerAngles({0.0f, 0.0f, 0.0f});
    }
    _onLoop = EggAnimation::OnEggAnimationLoop().Add([this](int loop) { OnLoop(loop); });
    _onPop = CharacterPopIn::OnCharacterAnimation().Add([this] { OnPopIn(); });
    RenderCharacterController::EnableRotation(false);
    // Left at 3 from the reveal before, the counter would give the first shake Loops = 3 and send
    // the graph to Appear after a single shake.
    CurrentReveal().loops = 0;
    if (_eggAnimator) {
        _eggAnimator->SetInt(engine::NameId::Of("Loops"), 0);
        _eggAnimator->Play(engine::NameId::Of("Wait"));
    }
}

// A failed sprite lookup is logged, and the character is still set up. The model starts in its
// locked state, which Reveal lifts later.
void CharacterUnlockScreen::Initialize(const CharacterData& charactersData) {
    _charactersData = charactersData;
    try {
        _eggCrackSprites = EggRaritySpriteTable::GetSprites(CurrentReveal().eggRarity);
        _hasSprites = true;
        if (_eggImage) {
            _eggImage->SetSprite(_eggCrackSprites[0]);
        }
    } catch (const std::out_of_range& e) {
        engine::log::Error("[Eggs] {}", e.what());
    }
    RenderCharacterController::SetCharacter(charactersData, false);
    if (_infoView) {
        _infoView->SetInfo(charactersData.GetLocalisedName(Localisation::LocalizationManager::SelectedLanguage()),
                           charactersData.Rarity());
    }
}

// Shake 0 shows the first sprite without a sound; shakes 1 and 2 move on to the next sprites and
// play the hatching clip. The range check covers a set with fewer sprites than shakes.
void CharacterUnlockScreen::OnLoop(int loop) {
    if (_hasSprites && loop >= 0 && loop < static_cast<int>(_eggCrackSprites.size()) && _eggImage) {
        _eggImage->SetSprite(_eggCrackSprites[static_cast<std::size_t>(loop)]);
    }
    if (loop > 0) {
        Audio::AudioLibrary::PlayAudioClip(Audio::SfxClipName::EggHatching);
    }
}

void CharacterUnlockScreen::OnPopIn() {
    Audio::AudioLibrary::PlayAudioClip(Audio::SfxClipName::CharacterReveal);
    if (_eggImage) {
        _eggImage->GetNode().SetActive(false);
    }
    if (_picture) {
        // Scaled before it is activated, so the picture doesn't show at full size first. The value
        // matches Update's formula at k = 0.
        _picture->SetLocalScale({0.55f, 0.55f, 1.0f});  // where the pop starts
        _picture->SetActive(true);
    }
    _popTime = 0.0f;
    StartRoutine(Reveal());
}

engine::Routine CharacterUnlockScreen::Reveal() {
    // Slightly longer than kPopSeconds (0.45), so the picture has settled before the name, the
    // colors and the sparks appear.
    co_await engine::Wait::Seconds(0.5);
    if (_infoView) {
        _infoView->GetNode().SetActive(true);
    }
    RenderCharacterController::SetUnlocked(true);
    RenderCharacterController::EnableRotation(true);
    if (_charactersData) {
        RenderCharacterController::Celebrate(_charactersData->Rarity());
    }
    if (_closeButton) {
        // The close button has been off since OnEnable; it returns here so the reveal can't be
        // closed by it halfway.
        ShowPushButton(*_closeButton, true);
    }
    Audio::VibrationsManager::PlayVibration();
    using Audio::EVoiceClipName;
    try {
        // The voice set follows the egg's rarity, not the character's. An exception is caught so
        // that _revealed is still set below.
        if (CurrentReveal().eggRarity == EEggRarity::Gold) {
            Audio::AudioLibrary::PlayVoice(
                {EVoiceClipName::EggRevealRare1, EVoiceClipName::EggRevealRare2, EVoiceClipName::EggRevealRare3});
        } else {
            Audio::AudioLibrary::PlayVoice({EVoiceClipName::EggRevealDefault1, EVoiceClipName::EggRevealDefault2,
                                            EVoiceClipName::EggRevealDefault3, EVoiceClipName::EggRevealDefault4,
                                            EVoiceClipName::EggRevealDefault5});
        }
    } catch (const std::exception& e) {
        engine::log::Error("[Eggs] {}", e.what());
    }
    _revealed = true;
}

void CharacterUnlockScreen::Update() {
    if (_eggImage && _eggAnimator && _eggAnimator->IsInState(engine::NameId::Of(kShakeState))) {
        // Rock hard at first, settle by the end of each shake.
        const float n = std::min(_eggAnimator->NormalizedTime(), 1.0f);
        // Three full swings per shake under a falling envelope. At n = 1/12 the sine is 1 and the
        // angle is 14 * 11/12, about 12.8 degrees; at n = 1 it is 0. The clamp on n keeps the
        // envelope from going negative.
        const float angle = 14.0f * std::sin(n * 6.2832f * 3.0f) * (1.0f - n);
        _eggImage->GetNode().SetLocalEulerAngles({0.0f, 0.0f, angle});
    }
    if (_popTime >= 0.0f && _picture) {
        // The character pops out: the picture overshoots and settles.
        _popTime += engine::Time::DeltaTime();
        const float k = std::min(_popTime / kPopSeconds, 1.0f);
        // Starts at 0.55, passes 0.955 at k = 0.5, peaks near 1.02 around k = 0.8 and ends at 1.0.
        // With k clamped, later frames keep it there.
        const float s = 0.55f + 0.45f * k + 0.18f * std::sin(k * 3.1416f);
        _picture->SetLocalScale({s, s, 1.0f});
    }
}

// Undoes OnEnable even if the screen closes before the reveal is over: the shared model gets its
// own look and rotation back, and the picture its full size. Dropping both subscriptions stops a
// hidden screen from reacting and lets OnEnable add them afresh.
void CharacterUnlockScreen::OnDisable() {
    RenderCharacterController::SetUnlocked(true);
    RenderCharacterController::EnableRotation(true);
    _onLoop.Reset();
    _onPop.Reset();
    if (_picture) {
        _picture->SetLocalScale({1.0f, 1.0f, 1.0f});
        _picture->SetActive(true);
    }
    // The one-time rating prompt, after the first legendary reveal.
    if (!_charactersData || _charactersData->Rarity() != ECharacterRarity::Legendary || PlayerData::WasRateUsPopupShown()) {
        return;
    }
    ShowRateUsPrompt();
}

void CharacterUnlockScreen::ShowRateUsPrompt() {
    // Marked before the popup opens, so the prompt counts as shown whatever the player does with
    // it.
    PlayerData::SetWasRateUsPopupShown(true);
    auto& popup = UI::Popups::PopupsController::Instance().Show<UI::Popups::RateUsPopup>();
    popup.Initialize([] { UI::OpenUrlFromSetting(UI::Popups::RateUsPopup::kStorePageSetting); });
}
