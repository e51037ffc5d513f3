#include "game/autoplay/run_bot.h"

#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "game/autoplay/autoplay.h"
#include "game/autoplay/end_of_game_steps.h"
#include "game/autoplay/main_menu_steps.h"
#include "game/autoplay/player_model.h"
#include "game/games/run/enemy.h"
#include "game/games/run/game_controller.h"
#include "game/games/run/level_builder.h"
#include "game/games/run/pickups.h"
#include "game/games/run/player_entity.h"
#include "game/games/run/score_controller.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

namespace Games::Run {
namespace {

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
    float hazard = std::numeric_limits<float>::infinity();
    float pickup = std::numeric_limits<float>::infinity();
};

int LaneOf(float z) { return z < 0.0f ? 0 : 1; }

// How far ahead of the runner an enemy jumps: the reach of its trigger in the scene (run_templates).
constexpr float kEnemyReach = 9.5f;
// How far behind the runner a hazard in the other lane is passed.
constexpr float kPassed = 0.8f;

void Look(const engine::Node& track, float runnerX, float reach, LaneView (&lanes)[2]) {
    for (std::size_t i = 0; i < track.ChildCount(); ++i) {
        const engine::Node& object = track.Child(i);
        if (!object.ActiveInTree()) {
            continue;
        }
        const glm::vec3 p = object.WorldPosition();
        const float ahead = p.x - runnerX;
        if (ahead < -kPassed || ahead > reach) {
            continue;
        }
        if (const auto* enemy = object.GetComponent<Enemy>()) {
            // Out of the runner's reach it jumps lanes once more when the runner comes (whatever set it
            // off before); within reach it is where it is heading. Mid-jump: both lanes are risky.
            const float heading = enemy->Triggered() ? enemy->TargetZ() : p.z;
            const int lane = ahead > kEnemyReach ? 1 - LaneOf(heading) : LaneOf(heading);
            lanes[lane].hazard = std::min(lanes[lane].hazard, ahead);
            if (enemy->Jumping()) {
                lanes[1 - lane].hazard = std::min(lanes[1 - lane].hazard, ahead + 1.0f);
            }
        } else if (object.GetComponent<Obstacle>()) {
            lanes[LaneOf(p.z)].hazard = std::min(lanes[LaneOf(p.z)].hazard, ahead);
        } else if (object.GetComponent<ShieldPickup>() || object.GetComponent<PointsPickup>()) {
            lanes[LaneOf(p.z)].pickup = std::min(lanes[LaneOf(p.z)].pickup, ahead);
        }
    }
}

// The scene's parts the bot reads, found once the scene is up.
struct RunScene {
    PlayerEntity& player;
    GameController& game;
    ScoreController& score;
    LevelBuilder& builder;
    engine::Ref<engine::Node> track;
    engine::Ref<engine::Node> tapArea;
    engine::Ref<engine::Node> hint;
};

struct RunPlay {
    int taps = 0;
    double seconds = 0.0;  // game time in play, both lives
    bool shieldShot = false;
    double secondBiomeSince = -1.0;  // game time the second biome's look began to be built
};

// The moment worth a screenshot now, once each: the shield on, the second biome. A plain check, so
// no routine is made on the frames without one.
const char* DueSight(RunScene& scene, RunPlay& play) {
    if (!play.shieldShot && scene.player.Life().ShieldActive() && scene.player.Life().ShieldCounter() < 4.0f) {
        play.shieldShot = true;
        return "shield";
    }
    if (play.secondBiomeSince < 0.0 && scene.builder.CurrentPreset() == 1) {
        play.secondBiomeSince = engine::Time::GameTime();
    } else if (play.secondBiomeSince > 0.0 && engine::Time::GameTime() - play.secondBiomeSince > 3.5) {
        play.secondBiomeSince = 0.0;  // once
        return "second-biome";
    }
    return nullptr;
}

// Plays one life: sees a hazard in its lane coming, decides to change lanes when it judges it near
// enough (allowing for its usual reaction), and taps a reaction time later. A late reaction or a
// misjudged distance is a hit; three hits end the life.
engine::Routine PlayLife(Autoplay::Bot& bot, Autoplay::PlayerModel& model, RunScene& scene, RunPlay& play) {
    const float allowance = model.PlannedReactionSeconds();
    std::optional<double> tapAt;  // a decided tap, due after the reaction
    double calmUntil = 0.0;       // just after a lane change the player looks again
    float judged = 0.0f;          // the misjudgement of the hazard now nearest in the lane
    float nearest = std::numeric_limits<float>::infinity();
    auto lastScore = scene.score.ScoreCount();
    double last = engine::Time::GameTime();
    while (!scene.game.ResultsShown()) {
        const double now = engine::Time::GameTime();
        play.seconds += now - last;
        last = now;
        if (scene.score.ScoreCount() != lastScore) {
            lastScore = scene.score.ScoreCount();
            bot.NoteProgress();
        }
        if (scene.hint && scene.hint->ActiveInTree()) {
            co_await bot.WaitFrames(10);  // reads it
            co_await bot.TapNode(*scene.hint);
            last = engine::Time::GameTime();
            continue;
        }
        if (const char* sight = DueSight(scene, play)) {
            engine::Routine shot = bot.Shot(sight);
            co_await shot;
        }
        if (tapAt && now >= *tapAt) {
            tapAt.reset();
            calmUntil = now + 0.25;
            ++play.taps;
            if (scene.tapArea) {
                co_await bot.TapNode(*scene.tapArea);
                continue;
            }
        }
        if (!tapAt && now >= calmUntil && !scene.player.IsDead() && scene.track) {
            const float x = scene.player.GetNode().WorldPosition().x;
            const float speed = scene.player.Movement().Speed() * scene.player.Movement().SpeedAcceleration();
            const float lead = 2.0f + speed * (allowance + 0.1f);
            LaneView lanes[2];
            Look(*scene.track, x, lead + 4.0f, lanes);
            const int here = scene.player.Movement().Side() == ERoadSide::Left ? 0 : 1;
            const LaneView& mine = lanes[here];
            const LaneView& other = lanes[1 - here];
            if (mine.hazard > nearest + 0.5f || std::isinf(nearest)) {
                judged = model.JudgementError();  // a new hazard is the nearest: judged afresh
            }
            nearest = mine.hazard;
            const float seen = mine.hazard * (1.0f + judged);
            const bool danger = seen < lead && other.hazard > mine.hazard + 1.0f;
            const bool treat = !scene.player.Life().ShieldActive() && other.pickup < mine.pickup && other.pickup < other.hazard &&
                               mine.hazard > other.pickup && std::isinf(mine.pickup) && other.pickup < lead;
            // A hazard alongside in the other lane with one ahead in this: the change is timed for the
            // moment the one alongside is passed, seen coming long enough to need no reaction.
            const bool besideFirst = seen < lead && other.hazard > -kPassed && other.hazard <= 0.6f;
            if (besideFirst) {
                tapAt = now + (other.hazard + kPassed) / speed + model.TimingError();
            } else if (danger || treat) {
                tapAt = now + model.ReactionSeconds();
            }
        }
        co_await engine::Wait::NextFrame();  // not WaitFrames: a nested routine per frame would allocate
    }
}

}  // namespace

