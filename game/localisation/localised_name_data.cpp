/*
 * Searches a list of per-language names from the front with a linear scan; an empty list gives
 * nullopt, and a hit returns a copy.
 */
#include "game/localisation/localised_name_data.h"

#include <algorithm>

namespace Localisation {

std::optional<std::string> FindLocalisedName(const std::vector<LocalisedNameData>& names, ELanguage language) {
    const auto it = std::find_if(names.begin(), names.end(), [language](const LocalisedNameData& n) { return n.Language == language; });
    if (it == names.end()) return std::nullopt;
    return it->LocalisedName;
}

}  // namespace Localisation
