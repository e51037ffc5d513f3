#include "engine/ui/ui_system.h"

#include "engine/core/app.h"

namespace engine {

struct UiSystem::Impl {};

UiSystem::UiSystem() : _impl(std::make_unique<Impl>()) {}
UiSystem::~UiSystem() = default;

UiSystem* UiSystem::Current() {
    App* app = App::TryCurrent();
    return app ? app->GetSubsystem<UiSystem>() : nullptr;
}

void UiSystem::PollEvents(App& /*app*/) {}
void UiSystem::PreRender(App& /*app*/) {}
void UiSystem::Layout() {}
void UiSystem::Draw(DrawList& /*list*/) {}
void UiSystem::Dispatch(const PointerEvent& /*event*/) {}
Graphic* UiSystem::Raycast(glm::vec2 /*pixels*/) { return nullptr; }
bool UiSystem::IsDragging(int /*pointerId*/) const { return false; }

}  // namespace engine
