#pragma once
// The twisting track: chunks of platform blocks laid end to end along +z ahead of the runner, turned
// a quarter about the forward axis by a tap, and recycled once they fall behind the camera.
// Main thread only.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/audio/clip_names.h"
#include "game/games/futuretwist/obstacle_spawn_manager.h"
#include "game/games/futuretwist/pool.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace engine {
class Node;
class ParticleBurst;
}  // namespace engine

namespace FutureTwist {

class TwistRunner;

// Slides its node over a time: blocks move back behind the runner, and sink with it when it falls.
class BlockMove final : public engine::Component {
public:
    struct Def {
        float moveBackDistance = 0.0f;
        float moveBackTime = 0.0f;
        float moveDownDistance = 0.0f;
        float moveDownTime = 0.0f;
        glm::vec3 dirBack{0.0f, 0.0f, -1.0f};
        glm::vec3 dirDown{0.0f, -1.0f, 0.0f};
    };
    BlockMove() = default;
    explicit BlockMove(Def def) : _def(def) {}

    void MoveBack();
    void MoveDown();
    // Stops both slides where they stand.
    void Stop();
    bool Moving() const { return _moveBack.active || _moveDown.active; }

    void Update() override;
    void OnDisable() override { Stop(); }

private:
    // A slide straight from `start` towards `end`, stepped once a frame; it stops within one
    // frame's step of the end. Plain state rather than a routine: blocks slide all the time, and
    // starting a routine costs an allocation.
    struct Slide {
        bool active = false;
        glm::vec3 start{0.0f};
        glm::vec3 end{0.0f};
        float time = 0.0f;
        float elapsed = 0.0f;
    };
    void Begin(Slide& slide, float time, float dist, const glm::vec3& dir);
    void Step(Slide& slide);

    Def _def{};
    Slide _moveBack;
    Slide _moveDown;
};

// One platform block with its four spawn points.
class BlocksManager final : public engine::Component {
public:
    BlocksManager(bool canSpawn, ObstacleSpawnManager* spawnManager, engine::Node* container, BlockMove* mover)
        : canSpawnObsBlocks(canSpawn), obstacleSpawnManager(spawnManager), obstacleContainer(container), blockMove(mover) {}

    void ResetPlatformBlock();
    void SpawnObstacleBlocks();
    void MoveBack();
    void MoveDown();
    // Gives back every obstacle block and pickup placed on this block.
    void DeactivateObstacleBlocks();
    // Where it was laid, and nothing that stops or kills the runner on the face now on top.
    bool SafeToStandOn() const;

    void Awake() override;
    void OnDisable() override { ResetPlatformBlock(); }

    bool canSpawnObsBlocks;
    engine::Ref<ObstacleSpawnManager> obstacleSpawnManager;
    engine::Ref<engine::Node> obstacleContainer;
    engine::Ref<BlockMove> blockMove;

private:
    glm::vec3 _origPos{0.0f};
    glm::quat _origRot{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 _origScale{1.0f};
    std::vector<engine::Node*> _scratch;  // children being given back; capacity kept between uses
};

class ChunkController final : public engine::Component {
public:
    struct Def {
        float rotateTime = 3.0f;
        float rotateDegrees = 90.0f;
        Audio::SfxClipName movementSound = Audio::SfxClipName::None;
    };
    ChunkController(Def def, std::vector<BlocksManager*> blocks);

    // Starts a quarter turn; false when the chunk is turning already or inactive (the request is ignored).
    bool DoRotation();
    void BuildObstacleBlocks();
    void ResetAllPlatformBlocks();
    void DeactivateAndResetObstacleBlocks();
    void SetTarget(engine::Node* pivot) { targetTransform = pivot; }
    void Activate();
    void Deactivate();
    // Back to the authored pose and parent, rotation stopped, blocks reset.
    void Reset();
    // Recycles the chunk once it lies more than 5 units behind the camera (after the tutorial).
    void PlatformResetCheck();

    bool Rotating() const { return rotating; }
    const std::vector<engine::Ref<BlocksManager>>& Blocks() const { return blocks; }

    void Awake() override;
    void Update() override;

