#pragma once
// Authored curves of floats: keyframes with a time, a value and in/out tangents (slopes, value per
// unit of time). Between two keys the curve is the cubic Hermite segment through their values with
// the left key's out tangent and the right key's in tangent; before the first key and after the last
// it holds their values. Keys are kept sorted by time; two keys at the same time make a step (the
// later key wins from that time on). An empty curve is 0 everywhere. Read-only once built, so one
// curve may be shared by many users.

#include <span>
#include <vector>

namespace engine {

struct CurveKey {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    // Sorts the keys by time (keys at equal times keep their order).
    explicit AnimationCurve(std::vector<CurveKey> keys);

    // A straight line from (t0, v0) to (t1, v1).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // From (t0, v0) to (t1, v1) with flat ends.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

    float Evaluate(float time) const;

    void AddKey(const CurveKey& key);
    std::span<const CurveKey> Keys() const { return _keys; }
    bool Empty() const { return _keys.empty(); }
    // Time of the first and last key; 0 for an empty curve.
    float StartTime() const { return _keys.empty() ? 0.0f : _keys.front().time; }
    float EndTime() const { return _keys.empty() ? 0.0f : _keys.back().time; }

private:
    std::vector<CurveKey> _keys;
};

}  // namespace engine
