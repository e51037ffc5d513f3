#include "game/autoplay/futuretwist_bot.h"

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "game/autoplay/autoplay.h"
#include "game/autoplay/end_of_game_steps.h"
#include "game/autoplay/main_menu_steps.h"
#include "game/autoplay/player_model.h"
#include "game/games/futuretwist/chunk.h"
#include "game/games/futuretwist/constants.h"
#include "game/games/futuretwist/level_manager.h"
#include "game/games/futuretwist/player.h"
#include "game/games/futuretwist/tutorial.h"
#include "game/scenes/futuretwist/futuretwist_scene.h"
#include "game/ui/popups/popups_controller.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

namespace FutureTwist {
namespace {

LevelManager& Hub() {
    LevelManager* hub = LevelManager::InstanceIfAny();
    if (hub == nullptr) {
        throw std::runtime_error("the FutureTwist scene has no level hub");
    }
    return *hub;
}

bool ActiveNode(const char* path) {
    const engine::Node* node = engine::Scenes::FindNode(path);
    return node != nullptr && node->ActiveInTree();
}

// Seconds a quarter turn of the track takes.
float TurnSeconds(LevelManager& hub) {
    if (hub.platformGenerator && hub.platformGenerator->content) {
        const engine::Node& content = *hub.platformGenerator->content;
        for (std::size_t i = 0; i < content.ChildCount(); ++i) {
            if (const auto* chunk = content.Child(i).GetComponent<ChunkController>()) {
                return chunk->rotateTime;
            }
        }
    }
    return 0.6f;
}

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

// `turnReach`: how far ahead spikes on the next face count, the way the runner covers while a turn
// brings that face up.
Ahead LookAhead(LevelManager& hub, float reach, float turnReach = 2.5f) {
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
        if (at.y > 1.1f && std::abs(at.x) < 0.6f && dz > -0.2f && dz < reach) {
            ahead.blockedTop = true;
        }
        if ((spikes || restart) && at.x > 1.1f && std::abs(at.y) < 0.6f && dz > -1.6f && dz < turnReach) {
            ahead.spikesNext = true;
        }
    });
    return ahead;
}

// The nearest spikes ahead on each face of the track: 0 the top, 1 the face the next turn brings
// up, 2 and 3 the faces after it. Infinite where a face has none within `range`.
std::array<float, 4> SpikesByFace(LevelManager& hub, float range) {
    std::array<float, 4> nearest;
    nearest.fill(std::numeric_limits<float>::infinity());
    if (!hub.player || !hub.platformGenerator || !hub.platformGenerator->content) {
        return nearest;
    }
    const float z = hub.player->GetNode().WorldPosition().z;
    hub.platformGenerator->content->ForEachInTree([&](engine::Node& node) {
        if (!node.ActiveInTree() || (!node.GetComponent<KillPlayerObstacle>() && !node.GetComponent<TutorialCollider>())) {
            return;
        }
        const glm::vec3 at = node.WorldPosition();
        const float dz = at.z - z;
        if (dz < -1.6f || dz > range) {
            return;
        }
        int face = -1;
        if (std::abs(at.x) < 0.6f) {
            face = at.y > 1.1f ? 0 : at.y < -1.1f ? 2 : -1;
        } else if (std::abs(at.y) < 0.6f) {
            face = at.x > 1.1f ? 1 : at.x < -1.1f ? 3 : -1;
        }
        if (face >= 0) {
            nearest[static_cast<std::size_t>(face)] = std::min(nearest[static_cast<std::size_t>(face)], dz);
        }
    });
    return nearest;
}

// The fewest quarter turns in a row (1 to 3, the first after `reaction`, each next one as the last
// ends) after which no spikes meet the runner: each face on top until its turn ends must keep its
// spikes beyond the way run by then, and the last must leave room to react and turn once more.
// Nothing when no number of turns will do.
std::optional<int> TurnsToClear(LevelManager& hub, float reaction, float turn) {
    const float speed = hub.player ? hub.player->speed : 0.0f;
    const std::array<float, 4> spikes = SpikesByFace(hub, speed * (reaction + 5.0f * turn) + 3.0f);
    for (int k = 1; k <= 3; ++k) {
        bool safe = true;
        for (int face = 1; face < k && safe; ++face) {
            safe = spikes[static_cast<std::size_t>(face)] > speed * (reaction + static_cast<float>(face + 1) * turn) + 0.8f;
        }
        const float after = speed * (reaction + static_cast<float>(k) * turn + reaction + turn) + 1.2f;
        if (safe && spikes[static_cast<std::size_t>(k)] > after) {
            return k;
        }
    }
    return std::nullopt;
}

}  // namespace

