#pragma once
// One floating "+N" label: shown at a place, it rises 100 units and fades out over _animationTime
// seconds of game time, then hides. Showing it again restarts the float. White unless a scene whose
// backdrop is pale gives it a colour that reads there. Lift raises it further for the rest of its
// float, so that a newer text below it does not print over it.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/label.h"

#include <glm/vec3.hpp>

namespace Utils {

class FloatingText final : public engine::Component {
public:
    static constexpr float kRise = 100.0f;

    // `text` sits on `textTransform`, a child of this component's node.
    FloatingText(engine::Label& text, engine::Node& textTransform, float animationTime = 0.5f,
                 engine::Color color = engine::Color(1.0f))
        : _text(text), _textTransform(textTransform), _animationTime(animationTime), _color(color) {}

    void Awake() override;
    // `position` is this node's local position: the place in its parent's space.
    void Show(const glm::vec3& position, long long points);

    bool IsFloating() const { return static_cast<bool>(_float); }
    // Where the text stands now, in its parent's space, and the room one line of it takes.
    float Height() const;
    float LineHeight() const;
    void Lift(float units);

private:
    engine::Routine Float();

    engine::Ref<engine::Label> _text;
    engine::Ref<engine::Node> _textTransform;
    float _animationTime;
    engine::Color _color;
    float _lift = 0.0f;        // above the rise, since the last Show
    engine::RoutineId _float;  // set by Show, cleared when the float ends
};

}  // namespace Utils
