#pragma once
// What a player sees, checked on every frame of a bot's run (see Bot): the rules a picture must
// keep whatever the game does. A game's bot names what to watch when its scene is up; the rest
// (popups) holds on every screen.
//
//   "character-on-screen"   the character's middle inside the screen, unless it is dying or falling
//   "camera-rest"           a second after a camera shake ends, the camera back at its rest offset
//                           from what it follows
//   "hud-in-safe-area"      every HUD element shown lies inside the screen's safe area
//   "hud-overlap"           no two HUD elements shown overlap (a card and the badge tucked under it
//                           are one element)
//   "popup-on-screen"       a popup's panel, once it has scaled in, lies wholly on the screen
//   "hint-covers-character" no tutorial hint card shown covers the character
//
//   bot.Watch().Game({.character = runner, .camera = camera, .dyingOrFalling = [&] { return player.IsDead(); },
//                     .hud = {{"Canvas/Safe/ScoreCard"}, {"Canvas/Safe/Pause"}}, .hints = {"Canvas/Safe/Hint/Card"}});

#include "engine/core/object.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Camera;
class Node;
}  // namespace engine

namespace Autoplay {

struct WatchedGame {
    engine::Node* character = nullptr;
    engine::Camera* camera = nullptr;  // the one that draws the character; its node carries the shake
    float characterHeight = 1.2f;      // world units from the node's origin up
    float characterRadius = 0.35f;
    std::function<bool()> dyingOrFalling;  // true: the character may leave the screen
    // The point the camera follows: its offset from this, before any shake, is its rest. Empty: the
    // world's origin (a camera that does not move).
    std::function<glm::vec3()> cameraAnchor;
    // The HUD's elements (checked while shown), each the paths of its parts.
    std::vector<std::vector<std::string>> hud;
    std::vector<std::string> hints;  // paths of the tutorial's hint cards (checked while shown)
};

struct Violation {
    std::string rule;
    std::string detail;
};

class ScreenWatch {
public:
    // The game now on screen; replaces the last one. Paths that name nothing are an error of the bot.
    void Game(const WatchedGame& game);
    // Checks the frame just drawn; the first rule it breaks.
    std::optional<Violation> Check();

private:
    struct Element {
        std::string path;
        engine::Ref<engine::Node> node;
        std::size_t group = 0;  // parts of one HUD element share it
    };

    std::optional<Violation> CheckCharacter(const glm::vec2& screen);
    std::optional<Violation> CheckCamera();
    std::optional<Violation> CheckHud(const glm::vec2& screen) const;
    std::optional<Violation> CheckPopups(const glm::vec2& screen) const;
    glm::vec3 CameraOffset() const;

    WatchedGame _game;
    engine::Ref<engine::Node> _character;
    engine::Ref<engine::Camera> _camera;
    std::vector<Element> _hud;
    std::vector<Element> _hints;
    // The camera rule's state: set by Check.
    std::optional<glm::vec3> _restOffset;  // the camera's settled offset from its anchor before any shake
    glm::vec3 _lastOffset{0.0f};
    bool _everShaken = false;
    bool _shaking = false;
    std::optional<double> _shakeEndedAt;  // game time the last shake ended, until the camera is back
};

}  // namespace Autoplay
