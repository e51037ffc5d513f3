/*
 * Turns nodes, camera and UI rectangles into pixel boxes with a bottom-left origin and tests them
 * against the screen, the safe area and one another. Game resolves the paths a bot hands over and
 * clears the camera's history, so it has to run once the scene's nodes exist. Check then runs the
 * popup rule, which needs no game, followed by the character, camera and HUD rules, and stops at
 * the first one broken. The camera rule carries state from one frame to the next, so Check is
 * meant to be called once a frame; the other rules look at the current frame alone.
 */
#include "game/autoplay/screen_watch.h"

#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/camera_shake.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui_rect.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Autoplay {
namespace {

// Used both ways: Inside forgives this much sticking out, and Overlap ignores this much shared
// edge.
constexpr float kSlackPixels = 1.5f;     // layout rounds to pixels
constexpr float kRestTolerance = 0.05f;  // world units: well under a lane's width or a block's height
// Counted in game time from the first frame on which no shake is active any more.
constexpr double kBackToRestSeconds = 1.0;

struct Box {
    glm::vec2 min;
    glm::vec2 max;  // screen pixels, bottom-left origin
};

// Starts inside out, so the first corner replaces both limits. The box is aligned to the axes: for
// a rotated rectangle it is larger than the rectangle itself.
Box BoxOf(const engine::UiRect& rect) {
    Box box{glm::vec2(1e9f), glm::vec2(-1e9f)};
    for (const glm::vec2& corner : rect.WorldCorners()) {
        box.min = glm::min(box.min, corner);
        box.max = glm::max(box.max, corner);
    }
    return box;
}

// With an outer edge at 1080, an inner edge at 1081 still counts as inside and one at 1082 does
// not.
bool Inside(const Box& inner, const Box& outer) {
    return inner.min.x >= outer.min.x - kSlackPixels && inner.min.y >= outer.min.y - kSlackPixels &&
           inner.max.x <= outer.max.x + kSlackPixels && inner.max.y <= outer.max.y + kSlackPixels;
}

// The boxes must share more than the slack on both axes. If `a` ends at x = 101 and `b` starts at
// x = 100, the test is 100 < 99.5, so they merely touch.
bool Overlap(const Box& a, const Box& b) {
    return a.min.x < b.max.x - kSlackPixels && b.min.x < a.max.x - kSlackPixels && a.min.y < b.max.y - kSlackPixels &&
           b.min.y < a.max.y - kSlackPixels;
}

std::string Describe(const Box& box) {
    return fmt::format("({:.0f},{:.0f})-({:.0f},{:.0f})", box.min.x, box.min.y, box.max.x, box.max.y);
}

// Null means "not shown", whatever the cause: no node, a node inactive in the tree, no UiRect on
// it, or a layout that is not valid yet. Callers skip such an element rather than report it.
const engine::UiRect* ShownRect(const engine::Node* node) {
    if (node == nullptr || !node->ActiveInTree()) {
        return nullptr;
    }
    const auto* rect = node->GetComponent<engine::UiRect>();
    return rect != nullptr && rect->State().valid ? rect : nullptr;
}

// The safe area as a box from the bottom-left (the renderer gives it from the top-left).
Box SafeBox(const glm::vec2& screen) {
    // Read as x, y, width, height. On a screen 1000 high with y = 50 and a height of 900, the
    // bottom is 1000 - 50 - 900 = 50 and the top is 950.
    const glm::vec4 safe = engine::Screen::SafeArea();
    return {{safe.x, screen.y - safe.y - safe.w}, {safe.x + safe.z, screen.y - safe.y}};
}

}  // namespace

// Looks up each path once and keeps the node, so a mistyped path throws here instead of passing
// unnoticed as an element that is never shown.
void ScreenWatch::Game(const WatchedGame& game) {
    _game = game;
    _character = game.character;
    _camera = game.camera;
    auto find = [](const std::string& path) {
        engine::Node* node = engine::Scenes::FindNode(path);
        if (node == nullptr) {
            throw std::runtime_error(fmt::format("the screen watch has nothing at \"{}\"", path));
        }
        return node;
    };
    _hud.clear();
    for (std::size_t group = 0; group < game.hud.size(); ++group) {
        for (const std::string& path : game.hud[group]) {
            // The outer index of `hud` becomes the group; CheckHud lets parts with the same group
            // overlap.
            _hud.push_back({path, find(path), group});
        }
    }
    _hints.clear();
    for (const std::string& path : game.hints) {
        _hints.push_back({path, find(path)});
    }
    // The rest offset belongs to one camera and one anchor, so what was learnt from the previous
    // game must not judge this one.
    _restOffset.reset();
    _shaking = false;
    _everShaken = false;
    _lastOffset = glm::vec3(0.0f);
    _shakeEndedAt.reset();
}