bool ShouldTwist(LevelManager& hub) {
    if (!hub.player || AnyRotating(hub)) {
        return false;
    }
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
    const std::uint64_t until = engine::Time::FrameCount() + 60ull * 120;
    while (!TutorialManager::IsTutorialPassed()) {
        if (engine::Time::FrameCount() > until) {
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
            co_await bot.WaitFrames(30);
        } else if (hub.GameStarted() && hub.tutorialManager && hub.tutorialManager->GetIndex() >= 3 && !AnyRotating(hub) &&
                   LookAhead(hub, 2.0f).blockedTop && engine::Time::TimeScale() > 0.0f) {
            co_await TapTrack(bot);
            if (!turnShot) {
                co_await bot.WaitFrames(16);  // about half of a turn
                co_await bot.Shot("tutorial-mid-rotation");
                turnShot = true;
            }
            co_await bot.WaitFrames(2);
        } else {
            co_await engine::Wait::NextFrame();
        }
    }
}

// What the player did in the run, both lives.
struct RunPlay {
    int taps = 0;
    double seconds = 0.0;  // game time from the run's start to the runner going down
    bool sawRotation = false;
    bool sawPowerup = false;
};

// Runs one life. The player sees a wall or spikes come up on top, judges when it is near enough to
// twist (allowing for its usual reaction), and taps a reaction time later; it holds back while a
// twist would bring spikes up under the runner, unless it overlooks them or has stood too long to
// wait any more. A late twist into spikes kills; a runner kept standing at a wall is caught by the
// camera.
engine::Routine PlayRun(Autoplay::Bot& bot, Autoplay::PlayerModel& model, RunPlay& play) {
    const float allowance = model.PlannedReactionSeconds();
    std::optional<double> tapAt;  // a decided twist, due after the reaction
    bool seeing = false;          // a wall or spikes are in sight on top: judged once as they come up
    float judged = 0.0f;
    bool overlooked = false;
    bool plansAhead = false;
    int followUps = 0;      // turns still to make of a planned series
    double standing = 0.0;  // seconds the runner has stood still
    const double patience = 2.0 - 1.2 * model.Skill();
    auto lastScore = Hub().scoreController->ScoreCount();
    double last = engine::Time::GameTime();
    while (!Hub().player->IsDead()) {
        const double now = engine::Time::GameTime();
        play.seconds += now - last;
        last = now;
        LevelManager& hub = Hub();
        if (hub.scoreController->ScoreCount() != lastScore) {
            lastScore = hub.scoreController->ScoreCount();
            bot.NoteProgress();
        }
        if (!play.sawPowerup && hub.player->IsInvincible()) {
            co_await bot.WaitFrames(20);  // grown by now
            co_await bot.Shot("powerup");
            play.sawPowerup = true;
        }
        if (followUps > 0 && !tapAt && !AnyRotating(hub)) {
            --followUps;  // the next turn of a plan: timed to the last one's end, no reaction to wait
            tapAt = now;
        }
        if (tapAt && now >= *tapAt) {
            tapAt.reset();
            if (!AnyRotating(hub)) {
                co_await TapTrack(bot);
                ++play.taps;
                if (!play.sawRotation) {
                    co_await bot.WaitFrames(16);  // about half of a turn
                    co_await bot.Shot("mid-rotation");
                    play.sawRotation = true;
                }
                continue;
            }
        }
        if (!tapAt && followUps == 0 && hub.player && !AnyRotating(hub)) {
            // Near enough: the way covered while the player reacts and the turn takes the face away.
            const float turn = TurnSeconds(hub);
            const float reach = (hub.player->speed * (allowance + turn) + 1.5f) * (1.0f - judged);
            // Far enough for two turns: spikes beside a wall are cleared by twisting before the wall
            // is near, so the spikes come up ahead and the next twist takes them away too.
            const float twoTurns = (hub.player->speed * (allowance + 2.0f * turn) + 1.5f) * (1.0f - judged);
            const float turnReach = (hub.player->speed * (allowance + turn) + 1.2f) * (1.0f - judged);
            const Ahead ahead = LookAhead(hub, twoTurns, turnReach);
            if (!ahead.blockedTop) {
                seeing = false;
            } else if (!seeing) {
                seeing = true;
                judged = model.JudgementError();
                overlooked = model.Overlooks();
                plansAhead = model.PlansAhead();
            }
            const bool early =
                plansAhead && ahead.blockedTop && !ahead.spikesNext && LookAhead(hub, twoTurns, twoTurns).spikesNext;
            const Ahead near = LookAhead(hub, reach, turnReach);
            // Stopped at a wall with spikes on the next face, a player waits a moment, then tries.
            standing = hub.player->IsRunning() ? 0.0 : standing + engine::Time::DeltaTime();
            // A practised player who must twist counts the turns that bring a clear face up.
            const std::optional<int> turns = plansAhead && near.blockedTop ? TurnsToClear(hub, allowance, turn) : std::nullopt;
            if (turns) {
                tapAt = now + model.ReactionSeconds();
                followUps = *turns - 1;
                seeing = false;
            } else if (early || (near.blockedTop && (!near.spikesNext || overlooked || standing > patience))) {
                tapAt = now + model.ReactionSeconds();
                seeing = false;  // the next face is judged afresh
            }
        }
        co_await engine::Wait::NextFrame();
    }
}

