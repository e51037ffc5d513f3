#include "game/autoplay/main_menu_steps.h"

#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_rect.h"
#include "game/autoplay/autoplay.h"
#include "game/startup/connection_worker.h"
#include "game/ui/game_selector.h"
#include "game/ui/popups/ad_experience_popup.h"
#include "game/ui/popups/popups_controller.h"
#include "game/ui/popups/splash_popup.h"

#include <functional>
#include <stdexcept>
#include <string>

namespace Autoplay {
namespace {

constexpr const char* kSelectorPath = "Canvas/Safe/Screens/MainScreen/Games/GameSelector";

UI::GameSelectorController* FindSelector() {
    engine::Node* node = engine::Scenes::FindNode(kSelectorPath);
    return node ? node->GetComponent<UI::GameSelectorController>() : nullptr;
}

UI::GameSelectorController& Selector() {
    UI::GameSelectorController* selector = FindSelector();
    if (!selector) throw std::runtime_error("no game carousel on the main screen");
    return *selector;
}

UI::Popups::AdExperiencePopup* Consent() {
    return dynamic_cast<UI::Popups::AdExperiencePopup*>(UI::Popups::PopupsController::Instance().TopPopup());
}

// A player taps a card where it stands still: a landscape screen arranges itself over its first
// frames, and a press lands on what the last frame drew.
engine::Routine WaitStill(Bot& bot, std::function<const engine::Node*()> card) {
    glm::vec2 was(-1.0f);
    for (int frame = 0, still = 0; still < 10; ++frame) {
        if (frame > 60 * 5) throw std::runtime_error("a game card never stood still");
        const auto* rect = card()->GetComponent<engine::UiRect>();
        const glm::vec2 at = rect != nullptr ? rect->InputPixels() : glm::vec2(-1.0f);
        still = at == was ? still + 1 : 0;
        was = at;
        engine::Routine next = bot.WaitFrames(1);
        co_await next;
    }
}

}  // namespace

bool VideosCanPlay() {
    const ConnectionWorker* connection = ConnectionWorker::Instance();
    return connection != nullptr && connection->IsInternetReachable();
}

engine::Routine AnswerConsentIfAsked(Bot& bot) {
    const std::string what = "the splash's end";
    engine::Routine splash = bot.WaitFor(
        [] { return UI::Popups::PopupsController::Instance().Find<UI::Popups::SplashPopup>() == nullptr; }, what, 60 * 30);
    co_await splash;
    // A later start asks nothing, so the question gets a moment only.
    for (int frame = 0; frame < 90 && !Consent(); ++frame) {
        engine::Routine wait = bot.WaitFrames(1);
        co_await wait;
    }
    if (!Consent()) co_return;
    engine::Routine popIn = bot.WaitFrames(40);
    co_await popIn;
    engine::Routine deny = bot.TapNode(Consent()->DenyButton()->GetNode());
    co_await deny;
    engine::Routine gone = bot.WaitFrames(20);
    co_await gone;
}

// Names go in as named strings and routines are made before they are awaited (g++ 12: see engine/core/routine.h).
engine::Routine StartFromMainScreen(Bot& bot, EMiniGame game) {
    const std::string menu = "MainScene";
    const std::string scene(ToString(game));
    engine::Routine toMenu = bot.WaitForScene(menu, 60 * 60);
    co_await toMenu;
    const std::function<bool()> ready = [] {
        UI::GameSelectorController* selector = FindSelector();
        return selector && selector->SelectedGameCard();
    };
    const std::string what = "the game carousel";
    engine::Routine carousel = bot.WaitFor(ready, what, 60 * 10);
    co_await carousel;
    const std::string menuShot = "main-screen";
    engine::Routine shot = bot.Shot(menuShot);
    co_await shot;
    // The ring holds every game, so turning right reaches any card within a full turn.
    for (int turns = 0; Selector().SelectedGameCard()->GameId() != game; ++turns) {
        if (turns > 8) throw std::runtime_error("no card for " + scene + " in the game carousel");
        engine::Routine steady = WaitStill(bot, [] { return &Selector().RightCard()->GetNode(); });
        co_await steady;
        engine::Routine tap = bot.TapNode(Selector().RightCard()->GetNode());
        co_await tap;
        if (turns == 0) {
            const std::string slideShot = "carousel-turning";
            engine::Routine mid = bot.Shot(slideShot);
            co_await mid;
        }
        engine::Routine settle = bot.WaitFrames(20);  // the slide takes 0.2 s; taps mid-slide are ignored
        co_await settle;
    }
    engine::Routine settled = WaitStill(bot, [] { return &Selector().SelectedGameCard()->GetNode(); });
    co_await settled;
    engine::Routine play = bot.TapNode(Selector().SelectedGameCard()->GetNode());
    co_await play;
    engine::Routine toGame = bot.WaitForScene(scene);
    co_await toGame;
}

}  // namespace Autoplay
