#pragma once
// The backdrop: a two-colour sky gradient that walks through a colour list as the tower grows, one
// step per zone of `_zoneSize` timed blocks. It is the game's zone keeper.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/render/color.h"
#include "game/games/shared/score_counters.h"

#include <array>
#include <vector>

namespace engine {
class Camera;
}

namespace StackJump {

class BlocksController;

class BackgroundGradient final : public engine::Component, public Games::IZoneCounter {
public:
    struct Def {
        std::vector<engine::Color> colors;  // at least 2
        float zoneSize = 10.0f;
        float colorChangeTime = 2.0f;  // a change lasts its square in seconds
    };

    // The two gradient ends are the camera's sky top and bottom. Throws std::invalid_argument for
    // fewer than two colours or a zone size or change time that is not positive.
    BackgroundGradient(Def def, BlocksController& blockController, engine::Camera& sky);

    int ZoneCount() const override { return _zoneCounter; }
    float HighValue() const { return _highValue; }
    const std::vector<engine::Color>& Colors() const { return _def.colors; }
    engine::Color Top() const;
    engine::Color Bottom() const;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    enum class End : std::uint8_t { Top, Bottom };
    struct Change {
        End end = End::Top;
        engine::Color from{0.0f};
        engine::Color to{0.0f};
        float i = 0.0f;  // counts down from the change time; free at 0
    };

    void OnBlockCreated();
    void StartChange(End end, const engine::Color& to);
    void SetEnd(End end, const engine::Color& color);
    const engine::Color& ColorAt(int index) const;

    Def _def;
    engine::Ref<BlocksController> _blockController;
    engine::Ref<engine::Camera> _sky;
    float _highValue = 0.0f;
    int _zoneCounter = 0;
    // Changes run alongside; a fixed ring so that a block never allocates. Later changes write last.
    std::array<Change, 32> _changes{};
    std::size_t _nextChange = 0;
    engine::Subscription _onBlockCreated;
};

}  // namespace StackJump
