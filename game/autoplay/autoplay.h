#pragma once
// Bots that play the real scenes with injected input: `pockettrio --autoplay SCENARIO`.
//
//   --autoplay NAME        the scenario (see ScenarioNames())
//   --autoplay-skill X     the player's skill, 0 a beginner to 1 an expert (default 0.5; see PlayerModel)
//   --autoplay-shots DIR   screenshots of the scenario's key moments, when the run draws pixels
//   --autoplay-watch MODE  "fail" (default): a broken player-eye rule fails the bot; "log": each rule's
//                          first break is logged and the bot plays on (for benchmarks of the games)
//   --window WxH           the window, or a headless run's virtual screen (landscape: 1280x720)
//
// A scenario is a routine on a `Bot` that survives scene loads. It ends with `Finish`, which prints
// one line "autoplay NAME: key=value ... skill=X" and quits with 0. Anything it throws (the bot's
// waits throw when they time out) ends it through `Fail`, which prints "autoplay NAME: failed: why"
// and quits with 3; so does a scenario that returns without finishing, and a bot that makes no
// progress within its frame budget, so a stuck game never hangs CI. A run given --frames N that is
// still playing at frame N finishes there ("stopped=frames") and quits with 0: an expert may play
// for as long as it is asked to. Every frame the bot's screen watch checks what a player sees
// (see ScreenWatch); a broken rule fails the bot, naming the rule and the frame, with a screenshot
// "violation-RULE" when --autoplay-shots is set. Scenarios register by name (see scenarios.cpp).
//
//   engine::Routine PlayRun(Autoplay::Bot& bot) {
//       co_await bot.WaitForScene("Run");
//       bot.Tap({270, 700});
//       co_await bot.Shot("start");
//       bot.Finish(fmt::format("score={} coins=+{}", score, coins));
//   }

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "game/autoplay/screen_watch.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class App;
class Node;
}  // namespace engine

namespace Autoplay {

struct Options {
    std::string scenario;
    float skill = 0.5f;
    std::optional<std::filesystem::path> shotsDir;
    bool watchFails = true;                       // --autoplay-watch fail|log
    std::uint64_t frameBudget = 60ull * 60 * 20;  // twenty minutes at 60 frames a second without progress
};

// Takes the autoplay flags out of `rest` (the flags the engine did not know). nullopt when there is
// no --autoplay. Throws std::invalid_argument naming the flag for a missing or malformed value, or
// an unknown scenario (with the known ones).
std::optional<Options> TakeOptions(std::vector<std::string>& rest);

class Bot;
using Scenario = std::function<engine::Routine(Bot&)>;

// Registers (or replaces) a scenario. Main thread, before Start.
void RegisterScenario(std::string name, Scenario scenario);
std::vector<std::string> ScenarioNames();

class Bot final : public engine::Component {
public:
    Bot(Options options, Scenario scenario);

    const Options& GetOptions() const { return _options; }
    float Skill() const { return _options.skill; }

    // Waits until the active scene is `name` and has run one frame; fails after `timeoutFrames`.
    engine::Routine WaitForScene(std::string name, std::uint64_t timeoutFrames = 60 * 30);
    // Waits until `done` holds; fails with `what` after `timeoutFrames`.
    engine::Routine WaitFor(std::function<bool()> done, std::string what, std::uint64_t timeoutFrames);
    engine::Routine WaitFrames(int frames);

    // A tap (press now, release next frame) at a screen position in pixels.
    engine::Routine Tap(glm::vec2 pixels);
    // Taps the middle of a UI element's rectangle; fails when the node has no UI rectangle or is
    // not active.
    engine::Routine TapNode(const engine::Node& node);
    // Finds a node by path (active scene, then the kept scene) and taps it; fails when there is none
    // within `timeoutFrames`.
    engine::Routine TapPath(std::string path, std::uint64_t timeoutFrames = 60 * 10);

    // Writes DIR/NN-name.png of the frame being drawn, when --autoplay-shots is set and the run
    // draws pixels; otherwise does nothing. Resumes after the file is written.
    engine::Routine Shot(std::string name);
    // The same, written as DIR/<file>.png (no number in front).
    engine::Routine ShotAs(std::string file);
    // Screenshots written so far.
    int ShotCount() const { return _shotCount; }

    // What a player sees, checked after every frame is drawn.
    ScreenWatch& Watch() { return _watch; }
    // The game moved on (a point, a block): the frame budget counts from here.
    void NoteProgress();

    // Prints "autoplay NAME: <keyValues> skill=X" and quits with 0.
    void Finish(std::string_view keyValues);
    // Prints "autoplay NAME: failed: <why>" and quits with 3.
    void Fail(std::string_view why);
    bool Ended() const { return _ended; }

    void Start() override;
    void Update() override;

private:
    engine::Routine Run();
    engine::Routine WatchScreen();
    engine::Routine FailWithShot(Violation violation, std::uint64_t frame);

    Options _options;
    Scenario _scenario;
    std::uint64_t _progressFrame = 0;  // set by Start and NoteProgress
    int _shotCount = 0;
    ScreenWatch _watch;
    std::vector<std::string> _brokenRules;  // with --autoplay-watch log: each rule once, in the order broken
    bool _ended = false;                    // set by Finish/Fail; later calls do nothing
};

// Puts a Bot on a node kept across scene loads and starts its scenario.
Bot& Start(engine::App& app, Options options);

}  // namespace Autoplay
