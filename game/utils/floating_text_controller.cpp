/*
 * Hands each score to the next label in the ring, then walks back through the labels shown before
 * it and lifts those the new text would cover.
 */
#include "game/utils/floating_text_controller.h"

#include "engine/core/node.h"

#include <algorithm>
#include <utility>

namespace Utils {

FloatingTextController::FloatingTextController(engine::Node& target, std::vector<engine::Ref<FloatingText>> floatingTexts,
                                               Placement placement)
    : _target(target),
      _floatingTexts(std::move(floatingTexts)),
      _floatingTextQueue(_floatingTexts.begin(), _floatingTexts.end()),
      _placement(std::move(placement)) {}

void FloatingTextController::ShowFloatingText(long long points) {
    if (_floatingTextQueue.empty() || !_target) {
        return;
    }
    const std::size_t count = _floatingTextQueue.size();
    const std::size_t shown = _queueFront;
    const engine::Ref<FloatingText> text = _floatingTextQueue[shown];
    // The front moves on even when this label is gone, so a dead label costs one text and does not
    // block the ring.
    _queueFront = (_queueFront + 1) % count;
    if (!text) {
        return;
    }
    const glm::vec3 world = _target->WorldPosition();
    text->Show(_placement ? _placement(world) : world, points);
    // The older texts, newest first: each at least a line above the one shown after it.
    float floor = text->Height() + text->LineHeight();
    // Adding count first keeps the unsigned subtraction from wrapping: with 3 labels and shown 0,
    // back 1 and 2 give slots 2 and 1.
    for (std::size_t back = 1; back < count; ++back) {
        FloatingText* older = _floatingTextQueue[(shown + count - back) % count].Get();
        if (older == nullptr || !older->IsFloating()) break;
        const float height = older->Height();
        if (height < floor) older->Lift(floor - height);
        // With lines of 40 and a floor of 40, a text at 25 is lifted by 15 and the next floor is
        // 80.
        floor = std::max(height, floor) + older->LineHeight();
    }
}

}  // namespace Utils
