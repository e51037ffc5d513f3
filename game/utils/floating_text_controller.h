#pragma once
// Floating score texts at a target (the character), drawn from a small ring of reusable labels:
// each show takes the label at the front of the queue and puts it at the back, so with N labels
// the (N + 1)-th text restarts the first one's float. Texts shown in quick succession would print
// over each other into one blot: each still floating is lifted to stand a line above the next newer.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/utils/floating_text.h"

#include <glm/vec3.hpp>

#include <functional>
#include <vector>

namespace Utils {

class FloatingTextController final : public engine::Component {
public:
    // Maps the target's world position into the labels' parent space (a screen canvas needs the
    // camera); identity when empty.
    using Placement = std::function<glm::vec3(const glm::vec3& world)>;

    FloatingTextController(engine::Node& target, std::vector<engine::Ref<FloatingText>> floatingTexts, Placement placement = {});

    void ShowFloatingText(long long points);

private:
    engine::Ref<engine::Node> _target;
    std::vector<engine::Ref<FloatingText>> _floatingTexts;
    // The same labels as a ring: front at _queueFront. Filled in list order on creation; a fixed ring
    // rather than a deque so that showing a text never allocates.
    std::vector<engine::Ref<FloatingText>> _floatingTextQueue;
    std::size_t _queueFront = 0;
    Placement _placement;
};

}  // namespace Utils
