/*
 * Gives games and menus a figure for any id. It asks the character container first, falls back to
 * the roster's first entry, and with an empty roster builds a model directly by position.
 */
#include "game/meta/character_looks.h"

#include "game/meta/character_container_manager.h"
#include "game/meta/character_models.h"
#include "game/meta/character_resource_resolver.h"

#include "engine/core/log.h"
#include "engine/core/node.h"

#include <algorithm>

engine::Node& CreateCharacterLook(int id, engine::Node& parent) {
    if (CharacterContainerManager::HasCharacterData(id)) {
        return CharacterContainerManager::GetCharacterData(id).Create(parent, CharacterContainerManager::IsCharacterOpened(id));
    }
    const auto roster = CharacterContainerManager::GetListOfAllCharactersData();
    if (!roster.empty()) {
        engine::log::Warning("[Characters] No character {}, showing {}", id, roster.front()->Name());
        return roster.front()->Create(parent, CharacterContainerManager::IsCharacterOpened(roster.front()->Id()));
    }
    // Before the roster is loaded (tools, tests): the models are in roster order, ids from 1.
    const auto& models = CharacterModelNames();
    // Clamping keeps any id inside the list: 0 gives index 0, and 99 gives 11, the last of the
    // twelve models. The index plus 1 is the id passed on.
    const int index = std::clamp(id, 1, static_cast<int>(models.size())) - 1;
    engine::Node& look = BuildCharacterModel(models[static_cast<std::size_t>(index)], parent);
    look.GetComponent<CharacterResourceResolver>()->Initialize(index + 1, models[static_cast<std::size_t>(index)]);
    return look;
}
