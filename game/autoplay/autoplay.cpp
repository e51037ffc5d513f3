/*
 * Turns command-line flags into Options, looks up the named scenario and runs it as a routine on a
 * Bot that lives through scene loads. Two routines run side by side after the bot starts: one
 * awaits the scenario, the other checks the screen at the end of each frame, while Update enforces
 * the frame limit and the progress budget. They end the run through Finish or Fail, and the shared
 * _ended flag lets only the first result count. Scenarios must be registered before the options
 * are parsed.
 */
#include "game/autoplay/autoplay.h"
#include "game/replay/replay.h"

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/bitmap.h"
#include "engine/render/gl_renderer.h"
#include "engine/ui/ui_rect.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <utility>

namespace Autoplay {
namespace {

// The map is made on the first call, so it exists whenever a scenario registers. It is sorted by
// name, which also sets the order of ScenarioNames.
std::map<std::string, Scenario, std::less<>>& Registry() {
    static std::map<std::string, Scenario, std::less<>> scenarios;  // filled once at start-up
    return scenarios;
}

std::string JoinNames() {
    std::string names;
    for (const auto& name : ScenarioNames()) {
        names += names.empty() ? name : ", " + name;
    }
    return names;
}

// The value after `flag` at `it`, erasing both from `rest`.
std::string TakeValue(std::vector<std::string>& rest, std::vector<std::string>::iterator it) {
    const std::string flag = *it;
    if (std::next(it) == rest.end()) {
        throw std::invalid_argument(fmt::format("{} needs a value", flag));
    }
    // Copied before the erase, which destroys or moves the strings. From "--autoplay Run --other"
    // this returns "Run" and leaves "--other".
    std::string value = *std::next(it);
    rest.erase(it, std::next(it, 2));
    return value;
}

}  // namespace

void RegisterScenario(std::string name, Scenario scenario) { Registry()[std::move(name)] = std::move(scenario); }

std::vector<std::string> ScenarioNames() {
    std::vector<std::string> names;
    for (const auto& [name, scenario] : Registry()) {
        names.push_back(name);
    }
    return names;
}

// Flags it does not know stay in `rest` in their order; when a flag is repeated, the last value
// wins.
std::optional<Options> TakeOptions(std::vector<std::string>& rest) {
    Options options;
    bool wanted = false;
    for (auto it = rest.begin(); it != rest.end();) {
        if (*it == "--autoplay") {
            options.scenario = TakeValue(rest, it);
            wanted = true;
        } else if (*it == "--autoplay-skill") {
            const std::string text = TakeValue(rest, it);
            try {
                std::size_t used = 0;
                options.skill = std::stof(text, &used);
                // stof stops at the first character it cannot use: "0.5x" gives used = 3 for a
                // size of 4 and is refused. The negated range test also refuses NaN, for which
                // both comparisons are false.
                if (used != text.size() || !(options.skill >= 0.0f && options.skill <= 1.0f)) {
                    throw std::invalid_argument(text);
                }
            } catch (const std::logic_error&) {
                // Both of stof's exceptions, for no number and for one out of range, are logic
                // errors, as is the throw above, so all three end in this one message.
                throw std::invalid_argument(fmt::format("--autoplay-skill takes a number from 0 to 1, not '{}'", text));
            }
        } else if (*it == "--autoplay-watch") {
            const std::string mode = TakeValue(rest, it);
            if (mode != "fail" && mode != "log") {
                throw std::invalid_argument(fmt::format("--autoplay-watch takes fail or log, not '{}'", mode.substr(0, 32)));
            }
            options.watchFails = mode == "fail";
        } else if (*it == "--autoplay-shots") {
            options.shotsDir = TakeValue(rest, it);
        } else {
            ++it;
            continue;
        }
        it = rest.begin();  // erasing moved everything; start over
    }
    if (!wanted) {
        // Skill and watch flags without a scenario are taken out and dropped; only the shots flag
        // insists on one.
        if (options.shotsDir) {
            throw std::invalid_argument("--autoplay-shots needs --autoplay SCENARIO");
        }
        return std::nullopt;
    }
    if (Registry().find(options.scenario) == Registry().end()) {
        throw std::invalid_argument(fmt::format("--autoplay: unknown scenario '{}' (known: {})", options.scenario, JoinNames()));
    }
    return options;
}

Bot::Bot(Options options, Scenario scenario) : _options(std::move(options)), _scenario(std::move(scenario)) {}

void Bot::Start() {
    // The budget counts from the bot's first frame, not from frame 0 of the app.
    _progressFrame = engine::Time::FrameCount();
    engine::log::Info("[Autoplay] {} starts (skill {:.2f})", _options.scenario, _options.skill);
    StartRoutine(Run());
    StartRoutine(WatchScreen());
}

void Bot::NoteProgress() { _progressFrame = engine::Time::FrameCount(); }

void Bot::Update() {
    if (_ended) {
        return;
    }
    const std::uint64_t frame = engine::Time::FrameCount();
    const std::uint64_t last = engine::App::Current().Options().frames;
    // A limit of 0 means none. This test comes before the budget, so a bot that reaches both on
    // the same frame finishes instead of failing.
    if (last > 0 && frame >= last) {
        Finish(fmt::format("stopped=frames frames={} seconds={:.1f}", frame, engine::Time::GameTime()));
    } else if (frame - _progressFrame > _options.frameBudget) {
        // The default budget is 60 * 60 * 20 = 72000 frames: with the last progress at frame 100,
        // the bot fails at frame 72101.
        Fail(fmt::format("no progress for {} frames", _options.frameBudget));
    }
}

engine::Routine Bot::WatchScreen() {
    for (;;) {
        co_await engine::Wait::EndOfFrame();
        if (_ended) {
            co_return;
        }
        std::optional<Violation> violation = _watch.Check();
        if (!violation) {
            continue;
        }
        if (_options.watchFails) {
            // The frame number is taken now, because FailWithShot lets frames pass before it
            // reports.
            engine::Routine fail = FailWithShot(std::move(*violation), engine::Time::FrameCount());
            co_await fail;
            co_return;
        }
        if (std::find(_brokenRules.begin(), _brokenRules.end(), violation->rule) == _brokenRules.end()) {
            engine::log::Warning("[Autoplay] player-eye check \"{}\" failed at frame {}: {}", violation->rule,
                                 engine::Time::FrameCount(), violation->detail);
            _brokenRules.push_back(violation->rule);
        }
    }
}

// The screenshot comes before Fail, which quits the app. If the scenario ends during these waits,
// its result stands and Fail does nothing.
engine::Routine Bot::FailWithShot(Violation violation, std::uint64_t frame) {
    // The next frame shows the same fault: it is the one captured.
    engine::Routine next = WaitFrames(1);
    co_await next;
    engine::Routine shot = ShotAs("violation-" + violation.rule);
    co_await shot;
    Fail(fmt::format("player-eye check \"{}\" failed at frame {}: {}", violation.rule, frame, violation.detail));
}

// An exception from a wait inside the scenario comes out of this co_await, so scenarios need no
// error handling of their own. One thrown after Finish changes nothing, as the run has already
// ended.
engine::Routine Bot::Run() {
    std::string error;
    try {
        co_await _scenario(*this);
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (!error.empty()) {
        Fail(error);
    } else if (!_ended) {
        Fail("the scenario ended without a result");
    }
}

// The condition is tested before the time, so one that already holds costs no frame and one that
// comes true late still counts. With a timeout of 10 from frame 100, it throws at frame 111.
engine::Routine Bot::WaitFor(std::function<bool()> done, std::string what, std::uint64_t timeoutFrames) {
    const std::uint64_t until = engine::Time::FrameCount() + timeoutFrames;
    while (!done()) {
        if (engine::Time::FrameCount() > until) {
            throw std::runtime_error(fmt::format("waited {} frames for {}", timeoutFrames, what));
        }
        co_await engine::Wait::NextFrame();
    }
}

engine::Routine Bot::WaitForScene(std::string name, std::uint64_t timeoutFrames) {
    // Made before it is awaited (g++ 12: see engine/core/routine.h).
    engine::Routine wait = WaitFor([name] { return !engine::Scenes::IsLoadPending() && engine::Scenes::Active().Name() == name; },
                                   fmt::format("the scene \"{}\"", name), timeoutFrames);
    co_await wait;
    co_await engine::Wait::NextFrame();
}

engine::Routine Bot::WaitFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
        co_await engine::Wait::NextFrame();
    }
}

