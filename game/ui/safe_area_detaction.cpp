/*
 * Compares the screen's safe area with the last one seen on each Update and raises a shared event
 * when they differ.
 */
#include "game/ui/safe_area_detaction.h"

#include "engine/render/renderer.h"

namespace UI {

engine::Event<glm::vec4>& SafeAreaDetaction::OnSafeAreaChanged() {
    static engine::Event<glm::vec4> changed;
    return changed;
}

// The starting area is recorded without an event, so listeners hear only of later changes.
void SafeAreaDetaction::Awake() { _safeArea = engine::Screen::SafeArea(); }

void SafeAreaDetaction::Update() {
    const glm::vec4 current = engine::Screen::SafeArea();
    if (current == _safeArea) {
        return;
    }
    // Stored before raising, so a listener that reads SafeArea() already gets the new area.
    _safeArea = current;
    OnSafeAreaChanged().Raise(current);
}

}  // namespace UI
