/*
 * Builds and runs a rotating row of game cards with the chosen one in the middle. Pointer input
 * reaches the swipe component on a card: a short movement becomes a tap, which the card reports
 * through its own events, and a long one raises an App-wide swipe event. Both lead the controller
 * to turn its list, select the new middle card, save that choice and slide the cards to their
 * slots. The list holds the cards other than the selected one, its front being the right neighbour
 * and its back the left. Selection has to come before layout, because a card's slide aims at the
 * scale its selected state gives.
 */
#include "game/ui/game_selector.h"

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_build.h"
#include "engine/ui/ui_rect.h"
#include "game/audio/audio_library.h"
#include "game/audio/vibrations_manager.h"
#include "game/localisation/localization_component.h"
#include "game/localisation/localization_manager.h"
#include "game/saves/user_data_manager.h"
#include "game/shared/palette.h"
#include "game/ui/mini_game_data.h"

#include <glm/common.hpp>

#include <algorithm>
#include <stdexcept>

namespace UI {

using engine::Node;
using namespace Palette;

// ---- card

GameCardView::GameCardView(EMiniGame game, engine::Label& name, engine::Image& picture, engine::Image& outline,
                           engine::Node* playBadge, float selectedScale)
    : _gameId(game),
      _gameNameLabel(name),
      _gameImage(picture),
      _outlineImage(outline),
      _playBadge(playBadge),
      _selectedScale(selectedScale) {}

void GameCardView::Awake() { ToggleGameCard(false); }

// A slide cut short when the card goes inactive would leave the moving flag set and taps ignored,
// so the flag is cleared and the card centred in its slot.
void GameCardView::OnEnable() {
    _isMoving = false;
    GetNode().SetLocalPosition({0.0f, 0.0f, 0.0f});
}

void GameCardView::Start() {
    Fill();
    _onLanguage = Localisation::LocalizationManager::OnLanguageChange().Add([this] { Fill(); });
}

void GameCardView::OnDestroy() { _onLanguage.Reset(); }

void GameCardView::Fill() {
    const MiniGameData& data = MiniGameTable::GetData(_gameId);
    _gameNameLabel->SetText(data.LocalisedGameName());
    // Without a thumbnail the picture keeps the game's colour from BuildCard; with one, the tint
    // turns white so that colour does not stain the image.
    if (auto picture = data.ThumbnailPortrait()) {
        _gameImage->SetSprite(std::move(picture));
        _gameImage->SetColor(kWhite);
    }
}

// Sets the scale at once, even under the old slot; a following SetParent with move then eases from
// whatever scale results.
void GameCardView::ToggleGameCard(bool isSelected) {
    _isSelected = isSelected;
    const float scale = isSelected ? _selectedScale : 1.0f;
    GetNode().SetLocalScale({scale, scale, scale});
    // The selected card wears the coin-gold outline; the others a quiet one.
    _outlineImage->SetColor(isSelected ? kSun : kWell);
    if (_playBadge) _playBadge->SetActive(isSelected);
}

void GameCardView::ButtonTapped() {
    // Taps wait until the slide ends, so a card on its way to the middle cannot start its game by
    // accident.
    if (_isMoving) return;
    if (_isSelected) {
        OnSelectedGamePressed.Raise(_gameId);
    } else {
        OnGamePressed.Raise();
    }
}

void GameCardView::SetParent(Node& parent, bool move) {
    // Stops the earlier slide first, or two routines would write the same position and scale. The
    // stopped one leaves the moving flag set; the new slide or the branch without movement settles
    // it.
    StopRoutine(_slide);
    _slide = {};
    GetNode().SetParent(&parent, true);
    if (move) {
        _slide = StartRoutine(Slide());
    } else {
        _isMoving = false;
        GetNode().SetLocalPosition({0.0f, 0.0f, 0.0f});
        GetNode().SetLocalScale(glm::vec3(OwnScale()));
    }
}

float GameCardView::OwnScale() const { return _isSelected ? _selectedScale : 1.0f; }

engine::Routine GameCardView::Slide() {
    _isMoving = true;
    const glm::vec3 start = GetNode().LocalPosition();
    // Moved under a slot of another size with its look kept: it grows or shrinks to its own size on
    // the way, so sizes never drift from slide to slide.
    const glm::vec3 startScale = GetNode().LocalScale();
    // Fixed when the slide starts, so the card must already be toggled. A deselected card leaving
    // the middle slot (1.0) for a side slot (0.8) begins at 1 / 0.8 = 1.25 and shrinks to 1.0.
    const glm::vec3 endScale(OwnScale());
    float progress = 0.0f;
    // The first pass draws the start position. With steps of 0.4 the card is drawn at 0, 0.4 and
    // 0.8; progress then reaches 1.2, the loop ends, and the lines after it place the card
    // exactly.
    while (progress <= 1.0f) {
        co_await engine::Wait::EndOfFrame();
        const float t = std::clamp(progress, 0.0f, 1.0f);
        GetNode().SetLocalPosition({start.x * (1.0f - t), start.y * (1.0f - t), 0.0f});
        GetNode().SetLocalScale(startScale + (endScale - startScale) * t);
        progress += engine::Time::DeltaTime() / kSlideSeconds;
    }
    GetNode().SetLocalPosition({0.0f, 0.0f, 0.0f});
    GetNode().SetLocalScale(endScale);
    _isMoving = false;
}

// ---- swipe

namespace {
// The App's: a carousel of one App never hears another's swipes.
struct SwipeEvents {
    engine::Event<> left;
    engine::Event<> right;
};
}  // namespace

engine::Event<>& GameSelectorSwipe::OnSwipeLeftEvent() { return engine::App::Current().Local<SwipeEvents>().left; }
engine::Event<>& GameSelectorSwipe::OnSwipeRightEvent() { return engine::App::Current().Local<SwipeEvents>().right; }

// Sums signed travel, so a finger that moves out and comes back nets almost nothing and still
// counts as a tap.
void GameSelectorSwipe::OnDrag(const engine::PointerData& data) { _swipeDistance += data.delta.x; }

void GameSelectorSwipe::OnPointerUp(const engine::PointerData& data) {
    // Relies on the sum not yet being cleared by OnEndDrag; were that to run first, a swipe would
    // also read as a tap. A distance exactly at the threshold is neither.
    if (-_swipeThreshold < _swipeDistance && _swipeDistance < _swipeThreshold) {
        OnTapEvent.Raise();
        _cardView->ButtonTapped();
        engine::log::Info("Tap");
    }
    if (!data.dragging) _swipeDistance = 0.0f;  // no drag, so no end of drag to reset it
}

void GameSelectorSwipe::OnEndDrag(const engine::PointerData&) {
    const float distance = _swipeDistance;
    _swipeDistance = 0.0f;
    if (distance > _swipeThreshold) {
        Audio::VibrationsManager::PlayVibration();
        OnSwipeRightEvent().Raise();
        engine::log::Info("SwipeRight");
    }
    if (distance < -_swipeThreshold) {
        Audio::VibrationsManager::PlayVibration();
        OnSwipeLeftEvent().Raise();
        engine::log::Info("SwipeLeft");
    }
}

// ---- carousel

GameSelectorController::GameSelectorController(std::vector<GameCardView*> cards, CarouselSlots slots, PlayGameFn playGame)
    : _slots(slots), _playGame(std::move(playGame)) {
    // Start takes the front card and LayOut uses the selected one without checking, so an empty
    // carousel is refused here.
    if (cards.empty()) throw std::invalid_argument("The game carousel needs at least one card");
    for (GameCardView* card : cards) _gameCardViews.emplace_back(card);
}

void GameSelectorController::Start() {
    _carouselList.assign(_gameCardViews.begin(), _gameCardViews.end());
    // Three cards fill the middle and its two neighbours; from the fourth on, some must wait
    // offscreen.
    _fullCarousel = _gameCardViews.size() > 3;
    const EMiniGame saved = PlayerSavesResource::UserDataManager::UserSelectedGame();
    // Turns the ring until the saved game is in front: A, B, C, D with C saved becomes C, D, A, B,
    // so D stands right, B left and A waits offscreen. If no card matches, a full circle restores
    // the order and the first card is selected, and saved, instead.
    for (std::size_t i = 0; i < _gameCardViews.size(); ++i) {
        if (_carouselList.front()->GameId() == saved) break;
        _carouselList.splice(_carouselList.end(), _carouselList, _carouselList.begin());
    }
    for (auto& card : _gameCardViews) card->SetParent(*_slots.selected, false);
    GameCardView& first = *_carouselList.front();
    Select(first, false);
    _carouselList.pop_front();
    LayOut(false);
    if (_fullCarousel) {
        // Everything past the two neighbours waits on the right.
        auto it = std::next(_carouselList.begin());
        for (auto last = std::prev(_carouselList.end()); it != last; ++it) (*it)->SetParent(*_slots.rightOffscreen, false);
    }
    // Swiping left pulls the row left, which brings the right neighbour to the middle, hence the
    // crossed names.
    _onSwipeLeft = GameSelectorSwipe::OnSwipeLeftEvent().Add([this] { MoveRight(); });
    _onSwipeRight = GameSelectorSwipe::OnSwipeRightEvent().Add([this] { MoveLeft(); });
}

void GameSelectorController::OnDestroy() {
    UnsubscribeCards();
    // The swipe events belong to the App and can outlive this carousel, whose handlers capture
    // this.
    _onSwipeLeft.Reset();
    _onSwipeRight.Reset();
}

// Changes the look and the saved choice but not the list; callers move the old and new cards in
// and out of it themselves.
void GameSelectorController::Select(GameCardView& card, bool withSound) {
    if (_selectedGameCard == &card) return;
    if (_selectedGameCard) _selectedGameCard->ToggleGameCard(false);
    _selectedGameCard = engine::Ref<GameCardView>(&card);
    card.ToggleGameCard(true);
    PlayerSavesResource::UserDataManager::SetUserSelectedGame(card.GameId());
    if (withSound) {
        Audio::AudioLibrary::PlayAudioClip(card.GameId() != EMiniGame::None ? Audio::SfxClipName::Selection
                                                                            : Audio::SfxClipName::ButtonInactivePress);
    }
}

// Fills the three visible slots from the current selection and list; offscreen cards are placed by
// the callers. With two cards, front and back are the same card, so the second call decides and it
// rests on the left.
void GameSelectorController::LayOut(bool move) {
    _selectedGameCard->SetParent(*_slots.selected, move);
    if (!_carouselList.empty()) {
        _carouselList.front()->SetParent(*_slots.right, move);
        _carouselList.back()->SetParent(*_slots.left, move);
    }
    SubscribeCards();
}

void GameSelectorController::SubscribeCards() {
    // Roles change with each turn, so the old handlers go first; otherwise a former neighbour
    // would still turn the carousel when tapped.
    UnsubscribeCards();
    _cardSubscriptions.push_back(_selectedGameCard->OnSelectedGamePressed.Add([this](EMiniGame game) {
        if (_playGame) _playGame(game);
    }));
    if (_carouselList.empty()) return;
    _cardSubscriptions.push_back(_carouselList.front()->OnGamePressed.Add([this] { MoveRight(); }));
    // With two cards the one neighbour is both right and left: tapping it turns right.
    if (_carouselList.size() > 1) {
        _cardSubscriptions.push_back(_carouselList.back()->OnGamePressed.Add([this] { MoveLeft(); }));
    }
}

void GameSelectorController::UnsubscribeCards() { _cardSubscriptions.clear(); }

// With A selected and B, C, D in the list, A joins the back, B becomes selected and the list is C,
// D, A. C then enters on the right, A moves left and D, the former left neighbour, leaves.
void GameSelectorController::MoveRight() {
    if (_carouselList.empty()) return;
    UnsubscribeCards();
    _carouselList.push_back(_selectedGameCard);
    Select(*_carouselList.front(), true);
    _carouselList.pop_front();
    if (_fullCarousel) {
        // The new right neighbour may be waiting on the left, so it jumps to the right edge before
        // LayOut slides it in.
        _carouselList.front()->SetParent(*_slots.rightOffscreen, false);
        (*std::prev(_carouselList.end(), 2))->SetParent(*_slots.leftOffscreen, true);
    }
    _slots.right->SetSiblingIndex(0);  // cards coming in from the right pass behind the others
    LayOut(true);
}

// Mirrors MoveRight: from A with B, C, D, D becomes selected and the list is A, B, C. C enters on
// the left, A moves right and B leaves on the right. A lone card has nothing to turn to.
void GameSelectorController::MoveLeft() {
    if (_carouselList.empty()) return;
    UnsubscribeCards();
    _carouselList.push_front(_selectedGameCard);
    Select(*_carouselList.back(), true);
    _carouselList.pop_back();
    if (_fullCarousel) {
        _carouselList.back()->SetParent(*_slots.leftOffscreen, false);
        (*std::next(_carouselList.begin()))->SetParent(*_slots.rightOffscreen, true);
    }
    _slots.left->SetSiblingIndex(0);
    LayOut(true);
}

// ---- look

namespace {

engine::Color CardColour(EMiniGame game) {
    switch (game) {
    case EMiniGame::Run: return kSky;
    case EMiniGame::StackJump: return engine::Rgb(0xff8fb1);
    case EMiniGame::FutureTwist: return kMint;
    default: return kLilac;
    }
}

// The small rect is just an anchor; the slot's scale sizes the card placed under it. A 300 by 420
// card at scale 1 shows as 240 by 336 in a 0.8 side slot.
Node& Slot(Node& parent, const char* name, float x, float scale) {
    Node& slot = parent.AddChild(name);
    slot.AddComponent<engine::UiRect>().Place({0.5f, 0.5f}, {10.0f, 10.0f}, {x, 0.0f});
    slot.SetLocalScale({scale, scale, 1.0f});
    return slot;
}

GameCardView& BuildCard(Node& parent, EMiniGame game) {
    Node& card = parent.AddChild(std::string(ToString(game)) + "Card");
    card.AddComponent<engine::UiRect>().Place({0.5f, 0.5f}, {300.0f, 420.0f});
    engine::Image& outline = engine::build::Rounded(card, 44.0f, kWell);
    Node& face = card.AddChild("Face");
    // The inset of 10 on each side lets the rounded shape behind show as the outline that
    // ToggleGameCard recolours.
    face.AddComponent<engine::UiRect>().Stretch({10, 10, 10, 10});
    engine::build::Rounded(face, 36.0f, CardColour(game));
    Node& picture = face.AddChild("Picture");
    picture.AddComponent<engine::UiRect>().Stretch({14, 90, 14, 14});
    engine::Image& image = engine::build::Rounded(picture, 26.0f, CardColour(game));
    engine::Label& name = engine::build::Text(engine::build::Box(face, "Name", {10, 14, 270, 84}), "", 44.0f, kWhite,
                                              engine::FontFace::Bold, engine::HAlign::Center);
    // Says what tapping the middle card does; shown on the selected card only.
    Node& play = card.AddChild("PlayBadge");
    // Under the card, clear of its edge and its name.
    auto& playRect = play.AddComponent<engine::UiRect>();
    playRect.Place({0.5f, 0.0f}, {250.0f, 56.0f}, {0.0f, -4.0f});
    // With the pivot at the top centre, the -4 offset is the gap to the card's bottom edge, so the
    // badge covers 4 to 60 units below it.
    playRect.SetPivot({0.5f, 1.0f});
    engine::build::Rounded(play, 28.0f, kCoral);
    Node& playText = engine::build::Box(play, "Label", {12, 4, 238, 52});
    engine::build::Text(playText, "", 34.0f, kWhite, engine::FontFace::Bold, engine::HAlign::Center);
    playText.AddComponent<Localisation::LocalizationComponent>(EPhrase::TapToPlay);
    auto& view = card.AddComponent<GameCardView>(game, name, image, outline, &play);
    card.AddComponent<GameSelectorSwipe>(view);
    return view;
}

}  // namespace

GameSelectorController& BuildGameSelector(Node& parent, const std::vector<EMiniGame>& games,
                                          GameSelectorController::PlayGameFn playGame) {
    Node& root = parent.AddChild("GameSelector");
    root.AddComponent<engine::UiRect>().Stretch();
    CarouselSlots slots;
    // Drawn back to front: offscreen, sides, then the middle on top.
    slots.leftOffscreen = &Slot(root, "LeftOffscreen", -900.0f, 0.7f);
    slots.rightOffscreen = &Slot(root, "RightOffscreen", 900.0f, 0.7f);
    slots.left = &Slot(root, "Left", -330.0f, 0.8f);
    slots.right = &Slot(root, "Right", 330.0f, 0.8f);
    slots.selected = &Slot(root, "Selected", 0.0f, 1.0f);
    std::vector<GameCardView*> cards;
    // Cards are all built under the middle slot; the controller's Start deals them out once it has
    // read the saved game.
    for (EMiniGame game : games) cards.push_back(&BuildCard(*slots.selected, game));
    return root.AddComponent<GameSelectorController>(std::move(cards), slots, std::move(playGame));
}

}  // namespace UI