// The runner, its camera, the HUD and the tutorial's cards, for the screen watch.
void WatchTwist(Autoplay::Bot& bot) {
    LevelManager& hub = Hub();
    engine::Node* camera = engine::Scenes::FindNode("CameraRig/MainCamera");
    if (camera == nullptr || !hub.player) {
        throw std::runtime_error("the FutureTwist scene has no camera or runner");
    }
    engine::Ref<engine::Node> rig = camera->Parent();
    engine::Ref<TwistRunner> runner = hub.player.Get();
    bot.Watch().Game({.character = &hub.player->GetNode(),
                      .camera = camera->GetComponent<engine::Camera>(),
                      .characterHeight = 1.2f,
                      .dyingOrFalling = [runner] { return !runner || runner->IsDead(); },
                      .cameraAnchor = [rig] { return rig ? rig->WorldPosition() : glm::vec3(0.0f); },
                      .hud = {{"Canvas/Safe/ScoreChip"}, {"Canvas/Safe/PauseHolder"}, {"Canvas/Safe/TwistArrow"}},
                      .hints = {"Canvas/Safe/Hint/Card", "Canvas/TwistHint/Hint/Card"}});
}

// Scene names go in as named strings (g++ 12: see engine/core/routine.h).
engine::Routine OpenTwist(Autoplay::Bot& bot) {
    engine::Routine start = Autoplay::StartFromMainScreen(bot, EMiniGame::FutureTwist);
    co_await start;
}

engine::Routine PlayTutorialScenario(Autoplay::Bot& bot) {
    co_await OpenTwist(bot);
    WatchTwist(bot);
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
    WatchTwist(bot);
    Autoplay::PlayerModel model(bot.Skill(), Autoplay::ModelSeed());
    // The player's answers to the revive and the x2 video, decided by the seed alone.
    const bool takesRevive = model.TakesOffer();
    const bool takesVideo = model.TakesOffer();
    int messages = 0;
    const bool tutorial = !TutorialManager::IsTutorialPassed();
    if (tutorial) {
        co_await PlayTutorial(bot, messages);
    }
    RunPlay play;
    engine::log::Info("[Autoplay] futuretwist: the run starts at z {:.1f}", Hub().player->GetNode().WorldPosition().z);
    co_await PlayRun(bot, model, play);
    engine::log::Info("[Autoplay] futuretwist: the runner is down at frame {}, z {:.1f}, in zone {} after {} taps",
                      engine::Time::FrameCount(), Hub().player->GetNode().WorldPosition().z, Hub().zoneController->ZoneCount(),
                      play.taps);
    const int zone = Hub().zoneController->ZoneCount();
    const float distance = Hub().player->GetNode().WorldPosition().z;

    // The one revive: taken or not as the player chooses.
    bool revived = false;
    co_await Autoplay::EndOfGameSteps::Revive(bot, takesRevive, revived);
    if (revived) {
        // Back on the track, or (when the camera had caught the runner) down again at once.
        const engine::Routine back =
            bot.WaitFor([] { return !Hub().player->IsDead() || UI::Popups::PopupsController::Instance().TopPopup() != nullptr; },
                        "the revive", 60 * 5);
        co_await back;
        const double before = play.seconds;
        co_await PlayRun(bot, model, play);
        if (play.seconds - before < 0.5) {
            engine::log::Warning("[Autoplay] futuretwist: the revived runner was down again at once");
        }
    }
    const std::int64_t score = Hub().scoreController->ScoreCount();
    Autoplay::EndOfGameSteps::Payout payout;
    co_await Autoplay::EndOfGameSteps::CollectRewards(bot, takesVideo, payout);
    if (payout.score != score) {
        throw std::runtime_error(fmt::format("the rewards popup showed {} points for a score of {}", payout.score, score));
    }
    bot.Finish(fmt::format(
        "tutorial={} score={} zone={} distance={:.0f} seconds={:.1f} taps={} revive={} revived={} x2={} video={} coins=+{}",
        tutorial ? "played" : "skipped", payout.score, zone, distance, play.seconds, play.taps, takesRevive ? "yes" : "no",
        revived, takesVideo ? "yes" : "no", payout.videoWatched, payout.coins));
}

}  // namespace

void RegisterAutoplayScenarios() {
    Autoplay::RegisterScenario("futuretwist", PlayGameScenario);
    Autoplay::RegisterScenario("futuretwist-tutorial", PlayTutorialScenario);
}

}  // namespace FutureTwist
