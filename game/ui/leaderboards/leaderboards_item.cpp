/*
 * Builds one leaderboard row as a node tree and fills it with a rank, a name and a score; it also
 * builds the scrolling list that such rows go into. BuildTemplate makes the parts first, then
 * attaches the component that refers to them. The public SetValues writes the rank, lets
 * SetBackgrounds choose background, medal and text colour, then passes name and score to its
 * private overload. Each call sets all of these anew, so a row can be refilled.
 */
#include "game/ui/leaderboards/leaderboards_item.h"

#include "game/localisation/localization_manager.h"
#include "game/shared/palette.h"
#include "game/ui/leaderboards/leaderboard_sprites.h"
#include "game/ui/string_helper.h"

#include "engine/core/node.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_build.h"
#include "engine/ui/list_layout.h"
#include "engine/ui/mask.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/ui_rect.h"

namespace UI {
namespace {

namespace build = engine::build;

constexpr float kMedal = 88.0f;
constexpr float kScoreWidth = 300.0f;

// A child rectangle from `left` to the parent's right edge less `right`, full height.
engine::Node& Band(engine::Node& parent, std::string name, float left, float right) {
    engine::Node& node = parent.AddChild(std::move(name));
    node.AddComponent<engine::UiRect>().Stretch({left, 0.0f, right, 0.0f});
    return node;
}

}  // namespace

// The pictures are shared pointers copied from one process-wide set, so rows share them instead of
// drawing their own.
LeaderboardsItem::LeaderboardsItem(const Parts& p)
    : _playerRankText(p.playerRankText),
      _playerNameText(p.playerNameText),
      _playerScoreText(p.playerScoreText),
      _background(p.background),
      _numberBackground(p.numberBackground),
      _evenBackground(LeaderboardSprites::Get().evenRow),
      _oddBackground(LeaderboardSprites::Get().oddRow),
      _gold(LeaderboardSprites::Get().gold),
      _silver(LeaderboardSprites::Get().silver),
      _bronze(LeaderboardSprites::Get().bronze),
      _top3Color(Palette::kInk),
      _regularColor(Palette::kMuted) {}

engine::Node& LeaderboardsItem::BuildTemplate(engine::Node& parent) {
    engine::Node& row = parent.AddChild("LeaderboardsItem");
    auto& rect = row.AddComponent<engine::UiRect>();
    rect.SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    rect.SetPivot({0.5f, 1.0f});
    rect.SetSizeDelta({0.0f, kHeight});

    engine::Node& face = Band(row, "Background", 0.0f, 0.0f);
    face.GetComponent<engine::UiRect>()->Stretch({0.0f, 6.0f, 0.0f, 6.0f});  // the gap between rows
    auto& background = face.AddComponent<engine::Image>();
    background.SetSprite(LeaderboardSprites::Get().evenRow);
    background.SetBorderScale(1.0f);

    engine::Node& medal = row.AddChild("Medal");
    medal.AddComponent<engine::UiRect>().Place({0.0f, 0.5f}, {kMedal, kMedal}, {24.0f, 0.0f});
    auto& numberBackground = medal.AddComponent<engine::Image>();
    numberBackground.SetSprite(LeaderboardSprites::Get().gold);
    // Wider than the medal by 24 and starting 12 further left, so the centred number lands on the
    // medal's middle: 12 + 112 / 2 = 24 + 88 / 2 = 68.
    engine::Node& rankBox = row.AddChild("Rank");
    rankBox.AddComponent<engine::UiRect>().Place({0.0f, 0.5f}, {kMedal + 24.0f, kMedal}, {12.0f, 0.0f});
    engine::Label& rank = build::Text(rankBox, "", 40.0f, Palette::kInk, engine::FontFace::Bold, engine::HAlign::Center);

    // The right inset equals the score's width plus its own inset, so the two meet without
    // overlapping: in a row 1000 wide the name runs from 148 to 670 and the score from 670 to 970.
    engine::Label& name = build::Text(Band(row, "Name", kMedal + 60.0f, kScoreWidth + 30.0f), "", 42.0f, Palette::kInk,
                                      engine::FontFace::Regular, engine::HAlign::Left);
    engine::Node& scoreBox = row.AddChild("Score");
    auto& scoreRect = scoreBox.AddComponent<engine::UiRect>();
    scoreRect.SetAnchors({1.0f, 0.0f}, {1.0f, 1.0f});
    scoreRect.SetPivot({1.0f, 0.5f});
    scoreRect.SetSizeDelta({kScoreWidth, 0.0f});
    scoreRect.SetAnchoredPosition({-30.0f, 0.0f});
    engine::Label& score = build::Text(scoreBox, "", 44.0f, Palette::kInk, engine::FontFace::Bold, engine::HAlign::Right);

    row.AddComponent<LeaderboardsItem>(Parts{rank, name, score, background, numberBackground});
    return row;
}

// The rank text must be written before SetBackgrounds, which blanks it again for a negative rank.
// So 0 shows "--" while -1 shows nothing.
void LeaderboardsItem::SetValues(int rank, const std::string& name, int score) {
    _playerRankText->SetText(rank <= 0 ? "--" : std::to_string(rank));
    SetBackgrounds(rank);
    SetValues(name, score);
}

void LeaderboardsItem::SetBackgrounds(int rank) {
    _background->SetSprite((rank & 1) == 0 ? _evenBackground : _oddBackground);  // -1 is odd
    _numberBackground->GetNode().SetActive(false);
    // Ranks of 0 and below take the top colour too, but get no medal.
    _playerRankText->SetColor(rank <= 3 ? _top3Color : _regularColor);
    if (rank < 0) {
        _playerRankText->SetText("");
        return;
    }
    const std::shared_ptr<engine::Sprite>* medal = rank == 1 ? &_gold : rank == 2 ? &_silver : rank == 3 ? &_bronze : nullptr;
    if (medal != nullptr) {
        _numberBackground->SetSprite(*medal);
        _numberBackground->GetNode().SetActive(true);
    }
}

// A score of 0 reads "--", the same as a missing one.
void LeaderboardsItem::SetValues(const std::string& name, int score) {
    _playerNameText->SetText(name);
    _playerScoreText->SetText(
        score <= 0 ? "--" : StringHelper::GroupThousands(score, Localisation::LocalizationManager::SelectedLanguage()));
}

// Adds its components unconditionally, so call it once per viewport. The content hangs from the
// viewport's top edge with its pivot there, so added height extends it downwards.
engine::UiRect& BuildRowList(engine::Node& viewport) {
    viewport.AddComponent<engine::Image>().SetColor(engine::Rgb(0xffffff, 0.0f));  // takes the drags between rows
    viewport.AddComponent<engine::Mask>();
    auto& scroll = viewport.AddComponent<engine::ScrollView>();
    engine::Node& content = viewport.AddChild("Container");
    auto& contentRect = content.AddComponent<engine::UiRect>();
    contentRect.SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    contentRect.SetPivot({0.5f, 1.0f});
    contentRect.SetSizeDelta({0.0f, 0.0f});
    content.AddComponent<engine::ListLayout>();
    scroll.SetContent(&contentRect);
    return contentRect;
}

}  // namespace UI
