#include "game/autoplay/stackjump_bot.h"

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "game/autoplay/autoplay.h"
#include "game/autoplay/end_of_game_steps.h"
#include "game/autoplay/main_menu_steps.h"
#include "game/autoplay/player_model.h"
#include "game/games/stackjump/block_movement.h"
#include "game/games/stackjump/block_spawner.h"
#include "game/games/stackjump/game_controller.h"
#include "game/games/stackjump/jump_logic.h"
#include "game/games/stackjump/player_controller.h"
#include "game/games/stackjump/score_controller.h"
#include "game/games/stackjump/tutorial.h"
#include "game/saves/user_data_manager.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace Autoplay {
namespace {

using namespace StackJump;

// The scene's geometry as the bot reads it: the reach of a block's near edge to the feet, and how
// high the feet must be for a block to pass under them untouched.
constexpr float kFeetReach = 0.8f + 0.25f + 0.08f;
constexpr float kClearance = 1.10f + 0.06f;

template <typename T>
T& Find(const char* path) {
    engine::Node* node = engine::Scenes::FindNode(path);
    T* component = node != nullptr ? node->GetComponent<T>() : nullptr;
    if (component == nullptr) {
        throw std::runtime_error(fmt::format("StackJump has no {} at \"{}\"", typeid(T).name(), path));
    }
    return *component;
}

// The lowest block sliding in: the next one to clear (a faster stage has two on the way at once).
BlockMovement* Incoming(const BlockSpawner& spawner) {
    for (const auto& block : spawner.Blocks()) {
        if (block && block->GetNode().ActiveSelf() && block->IsMoving()) {
            return block.Get();
        }
    }
    return nullptr;
}

// When to jump, in seconds from now, for the block at `distance` sliding at `speed`: high enough
// when its edge reaches the feet, still in the air when it reaches the axis.
float JumpDelay(const JumpLogic& jump, float distance, float speed) {
    const float time = jump.JumpTimeInSeconds();
    float above = -1.0f;
    float below = -1.0f;
    for (float t = 0.0f; t <= time; t += 0.005f) {
        if (jump.HeightAt(t) > kClearance) {
            above = above < 0.0f ? t : above;
            below = t;
        }
    }
    const float edge = (distance - kFeetReach) / speed;
    const float centre = distance / speed;
    if (above < 0.0f) {
        return edge;  // the jump never clears: nothing good to do
    }
    const float earliest = centre - below;
    const float latest = edge - above;
    return earliest <= latest ? 0.5f * (earliest + latest) : latest;
}

void TapScreen() {
    const glm::ivec2 size = engine::Screen::Size();
    const glm::vec2 at(static_cast<float>(size.x) * 0.5f, static_cast<float>(size.y) * 0.6f);
    engine::Input::InjectPointerDown(at);
}

void ReleaseScreen() {
    const glm::ivec2 size = engine::Screen::Size();
    engine::Input::InjectPointerUp(glm::vec2(static_cast<float>(size.x) * 0.5f, static_cast<float>(size.y) * 0.6f));
}

struct Play {
    int perfect = 0;
    int blocks = 0;        // blocks met, both lives
    double seconds = 0.0;  // game time in play, both lives
    bool shotPerfect = false;
    bool shotTutorial = false;
};

// Plays one life. A player sees each block slide in and means to jump when it is best (see
// JumpDelay), off by its timing error; it cannot tap before a reaction time has passed since the
// block came in, so faster blocks leave less room for a slow player. The life ends when a block
// knocks the character off.
engine::Routine PlayLife(Bot& bot, PlayerModel& model, Play& play) {
    auto& player = Find<PlayerController>("Player");
    auto& jump = Find<JumpLogic>("Player");
    auto& spawner = Find<BlockSpawner>("Blocks");
    auto& score = Find<ScoreController>("Blocks");
    engine::Ref<Tutorial> tutorial = engine::Scenes::FindNode("Tutorial")->GetComponent<Tutorial>();
    engine::Ref<BlockMovement> decidedFor;
    double tapAt = 0.0;  // game time of the tap meant for `decidedFor`
    bool released = true;
    int lastCombo = 0;
    auto lastScore = score.ScoreCount();
    double last = engine::Time::GameTime();
    while (!player.IsDead()) {
        const double now = engine::Time::GameTime();
        play.seconds += now - last;
        last = now;
        if (score.ScoreCount() != lastScore) {
            lastScore = score.ScoreCount();
            bot.NoteProgress();
        }
        if (!released) {
            ReleaseScreen();
            released = true;
        } else if (tutorial && tutorial->GetNode().ActiveInTree() && tutorial->WaitingForObjective()) {
            if (!play.shotTutorial) {
                play.shotTutorial = true;
                co_await bot.Shot("tutorial");
            }
            TapScreen();  // the objective's tap is also the jump, in good time
            released = false;
        } else if (BlockMovement* block = Incoming(spawner)) {
            if (!(decidedFor == block)) {
                decidedFor = block;
                ++play.blocks;
                const float distance = block->BlockTransform().LocalPosition().x;
                // A tap is seen next frame and the jump steps with the physics: aim a frame early.
                const float best = JumpDelay(jump, distance, block->Speed()) - 1.5f / 60.0f;
                tapAt = now + std::max<double>(best + model.TimingError(), model.ReactionSeconds());
            }
            if (now >= tapAt && player.CanJump() && !jump.IsJumping()) {
                TapScreen();
                released = false;
                tapAt = std::numeric_limits<double>::infinity();  // one tap a block
            }
        }
        if (score.ComboCount() > lastCombo) {
            ++play.perfect;
            if (!play.shotPerfect && score.ComboCount() >= 2) {
                play.shotPerfect = true;
                co_await bot.WaitFrames(4);
                co_await bot.Shot("perfect-stack");
            }
        }
        lastCombo = score.ComboCount();
        co_await engine::Wait::NextFrame();
    }
    if (!released) {
        ReleaseScreen();
    }
    engine::log::Info("[Autoplay] StackJump: died at block {} with {} points", spawner.SpawnBlockIndex(), score.ScoreCount());
}

}  // namespace

