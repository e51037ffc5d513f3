/*
 * Mirrors the score controller's score and combo points into labels. Start subscribes first and
 * then pulls the current values, so the display is right even if events were raised earlier.
 */
#include "game/games/stackjump/score_ui.h"

#include "engine/core/node.h"
#include "engine/ui/label.h"
#include "game/games/stackjump/score_controller.h"

#include <string>

namespace StackJump {

ScoreUI::ScoreUI(engine::Label& scoreText, engine::Label* comboText, engine::Node* comboPanel, ScoreController& score)
    : _scoreText(scoreText), _comboText(comboText), _comboPanel(comboPanel), _score(score) {}

void ScoreUI::Start() {
    _onScore = _score->OnScoreChangeEvent.Add([this](int score) { ShowScore(score); });
    _onCombo = _score->OnComboChangeEvent.Add([this](int combo) { ShowCombo(combo); });
    ShowScore(static_cast<int>(_score->ScoreCount()));
    ShowCombo(_score->ComboPoints());
}

void ScoreUI::OnDestroy() {
    _onScore.Reset();
    _onCombo.Reset();
}

void ScoreUI::ShowScore(int score) {
    // Skips rewriting an unchanged label. The field starts at -1, so a first score of 0 is still
    // written.
    if (score == _playerScore) {
        return;
    }
    _playerScore = score;
    _scoreText->SetText(std::to_string(score));
}

void ScoreUI::ShowCombo(int combo) {
    _playerCombo = combo;
    if (_comboPanel) {
        _comboPanel->SetActive(combo > 0);
    }
    if (_comboText && combo > 0) {
        // Shows the points before doubling: 2 combo points read "Combo x3". At 0 the old text
        // stays, with the panel hidden if there is one.
        _comboText->SetText("Combo x" + std::to_string(combo + 1));
    }
}

}  // namespace StackJump
