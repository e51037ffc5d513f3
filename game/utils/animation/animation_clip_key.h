#pragma once
// Which marked clip a state report is about, and the small interface of a behaviour that names one.

#include <cstdint>

namespace Game::Animation {

enum class AnimationClipKey : std::uint8_t { PrepareToJump = 0, Death = 1 };

class IAnimation {
public:
    virtual ~IAnimation() = default;
    virtual AnimationClipKey Clip() const = 0;
    virtual void SetClip(AnimationClipKey clip) = 0;
};

}  // namespace Game::Animation