engine::Routine PlayStackJump(Bot& bot) {
    engine::Routine start = StartFromMainScreen(bot, EMiniGame::StackJump);
    co_await start;
    PlayerModel model(bot.Skill(), ModelSeed());
    // The player's answers to the revive and the x2 video, decided by the seed alone.
    const bool takesRevive = model.TakesOffer();
    const bool takesVideo = model.TakesOffer();
    auto& player = Find<PlayerController>("Player");
    bot.Watch().Game({.character = &player.GetNode(),
                      .camera = &Find<engine::Camera>("MainCamera"),
                      .characterHeight = 1.0f,
                      .dyingOrFalling = [p = engine::Ref<PlayerController>(player)] { return !p || p->IsDead(); },
                      .cameraAnchor = [p = engine::Ref<PlayerController>(
                                           player)] { return glm::vec3(0.0f, p ? p->LastGroundCheck().y : 0.0f, 0.0f); },
                      .hud = {{"Canvas/Safe/Score", "Canvas/Safe/Combo"}, {"Canvas/Safe/Pause", "Canvas/Safe/PauseLip"}},
                      .hints = {"Canvas/Safe/Hint/Card"}});
    co_await bot.WaitFrames(20);
    co_await bot.Shot("start");

    Play play;
    co_await PlayLife(bot, model, play);
    co_await bot.WaitFrames(20);
    co_await bot.Shot("death");

    // The revive costs a video watched to its end, then the countdown; offline there is none.
    bool revived = false;
    co_await EndOfGameSteps::Revive(bot, takesRevive, revived);
    if (revived) {
        const engine::Routine back = bot.WaitFor([] { return !Find<PlayerController>("Player").IsDead(); }, "the revive", 60 * 5);
        co_await back;
        co_await PlayLife(bot, model, play);
    }

    const auto score = Find<ScoreController>("Blocks").ScoreCount();
    // A second video multiplies the coins; the popup's figure is what the wallet must gain.
    EndOfGameSteps::Payout payout;
    co_await EndOfGameSteps::CollectRewards(bot, takesVideo, payout);
    if (payout.score != score) {
        throw std::runtime_error(fmt::format("the rewards popup showed {} points for a score of {}", payout.score, score));
    }
    bot.Finish(fmt::format("score={} blocks={} perfect={} seconds={:.1f} revive={} revived={} x2={} video={} coins=+{}", score,
                           play.blocks, play.perfect, play.seconds, takesRevive ? "yes" : "no", revived,
                           takesVideo ? "yes" : "no", payout.videoWatched, payout.coins));
}

}  // namespace Autoplay
