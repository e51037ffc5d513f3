#pragma once
// The HUD's score and combo: the score as a plain number, the combo as the points a perfect stack
// now brings.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

namespace engine {
class Label;
class Node;
}  // namespace engine

namespace StackJump {

class ScoreController;

class ScoreUI final : public engine::Component {
public:
    // `comboText` and `comboPanel` (shown while a combo runs) may be null.
    ScoreUI(engine::Label& scoreText, engine::Label* comboText, engine::Node* comboPanel, ScoreController& score);

    int PlayerScore() const { return _playerScore; }
    int PlayerCombo() const { return _playerCombo; }

    void Start() override;
    void OnDestroy() override;

private:
    void ShowScore(int score);
    void ShowCombo(int combo);

    engine::Ref<engine::Label> _scoreText;
    engine::Ref<engine::Label> _comboText;
    engine::Ref<engine::Node> _comboPanel;
    engine::Ref<ScoreController> _score;
    int _playerScore = -1;
    int _playerCombo = 0;
    engine::Subscription _onScore;
    engine::Subscription _onCombo;
};

}  // namespace StackJump
