#include "game/meta/character_looks.h"

#include "game/meta/character_models.h"
#include "game/meta/character_resource_resolver.h"

#include "engine/core/log.h"
#include "engine/core/node.h"

#include <array>
#include <utility>

namespace {

struct Entry {
    int id;
    const char* name;
};

constexpr std::array<Entry, 2> kLooks{{{1, "Chick"}, {2, "Bird"}}};

}  // namespace

engine::Node& CreateCharacterLook(int id, engine::Node& parent) {
    const Entry* entry = &kLooks.front();
    for (const Entry& e : kLooks) {
        if (e.id == id) {
            entry = &e;
        }
    }
    if (entry->id != id) {
        engine::log::Warning("[Characters] No look for character {}, using {}", id, entry->name);
    }
    engine::Node& look = BuildCharacterModel(entry->name, parent);
    look.GetComponent<CharacterResourceResolver>()->Initialize(entry->id, entry->name);
    return look;
}