// A violation returned early leaves the later rules unrun for that frame, including the camera's,
// whose state then does not advance.
std::optional<Violation> ScreenWatch::Check() {
    const glm::vec2 screen = engine::Screen::Size();
    if (auto v = CheckPopups(screen)) return v;
    if (!_character || !_camera) {
        return std::nullopt;  // no game on screen
    }
    if (auto v = CheckCharacter(screen)) return v;
    if (auto v = CheckCamera()) return v;
    return CheckHud(screen);
}

namespace {

// Where the character stands on screen: the box from its feet to its head.
std::optional<Box> CharacterBox(const engine::Node& character, const engine::Camera& camera, const WatchedGame& game,
                                const glm::vec2& screen) {
    const glm::vec3 feet = character.WorldPosition();
    const glm::vec3 head = feet + glm::vec3(0.0f, game.characterHeight, 0.0f);
    const glm::vec3 a = camera.WorldToScreen(feet, screen);
    const glm::vec3 b = camera.WorldToScreen(head, screen);
    if (a.z <= 0.0f || b.z <= 0.0f) {
        return std::nullopt;  // behind the camera
    }
    // Half the character's width in pixels, from how tall it stands on screen.
    const float halfWidth = std::abs(a.y - b.y) * game.characterRadius / game.characterHeight;
    // WorldToScreen counts y from the top, the UI boxes from the bottom, hence the flip. On a
    // screen 1000 high, feet at y = 700 and head at y = 580 give low = 300 and high = 420; with
    // the default height and radius, halfWidth is 120 * 0.35 / 1.2 = 35.
    const float low = screen.y - std::max(a.y, b.y);
    const float high = screen.y - std::min(a.y, b.y);
    const float middle = 0.5f * (a.x + b.x);
    return Box{{middle - halfWidth, low}, {middle + halfWidth, high}};
}

}  // namespace

std::optional<Violation> ScreenWatch::CheckCharacter(const glm::vec2& screen) {
    if (!_character->ActiveInTree() || (_game.dyingOrFalling && _game.dyingOrFalling())) {
        return std::nullopt;
    }
    const std::optional<Box> box = CharacterBox(*_character, *_camera, _game, screen);
    // With no box the middle falls back to (-1, -1). The rule looks at the middle alone, so a
    // character partly over the edge still passes.
    const glm::vec2 middle = box ? 0.5f * (box->min + box->max) : glm::vec2(-1.0f);
    if (!box || middle.x < 0.0f || middle.x > screen.x || middle.y < 0.0f || middle.y > screen.y) {
        return Violation{"character-on-screen", fmt::format("\"{}\" is drawn at {} on a {}x{} screen", _character->Name(),
                                                            box ? Describe(*box) : "behind the camera", screen.x, screen.y)};
    }
    for (const Element& hint : _hints) {
        const engine::UiRect* rect = ShownRect(hint.node.Get());
        if (rect != nullptr && Overlap(BoxOf(*rect), *box)) {
            return Violation{"hint-covers-character", fmt::format("\"{}\" at {} covers \"{}\" at {}", hint.path,
                                                                  Describe(BoxOf(*rect)), _character->Name(), Describe(*box))};
        }
    }
    return std::nullopt;
}

// With no anchor given the offset is simply the camera's world position.
glm::vec3 ScreenWatch::CameraOffset() const {
    const glm::vec3 anchor = _game.cameraAnchor ? _game.cameraAnchor() : glm::vec3(0.0f);
    return _camera->GetNode().WorldPosition() - anchor;
}

