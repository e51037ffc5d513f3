#pragma once
// A headless app with input, the null renderer's virtual screen (540x960 unless changed) and the
// UI, and one canvas at the reference resolution to build under.
#include "engine/core/app.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace uitest {

class UiFixture : public ::testing::Test {
protected:
    UiFixture() {
        app.AddSubsystem(std::make_unique<engine::InputSystem>(false));
        ui = &app.AddSubsystem(std::make_unique<engine::UiSystem>());
        screen = &app.AddSubsystem(std::make_unique<engine::NullRenderer>());
        canvasNode = &engine::Scenes::Active().CreateNode("Canvas");
        canvas = &canvasNode->AddComponent<engine::Canvas>();
    }

    // A child rectangle: a fixed box of `size` UI units at an anchor point of its parent.
    engine::UiRect& Box(engine::Node& parent, const std::string& name, glm::vec2 anchor, glm::vec2 size,
                        glm::vec2 offset = glm::vec2(0.0f)) {
        auto& rect = parent.AddChild(name).AddComponent<engine::UiRect>();
        rect.Place(anchor, size, offset);
        return rect;
    }

    // A tap (down and up in one frame) on the middle of a rectangle, laid out first.
    void Tap(const engine::UiRect& rect) {
        ui->Layout();
        const glm::vec2 at = rect.InputPixels();
        engine::Input::InjectPointerDown(at);
        engine::Input::InjectPointerUp(at);
        app.Frame();
    }

    engine::App app{engine::AppOptions{.headless = true}};
    engine::UiSystem* ui = nullptr;
    engine::NullRenderer* screen = nullptr;
    engine::Node* canvasNode = nullptr;
    engine::Canvas* canvas = nullptr;
};

}  // namespace uitest
