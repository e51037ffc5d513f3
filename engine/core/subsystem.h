#pragma once
// Engine services that take part in the frame (window and input, physics, rendering, audio) plug
// into the App as subsystems. The App calls them at fixed points of its frame, in the order they
// were added.

namespace engine {

class App;

class Subsystem {
public:
    virtual ~Subsystem() = default;
    // Phase 1: input and window events.
    virtual void PollEvents(App& /*app*/) {}
    // Phase 2, once per fixed step, after the components' FixedUpdate: physics and triggers.
    virtual void FixedStep(App& /*app*/, float /*dt*/) {}
    // Phase 4 end, after LateUpdate: state that rendering reads (audio listener, UI layout).
    virtual void PreRender(App& /*app*/) {}
    // Phase 5: cameras and render targets, then UI, then present.
    virtual void Render(App& /*app*/) {}
    // Called once before the App destroys its scenes, and once after.
    virtual void Shutdown(App& /*app*/) {}
};

}  // namespace engine