// Press and release fall on separate frames, and the last wait gives the game a frame with the
// release before the caller goes on. A tap must be awaited to run to its end.
engine::Routine Bot::Tap(glm::vec2 pixels) {
    engine::Input::InjectPointerDown(pixels);
    co_await engine::Wait::NextFrame();
    engine::Input::InjectPointerUp(pixels);
    co_await engine::Wait::NextFrame();
}

engine::Routine Bot::TapNode(const engine::Node& node) {
    const auto* rect = node.GetComponent<engine::UiRect>();
    if (rect == nullptr || !node.ActiveInTree()) {
        throw std::runtime_error(fmt::format("\"{}\" is not an active UI element", node.Name()));
    }
    // Input pixels (top-left origin), not the corners' bottom-left ones: off the middle row the two differ.
    co_await Tap(rect->InputPixels());
}

engine::Routine Bot::TapPath(std::string path, std::uint64_t timeoutFrames) {
    // Capturing `path` by reference works because it lives in this routine's frame, which stays
    // alive while WaitFor is awaited.
    co_await WaitFor(
        [&path] {
            const engine::Node* node = engine::Scenes::FindNode(path);
            return node != nullptr && node->ActiveInTree();
        },
        fmt::format("\"{}\" to be on screen", path), timeoutFrames);
    co_await TapNode(*engine::Scenes::FindNode(path));
}

