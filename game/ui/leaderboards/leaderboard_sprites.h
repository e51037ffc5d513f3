#pragma once
// The pictures of the leaderboard rows, drawn once in code: the even and odd row backgrounds
// (rounded, nine-sliced, their corners `kRowCorner` texels) and the three medals of the podium.

#include <memory>

namespace engine {
struct Sprite;
}

namespace UI {

struct LeaderboardSprites {
    static constexpr float kRowCorner = 24.0f;

    std::shared_ptr<engine::Sprite> evenRow;
    std::shared_ptr<engine::Sprite> oddRow;
    std::shared_ptr<engine::Sprite> gold;
    std::shared_ptr<engine::Sprite> silver;
    std::shared_ptr<engine::Sprite> bronze;

    // Drawn on first use, kept for the process (textures are shared between renderers).
    static const LeaderboardSprites& Get();
};

}  // namespace UI
