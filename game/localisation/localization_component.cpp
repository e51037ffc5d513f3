/*
 * Shows one phrase on a node's label. Enabling the component draws the text and subscribes to
 * language changes, so each change runs Refresh again until it is disabled.
 */
#include "game/localisation/localization_component.h"

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/ui/label.h"
#include "game/localisation/localization_manager.h"

namespace Localisation {

void LocalizationComponent::Awake() {
    _text = GetNode().GetComponent<engine::Label>();
    if (!_text) engine::log::Error("[Localisation] {} has no label to show phrase {}", GetNode().Name(), ToString(_phrase));
}

void LocalizationComponent::OnEnable() {
    // Catches up with a language chosen while the component was disabled and held no subscription.
    Refresh();
    _onLanguageChange = LocalizationManager::OnLanguageChange().Add([this] { Refresh(); });
}

void LocalizationComponent::OnDisable() { _onLanguageChange.Reset(); }

void LocalizationComponent::SetPhrase(EPhrase phrase) {
    _phrase = phrase;
    // An inactive component just stores the phrase; the Refresh in OnEnable shows it later.
    if (IsActiveAndEnabled()) Refresh();
}

void LocalizationComponent::Refresh() {
    const ELanguage selected = LocalizationManager::SelectedLanguage();
    // Before start-up has chosen a language the authored text is the best there is.
    if (!_text || selected == ELanguage::None || selected == _currentLanguage) return;
    _text->SetText(LocalizationManager::GetPhrase(_phrase));
}

}  // namespace Localisation
