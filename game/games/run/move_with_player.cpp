/*
 * Follows the target along world x only, keeping its own y and z, and stays put without a target.
 */
#include "game/games/run/move_with_player.h"

#include "engine/core/node.h"

namespace Games::Run {

void MoveWithPlayer::LateUpdate() {
    if (!_target) {
        return;
    }
    glm::vec3 position = GetNode().WorldPosition();
    position.x = _target->WorldPosition().x + _offset;
    GetNode().SetWorldPosition(position);
}

}  // namespace Games::Run
