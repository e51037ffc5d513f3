/*
 * Plays one whole run as a coroutine, from the main screen to the payout. PlayRun finds the
 * scene's objects, then on each pass of its loop has Look reduce the track to the nearest hazard
 * and pickup per lane, and taps when the other lane is the better one. When the results show, it
 * declines the revive, collects the rewards and fails if the score shown there differs from the
 * one it read. Running out of kPlaySeconds stops the dodging, not the loop, which still waits for
 * the results.
 */
#include "game/games/run/run_autoplay.h"

#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "game/autoplay/autoplay.h"
#include "game/autoplay/main_menu_steps.h"
#include "game/autoplay/end_of_game_steps.h"
#include "game/games/run/enemy.h"
#include "game/games/run/game_controller.h"
#include "game/games/run/level_builder.h"
#include "game/games/run/pickups.h"
#include "game/saves/user_data_manager.h"
#include "game/games/run/player_entity.h"
#include "game/games/run/score_controller.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace Games::Run {
namespace {

// Past this much play the bot stops dodging, so every run ends in good time.
constexpr double kPlaySeconds = 45.0;

// A missing node and a missing component end in the same exception naming the path, so the
// references PlayRun takes from here are known to exist before play begins.
template <typename T>
T& Need(std::string_view path) {
    engine::Node* node = engine::Scenes::FindNode(path);
    T* component = node ? node->GetComponent<T>() : nullptr;
    if (!component) {
        throw std::runtime_error(fmt::format("the Run scene has no {}", path));
    }
    return *component;
}

// What lies ahead in each lane: the distance to the nearest hazard and to the nearest pickup.
struct LaneView {
    // Infinity stands for nothing in reach, which lets the minimums and the lane comparisons work
    // without a special case for an empty lane.
    float hazard = std::numeric_limits<float>::infinity();
    float pickup = std::numeric_limits<float>::infinity();
};

int LaneOf(float z) { return z < 0.0f ? 0 : 1; }

// Looks at the direct children of the track and only ever lowers the distances, so the caller must
// pass freshly made lanes. Objects up to 0.8 behind the runner still count, as they may be beside
// it, and so a distance can be negative.
void Look(const engine::Node& track, float runnerX, float reach, LaneView (&lanes)[2]) {
    for (std::size_t i = 0; i < track.ChildCount(); ++i) {
        const engine::Node& object = track.Child(i);
        if (!object.ActiveInTree()) {
            continue;
        }
        const glm::vec3 p = object.WorldPosition();
        const float ahead = p.x - runnerX;
        if (ahead < -0.8f || ahead > reach) {
            continue;
        }
        if (const auto* enemy = object.GetComponent<Enemy>()) {
            // Not yet set off: it will jump into the other lane. Mid-jump: both lanes are risky.
            const bool untouched = !enemy->Triggered();
            const int lane = untouched ? 1 - LaneOf(p.z) : LaneOf(enemy->TargetZ());
            lanes[lane].hazard = std::min(lanes[lane].hazard, ahead);
            if (enemy->Jumping()) {
                // The extra 1.0 ties in with the danger test in PlayRun. An enemy 5 ahead gives
                // its target lane 5 and the lane it leaves 6; as 6 is not greater than 5 + 1, a
                // single jumping enemy does not by itself make the bot change lanes.
                lanes[1 - lane].hazard = std::min(lanes[1 - lane].hazard, ahead + 1.0f);
            }
        } else if (object.GetComponent<Obstacle>()) {
            lanes[LaneOf(p.z)].hazard = std::min(lanes[LaneOf(p.z)].hazard, ahead);
        } else if (object.GetComponent<ShieldPickup>() || object.GetComponent<PointsPickup>()) {
            lanes[LaneOf(p.z)].pickup = std::min(lanes[LaneOf(p.z)].pickup, ahead);
        }
    }
}

}  // namespace

