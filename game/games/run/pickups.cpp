/*
 * Takes touched objects out of play by deactivating a node instead of destroying it, which leaves
 * it available for reuse.
 */
#include "game/games/run/pickups.h"

#include "engine/core/node.h"
#include "game/audio/vibrations_manager.h"

namespace Games::Run {

void Pickup::DeSpawn() {
    if (_parent) {
        _parent->SetActive(false);
    }
}

void ShieldPickup::DeSpawn() { GetNode().SetActive(false); }

void PointsPickup::DeSpawn() {
    Audio::VibrationsManager::PlayVibration();
    GetNode().SetActive(false);
}

}  // namespace Games::Run
