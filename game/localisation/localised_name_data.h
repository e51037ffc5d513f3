#pragma once
// A name in one language. Characters and game cards keep a list of these, one per language.

#include "game/shared/types.h"

#include <optional>
#include <string>
#include <vector>

namespace Localisation {

struct LocalisedNameData {
    ELanguage Language = ELanguage::None;
    std::string LocalisedName;
};

// The name for `language` in `names` (the first entry for it); none when the list lacks it.
// Callers choose their own fallback text.
std::optional<std::string> FindLocalisedName(const std::vector<LocalisedNameData>& names, ELanguage language);

}  // namespace Localisation
