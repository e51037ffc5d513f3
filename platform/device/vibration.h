#pragma once
// The device's short vibration. On this desktop build: a rumble on the first connected game
// controller, or a log line when none is connected. Main thread only.

namespace platform::device {

class IVibrator {
public:
    virtual ~IVibrator() = default;
    // The standard short vibration.
    virtual void Vibrate() = 0;
};

// The game controller rumble, opened through SDL on first use.
class ControllerVibrator final : public IVibrator {
public:
    ControllerVibrator() = default;
    ~ControllerVibrator() override;
    ControllerVibrator(const ControllerVibrator&) = delete;
    ControllerVibrator& operator=(const ControllerVibrator&) = delete;

    void Vibrate() override;

private:
    bool _initialised = false;  // the game-controller subsystem is up (set by the first Vibrate)
    void* _controller = nullptr;  // SDL_GameController*, kept open while it stays attached
};

// The process's vibrator.
IVibrator& DefaultVibrator();

}  // namespace platform::device