engine::Routine PlayRun(Autoplay::Bot& bot) {
    // Each routine is made before it is awaited (g++ 12: see engine/core/routine.h).
    engine::Routine start = Autoplay::StartFromMainScreen(bot, EMiniGame::Run);
    co_await start;
    Autoplay::PlayerModel model(bot.Skill(), Autoplay::ModelSeed());
    // The player's answers to the revive and the x2 video, decided by the seed alone.
    const bool takesRevive = model.TakesOffer();
    const bool takesVideo = model.TakesOffer();
    RunScene scene{.player = Need<PlayerEntity>("Runner"),
                   .game = Need<GameController>("RunGame"),
                   .score = Need<ScoreController>("RunGame"),
                   .builder = Need<LevelBuilder>("RunGame"),
                   .track = engine::Scenes::FindNode("Track"),
                   .tapArea = engine::Scenes::FindNode("Canvas/TapArea"),
                   .hint = engine::Scenes::FindNode("Canvas/Safe/Hint")};
    engine::Ref<engine::Node> runner = scene.player.GetNode();
    bot.Watch().Game(
        {.character = &scene.player.GetNode(),
         .camera = &Need<engine::Camera>("CameraRig/MainCamera"),
         .characterHeight = 1.3f,
         .dyingOrFalling = [player = engine::Ref<PlayerEntity>(scene.player)] { return !player || player->IsDead(); },
         .cameraAnchor = [runner] { return runner ? glm::vec3(runner->WorldPosition().x, 0.0f, 0.0f) : glm::vec3(0.0f); },
         .hud = {{"Canvas/Safe/ScoreCard"},
                 {"Canvas/Safe/LivesCard"},
                 {"Canvas/Safe/Pause", "Canvas/Safe/PauseLip"},
                 {"Canvas/Safe/Doubler"}},
         .hints = {"Canvas/Safe/Hint/Card"}});
    co_await bot.WaitFrames(20);
    engine::Routine startShot = bot.Shot("start");
    co_await startShot;

    RunPlay play;
    engine::Routine firstLife = PlayLife(bot, model, scene, play);
    co_await firstLife;
    co_await bot.WaitFrames(30);
    engine::Routine endShot = bot.Shot("end");
    co_await endShot;
    // The one revive of a game: taken or not as the player chooses.
    bool revived = false;
    engine::Routine revive = Autoplay::EndOfGameSteps::Revive(bot, takesRevive, revived);
    co_await revive;
    if (revived) {
        engine::Routine back =
            bot.WaitFor([&scene] { return !scene.game.ResultsShown() && !scene.player.IsDead(); }, "the revive", 60 * 5);
        co_await back;
        engine::Routine secondLife = PlayLife(bot, model, scene, play);
        co_await secondLife;
        co_await bot.WaitFrames(30);
    }
    const auto finalScore = scene.score.ScoreCount();
    Autoplay::EndOfGameSteps::Payout payout;
    engine::Routine collect = Autoplay::EndOfGameSteps::CollectRewards(bot, takesVideo, payout);
    co_await collect;
    if (payout.score != finalScore) {
        throw std::runtime_error(fmt::format("the rewards popup showed {} points for a score of {}", payout.score, finalScore));
    }
    bot.Finish(fmt::format("score={} coins=+{} seconds={:.1f} taps={} revive={} revived={} x2={} video={}", finalScore,
                           payout.coins, play.seconds, play.taps, takesRevive ? "yes" : "no", revived, takesVideo ? "yes" : "no",
                           payout.videoWatched));
}

}  // namespace Games::Run
