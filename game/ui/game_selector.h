#pragma once
// The game carousel: one card per mini-game, the selected one large in the middle with a neighbour
// on each side. Swiping or tapping a neighbour turns it; tapping the middle card plays.
//
// Five slots hold the cards: left offscreen, left, middle, right, right offscreen. A card is at rest
// when it stands at (0, 0) in its slot; moving to another slot keeps its place on screen and slides
// it home in 0.2 s of game time. The unselected cards form a ring starting with the right-hand
// neighbour and ending with the left-hand one; with more than three cards the rest wait offscreen.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/pointer.h"
#include "game/shared/types.h"

#include <functional>
#include <list>
#include <vector>

namespace engine {
class Image;
class Label;
class Node;
}  // namespace engine

namespace UI {

class GameCardView final : public engine::Component {
public:
    static constexpr float kSlideSeconds = 0.2f;

    // `playBadge` (may be null) is shown while the card is selected.
    GameCardView(EMiniGame game, engine::Label& name, engine::Image& picture, engine::Image& outline,
                 engine::Node* playBadge = nullptr, float selectedScale = 1.2f);

    EMiniGame GameId() const { return _gameId; }
    bool IsSelected() const { return _isSelected; }
    bool IsMoving() const { return _isMoving; }

    void ToggleGameCard(bool isSelected);
    // Ignored while the card slides, so a tap mid-turn cannot start the wrong game.
    void ButtonTapped();
    // Keeps the card's place on screen; without `move` it snaps home at once.
    void SetParent(engine::Node& parent, bool move);

    engine::Event<EMiniGame> OnSelectedGamePressed;
    engine::Event<> OnGamePressed;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine Slide();
    void Fill();
    float OwnScale() const;  // the local scale it wears at rest in its slot

    EMiniGame _gameId;
    engine::Ref<engine::Label> _gameNameLabel;
    engine::Ref<engine::Image> _gameImage;
    engine::Ref<engine::Image> _outlineImage;
    engine::Node* _playBadge;  // a child of the card
    float _selectedScale;
    bool _isSelected = false;
    bool _isMoving = false;
    engine::RoutineId _slide;
    engine::Subscription _onLanguage;
};

// Tells a tap from a swipe on a card: horizontal drag in screen pixels, positive to the right.
class GameSelectorSwipe final : public engine::Component,
                                public engine::PointerUpHandler,
                                public engine::DragHandler,
                                public engine::EndDragHandler {
public:
    static constexpr float kDefaultSwipeThreshold = 2.0f;

    explicit GameSelectorSwipe(GameCardView& card, float swipeThreshold = kDefaultSwipeThreshold)
        : _cardView(card), _swipeThreshold(swipeThreshold) {}

    void OnPointerUp(const engine::PointerData& data) override;
    void OnDrag(const engine::PointerData& data) override;
    void OnEndDrag(const engine::PointerData& data) override;

    // Shared by every card: the carousel turns with the finger.
    static engine::Event<>& OnSwipeLeftEvent();
    static engine::Event<>& OnSwipeRightEvent();
    engine::Event<> OnTapEvent;

private:
    engine::Ref<GameCardView> _cardView;
    float _swipeThreshold;
    float _swipeDistance = 0.0f;
};

struct CarouselSlots {
    engine::Node* leftOffscreen = nullptr;
    engine::Node* left = nullptr;
    engine::Node* selected = nullptr;
    engine::Node* right = nullptr;
    engine::Node* rightOffscreen = nullptr;
};

class GameSelectorController final : public engine::Component {
public:
    using PlayGameFn = std::function<void(EMiniGame)>;

    GameSelectorController(std::vector<GameCardView*> cards, CarouselSlots slots, PlayGameFn playGame);

    // The right-hand neighbour becomes the selected card; MoveLeft the left-hand one.
    void MoveRight();
    void MoveLeft();

    GameCardView* SelectedGameCard() const { return _selectedGameCard.Get(); }
    GameCardView* RightCard() const { return _carouselList.empty() ? nullptr : _carouselList.front().Get(); }
    GameCardView* LeftCard() const { return _carouselList.empty() ? nullptr : _carouselList.back().Get(); }

    void Start() override;
    void OnDestroy() override;

private:
    void Select(GameCardView& card, bool withSound);
    void LayOut(bool move);
    void SubscribeCards();
    void UnsubscribeCards();

    std::vector<engine::Ref<GameCardView>> _gameCardViews;
    CarouselSlots _slots;
    PlayGameFn _playGame;
    std::list<engine::Ref<GameCardView>> _carouselList;
    engine::Ref<GameCardView> _selectedGameCard;
    bool _fullCarousel = false;
    std::vector<engine::Subscription> _cardSubscriptions;
    engine::Subscription _onSwipeLeft;
    engine::Subscription _onSwipeRight;
};

// The carousel with one card per game in `games` (their cyclic order), filling `parent`.
GameSelectorController& BuildGameSelector(engine::Node& parent, const std::vector<EMiniGame>& games,
                                          GameSelectorController::PlayGameFn playGame);

}  // namespace UI