    float rotateTime;
    float rotateDegrees;
    bool rotating = false;  // set by Rotate from its start to its end; cleared by Reset
    engine::Ref<engine::Node> targetTransform;
    std::vector<engine::Ref<BlocksManager>> blocks;

private:
    // One quarter turn, stepped once a frame by the frame's time times the rate; the counter lags
    // the applied angle by the first step, so the chunk turns a little past the end, then is set on
    // the end pose exactly. Plain state rather than a routine: every chunk turns on every tap, and
    // starting a routine costs an allocation.
    struct Turn {
        engine::Ref<engine::Node> pivot;
        glm::vec3 axis{0.0f, 0.0f, 1.0f};
        float degrees = 0.0f;
        float rate = 0.0f;  // degrees per second
        float counter = 0.0f;
        glm::vec3 endPosition{0.0f};
        glm::quat endRotation{1.0f, 0.0f, 0.0f, 0.0f};
        std::uint64_t startFrame = 0;  // the first step happens in the frame of the tap
    };
    void Rotate(engine::Node* pivot, glm::vec3 rotateAxis, float degrees, float totalTime);
    void StepTurn();
    void EndTurn();
    glm::vec3 PivotPoint() const;

    Audio::SfxClipName _movementSound;
    std::vector<engine::Ref<engine::Node>> _authoredPickups;  // points pickups of the template, found at Awake
    glm::vec3 _origPos{0.0f};
    glm::quat _origRot{1.0f, 0.0f, 0.0f, 0.0f};
    engine::Ref<engine::Node> _origParent;
    Turn _turn;
};

// Lays chunks from the platform pool ahead of the runner, at most one a frame.
class ChunkGenerator final : public engine::Component {
public:
    struct Def {
        float chunkLength = 8.0f;
        float chunkPrebuildOffset = 40.0f;
    };
    ChunkGenerator(Def def, engine::Node& container, Spawner& origin)
        : chunkLength(def.chunkLength), chunkPrebuildOffset(def.chunkPrebuildOffset), content(container), spawnOrigin(origin) {}

    void Reset();
    void AssignTarget(TwistRunner* theTarget) { target = theTarget; }
    void Resume();
    void Pause();
    void SpawnChunk();
    // Lays at once every chunk the runner's position calls for, so the track is there from the
    // scene's first frame rather than growing in a chunk a frame.
    void BuildAhead();
    // The number of chunks that started a turn (0 when all of them were turning already).
    int RotateAllPlatforms();
    void ResetAllPlatforms();
    void ResetAllObstacleBlocks();
    // After the tutorial: generated chunks continue behind the hand-placed ones.
    void SetNextSpawnPoint();

    // Whether any chunk on the track is turning.
    bool AnyRotating() const;
    // The centre z of the nearest block at or ahead of `z` that is safe to stand on, if one is laid.
    std::optional<float> SafeBlockAhead(float z) const;
    const glm::vec3& LastChunkPosition() const { return _lastChunkPosition; }
    bool IsBuilding() const { return static_cast<bool>(_build); }

    void Start() override { Reset(); }

    float chunkLength;
    float chunkPrebuildOffset;
    engine::Ref<engine::Node> content;
    engine::Ref<Spawner> spawnOrigin;
    engine::Ref<TwistRunner> target;

private:
    engine::Routine BuildPlatform();
    template <typename F>
    void ForEachChunk(F&& f);

    glm::vec3 _lastChunkPosition{0.0f};
    engine::RoutineId _build;
};

// The pooled bursts that play where an obstacle block is smashed (a few, used in turn).
class ExplosionEffects final : public engine::Component {
public:
    explicit ExplosionEffects(std::vector<engine::ParticleBurst*> bursts);
    void Play(const glm::vec3& worldPosition);

private:
    std::vector<engine::Ref<engine::ParticleBurst>> _bursts;
    std::size_t _next = 0;
};

// An obstacle block: stops a runner (through its sensor), and is smashed by an invincible one.
class ObstacleBlockController final : public engine::Component {
public:
    explicit ObstacleBlockController(ExplosionEffects* explosion = nullptr) : _explosion(explosion) {}

    void DeactivateAndReset();
    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    engine::Ref<ExplosionEffects> _explosion;
    glm::vec3 _originalPos{0.0f};
    glm::quat _originalRot{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 _origScale{1.0f};
    engine::Ref<engine::Node> _origParent;
};

}  // namespace FutureTwist
