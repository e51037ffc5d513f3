#pragma once
// One row of a leaderboard: rank, name and score over a background that alternates with the
// rank's parity; the podium's ranks sit on a gold, silver or bronze medal.
//
//   row.SetValues(2, "Ana", 1234567);   // "2" on silver, "Ana", "1,234,567"
//   row.SetValues(-1, "Anon", -1);      // the player without an entry: "", "Anon", "--"

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/color.h"

#include <memory>
#include <string>
#include <string_view>

namespace engine {
class Image;
class Label;
class Node;
class UiRect;
struct Sprite;
}  // namespace engine

namespace UI {

class LeaderboardsItem final : public engine::Component {
public:
    // The authored parts of a row.
    struct Parts {
        engine::Label& playerRankText;
        engine::Label& playerNameText;
        engine::Label& playerScoreText;
        engine::Image& background;
        engine::Image& numberBackground;
    };
    explicit LeaderboardsItem(const Parts& parts);

    // The row template, "Leaderboards/LeaderboardsItem": a row as wide as its parent.
    static constexpr std::string_view TemplatePath = "Leaderboards/LeaderboardsItem";
    static constexpr float kHeight = 112.0f;
    static engine::Node& BuildTemplate(engine::Node& parent);

    void SetValues(int rank, const std::string& name, int score);

    const engine::Label& RankText() const { return *_playerRankText; }
    const engine::Label& NameText() const { return *_playerNameText; }
    const engine::Label& ScoreText() const { return *_playerScoreText; }
    const engine::Image& Background() const { return *_background; }
    const engine::Image& NumberBackground() const { return *_numberBackground; }

private:
    void SetBackgrounds(int rank);
    void SetValues(const std::string& name, int score);

    engine::Ref<engine::Label> _playerRankText;
    engine::Ref<engine::Label> _playerNameText;
    engine::Ref<engine::Label> _playerScoreText;
    engine::Ref<engine::Image> _background;
    engine::Ref<engine::Image> _numberBackground;
    std::shared_ptr<engine::Sprite> _evenBackground;
    std::shared_ptr<engine::Sprite> _oddBackground;
    std::shared_ptr<engine::Sprite> _gold;
    std::shared_ptr<engine::Sprite> _silver;
    std::shared_ptr<engine::Sprite> _bronze;
    engine::Color _top3Color;
    engine::Color _regularColor;
};

// Makes `viewport` (placed already) a masked vertical scroll list and returns the rect its rows
// go under.
engine::UiRect& BuildRowList(engine::Node& viewport);

}  // namespace UI
