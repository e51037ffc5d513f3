#include "game/games/futuretwist/chunk.h"

#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/render/particle_burst.h"
#include "game/audio/audio_library.h"
#include "game/audio/vibrations_manager.h"
#include "game/config/config_manager.h"
#include "game/games/futuretwist/constants.h"
#include "game/games/futuretwist/level_manager.h"
#include "game/games/futuretwist/obstacle_spawn_manager.h"
#include "game/games/futuretwist/player.h"
#include "game/games/futuretwist/pool.h"
#include "game/games/futuretwist/tutorial.h"

#include <algorithm>
#include <cmath>

namespace FutureTwist {

namespace {
constexpr glm::vec3 kForward{0.0f, 0.0f, 1.0f};
constexpr float kRecycleBehindCamera = 5.0f;

LevelManager* Hub() { return LevelManager::InstanceIfAny(); }
}  // namespace

// --- BlockMove -----------------------------------------------------------------------------------

void BlockMove::MoveBack() {
    if (_moveBack) {
        StopRoutine(_moveBack);
    }
    _moveBack = StartRoutine(SmoothLerp(_def.moveBackTime, _def.moveBackDistance, _def.dirBack));
}

void BlockMove::MoveDown() {
    if (_moveDown) {
        StopRoutine(_moveDown);
    }
    _moveDown = StartRoutine(SmoothLerp(_def.moveDownTime, _def.moveDownDistance, _def.dirDown));
}

engine::Routine BlockMove::SmoothLerp(float time, float dist, glm::vec3 dir) {
    engine::Node& node = GetNode();
    const glm::vec3 start = node.WorldPosition();
    const glm::vec3 end = start + dir * dist;
    float elapsed = 0.0f;
    while (elapsed < time) {
        node.SetWorldPosition(start + (end - start) * std::clamp(elapsed / time, 0.0f, 1.0f));
        elapsed += engine::Time::DeltaTime();
        co_await engine::Wait::NextFrame();
    }
}

// --- BlocksManager -------------------------------------------------------------------------------

void BlocksManager::Awake() {
    engine::Node& node = GetNode();
    _origPos = node.LocalPosition();
    _origRot = node.LocalRotation();
    _origScale = node.LocalScale();
}

void BlocksManager::ResetPlatformBlock() {
    if (blockMove) {
        blockMove->StopAllRoutines();
    }
    engine::Node& node = GetNode();
    node.SetLocalPosition(_origPos);
    node.SetLocalRotation(_origRot);
    node.SetLocalScale(_origScale);
}

void BlocksManager::SpawnObstacleBlocks() {
    if (canSpawnObsBlocks && obstacleSpawnManager) {
        obstacleSpawnManager->SpawnObstacles();
    }
}

void BlocksManager::MoveBack() {
    if (blockMove) {
        blockMove->MoveBack();
    }
}

void BlocksManager::MoveDown() {
    if (blockMove) {
        blockMove->MoveDown();
    }
}

void BlocksManager::DeactivateObstacleBlocks() {
    if (!obstacleContainer) {
        return;
    }
    // Giving a child back re-parents it, so walk a copy.
    _scratch.clear();
    for (std::size_t i = 0; i < obstacleContainer->ChildCount(); ++i) {
        _scratch.push_back(&obstacleContainer->Child(i));
    }
    for (engine::Node* child : _scratch) {
        if (auto* obstacle = child->GetComponent<ObstacleBlockController>()) {
            obstacle->DeactivateAndReset();
        } else if (auto* pickup = child->GetComponent<Pickup>()) {
            pickup->DeactivateAndReset();
        }
    }
    _scratch.clear();
}

// --- ChunkController -----------------------------------------------------------------------------

ChunkController::ChunkController(Def def, std::vector<BlocksManager*> authoredBlocks)
    : rotateTime(def.rotateTime), rotateDegrees(def.rotateDegrees), _movementSound(def.movementSound) {
    blocks.reserve(authoredBlocks.size());
    for (BlocksManager* block : authoredBlocks) {
        blocks.emplace_back(block);
    }
}

void ChunkController::Awake() {
    engine::Node& node = GetNode();
    _origPos = node.LocalPosition();
    _origRot = node.LocalRotation();
    _origParent = node.Parent();
}

void ChunkController::DoRotation() {
    if (rotating || !GetNode().ActiveInTree()) {
        return;
    }
    _rotation = StartRoutine(Rotate(&GetNode(), targetTransform, kForward, rotateDegrees, rotateTime));
}

engine::Routine ChunkController::Rotate(engine::Ref<engine::Node> self, engine::Ref<engine::Node> pivot,
                                        glm::vec3 rotateAxis, float degrees, float totalTime) {
    if (rotating) {
        co_await engine::Wait::NextFrame();  // one wait, then on regardless
    }
    rotating = true;
    const auto pivotPoint = [&] { return pivot ? pivot->WorldPosition() : self->WorldPosition(); };

    const glm::quat startRotation = self->WorldRotation();
    const glm::vec3 startPosition = self->WorldPosition();
    self->RotateAround(pivotPoint(), rotateAxis, degrees);
    const glm::quat endRotation = self->WorldRotation();
    const glm::vec3 endPosition = self->WorldPosition();
    self->SetWorldRotation(startRotation);
    self->SetWorldPosition(startPosition);

    if (totalTime > 0.0f) {
        const float rate = degrees / totalTime;
        float counter = 0.0f;
        while (std::abs(counter) < std::abs(degrees)) {
            self->RotateAround(pivotPoint(), rotateAxis, engine::Time::DeltaTime() * rate);
            co_await engine::Wait::NextFrame();
            counter += engine::Time::DeltaTime() * rate;
        }
    }
    // The steps overshoot by up to a frame; the end pose is exact whatever the frame times were.
    self->SetWorldPosition(endPosition);
    self->SetWorldRotation(endRotation);
    rotating = false;
    if (_movementSound != Audio::SfxClipName::None) {
        Audio::AudioLibrary::PlayAudioClip(_movementSound, std::nullopt, false);
    }
}

void ChunkController::BuildObstacleBlocks() {
    for (const engine::Ref<BlocksManager>& block : blocks) {
        if (block) {
            block->SpawnObstacleBlocks();
        }
    }
}

void ChunkController::ResetAllPlatformBlocks() {
    for (const engine::Ref<BlocksManager>& block : blocks) {
        if (block) {
            block->ResetPlatformBlock();
        }
    }
}

void ChunkController::DeactivateAndResetObstacleBlocks() {
    for (const engine::Ref<BlocksManager>& block : blocks) {
        if (block) {
            block->DeactivateObstacleBlocks();
        }
    }
}

void ChunkController::Activate() {
    if (!GetNode().ActiveSelf()) {
        GetNode().SetActive(true);
    }
}

void ChunkController::Deactivate() {
    if (GetNode().ActiveSelf()) {
        GetNode().SetActive(false);
    }
}

void ChunkController::Reset() {
    if (_rotation) {
        StopRoutine(_rotation);
        _rotation = {};
    }
    engine::Node& node = GetNode();
    node.SetParent(_origParent.Get(), false);
    node.SetLocalPosition(_origPos);
    node.SetLocalRotation(_origRot);
    ResetAllPlatformBlocks();
    rotating = false;
}

void ChunkController::PlatformResetCheck() {
    LevelManager* hub = Hub();
    if (!GetNode().ActiveInTree() || !TutorialManager::IsTutorialPassed() || hub == nullptr || !hub->mainCam) {
        return;
    }
    if (GetNode().WorldPosition().z - hub->mainCam->GetNode().WorldPosition().z < -kRecycleBehindCamera) {
        DeactivateAndResetObstacleBlocks();
        Reset();
        Deactivate();
    }
}

// --- ChunkGenerator ------------------------------------------------------------------------------

void ChunkGenerator::Reset() {
    if (spawnOrigin) {
        _lastChunkPosition = spawnOrigin->GetNode().WorldPosition();
    }
}

void ChunkGenerator::Resume() {
    Pause();
    _build = StartRoutine(BuildPlatform());
}

void ChunkGenerator::Pause() {
    if (_build) {
        StopRoutine(_build);
        _build = {};
    }
}

engine::Routine ChunkGenerator::BuildPlatform() {
    for (;;) {
        if (target && _lastChunkPosition.z < target->GetNode().WorldPosition().z + chunkPrebuildOffset) {
            SpawnChunk();
        }
        co_await engine::Wait::EndOfFrame();
    }
}

void ChunkGenerator::SpawnChunk() {
    LevelManager* hub = Hub();
    if (hub == nullptr || !hub->poolManager) {
        return;
    }
    if (engine::Node* chunk = spawnOrigin ? spawnOrigin->Spawn(hub->poolManager->GetChunkPoolSet()) : nullptr) {
        chunk->SetWorldPosition(_lastChunkPosition);
        if (auto* controller = chunk->GetComponent<ChunkController>()) {
            controller->BuildObstacleBlocks();
            controller->SetTarget(content.Get());
        }
        chunk->SetParent(content.Get(), true);
    }
    _lastChunkPosition += kForward * chunkLength;  // an empty pool leaves a gap one chunk long
}

template <typename F>
void ChunkGenerator::ForEachChunk(F&& f) {
    if (!content) {
        return;
    }
    for (std::size_t i = 0; i < content->ChildCount(); ++i) {
        if (auto* chunk = content->Child(i).GetComponent<ChunkController>()) {
            f(*chunk);
        }
    }
}

void ChunkGenerator::RotateAllPlatforms() {
    ForEachChunk([](ChunkController& c) { c.DoRotation(); });
}

void ChunkGenerator::ResetAllPlatforms() {
    ForEachChunk([](ChunkController& c) { c.Reset(); });
}

void ChunkGenerator::ResetAllObstacleBlocks() {
    ForEachChunk([](ChunkController& c) { c.DeactivateAndResetObstacleBlocks(); });
}

void ChunkGenerator::SetNextSpawnPoint() {
    LevelManager* hub = Hub();
    if (hub == nullptr || !hub->tutorialManager || TutorialManager::IsTutorialPassed()) {
        return;
    }
    _lastChunkPosition += kForward * chunkLength * static_cast<float>(hub->tutorialManager->ChunksCount());
}

// --- Obstacle blocks -----------------------------------------------------------------------------

ExplosionEffects::ExplosionEffects(std::vector<engine::ParticleBurst*> bursts) {
    for (engine::ParticleBurst* burst : bursts) {
        _bursts.emplace_back(burst);
    }
}

void ExplosionEffects::Play(const glm::vec3& worldPosition) {
    if (_bursts.empty()) {
        return;
    }
    engine::ParticleBurst* burst = _bursts[_next].Get();
    _next = (_next + 1) % _bursts.size();
    if (burst != nullptr) {
        burst->GetNode().SetWorldPosition(worldPosition);
        burst->Emit(burst->Settings().poolSize);
    }
}

void ObstacleBlockController::Awake() {
    engine::Node& node = GetNode();
    _originalPos = node.LocalPosition();
    _originalRot = node.LocalRotation();
    _origScale = node.LocalScale();
    _origParent = node.Parent();
}

void ObstacleBlockController::DeactivateAndReset() {
    LevelManager* hub = Hub();
    if (hub == nullptr || !hub->poolManager) {
        return;
    }
    engine::Node& node = GetNode();
    node.SetParent(_origParent.Get(), false);
    node.SetLocalPosition(_originalPos);
    node.SetLocalRotation(_originalRot);
    node.SetLocalScale(_origScale);
    node.SetActive(false);
}

void ObstacleBlockController::OnTriggerEnter(engine::Collider& other) {
    LevelManager* hub = Hub();
    if (!other.CompareTag(Constants::TAG_PLAYER) || hub == nullptr || !hub->player || !hub->player->IsInvincible()) {
        return;
    }
    if (_explosion) {
        _explosion->Play(GetNode().WorldPosition());
    }
    DeactivateAndReset();
    hub->UpdatScore(ConfigData::ConfigManager::FutureTwistConfig().PointsPerObstacle);
    Audio::AudioLibrary::PlayAudioClip(Audio::SfxClipName::RunEnemyDestroyed, std::nullopt, false);
    Audio::VibrationsManager::PlayVibration();
}

}  // namespace FutureTwist
