#pragma once
// Around the FutureTwist track: the runner and its camera rig, the ground pieces the foreground
// generator lays, and the backdrop (its own camera, the hills and the sun).

#include <glm/vec3.hpp>

namespace engine {
class Camera;
class CameraShake;
class Node;
class Scene;
}  // namespace engine

namespace FutureTwist {
class DistanceTracker;
class TwistCameraFollow;
class TwistRunner;
class ZoneController;
}  // namespace FutureTwist

namespace scenes::futuretwist {

struct Runner {
    FutureTwist::TwistRunner& controller;
    FutureTwist::DistanceTracker& distance;
};

Runner BuildRunner(engine::Scene& scene, const glm::vec3& start);

struct CameraRig {
    FutureTwist::TwistCameraFollow& follow;
    engine::Camera& camera;
    engine::CameraShake& shake;
};

CameraRig BuildCamera(engine::Scene& scene, FutureTwist::TwistRunner& runner, const glm::vec3& runnerStart);

engine::Node& BuildGroundPiece(engine::Node& parent, int variant);
void BuildBackdrop(engine::Scene& scene, FutureTwist::TwistRunner& runner, FutureTwist::ZoneController& zones);

}  // namespace scenes::futuretwist