engine::Routine Bot::Shot(std::string name) {
    if (!_options.shotsDir) {
        co_return;  // no name is formatted: a bot's frames in the benchmarks stay free of allocations
    }
    // With no screenshot written yet, "start" becomes "01-start". ShotAs raises the count, so
    // files written through it directly also move the number on.
    engine::Routine shot = ShotAs(fmt::format("{:02}-{}", _shotCount + 1, name));
    co_await shot;
}

engine::Routine Bot::ShotAs(std::string file) {
    if (!_options.shotsDir) {
        co_return;
    }
    auto* renderer = engine::App::Current().GetSubsystem<engine::GlRenderer>();
    if (renderer == nullptr) {
        co_return;  // headless: nothing is drawn
    }
    // The request must come before the end of the frame and the picture be taken after it, so that
    // it shows the frame being drawn.
    renderer->RequestCapture();
    co_await engine::Wait::EndOfFrame();
    std::optional<engine::Bitmap> picture = renderer->TakeCapture();
    if (!picture) {
        throw std::runtime_error(fmt::format("no picture for the screenshot \"{}\"", file));
    }
    std::filesystem::create_directories(*_options.shotsDir);
    const auto path = *_options.shotsDir / (file + ".png");
    engine::WritePng(path, *picture);
    // Counted only once the file is written; a capture that throws leaves the number free.
    ++_shotCount;
    engine::log::Info("[Autoplay] screenshot {}", path.string());
}

void Bot::Finish(std::string_view keyValues) {
    if (_ended) {
        return;
    }
    _ended = true;
    std::string broken;
    for (const std::string& rule : _brokenRules) {
        // Broken rules a and b add " broken=a,b" to the result line; with none, nothing is added.
        broken += (broken.empty() ? " broken=" : ",") + rule;
    }
    // A string_view need not end in a zero byte, so its length is passed along with its data.
    std::printf("autoplay %s: %.*s skill=%.2f%s\n", _options.scenario.c_str(), static_cast<int>(keyValues.size()),
                keyValues.data(), _options.skill, broken.c_str());
    std::fflush(stdout);
    engine::App::Current().Quit(0);
}

void Bot::Fail(std::string_view why) {
    if (_ended) {
        return;
    }
    // Set before the rest, so a further Finish or Fail cannot report a second result.
    _ended = true;
    std::fprintf(stderr, "autoplay %s: failed: %.*s\n", _options.scenario.c_str(), static_cast<int>(why.size()), why.data());
    std::fflush(stderr);
    Replay::SaveOnFailure();  // next to the run's log: the data folder
    engine::App::Current().Quit(3);
}

Bot& Start(engine::App& /*app*/, Options options) {
    const auto it = Registry().find(options.scenario);
    if (it == Registry().end()) {
        throw std::invalid_argument(fmt::format("unknown autoplay scenario '{}'", options.scenario));
    }
    engine::Node& node = engine::Scenes::Active().CreateNode("Autoplay");
    engine::KeepAcrossLoads(node);
    // Copied, so the registry keeps its entry for a later Start.
    Scenario scenario = it->second;
    return node.AddComponent<Bot>(std::move(options), std::move(scenario));
}

}  // namespace Autoplay
