/*
 * Lays, turns and recycles the track. ChunkGenerator takes chunks from the pool, puts each at the
 * next z, has its blocks spawn their obstacles and hangs it under `content`, whose position is
 * also the pivot of the turns. RotateAllPlatforms starts a turn on each chunk there, and every
 * chunk then steps its own turn in Update. Once a chunk is far enough behind the camera it empties
 * its blocks, returns to the pose and parent stored in Awake and goes inactive. Awake therefore
 * has to run before any reset, since blocks, chunks and obstacles all go back to what it stored.
 */
#include "game/games/futuretwist/chunk.h"

#include "engine/core/app.h"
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

// The frame a chunk last played the turn's sound in.
struct TurnSound {
    // Starts at 0 and is compared with the current frame count in EndTurn; kept per app, so all
    // chunks share the one value.
    std::uint64_t frame = 0;
};
// The direction in which chunks are laid and also the axis they turn about, so a turn about a
// pivot leaves a chunk's z unchanged.
constexpr glm::vec3 kForward{0.0f, 0.0f, 1.0f};
constexpr float kRecycleBehindCamera = 5.0f;

// Looked up at each use rather than stored; callers check for null before they touch the level.
LevelManager* Hub() { return LevelManager::InstanceIfAny(); }
}  // namespace

// --- BlockMove -----------------------------------------------------------------------------------

void BlockMove::MoveBack() { Begin(_moveBack, _def.moveBackTime, _def.moveBackDistance, _def.dirBack); }
void BlockMove::MoveDown() { Begin(_moveDown, _def.moveDownTime, _def.moveDownDistance, _def.dirDown); }

void BlockMove::Stop() {
    _moveBack.active = false;
    _moveDown.active = false;
}

// The end is worked out from where the block stands now, in world space. Beginning again replaces
// the slide, so a block already under way travels the full distance from its present place.
void BlockMove::Begin(Slide& slide, float time, float dist, const glm::vec3& dir) {
    const glm::vec3 start = GetNode().WorldPosition();
    slide = Slide{.active = true, .start = start, .end = start + dir * dist, .time = time};
    Step(slide);  // the first step at once, as the tap or contact that started it
}

// Writes the position first and adds the frame's time after, so the first step leaves the block at
// its start. With a time of 0.25 s and frames of 0.1 s it is placed at 0, 40 and 80 percent, and
// the next step only ends the slide. A time of 0 ends at once without moving, which also keeps the
// division below from seeing a zero.
void BlockMove::Step(Slide& slide) {
    if (slide.elapsed >= slide.time) {
        slide.active = false;  // the end is not set separately
        return;
    }
    GetNode().SetWorldPosition(slide.start + (slide.end - slide.start) * std::clamp(slide.elapsed / slide.time, 0.0f, 1.0f));
    slide.elapsed += engine::Time::DeltaTime();
}

void BlockMove::Update() {
    if (_moveBack.active) {
        Step(_moveBack);
    }
    // Both slides write an absolute position, so while both are active the downward one, stepped
    // last, decides where the block is.
    if (_moveDown.active) {
        Step(_moveDown);
    }
}

// --- BlocksManager -------------------------------------------------------------------------------

void BlocksManager::Awake() {
    engine::Node& node = GetNode();
    // Local to the parent, so turning or moving the chunk doesn't alter it; SafeToStandOn compares
    // against this value.
    _origPos = node.LocalPosition();
    _origRot = node.LocalRotation();
    _origScale = node.LocalScale();
    // Room for what a placement puts on the block (stacked obstacles, markers, power-ups), so that
    // giving it back and placing it again allocates nothing.
    constexpr std::size_t kRoom = 16;
    _scratch.reserve(kRoom);
    if (obstacleContainer) {
        obstacleContainer->ReserveChildren(obstacleContainer->ChildCount() + kRoom);
    }
}

