#pragma once
// The models of the roster, built from the engine's shapes the way an editor template would be.
// A model stands on its feet at its origin, about one unit tall, and faces +Z. Its root carries the
// shared character state machine, the procedural motions, a CharacterAnimatorController and a
// CharacterResourceResolver; every shape names the paint it takes from the character's material,
// and until a material is given the model is the locked look, a dark silhouette.

#include "engine/render/color.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Node;
}

// The one color of a character not yet owned, in the 3D preview and the UI.
inline constexpr engine::Color kLockedSilhouette = engine::Rgb(0x2d2842);

// The model names that BuildCharacterModel knows, in roster order.
const std::vector<std::string>& CharacterModelNames();
bool HasCharacterModel(std::string_view model);

// Builds the model `model` under `parent` and returns its root ("Look"). An unknown name builds the
// first model, with a warning, so a look is never missing from a game.
engine::Node& BuildCharacterModel(std::string_view model, engine::Node& parent);
