/*
 * Plays FutureTwist by itself: it taps UI paths and reads the level hub to decide when. Both
 * scenarios enter through OpenTwist. The full one plays the tutorial if it is due, then PlayRun
 * until the runner is down, then the end-of-game steps; the other stops once the tutorial has
 * handed over to the run. A scenario succeeds by reaching bot.Finish with a one-line summary and
 * fails by throwing, also when a loop outlives its frame budget. The loops suspend between frames,
 * so they fetch the hub again on each pass.
 */
#include "game/games/futuretwist/futuretwist_autoplay.h"

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "game/autoplay/end_of_game_steps.h"
#include "game/autoplay/autoplay.h"
#include "game/autoplay/main_menu_steps.h"
#include "game/games/futuretwist/chunk.h"
#include "game/games/futuretwist/constants.h"
#include "game/games/futuretwist/level_manager.h"
#include "game/games/futuretwist/player.h"
#include "game/games/futuretwist/tutorial.h"
#include "game/scenes/futuretwist_scene.h"

#include <fmt/format.h>

#include <cmath>
#include <stdexcept>

namespace FutureTwist {
namespace {

// Zone indexes start at 0, so the bot runs through zones 0 and 1 and stops tapping when the index
// reaches 2. The scene needs three zones or more for this, because the index wraps to 0 after the
// last one.
constexpr int kZonesToSurvive = 2;

// A missing hub ends the scenario with a clear message, so callers can use the reference without a
// null check.
LevelManager& Hub() {
    LevelManager* hub = LevelManager::InstanceIfAny();
    if (hub == nullptr) {
        throw std::runtime_error("the FutureTwist scene has no level hub");
    }
    return *hub;
}

// A path that is not found counts as inactive, and so does a node whose parent is hidden.
bool ActiveNode(const char* path) {
    const engine::Node* node = engine::Scenes::FindNode(path);
    return node != nullptr && node->ActiveInTree();
}

// Looks at the direct children of the generator's content only, and one turning chunk is enough.
// Without a generator the answer is false.
bool AnyRotating(LevelManager& hub) {
    if (!hub.platformGenerator || !hub.platformGenerator->content) {
        return false;
    }
    const engine::Node& content = *hub.platformGenerator->content;
    for (std::size_t i = 0; i < content.ChildCount(); ++i) {
        const auto* chunk = content.Child(i).GetComponent<ChunkController>();
        if (chunk && chunk->Rotating()) {
            return true;
        }
    }
    return false;
}

// What stands on the face that is up (or is about to come up) of the track ahead of the runner.
struct Ahead {
    bool blockedTop = false;  // an obstacle, wall or spikes on top within reach
    bool spikesNext = false;  // spikes on the face a turn would bring up, near the runner
};

// Compares world positions, with distance ahead measured along +z from the runner. `reach` bounds
// only the test of the top face; the test of the next face has its own fixed window. Without a
// runner or a track both flags stay false.
Ahead LookAhead(LevelManager& hub, float reach) {
    Ahead ahead;
    if (!hub.player || !hub.platformGenerator || !hub.platformGenerator->content) {
        return ahead;
    }
    const float z = hub.player->GetNode().WorldPosition().z;
    hub.platformGenerator->content->ForEachInTree([&](engine::Node& node) {
        if (!node.ActiveInTree()) {
            return;
        }
        const Tag* tag = node.GetComponent<Tag>();
        const bool wall = tag && tag->TagName() == ETag::ObstacleBlock;
        const bool spikes = node.GetComponent<KillPlayerObstacle>() != nullptr;
        const bool restart = node.GetComponent<TutorialCollider>() != nullptr;
        if (!wall && !spikes && !restart) {
            return;
        }
        const glm::vec3 at = node.WorldPosition();
        const float dz = at.z - z;
        // With a reach of 2, an obstacle at x 0, y 1.5 and 1.9 ahead blocks the top, while one 2.0
        // ahead does not yet. The 0.2 behind the runner keeps an obstacle in view while its centre
        // is just being passed.
        if (at.y > 1.1f && std::abs(at.x) < 0.6f && dz > -0.2f && dz < reach) {
            ahead.blockedTop = true;
        }
        // The face at +x is the one a turn brings up. Plain walls there do not count, only spikes
        // and tutorial colliders, and the window starts 1.6 behind the runner.
        if ((spikes || restart) && at.x > 1.1f && std::abs(at.y) < 0.6f && dz > -1.6f && dz < 2.5f) {
            ahead.spikesNext = true;
        }
    });
    return ahead;
}

}  // namespace

// Waits for a running turn to end, because the chunks ignore a request while turning. If the next
// face has spikes near the runner, the answer stays false until they are out of the window.
bool ShouldTwist(LevelManager& hub) {
    if (!hub.player || AnyRotating(hub)) {
        return false;
    }
    // A faster runner looks further ahead: speed 8 gives a reach of 8 * 0.75 + 1.2 = 7.2.
    const Ahead ahead = LookAhead(hub, hub.player->speed * 0.75f + 1.2f);
    return ahead.blockedTop && !ahead.spikesNext;
}

namespace {

engine::Routine TapTrack(Autoplay::Bot& bot) { co_await bot.TapPath(scenes::kTwistTapArea); }

// Plays the tutorial: reads each message, answers the tap prompts, and twists at walls once the
// step allows it.
engine::Routine PlayTutorial(Autoplay::Bot& bot, int& messages) {
    bool shotTaken = false;
    bool turnShot = false;
    // 7200 frames, which is two minutes at 60 frames per second.
    const std::uint64_t until = engine::Time::FrameCount() + 60ull * 120;
    while (!TutorialManager::IsTutorialPassed()) {
        if (engine::Time::FrameCount() > until) {
            // The prompt value packs two flags into one number: 10 means only TapToContinue is up,
            // 1 only the continue control, 11 both.
            throw std::runtime_error(
                fmt::format("the tutorial did not end (step {}, message {}, prompt {}, runner at {:.1f})",
                            Hub().tutorialManager->GetIndex(), ActiveNode("Canvas/TutorialMessage"),
                            ActiveNode("Canvas/TutorialMessage/TapToContinue") * 10 + ActiveNode(scenes::kTwistContinue),
                            Hub().player->GetNode().WorldPosition().z));
        }
        LevelManager& hub = Hub();
        if (ActiveNode(scenes::kTwistContinue)) {
            if (!shotTaken) {
                co_await bot.Shot("tutorial-message");
                shotTaken = true;
            }
            co_await bot.TapPath(scenes::kTwistContinue);
            ++messages;
        } else if (ActiveNode(scenes::kTwistTapPrompt)) {
            co_await bot.TapPath(scenes::kTwistTapPrompt);
            // Gives the tutorial time to react, so the same prompt is not tapped again on the next
            // pass.
            co_await bot.WaitFrames(30);
        } else if (hub.GameStarted() && hub.tutorialManager && hub.tutorialManager->GetIndex() >= 3 && !AnyRotating(hub) &&
                   LookAhead(hub, 2.0f).blockedTop && engine::Time::TimeScale() > 0.0f) {
            // Tapping waits for step 3, from which TutorialTap scores the turns, and for a running
            // clock, since game time stands still at scale 0.
            co_await TapTrack(bot);
            if (!turnShot) {
                co_await bot.WaitFrames(16);  // about half of a turn
                co_await bot.Shot("tutorial-mid-rotation");
                turnShot = true;
            }
            // Lets the tap take effect before AnyRotating is asked again.
            co_await bot.WaitFrames(2);
        } else {
            co_await engine::Wait::NextFrame();
        }
    }
}

// Runs, twisting ahead of walls and spikes; from `stopAtZone` on it stops tapping and lets the
// camera catch the runner.
engine::Routine PlayRun(Autoplay::Bot& bot, int& taps, bool& sawRotation, bool& sawPowerup) {
    const float skill = bot.Skill();
    const std::uint64_t until = engine::Time::FrameCount() + 60ull * 240;
    int hesitation = 0;
    while (!Hub().player->IsDead()) {
        if (engine::Time::FrameCount() > until) {
            throw std::runtime_error("the runner neither fell nor died in four minutes");
        }
        LevelManager& hub = Hub();
        // Once this turns false the bot only waits for the runner to go down, which ends the loop.
        const bool playing = hub.zoneController && hub.zoneController->ZoneCount() < kZonesToSurvive;
        if (!sawPowerup && hub.player->IsInvincible()) {
            co_await bot.WaitFrames(20);  // grown by now
            co_await bot.Shot("powerup");
            sawPowerup = true;
        }
        if (playing && ShouldTwist(hub)) {
            // A weaker bot reacts late, sometimes too late.
            if (hesitation == 0 && skill < 1.0f) {
                hesitation = static_cast<int>((1.0f - skill) * static_cast<float>(engine::Random::RangeInt(0, 90)));
            }
            if (hesitation > 0) {
                --hesitation;
                co_await engine::Wait::NextFrame();
                continue;
            }
            co_await TapTrack(bot);
            ++taps;
            if (!sawRotation) {
                co_await bot.WaitFrames(16);  // about half of a turn
                co_await bot.Shot("mid-rotation");
                sawRotation = true;
            }
            continue;
        }
        co_await engine::Wait::NextFrame();
    }
}

// Scene names go in as named strings: g++ 12 frees a temporary argument of a nested routine twice.
engine::Routine OpenTwist(Autoplay::Bot& bot) {
    engine::Routine start = Autoplay::StartFromMainScreen(bot, EMiniGame::FutureTwist);
    co_await start;
}

engine::Routine PlayTutorialScenario(Autoplay::Bot& bot) {
    co_await OpenTwist(bot);
    // With the tutorial already passed, PlayTutorial would return at once and the scenario would
    // prove nothing.
    if (TutorialManager::IsTutorialPassed()) {
        throw std::runtime_error("the tutorial was already passed: start from a fresh data folder");
    }
    int messages = 0;
    co_await PlayTutorial(bot, messages);
    co_await bot.WaitFrames(30);
    LevelManager& hub = Hub();
    if (!hub.platformGenerator->IsBuilding()) {
        throw std::runtime_error("the track is not being built after the tutorial");
    }
    bot.Finish(fmt::format("tutorial=passed steps={} score={} running={}", hub.tutorialManager->GetIndex(),
                           hub.scoreController->ScoreCount(), hub.player->IsRunning() ? 1 : 0));
}

engine::Routine PlayGameScenario(Autoplay::Bot& bot) {
    co_await OpenTwist(bot);
    int messages = 0;
    const bool tutorial = !TutorialManager::IsTutorialPassed();
    if (tutorial) {
        co_await PlayTutorial(bot, messages);
    }
    int taps = 0;
    bool sawRotation = false;
    bool sawPowerup = false;
    engine::log::Info("[Autoplay] futuretwist: the run starts at z {:.1f}", Hub().player->GetNode().WorldPosition().z);
    co_await PlayRun(bot, taps, sawRotation, sawPowerup);
    engine::log::Info("[Autoplay] futuretwist: the runner is down at z {:.1f} in zone {} after {} taps",
                      Hub().player->GetNode().WorldPosition().z, Hub().zoneController->ZoneCount(), taps);
    // Read before the end-of-game steps, because collecting the rewards leads back to the main
    // scene, where Hub() would throw.
    const int zone = Hub().zoneController->ZoneCount();
    const std::int64_t score = Hub().scoreController->ScoreCount();
    const float distance = Hub().player->GetNode().WorldPosition().z;

    // No to the revive, then the rewards.
    bool revived = false;
    co_await Autoplay::EndOfGameSteps::Revive(bot, false, revived);
    // If the run goes on after all, the bot plays it to its end, since the rewards come only after
    // the next death or fall.
    if (revived) {
        co_await PlayRun(bot, taps, sawRotation, sawPowerup);
    }
    Autoplay::EndOfGameSteps::Payout payout;
    co_await Autoplay::EndOfGameSteps::CollectRewards(bot, false, payout);
    // After a revive the score may have grown since it was read, so the two are compared only
    // without one.
    if (!revived && payout.score != score) {
        throw std::runtime_error(fmt::format("the rewards popup showed {} points for a score of {}", payout.score, score));
    }
    // The zone and distance are those of the first time the runner went down, while the taps
    // include a revived run.
    bot.Finish(fmt::format("tutorial={} score={} zone={} distance={:.0f} taps={} revived={} coins=+{}",
                           tutorial ? "played" : "skipped", payout.score, zone, distance, taps, revived, payout.coins));
}

}  // namespace

void RegisterAutoplayScenarios() {
    Autoplay::RegisterScenario("futuretwist", PlayGameScenario);
    Autoplay::RegisterScenario("futuretwist-tutorial", PlayTutorialScenario);
}

}  // namespace FutureTwist
