#pragma once
// The look of a character by id, for the mini-games and the menus: its model, painted with its own
// material, carrying a CharacterAnimatorController.
//
//   engine::Node& look = CreateCharacterLook(UserDataManager::UserSelectedCharacterId(), *_viewContainer);
//   auto* animator = look.GetComponent<Game::Animation::CharacterAnimatorController>();

namespace engine {
class Node;
}

// An unknown id builds the first character's look, with a warning, so a game never runs without a figure.
engine::Node& CreateCharacterLook(int id, engine::Node& parent);
