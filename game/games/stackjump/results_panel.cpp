/*
 * Runs two panels over one dimmed background and passes the player's choice to callbacks supplied
 * by the caller. OfferRevive and ShowResults store their callbacks and each hides the other's
 * panel, so one shows at a time. The button handlers live from OnEnable to OnDisable and read
 * whichever callback is stored when the press comes.
 */
#include "game/games/stackjump/results_panel.h"

#include "engine/core/node.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"

#include <algorithm>
#include <string>
#include <utility>

namespace StackJump {

ResultsPanel::ResultsPanel(const Parts& parts)
    : _dim(parts.dim),
      _revive(parts.revive),
      _reviveButton(parts.reviveButton),
      _declineButton(parts.declineButton),
      _results(parts.results),
      _scoreText(parts.scoreText),
      _coinsText(parts.coinsText),
      _collectButton(parts.collectButton) {}

std::int32_t ResultsPanel::CoinsFor(std::int64_t score) {
    // The clamp works in 64 bits, so the cast always fits: a score of 3 pays 10, 250 pays 250, and
    // anything above INT32_MAX pays INT32_MAX.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(score, 10, INT32_MAX));
}

void ResultsPanel::OnEnable() {
    // Each handler is taken out before it runs: a second press of the same offer does nothing.
    _clicks[0] = _reviveButton->OnClick.Add([this] {
        HideAll();
        if (auto act = std::exchange(_onRevive, nullptr)) {
            // Either answer also drops the other one, and both are cleared before the call, so the
            // callback may make a new offer without having it wiped afterwards.
            _onDecline = nullptr;
            act();
        }
    });
    _clicks[1] = _declineButton->OnClick.Add([this] {
        HideAll();
        if (auto act = std::exchange(_onDecline, nullptr)) {
            _onRevive = nullptr;
            act();
        }
    });
    _clicks[2] = _collectButton->OnClick.Add([this] {
        if (_paid || !_onCollect) {
            return;
        }
        // Marked before the callback runs, so a press arriving during it is already refused. The
        // panel stays up; hiding it is left to the callback's owner.
        _paid = true;
        _onCollect(_coins);
    });
}

void ResultsPanel::OnDisable() {
    for (auto& click : _clicks) {
        click.Reset();
    }
}

void ResultsPanel::HideAll() {
    if (_dim) {
        _dim->SetActive(false);
    }
    _revive->SetActive(false);
    _results->SetActive(false);
}

void ResultsPanel::OfferRevive(std::function<void()> onRevive, std::function<void()> onDecline) {
    _onRevive = std::move(onRevive);
    _onDecline = std::move(onDecline);
    _results->SetActive(false);
    if (_dim) {
        _dim->SetActive(true);
    }
    _revive->SetActive(true);
}

void ResultsPanel::ShowResults(std::int64_t score, std::function<void(std::int32_t)> onCollect) {
    _coins = CoinsFor(score);
    _onCollect = std::move(onCollect);
    _scoreText->SetText(std::to_string(score));
    _coinsText->SetText("+" + std::to_string(_coins) + " coins");
    _revive->SetActive(false);
    if (_dim) {
        _dim->SetActive(true);
    }
    _results->SetActive(true);
}

}  // namespace StackJump
