/*
 * Hands each score to the next label in turn, placed where the target is at that moment.
 */
#include "game/utils/floating_text_controller.h"

#include "engine/core/node.h"

#include <utility>

namespace Utils {

// The queue copies the member, as the parameter is already moved from; _floatingTexts must stay
// declared before it.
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
    const engine::Ref<FloatingText> text = _floatingTextQueue[_queueFront];
    // Moved on before the check, so a destroyed label costs one text and does not block the ring.
    _queueFront = (_queueFront + 1) % _floatingTextQueue.size();
    if (!text) {
        return;
    }
    const glm::vec3 world = _target->WorldPosition();
    text->Show(_placement ? _placement(world) : world, points);
}

}  // namespace Utils