void BlocksManager::ResetPlatformBlock() {
    // Stopped before the pose is restored: a slide still active would overwrite the position on
    // its next step.
    if (blockMove) {
        blockMove->Stop();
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
    LevelManager* hub = Hub();
    for (engine::Node* child : _scratch) {
        if (auto* obstacle = child->GetComponent<ObstacleBlockController>()) {
            obstacle->DeactivateAndReset();
        } else if (auto* pickup = child->GetComponent<Pickup>()) {
            pickup->DeactivateAndReset();
        } else if (const auto* tag = child->GetComponent<Tag>();
                   tag && tag->TagName() == ETag::GoCheck && hub && hub->poolManager) {
            // A marker left behind would start the runner at a wall the next placement puts there.
            hub->poolManager->SetGoCheckParent(*child);
            child->SetActive(false);
        }
    }
    // These are raw pointers, so none is kept past the call; clearing keeps the capacity reserved
    // in Awake.
    _scratch.clear();
}

namespace {
// On the face now on top: further above the block's centre than off to its side.
template <typename T>
bool AnyOnTop(const engine::Node& block) {
    std::vector<T*> found;
    block.GetComponentsInChildren(found);
    const glm::vec3 centre = block.WorldPosition();
    return std::any_of(found.begin(), found.end(), [&centre](const T* c) {
        // Measured in world space, so the answer changes as the chunk turns. An offset of (0, 1)
        // counts as on top, (1, 0) is on a side face, and (0.5, 0.5) on the edge doesn't count.
        // The z offset plays no part.
        const glm::vec3 d = c->GetNode().WorldPosition() - centre;
        return d.y > std::abs(d.x);
    });
}
}  // namespace

bool BlocksManager::SafeToStandOn() const {
    const engine::Node& node = GetNode();
    // Exact comparison works because ResetPlatformBlock writes back the very value stored in
    // Awake; any slide that has moved the block makes it differ, even after the slide has ended.
    if (!node.ActiveInTree() || node.LocalPosition() != _origPos || (blockMove && blockMove->Moving())) {
        return false;  // sunk with a fall, or sliding away behind the runner
    }
    // Spikes come with the block, walls with a placement.
    return !AnyOnTop<KillPlayerObstacle>(node) && !AnyOnTop<ObstacleBlockController>(node);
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
    std::vector<PointsPickup*> pickups;
    node.GetComponentsInChildren<PointsPickup>(pickups, true);
    for (PointsPickup* pickup : pickups) {
        // Held as references that can turn empty, so BuildObstacleBlocks checks each one before
        // switching it on again.
        _authoredPickups.emplace_back(&pickup->GetNode());
    }
}

bool ChunkController::DoRotation() {
    if (rotating || !GetNode().ActiveInTree()) {
        return false;
    }
    Rotate(targetTransform.Get(), kForward, rotateDegrees, rotateTime);
    return true;
}

// Without a pivot the chunk turns about its own position. Read anew at every step, so a pivot that
// moves during the turn is followed.
glm::vec3 ChunkController::PivotPoint() const { return _turn.pivot ? _turn.pivot->WorldPosition() : GetNode().WorldPosition(); }

void ChunkController::Rotate(engine::Node* pivot, glm::vec3 rotateAxis, float degrees, float totalTime) {
    engine::Node& self = GetNode();
    rotating = true;
    // A fresh Turn puts the counter and the rate back to zero.
    _turn = Turn{.pivot = pivot, .axis = rotateAxis, .degrees = degrees, .startFrame = engine::Time::FrameCount()};

    // The end pose: the whole turn about the pivot, read and undone.
    const glm::quat startRotation = self.WorldRotation();
    const glm::vec3 startPosition = self.WorldPosition();
    self.RotateAround(PivotPoint(), rotateAxis, degrees);
    _turn.endRotation = self.WorldRotation();
    _turn.endPosition = self.WorldPosition();
    // The start pose has to be back before the first step, because the steps are relative
    // rotations added to the current pose.
    self.SetWorldRotation(startRotation);
    self.SetWorldPosition(startPosition);

    // Must come before the rate is worked out, which divides by the time; the chunk jumps to its
    // end pose in this call.
    if (totalTime <= 0.0f) {
        EndTurn();
        return;
    }
    // 90 degrees in 3 s gives 30 degrees per second. With frames of 0.1 s each step is 3 degrees,
    // and this first one is applied without being counted.
    _turn.rate = degrees / totalTime;
    self.RotateAround(PivotPoint(), rotateAxis, engine::Time::DeltaTime() * _turn.rate);
}

void ChunkController::StepTurn() {
    if (engine::Time::FrameCount() == _turn.startFrame) {
        return;  // started this frame: its first step is done
    }
    _turn.counter += engine::Time::DeltaTime() * _turn.rate;
    // Absolute values let a negative angle turn the other way with the same test. At 3 degrees a
    // step the counter reads 87 when the chunk has turned about 90; the next step brings it to 90
    // and ends the turn.
    if (std::abs(_turn.counter) < std::abs(_turn.degrees)) {
        GetNode().RotateAround(PivotPoint(), _turn.axis, engine::Time::DeltaTime() * _turn.rate);
    } else {
        EndTurn();
    }
}

void ChunkController::EndTurn() {
    // The steps overshoot by up to a frame; the end pose is exact whatever the frame times were.
    GetNode().SetWorldPosition(_turn.endPosition);
    GetNode().SetWorldRotation(_turn.endRotation);
    rotating = false;
    // Every chunk on the track ends its turn in the same frame: one sound for them all.
    std::uint64_t& soundFrame = engine::App::Current().Local<TurnSound>().frame;
    if (_movementSound != Audio::SfxClipName::None && soundFrame != engine::Time::FrameCount()) {
        soundFrame = engine::Time::FrameCount();
        Audio::AudioLibrary::PlayAudioClip(_movementSound, std::nullopt, false);
    }
}

void ChunkController::Update() {
    // Checked before the turn: a chunk recycled here has `rotating` cleared by Reset, so it takes
    // no further step away from its restored pose.
    PlatformResetCheck();
    if (rotating) {
        StepTurn();
    }
}

void ChunkController::BuildObstacleBlocks() {
    // The template's own points come back with every placement; taken ones would leave it bare for good.
    for (const engine::Ref<engine::Node>& pickup : _authoredPickups) {
        if (pickup) {
            pickup->SetActive(true);
        }
    }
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
    engine::Node& node = GetNode();
    // Re-parented first, without keeping the world pose, because the stored position and rotation
    // are relative to that parent.
    node.SetParent(_origParent.Get(), false);
    node.SetLocalPosition(_origPos);
    node.SetLocalRotation(_origRot);
    ResetAllPlatformBlocks();
    // Drops a turn in progress without going through EndTurn, so neither the end pose nor the
    // sound follows.
    rotating = false;
}

void ChunkController::PlatformResetCheck() {
    LevelManager* hub = Hub();
    if (!GetNode().ActiveInTree() || !TutorialManager::IsTutorialPassed() || hub == nullptr || !hub->mainCam) {
        return;
    }
    // Compares the chunk's own origin with the camera along z. With the camera at 14 a chunk at 10
    // is 4 behind and stays; with the camera at 15.5 it is 5.5 behind and goes.
    if (GetNode().WorldPosition().z - hub->mainCam->GetNode().WorldPosition().z < -kRecycleBehindCamera) {
        // Obstacles and pickups are given back before the chunk is, so that they don't come along
        // when the chunk is next taken from the pool.
        DeactivateAndResetObstacleBlocks();
        Reset();
        Deactivate();
    }
}

// --- ChunkGenerator ------------------------------------------------------------------------------

void ChunkGenerator::Reset() {
    if (spawnOrigin) {
        // Despite its name, `_lastChunkPosition` is where the next chunk will go: SpawnChunk
        // places a chunk there and then moves it on by one length.
        _lastChunkPosition = spawnOrigin->GetNode().WorldPosition();
    }
}

void ChunkGenerator::Resume() {
    // Any running build routine is stopped first, so calling this twice doesn't leave two of them
    // laying chunks.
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
        // Tested once a frame with at most one chunk laid, so a track that has fallen behind
        // catches up over several frames; BuildAhead closes the gap in one call.
        if (target && _lastChunkPosition.z < target->GetNode().WorldPosition().z + chunkPrebuildOffset) {
            SpawnChunk();
        }
        co_await engine::Wait::EndOfFrame();
    }
}

