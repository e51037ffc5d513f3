#pragma once
// The leaderboards' game carousel: two arrows and frames that slide sideways, one game in view.
//
// A frame's place is the horizontal pair of its anchors: (0, 1) in view, (1, 2) right of it,
// (-1, 0) left of it. A turn fills the free frame (the one after the active one) with the new game,
// puts it on the side it comes from and slides it into view while the active frame slides out the
// other way, both over `_animDuration` seconds advanced once per physics step. The selection wraps
// at both ends. Two frames suffice for any number of games.

#include "game/shared/types.h"

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

#include <glm/vec2.hpp>

#include <vector>

namespace engine {
class Button;
class Image;
class Label;
class Node;
class UiRect;
}  // namespace engine

namespace UI {

// One frame: the game's localised name over its landscape thumbnail.
class LeaderboardGame final : public engine::Component {
public:
    LeaderboardGame(engine::Image& bgImage, engine::Label& gameNameLabel) : _bgImage(bgImage), _gameNameLabel(gameNameLabel) {}

    // Throws std::out_of_range "Data is empty for Mini Game {0}" for a game without data.
    void SetMiniGameData(EMiniGame game);
    EMiniGame MiniGame() const { return _miniGame; }
    engine::UiRect& RectTransform();

    void OnEnable() override;

private:
    void RefreshName();

    engine::Ref<engine::Image> _bgImage;
    engine::Ref<engine::Label> _gameNameLabel;
    EMiniGame _miniGame = EMiniGame::None;
    engine::Ref<engine::UiRect> _rectTransform;  // looked up on first use
};

class LeaderboardGameSelect final : public engine::Component {
public:
    static constexpr glm::vec2 kInView{0.0f, 1.0f};
    static constexpr glm::vec2 kRightOfView{1.0f, 2.0f};
    static constexpr glm::vec2 kLeftOfView{-1.0f, 0.0f};

    struct Parts {
        std::vector<EMiniGame> miniGames;
        std::vector<LeaderboardGame*> gamesFrames;
        engine::UiRect& rectTransform;
        engine::Button* leftArrow = nullptr;
        engine::Button* rightArrow = nullptr;
        float animDuration = 0.4f;
    };
    explicit LeaderboardGameSelect(const Parts& parts);

    // Builds the carousel filling `parent`: a masked strip of two frames between two arrows.
    static LeaderboardGameSelect& Build(engine::Node& parent, std::vector<EMiniGame> miniGames);

    engine::Event<> OnSelectedGameEvent;

    void MoveLeft() { ChangeBy(-1); }
    void MoveRight() { ChangeBy(1); }
    // None when no games are authored.
    EMiniGame SelectedGame() const;
    int SelectedIndex() const { return _selectedIndex; }
    int ActiveGameFrame() const { return _activeGameFrame; }
    engine::UiRect& RectTransform() const { return *_rectTransform; }
    const std::vector<engine::Ref<LeaderboardGame>>& GamesFrames() const { return _gamesFrames; }
    // Slides still running.
    bool IsSliding() const { return !_slides.empty(); }

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    struct Slide {
        engine::Ref<engine::UiRect> rect;
        glm::vec2 from;
        glm::vec2 to;
        float elapsed = 0.0f;
    };
    void ChangeBy(int delta);
    // Below 0 wraps to the last game, past the end to the first.
    void SetSelectedIndex(int index);
    void Place(std::size_t frame, glm::vec2 horizontalAnchors);
    void SlideTo(std::size_t frame, glm::vec2 horizontalAnchors);

    std::vector<EMiniGame> _miniGames;
    std::vector<engine::Ref<LeaderboardGame>> _gamesFrames;
    engine::Ref<engine::UiRect> _rectTransform;
    engine::Ref<engine::Button> _leftArrow;
    engine::Ref<engine::Button> _rightArrow;
    float _animDuration;
    int _selectedIndex = 0;
    int _activeGameFrame = -1;  // set in Start, then by every turn
    std::vector<Slide> _slides;  // started by turns, advanced by FixedUpdate, dropped when done
    engine::Subscription _left;
    engine::Subscription _right;
};

}  // namespace UI