// Learns the rest offset while nothing has shaken the camera, notes when a shake ends, then waits
// for the camera to come back. A camera node without a CameraShake is not checked.
std::optional<Violation> ScreenWatch::CheckCamera() {
    const auto* shake = _camera->GetNode().GetComponent<engine::CameraShake>();
    if (shake == nullptr) {
        return std::nullopt;
    }
    const bool shaking = shake->ActiveShakes() > 0;
    const double now = engine::Time::GameTime();
    // The rest is where the camera settles before anything shakes it: a calm frame on which it
    // holds still relative to what it follows (a rig that eases after its target is not there yet),
    // while time runs (a hint that freezes the game stops a rig half way).
    const glm::vec3 offset = CameraOffset();
    const bool timeRuns = engine::Time::DeltaTime() > 0.0f;
    // The rest keeps being refreshed on such frames until the first shake, then stays fixed until
    // Game is called again. Later calm frames must not refresh it, or a camera stuck off its place
    // would become its own reference.
    if (!shaking && !_everShaken && timeRuns && glm::length(offset - _lastOffset) < 1e-3f) {
        _restOffset = offset;
    }
    _lastOffset = offset;
    _everShaken = _everShaken || shaking;
    if (shaking) {
        // A new shake cancels the wait begun by the last one; the second is counted afresh when it
        // ends.
        _shakeEndedAt.reset();
    } else if (_shaking) {
        _shakeEndedAt = now;
    }
    _shaking = shaking;
    // If the first shake came before the camera had ever settled, there is no rest to compare with
    // and the rule stays silent.
    if (!_shakeEndedAt || !_restOffset) {
        return std::nullopt;
    }
    const glm::vec3 off = CameraOffset() - *_restOffset;
    if (glm::length(off) <= kRestTolerance) {
        // Being back once is enough: the watch ends here until another shake ends, so ordinary
        // movement afterwards is not reported.
        _shakeEndedAt.reset();
        return std::nullopt;
    }
    // For a shake that ended at 12.0, a camera still 0.2 off passes at 12.9 and is reported at
    // 13.1.
    if (now - *_shakeEndedAt <= kBackToRestSeconds) {
        return std::nullopt;
    }
    const glm::vec3 at = _camera->GetNode().WorldPosition();
    return Violation{
        "camera-rest",
        fmt::format("{:.1f} s after its shake the camera at ({:.2f}, {:.2f}, {:.2f}) is ({:.2f}, {:.2f}, {:.2f}) off its rest",
                    now - *_shakeEndedAt, at.x, at.y, at.z, off.x, off.y, off.z)};
}

std::optional<Violation> ScreenWatch::CheckHud(const glm::vec2& screen) const {
    const Box safe = SafeBox(screen);
    for (std::size_t i = 0; i < _hud.size(); ++i) {
        const engine::UiRect* rect = ShownRect(_hud[i].node.Get());
        if (rect == nullptr) {
            continue;
        }
        const Box box = BoxOf(*rect);
        if (!Inside(box, safe)) {
            return Violation{"hud-in-safe-area", fmt::format("\"{}\" at {} is outside the safe area {}", _hud[i].path,
                                                             Describe(box), Describe(safe))};
        }
        // Starting after `i` visits each pair once. A hidden element takes no part in either test.
        for (std::size_t j = i + 1; j < _hud.size(); ++j) {
            const engine::UiRect* other = ShownRect(_hud[j].node.Get());
            if (other != nullptr && _hud[j].group != _hud[i].group && Overlap(box, BoxOf(*other))) {
                return Violation{"hud-overlap", fmt::format("\"{}\" at {} overlaps \"{}\" at {}", _hud[i].path, Describe(box),
                                                            _hud[j].path, Describe(BoxOf(*other)))};
            }
        }
    }
    return std::nullopt;
}

std::optional<Violation> ScreenWatch::CheckPopups(const glm::vec2& screen) const {
    const engine::Node* popups = engine::Scenes::FindNode("PopupsController/Popups");
    if (popups == nullptr) {
        return std::nullopt;
    }
    // Popups are held to the whole screen, not to the safe area as the HUD is.
    const Box whole{{0.0f, 0.0f}, screen};
    for (std::size_t i = 0; i < popups->ChildCount(); ++i) {
        const engine::Node& popup = popups->Child(i);
        // The face a player sees; the window around it is a layout box.
        const engine::Node* window = popup.Find("Window");
        // A panel found by this path proves that "Window" exists, so the condition below must test
        // `rect` before it reads the window's scale.
        const engine::UiRect* rect = ShownRect(popup.Find("Window/Panel"));
        // Only once it has scaled in: the pop-in overshoots a little on purpose.
        if (rect == nullptr || std::abs(window->LocalScale().x - 1.0f) > 0.01f || popup.IsDestroying()) {
            continue;
        }
        const Box box = BoxOf(*rect);
        if (!Inside(box, whole)) {
            return Violation{"popup-on-screen", fmt::format("\"{}\" has its panel at {} on a {}x{} screen", popup.Name(),
                                                            Describe(box), screen.x, screen.y)};
        }
    }
    return std::nullopt;
}

}  // namespace Autoplay