void ChunkGenerator::SpawnChunk() {
    LevelManager* hub = Hub();
    if (hub == nullptr || !hub->poolManager) {
        // Returns without advancing the position, which is how BuildAhead notices that nothing can
        // be laid.
        return;
    }
    if (engine::Node* chunk = spawnOrigin ? spawnOrigin->Spawn(hub->poolManager->GetChunkPoolSet()) : nullptr) {
        chunk->SetWorldPosition(_lastChunkPosition);
        if (auto* controller = chunk->GetComponent<ChunkController>()) {
            controller->BuildObstacleBlocks();
            controller->SetTarget(content.Get());
        }
        // Keeps the world pose, so the chunk stays at the position set above wherever `content`
        // stands.
        chunk->SetParent(content.Get(), true);
    }
    _lastChunkPosition += kForward * chunkLength;  // an empty pool leaves a gap one chunk long
}

void ChunkGenerator::BuildAhead() {
    // With a length of 8, an offset of 40 and both the runner and the next position at z 0, chunks
    // go to 0, 8, 16, 24 and 32; the position is then 40 and the loop ends.
    while (target && _lastChunkPosition.z < target->GetNode().WorldPosition().z + chunkPrebuildOffset) {
        const float before = _lastChunkPosition.z;
        SpawnChunk();
        if (_lastChunkPosition.z == before) {
            return;  // no level hub or pools: nothing can be laid
        }
    }
}