engine::Routine PlayRun(Autoplay::Bot& bot) {
    // Each routine is made before it is awaited (g++ 12 mishandles temporaries in a co_await).
    engine::Routine start = Autoplay::StartFromMainScreen(bot, EMiniGame::Run);
    co_await start;
    PlayerEntity& player = Need<PlayerEntity>("Runner");
    GameController& game = Need<GameController>("RunGame");
    ScoreController& score = Need<ScoreController>("RunGame");
    LevelBuilder& builder = Need<LevelBuilder>("RunGame");
    // These three may be null and are tested before use. Without the track the bot does not dodge,
    // and without the tap area it decides but taps nothing.
    engine::Ref<engine::Node> track = engine::Scenes::FindNode("Track");
    engine::Ref<engine::Node> tapArea = engine::Scenes::FindNode("Canvas/TapArea");
    engine::Ref<engine::Node> hint = engine::Scenes::FindNode("Canvas/Safe/Hint");
    co_await bot.WaitFrames(20);
    engine::Routine startShot = bot.Shot("start");
    co_await startShot;

    const double started = engine::Time::GameTime();
    bool shieldShot = false;
    double secondBiomeSince = -1.0;  // game time the second biome's look began to be built
    int ignoredHazards = 0;
    // Far behind any starting x, so the one-metre spacing does not hold back the first decision.
    float lastDecisionX = -1000.0f;
    while (!game.ResultsShown()) {
        if (hint && hint->ActiveInTree()) {
            co_await bot.WaitFrames(10);
            co_await bot.TapNode(*hint);
            continue;
        }
        if (!shieldShot && player.Life().ShieldActive() && player.Life().ShieldCounter() < 4.0f) {
            shieldShot = true;
            engine::Routine shieldShotRoutine = bot.Shot("shield");
            co_await shieldShotRoutine;
        }
        // The time doubles as a state: negative until preset 1 is seen, positive while the 3.5
        // seconds pass, then exactly 0, which neither branch accepts.
        if (secondBiomeSince < 0.0 && builder.CurrentPreset() == 1) {
            secondBiomeSince = engine::Time::GameTime();
        } else if (secondBiomeSince > 0.0 && engine::Time::GameTime() - secondBiomeSince > 3.5) {
            secondBiomeSince = 0.0;  // once
            engine::Routine biomeShot = bot.Shot("second-biome");
            co_await biomeShot;
        }
        const float x = player.GetNode().WorldPosition().x;
        const float speed = player.Movement().Speed() * player.Movement().SpeedAcceleration();
        const bool playing = engine::Time::GameTime() - started < kPlaySeconds;
        if (playing && !player.IsDead() && track) {
            LaneView lanes[2];
            // The view reaches further than the danger distance so that the other lane can be
            // judged in time. At speed 10 it is 8.5 against 4.5.
            Look(*track, x, 4.0f + speed * 0.45f, lanes);
            const int here = player.Movement().Side() == ERoadSide::Left ? 0 : 1;
            const LaneView& mine = lanes[here];
            const LaneView& other = lanes[1 - here];
            // Changing lanes has to gain more than 1.0 of free track. At speed 10, a hazard 4
            // ahead is near enough, and the other lane must be clear beyond 5.
            const bool danger = mine.hazard < 1.5f + speed * 0.3f && other.hazard > mine.hazard + 1.0f;
            // A pickup is worth a tap if it comes before the other lane's hazard, no hazard in
            // this lane is as near, and this lane has no pickup in view. An active shield rules it
            // out.
            const bool treat = !player.Life().ShieldActive() && other.pickup < mine.pickup && other.pickup < other.hazard &&
                               mine.hazard > other.pickup && std::isinf(mine.pickup);
            // A clumsy bot misses some hazards: decided once per metre of track, so the draw does not
            // repeat every frame for the same hazard.
            if ((danger || treat) && x - lastDecisionX > 1.0f) {
                // Recorded before the draw, so a hazard the bot chooses to miss also uses up this
                // metre's decision.
                lastDecisionX = x;
                // Skill 0.5 puts the threshold at 0.515, and a draw above it leaves the hazard
                // alone. Testing danger first means that going for a pickup alone makes no draw.
                if (danger && engine::Random::Value() > bot.Skill() * 0.97f + 0.03f) {
                    ++ignoredHazards;
                } else if (tapArea) {
                    co_await bot.TapNode(*tapArea);
                    continue;
                }
            }
        }
        co_await engine::Wait::NextFrame();  // not WaitFrames: a nested routine per frame would allocate
    }
    co_await bot.WaitFrames(30);
    engine::Routine endShot = bot.Shot("end");
    co_await endShot;
    // Copied while the Run scene is still in use, since the payout steps lead back to the main
    // scene and the popup is compared with this value.
    const auto finalScore = score.ScoreCount();
    const std::uint64_t frames = engine::Time::FrameCount();
    // The revive is declined: the rewards popup next, and Collect once it shows.
    bool revived = false;
    co_await Autoplay::EndOfGameSteps::Revive(bot, false, revived);
    Autoplay::EndOfGameSteps::Payout payout;
    co_await Autoplay::EndOfGameSteps::CollectRewards(bot, false, payout);
    if (payout.score != finalScore) {
        throw std::runtime_error(fmt::format("the rewards popup showed {} points for a score of {}", payout.score, finalScore));
    }
    bot.Finish(fmt::format("score={} coins=+{} frames={} missed={}", finalScore, payout.coins, frames, ignoredHazards));
}

}  // namespace Games::Run
