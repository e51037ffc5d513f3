#pragma once
// The input subsystem: at the start of each frame it applies injected events (bots, tests) and,
// with a window, SDL's events. Window events go to the App: closing quits, minimising or losing
// focus pauses, restoring resumes.

#include "engine/core/subsystem.h"
#include "engine/input/input_record.h"
#include "engine/input/input_state.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

class InputSystem final : public Subsystem {
public:
    // `readSdlEvents` is false when headless: only injected events arrive then.
    explicit InputSystem(bool readSdlEvents);
    ~InputSystem() override;

    void PollEvents(App& app) override;

    InputState& State() { return _state; }
    const InputState& State() const { return _state; }

    // Queued for the next frame's input phase, like a device event.
    void Inject(const PointerEvent& event) { _queued.push_back({.pointer = event}); }
    void InjectKey(Key key, bool down) { _queued.push_back({.isKey = true, .key = key, .down = down}); }
    // Down in the next frame, up in the one after.
    void InjectKeyPress(Key key);

    // Called with every event the input phase applies, in order, device or injected (replays).
    void SetRecorder(std::function<void(const AppliedInput&)> recorder) { _recorder = std::move(recorder); }
    // Playback: the devices' input and focus events are no longer read (closing the window still
    // quits) and nothing injected is applied; each input phase calls `source`, which applies the
    // frame's events through Apply. An empty function ends playback.
    void SetPlayback(std::function<void(App&, InputSystem&)> source) { _playback = std::move(source); }
    void Apply(App& app, const AppliedInput& input);

private:
    struct Queued {
        bool isKey = false;
        PointerEvent pointer{};
        Key key = Key::W;
        bool down = false;
    };
    void ReadSdl(App& app);
    void SetPaused(App& app, bool paused);
    // Our id for a device finger: the smallest free one from 1, given when it goes down.
    int FingerId(std::int64_t deviceId, bool down, bool up);

    InputState _state;
    std::vector<Queued> _queued;      // applied at the next PollEvents
    std::vector<Queued> _applying;    // this frame's share of _queued (kept to reuse its memory)
    std::vector<Key> _pressing;       // presses queued for the next frame
    std::vector<Key> _releaseNext;    // presses whose down was applied: released in the next frame
    std::vector<std::pair<std::int64_t, int>> _fingers;  // device finger id -> ours, while down
    bool _readSdl;
    bool _paused = false;             // last pause state sent to the App
    std::function<void(const AppliedInput&)> _recorder;
    std::function<void(App&, InputSystem&)> _playback;
};

}  // namespace engine
