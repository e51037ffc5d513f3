#pragma once
// Binds the label on its node to one phrase and keeps it in the selected language while active.
// `currentLanguage` is the language the authored text is already written in: while that language
// is selected the authored text stays as it is (None: always replaced). Until a language is
// chosen at all, the authored text stays too.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/label.h"
#include "game/localisation/phrase.h"
#include "game/shared/types.h"

namespace Localisation {

class LocalizationComponent final : public engine::Component {
public:
    explicit LocalizationComponent(EPhrase phrase, ELanguage currentLanguage = ELanguage::None)
        : _phrase(phrase), _currentLanguage(currentLanguage) {}

    EPhrase Phrase() const { return _phrase; }
    // Shows another phrase at once (when active).
    void SetPhrase(EPhrase phrase);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Refresh();

    EPhrase _phrase;
    engine::Ref<engine::Label> _text;  // the label on this node, found in Awake
    ELanguage _currentLanguage;
    engine::Subscription _onLanguageChange;  // held while enabled
};

}  // namespace Localisation