// Visits the direct children of `content` by index and skips those without a ChunkController.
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

int ChunkGenerator::RotateAllPlatforms() {
    int started = 0;
    ForEachChunk([&started](ChunkController& c) { started += c.DoRotation() ? 1 : 0; });
    return started;
}

bool ChunkGenerator::AnyRotating() const {
    if (!content) {
        return false;
    }
    for (std::size_t i = 0; i < content->ChildCount(); ++i) {
        const auto* chunk = content->Child(i).GetComponent<ChunkController>();
        if (chunk && chunk->Rotating()) {
            return true;
        }
    }
    return false;
}

std::optional<float> ChunkGenerator::SafeBlockAhead(float z) const {
    std::optional<float> best;
    if (!content) {
        return best;
    }
    for (std::size_t i = 0; i < content->ChildCount(); ++i) {
        const auto* chunk = content->Child(i).GetComponent<ChunkController>();
        if (chunk == nullptr || !chunk->GetNode().ActiveInTree()) {
            continue;
        }
        for (const engine::Ref<BlocksManager>& block : chunk->Blocks()) {
            if (!block) {
                continue;
            }
            const float centre = block->GetNode().WorldPosition().z;
            // The cheap comparisons come first, so SafeToStandOn, which searches the block's
            // children, runs only for a block that would beat the best so far. A block centred
            // exactly at `z` counts as ahead.
            if (centre >= z && (!best || centre < *best) && block->SafeToStandOn()) {
                best = centre;
            }
        }
    }
    return best;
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
    // Added to the current position on every call, so it belongs after Reset, which would
    // overwrite it, and a second call would shift the track again. Three tutorial chunks of length
    // 8 move the next spawn 24 units on.
    _lastChunkPosition += kForward * chunkLength * static_cast<float>(hub->tutorialManager->ChunksCount());
}

// --- Obstacle blocks -----------------------------------------------------------------------------

ExplosionEffects::ExplosionEffects(std::vector<engine::ParticleBurst*> bursts) {
    for (engine::ParticleBurst* burst : bursts) {
        _bursts.emplace_back(burst);
    }
}

void ExplosionEffects::Play(const glm::vec3& worldPosition) {
    // Also keeps the modulo below from dividing by zero.
    if (_bursts.empty()) {
        return;
    }
    engine::ParticleBurst* burst = _bursts[_next].Get();
    // Moves on even if this burst no longer exists, so one lost burst costs a single effect and
    // doesn't block the rest. With three bursts the fourth explosion uses the first again.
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
    // The parent it had at Awake, to which DeactivateAndReset returns it after a placement has
    // hung it on a block.
    _origParent = node.Parent();
}

void ObstacleBlockController::DeactivateAndReset() {
    LevelManager* hub = Hub();
    if (hub == nullptr || !hub->poolManager) {
        return;
    }
    engine::Node& node = GetNode();
    // As with chunks, the parent comes first because the stored pose is local to it.
    node.SetParent(_origParent.Get(), false);
    node.SetLocalPosition(_originalPos);
    node.SetLocalRotation(_originalRot);
    node.SetLocalScale(_origScale);
    node.SetActive(false);
}

void ObstacleBlockController::OnTriggerEnter(engine::Collider& other) {
    LevelManager* hub = Hub();
    // Contact with a runner who isn't invincible changes nothing here; the block stays in place.
    if (!other.CompareTag(Constants::TAG_PLAYER) || hub == nullptr || !hub->player || !hub->player->IsInvincible()) {
        return;
    }
    if (_explosion) {
        // Played before the block is given back, since DeactivateAndReset moves the node away from
        // the point of contact.
        _explosion->Play(GetNode().WorldPosition());
    }
    DeactivateAndReset();
    hub->UpdatScore(ConfigData::ConfigManager::FutureTwistConfig().PointsPerObstacle);
    Audio::AudioLibrary::PlayAudioClip(Audio::SfxClipName::RunEnemyDestroyed, std::nullopt, false);
    Audio::VibrationsManager::PlayVibration();
}

}  // namespace FutureTwist
