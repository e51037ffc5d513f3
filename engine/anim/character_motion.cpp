/*
 * Poses a character's six parts from formulas. Start records each part's rest transform;
 * LateUpdate then maps the machine's state to a motion, computes its pose for the time spent in
 * that state, eases the kept _pose towards it and has Apply write the result on top of the rest
 * transforms. The part order in the arrays of Start and Apply must match, since only the index
 * ties a part to its pose.
 */
#include "engine/anim/character_motion.h"

#include "engine/anim/state_machine.h"
#include "engine/core/node.h"
#include "engine/core/time.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr float kTau = 2.0f * std::numbers::pi_v<float>;

float Smooth(float x) {
    const float t = std::clamp(x, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Angles are mixed as plain numbers, not as quaternions: halfway from 140 to -140 degrees is 0,
// not 180.
PartPose Mix(const PartPose& a, const PartPose& b, float t) {
    return {glm::mix(a.offset, b.offset, t), glm::mix(a.euler, b.euler, t), glm::mix(a.scale, b.scale, t)};
}

RigPose Idle(float s, const CharacterMotionDef& d) {
    RigPose p;
    // The period must not be zero: the NaN would enter _pose, and since each blend starts from
    // _pose it would stay there.
    const float breath = std::sin(kTau * s / d.idlePeriod);
    p.body.offset.y = d.idleBob * breath;
    p.body.scale = {1.0f - 0.01f * breath, 1.0f + 0.015f * breath, 1.0f - 0.01f * breath};
    p.armLeft.euler.z = 4.0f * breath;
    p.armRight.euler.z = -4.0f * breath;
    p.head.euler.x = -2.0f * breath;
    return p;
}

RigPose Run(float s, const CharacterMotionDef& d) {
    RigPose p;
    const float phase = kTau * s / d.runPeriod;
    const float stride = std::sin(phase);
    // The absolute value lifts the body twice per period, once for each leg's swing. With the
    // defaults the first peak comes at 0.1125 s, when the left leg is at 35 degrees and the body
    // 0.08 up.
    p.body.offset.y = d.runBob * std::abs(stride);
    p.body.euler.x = d.lean;
    p.head.euler.x = -0.5f * d.lean;
    p.legLeft.euler.x = d.swing * stride;
    p.legRight.euler.x = -d.swing * stride;
    p.armLeft.euler.x = -0.8f * d.swing * stride;  // arms against the legs
    p.armRight.euler.x = 0.8f * d.swing * stride;
    return p;
}

RigPose Jump(float s, const CharacterMotionDef& /*d*/) {
    RigPose p;
    // Full stretch at take-off, 1.15 tall and 0.93 wide, fading to about 5 % after half a second,
    // while the arms are up within 0.15 s.
    const float stretch = std::exp(-6.0f * s);
    const float raise = Smooth(s / 0.15f);
    p.body.scale = {1.0f - 0.07f * stretch, 1.0f + 0.15f * stretch, 1.0f - 0.07f * stretch};
    p.armLeft.euler.z = 140.0f * raise;
    p.armRight.euler.z = -140.0f * raise;
    p.legLeft.euler.x = -25.0f * raise;
    p.legRight.euler.x = -10.0f * raise;
    return p;
}

RigPose Fall(float s, const CharacterMotionDef& /*d*/) {
    RigPose p;
    const float flail = std::sin(kTau * s * 3.0f);
    p.body.euler.x = -5.0f;
    p.armLeft.euler.z = 150.0f + 12.0f * flail;
    p.armRight.euler.z = -150.0f - 12.0f * flail;
    // Legs kick 2.5 times a second against the arms' 3, so the two drift in and out of step and
    // the whole pattern repeats every 2 s.
    p.legLeft.euler.x = 10.0f * std::sin(kTau * s * 2.5f);
    p.legRight.euler.x = -p.legLeft.euler.x;
    return p;
}

RigPose Land(float s, const CharacterMotionDef& /*d*/) {
    RigPose p;
    // The squash is strongest at contact, with the height at 0.75, and down to about a tenth after
    // a quarter of a second.
    const float squash = std::exp(-9.0f * s);
    p.body.scale = {1.0f + 0.12f * squash, 1.0f - 0.25f * squash, 1.0f + 0.12f * squash};
    p.body.offset.y = -0.05f * squash;
    p.armLeft.euler.z = 30.0f * squash;
    p.armRight.euler.z = -30.0f * squash;
    return p;
}

RigPose Hit(float s, const CharacterMotionDef& /*d*/) {
    RigPose p;
    const float recoil = std::exp(-7.0f * s);
    p.body.euler.x = -20.0f * recoil;
    p.body.offset.z = -0.1f * recoil;
    p.head.euler.x = -15.0f * recoil;
    p.armLeft.euler.z = 50.0f * recoil;
    p.armRight.euler.z = -50.0f * recoil;
    return p;
}

RigPose Death(float s, const CharacterMotionDef& d) {
    RigPose p;
    // Smooth clamps, so the body stays down once deathTime has passed. deathTime is a divisor and
    // must not be zero.
    const float fall = Smooth(s / d.deathTime);
    p.body.euler.x = -90.0f * fall;  // onto its back
    p.armLeft.euler.z = 60.0f * fall;
    p.armRight.euler.z = -60.0f * fall;
    p.legLeft.euler.x = 15.0f * fall;
    p.legRight.euler.x = -15.0f * fall;
    return p;
}

}  // namespace

RigPose PoseAt(Motion motion, float seconds, const CharacterMotionDef& def) {
    // Negative times count as the start of the motion; the decaying exponentials would otherwise
    // grow above 1.
    const float s = std::max(0.0f, seconds);
    switch (motion) {
        case Motion::Rest: return {};
        case Motion::Idle: return Idle(s, def);
        case Motion::Run: return Run(s, def);
        case Motion::Jump: return Jump(s, def);
        case Motion::Fall: return Fall(s, def);
        case Motion::Land: return Land(s, def);
        case Motion::Hit: return Hit(s, def);
        case Motion::Death: return Death(s, def);
    }
    return {};
}

RigPose Blend(const RigPose& from, const RigPose& to, float t) {
    return {Mix(from.body, to.body, t),       Mix(from.head, to.head, t),       Mix(from.armLeft, to.armLeft, t),
            Mix(from.armRight, to.armRight, t), Mix(from.legLeft, to.legLeft, t), Mix(from.legRight, to.legRight, t)};
}

CharacterMotion::CharacterMotion(CharacterRig rig, CharacterMotionDef def) : _rig(std::move(rig)), _def(std::move(def)) {
    for (const auto& [state, motion] : _def.states) {
        // Names are turned into ids once here, so the lookup in each frame compares ids instead of
        // strings.
        _map.emplace_back(NameId::Of(state), motion);
    }
}

void CharacterMotion::Start() {
    _machine = GetNode().GetComponentInParent<StateMachine>();
    const Ref<Node> nodes[6] = {_rig.body, _rig.head, _rig.armLeft, _rig.armRight, _rig.legLeft, _rig.legRight};
    for (int i = 0; i < 6; ++i) {
        Part& part = _parts[i];
        part.node = nodes[i];
        // A part the rig leaves out keeps the identity transform here and is skipped in Apply.
        if (part.node) {
            part.position = part.node->LocalPosition();
            part.rotation = part.node->LocalRotation();
            part.scale = part.node->LocalScale();
        }
    }
}

// The first entry wins if a state is listed twice.
Motion CharacterMotion::MotionOf(NameId state) const {
    for (const auto& [id, motion] : _map) {
        if (id == state) {
            return motion;
        }
    }
    return Motion::Rest;
}

void CharacterMotion::LateUpdate() {
    if (!_machine) {
        return;
    }
    const StateInfo info = _machine->CurrentInfo();
    _motion = MotionOf(info.state);
    const RigPose target = PoseAt(_motion, info.normalizedTime * info.length, _def);
    const float dt = Time::DeltaTime();
    // The share of the remaining way to cover in this frame, made independent of frame rate:
    // towards a fixed target, two half steps equal one whole step. After blendTime about 95 % is
    // done (1 - exp(-3)); a 0.016 s frame with the default 0.08 covers 45 %. A blendTime of zero
    // or less snaps to the target.
    const float k = _def.blendTime > 0.0f ? 1.0f - std::exp(-3.0f * dt / _def.blendTime) : 1.0f;
    // Starts from the pose last shown, not from the previous motion's target, so a change in the
    // middle of a blend does not jump either.
    _pose = Blend(_pose, target, k);
    Apply();
}

void CharacterMotion::Apply() {
    const PartPose* poses[6] = {&_pose.body, &_pose.head, &_pose.armLeft, &_pose.armRight, &_pose.legLeft, &_pose.legRight};
    for (int i = 0; i < 6; ++i) {
        const Part& part = _parts[i];
        Node* node = part.node.Get();
        if (!node) {
            continue;
        }
        // Built from the stored rest transform, not the node's current one, so offsets don't add
        // up over frames; other changes to a part's local transform are overwritten.
        node->SetLocalPosition(part.position + poses[i]->offset);
        // The rest rotation stands on the left, so the pose turns the part about its own rested
        // axes. glm::quat takes Euler angles in radians.
        node->SetLocalRotation(part.rotation * glm::quat(glm::radians(poses[i]->euler)));
        node->SetLocalScale(part.scale * poses[i]->scale);
    }
}

}  // namespace engine
