#pragma once
// Procedural motions for our low-poly characters: the state machine's current state picks a motion
// (idle bob, run, jump, fall, land, hit, death) and this component poses the character's parts with
// it every frame, after the updates (LateUpdate) so game code that moved the character is seen.
//
// A rig names the parts to move; any may be missing. Each part is posed relative to the local pose it
// had when the component started (its rest pose), so a scene builder places the parts as they stand
// and nothing else. Changes of motion ease over `blendTime`, so a cut from run to hit does not jump.
// States the def does not map hold the rest pose. Angles in degrees, +X rotation leans forward (+Y
// towards +Z). Time is the state's own time, in game time through the machine. Main thread only.

#include "engine/anim/state_graph.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class Node;
class StateMachine;

enum class Motion : std::uint8_t { Rest, Idle, Run, Jump, Fall, Land, Hit, Death };

struct CharacterRig {
    Ref<Node> body;  // bobs, leans, squashes and falls over
    Ref<Node> head;
    Ref<Node> armLeft;
    Ref<Node> armRight;
    Ref<Node> legLeft;
    Ref<Node> legRight;
};

struct CharacterMotionDef {
    // Which state plays which motion; kept by the component.
    std::vector<std::pair<std::string, Motion>> states = {
        {"Idle", Motion::Idle},         {"Run", Motion::Run},   {"Jumping", Motion::Jump}, {"Falling", Motion::Fall},
        {"FallingEnd", Motion::Land},   {"Hit", Motion::Hit},   {"Death", Motion::Death},
    };
    float blendTime = 0.08f;   // seconds for most of a change of motion (an exponential ease)
    float idleBob = 0.04f;     // units up and down while idle
    float idlePeriod = 1.6f;   // seconds per breath
    float runBob = 0.08f;
    float runPeriod = 0.45f;   // seconds per stride pair
    float swing = 35.0f;       // degrees legs swing while running (arms a little less)
    float lean = 10.0f;        // degrees forward while running
    float deathTime = 0.5f;    // seconds to fall over
};

// An offset from a part's rest pose.
struct PartPose {
    glm::vec3 offset{0.0f};
    glm::vec3 euler{0.0f};  // degrees, applied after the rest rotation
    glm::vec3 scale{1.0f};  // multiplies the rest scale
};

struct RigPose {
    PartPose body, head, armLeft, armRight, legLeft, legRight;
};

// The pose of `motion` at `seconds` into it. Pure, for tests and for tools.
RigPose PoseAt(Motion motion, float seconds, const CharacterMotionDef& def);
RigPose Blend(const RigPose& from, const RigPose& to, float t);

class CharacterMotion final : public Component {
public:
    // The machine is the first StateMachine on this node or above it, found at Start.
    explicit CharacterMotion(CharacterRig rig, CharacterMotionDef def = {});

    Motion Current() const { return _motion; }
    const RigPose& Pose() const { return _pose; }

    void Start() override;
    void LateUpdate() override;

private:
    struct Part {
        Ref<Node> node;
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 scale{1.0f};
    };
    Motion MotionOf(NameId state) const;
    void Apply();

    CharacterRig _rig;
    CharacterMotionDef _def;
    std::vector<std::pair<NameId, Motion>> _map;
    Ref<StateMachine> _machine;
    Part _parts[6];
    Motion _motion = Motion::Rest;
    RigPose _pose;
};

}  // namespace engine
