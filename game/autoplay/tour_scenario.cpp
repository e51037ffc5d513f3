/*
 * Walks the game's screens and popups from a table of steps, once in English and once in Spanish,
 * taking a picture of each step it reaches. PlayTour runs a row by opening it, waiting for its
 * `shown` test, letting it settle, taking the shot and leaving. Rows build on one another: where
 * one has no `leave`, the next starts from the screen it left open, so their order is part of the
 * script. The flag in gPass tells the rows whether this is the first pass, which has the splash
 * and may have the consent question. An error thrown inside a step ends the tour with the step's
 * name put in front.
 */
#include "game/autoplay/tour_scenario.h"

#include "game/replay/replay.h"
#include "game/autoplay/autoplay.h"
#include "game/autoplay/end_of_game_steps.h"
#include "game/autoplay/main_menu_steps.h"
#include "game/localisation/localization_manager.h"
#include "game/meta/character_select_screen.h"
#include "game/meta/character_unlock_screen.h"
#include "game/meta/egg_clock.h"
#include "game/meta/speed_up_popup.h"
#include "game/meta/user_eggs_manager.h"
#include "game/saves/player_data_links.h"
#include "game/saves/user_data_manager.h"
#include "game/ui/game_selector.h"
#include "game/ui/popups/ad_experience_popup.h"
#include "game/ui/popups/okay_popup.h"
#include "game/ui/popups/popups_controller.h"
#include "game/ui/popups/quit_popup.h"
#include "game/ui/popups/rate_us_popup.h"
#include "game/ui/popups/settings_popup.h"
#include "game/ui/popups/splash_popup.h"
#include "game/ui/screens_controller.h"
#include "platform/ads/rewarded_video_service.h"

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/storage/settings.h"
#include "engine/ui/button.h"

#include <fmt/format.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Autoplay {
namespace {

using UI::Popups::PopupsController;

// One row of the tour: how to get there (nothing: it comes by itself), what says it is on screen,
// how long to let it settle before the picture, and how to leave (nothing: the next row starts from
// it). A row whose `available` says no is skipped, as a screen that is not built yet.
struct Step {
    // Goes into the log, the error text and the picture's name, so it should be unique in the
    // table.
    std::string name;
    // Empty counts as yes. It is asked when the row's turn comes, after the rows before it have
    // run.
    std::function<bool()> available;
    std::function<engine::Routine(Bot&)> open;
    // Must be set, unlike the other functions: it is handed to WaitFor without a check. It may
    // throw to report something that must not happen during the wait.
    std::function<bool()> shown;
    // Frames between `shown` first holding and the picture.
    int settle = 0;
    std::function<engine::Routine(Bot&)> leave;
};

struct Pass {
    bool coldStart = true;  // the first language sees the splash and the consent question
};
// Global because the rows' functions capture nothing and are shared by both passes; PlayTour sets
// it before each pass.
Pass gPass;

constexpr int kPopupIn = 40;  // frames for a popup to scale in
constexpr int kScreenIn = 20;
constexpr int kSlot = 2;  // a new player's first free egg slot
const std::string kMain = "Canvas/Safe/Screens/MainScreen/";
// Built from kMain, so it must stay below it: objects at namespace scope in one file are
// initialised from top to bottom. With kSlot = 2 it ends in "EggsPanel/Slot2/".
const std::string kSlotPath = kMain + "EggsCard/EggsPanel/Slot" + std::to_string(kSlot) + "/";

// Null both when no popup is up and when the top one is of another type. The popup a player would
// deal with first is what counts, so one lying under another is not found.
template <typename T>
T* Top() {
    return dynamic_cast<T*>(PopupsController::Instance().TopPopup());
}

// Null when there is no screens controller yet, so a `shown` test can poll it while a scene is
// still coming up.
template <typename T>
T* Screen() {
    UI::ScreensController* screens = UI::ScreensController::Instance();
    return screens ? screens->CurrentScreenAs<T>() : nullptr;
}

bool OnScreen(EScreen type) {
    UI::ScreensController* screens = UI::ScreensController::Instance();
    return screens && screens->CurrentScreen() && screens->CurrentScreen()->Type() == type;
}

// Not signed in: the leaderboards button says there is no connection.
bool Offline() { return PlayerSavesResource::PlayerDataLinks::CurrentProvider() == LoginProvider::None; }

// Judged by whether videos can play, not by sign-in as Offline is. The "no-video" and
// "rewarded-video" rows ask it with opposite answers, so one of them takes the speed-up popup
// further and leads back to the main screen.
bool NoNetwork() { return !VideosCanPlay(); }

UI::GameSelectorController* Selector() {
    engine::Node* node = engine::Scenes::FindNode(kMain + "Games/GameSelector");
    return node ? node->GetComponent<UI::GameSelectorController>() : nullptr;
}

// False also when there is no selector or no selected card, so "not moving" alone does not prove
// that the carousel is there.
bool CarouselMoving() {
    UI::GameSelectorController* selector = Selector();
    return selector && selector->SelectedGameCard() && selector->SelectedGameCard()->IsMoving();
}

// Checks the selector and its card itself, since CarouselMoving answers false without them. It is
// the starting point for rows that tap the main screen: no popup in the way and the cards at rest.
bool MainScreenQuiet() {
    UI::GameSelectorController* selector = Selector();
    return OnScreen(EScreen::Main) && !PopupsController::Instance().TopPopup() && selector && selector->SelectedGameCard() &&
           !CarouselMoving();
}

// The slot's state is read from which view can be found under its path, such as
// "EggSlotInProgress" or "EggSlotReady".
bool SlotView(const char* view) { return engine::Scenes::FindNode(kSlotPath + view) != nullptr; }

// Routines are named before they are awaited (g++ 12: see engine/core/routine.h).
engine::Routine Tap(Bot& bot, std::string path) {
    // `path` comes by value and so lives in the coroutine's frame: rows pass a temporary built
    // from kMain and return the routine before it has run to its end.
    engine::Routine tap = bot.TapPath(std::move(path));
    co_await tap;
}

// Callers read the button off Top<...>() when the row's function is called, so that popup must be
// on top at that moment; the `shown` test waited for just before sees to it.
engine::Routine TapButton(Bot& bot, engine::Button* button, std::string what) {
    if (!button) throw std::runtime_error("no " + what + " button");
    engine::Routine tap = bot.TapNode(button->GetNode());
    co_await tap;
}

engine::Routine Escape(Bot& bot) {
    // The key gets three frames to take effect before the caller looks at the popups again.
    engine::Input::InjectKeyPress(engine::Key::Escape);
    engine::Routine wait = bot.WaitFrames(3);
    co_await wait;
}

// Escape, one popup at a time, until the main screen is left with none.
engine::Routine BackToMain(Bot& bot) {
    // Presses nothing when the main screen is already bare. That matters, as Escape there opens
    // the quit popup, which the "quit" row relies on. Up to five presses are tried: `presses` runs
    // from 0 to 4, and if something is still open at 5 it throws.
    for (int presses = 0; PopupsController::Instance().TopPopup() || !OnScreen(EScreen::Main); ++presses) {
        if (presses > 4) throw std::runtime_error("Escape did not lead back to the main screen");
        engine::Routine back = Escape(bot);
        co_await back;
    }
}

// Taps the neighbouring card and returns without waiting for the slide. The "-mid" row then
// catches the cards in motion, and the row after it waits for them to stop.
engine::Routine SlideCarousel(Bot& bot, bool left) {
    UI::GameSelectorController* selector = Selector();
    UI::GameCardView* card = selector ? (left ? selector->LeftCard() : selector->RightCard()) : nullptr;
    if (!card) throw std::runtime_error("no game card beside the middle one");
    engine::Routine tap = bot.TapNode(card->GetNode());
    co_await tap;
}

// The table is built once and used for both languages, so its functions look up popups, screens
// and flags when called and keep no pointers from the time of building.
std::vector<Step> TourSteps() {
    const auto always = [] { return true; };
    const auto back = [](Bot& bot) { return BackToMain(bot); };
    return {
        {"splash-clip",
         [] { return gPass.coldStart; },
         {},
         [] {
             // Find rather than Top: the splash counts even if another popup lies over it.
             auto* splash = PopupsController::Instance().Find<UI::Popups::SplashPopup>();
             return splash && splash->VideoPlaying();
         },
         20,
         {}},
        {"splash",
         [] { return gPass.coldStart; },
         {},
         [] {
             // The clip has ended and the splash is still nearly opaque; with a settle of 0 the
             // picture is taken before it fades further.
             auto* splash = PopupsController::Instance().Find<UI::Popups::SplashPopup>();
             return splash && !splash->VideoPlaying() && splash->Alpha() > 0.95f;
         },
         0,
         {}},
        {"consent",
         [] { return gPass.coldStart && engine::Settings::GetInt("adConsentAsked", 0) == 0; },
         {},
         [] {
             // Checked at each poll of the wait, so the two being up together is caught even if it
             // would not show in the picture.
             if (PopupsController::Instance().Find<UI::Popups::SplashPopup>() &&
                 PopupsController::Instance().Find<UI::Popups::AdExperiencePopup>()) {
                 throw std::runtime_error("the consent question came over the splash");
             }
             return Top<UI::Popups::AdExperiencePopup>() != nullptr;
         },
         kPopupIn,
         [](Bot& bot) { return TapButton(bot, Top<UI::Popups::AdExperiencePopup>()->DenyButton(), "deny"); }},
        {"main",
         always,
         {},
         [] {
             // After the first pass the question may come from the settings alone. This guards the
             // whole wait for the main screen, as it is tested before MainScreenQuiet.
             if (!gPass.coldStart && PopupsController::Instance().Find<UI::Popups::AdExperiencePopup>()) {
                 throw std::runtime_error("the consent question came by itself a second time");
             }
             return MainScreenQuiet();
         },
         kScreenIn,
         {}},
        {"carousel-left-mid", always, [](Bot& bot) { return SlideCarousel(bot, true); }, CarouselMoving, 1, {}},
        {"carousel-left", always, {}, MainScreenQuiet, 5, {}},
        {"carousel-right-mid", always, [](Bot& bot) { return SlideCarousel(bot, false); }, CarouselMoving, 1, {}},
        {"carousel-right", always, {}, MainScreenQuiet, 5, {}},
        {"settings",
         always,
         [](Bot& bot) { return Tap(bot, kMain + "Player/Settings"); },
         [] { return Top<UI::Popups::SettingsPopup>() != nullptr; },
         kPopupIn,
         {}},
        {"consent-from-settings", always,
         [](Bot& bot) { return TapButton(bot, Top<UI::Popups::SettingsPopup>()->AdsPrivacyButton(), "ads policy"); },
         [] { return Top<UI::Popups::AdExperiencePopup>() != nullptr; }, kPopupIn, back},
        {"characters", always, [](Bot& bot) { return Tap(bot, kMain + "Stage/Characters"); },
         [] { return Screen<CharacterSelectScreenController>() != nullptr; }, kScreenIn, back},
        {"no-internet", Offline, [](Bot& bot) { return Tap(bot, kMain + "Stage/Leaderboards"); },
         [] { return Top<UI::Popups::OkayPopup>() != nullptr; }, kPopupIn, back},
        {"leaderboards", [] { return !Offline() && UI::ScreensController::Instance()->HasScreen(EScreen::LeaderBoard); },
         [](Bot& bot) { return Tap(bot, kMain + "Stage/Leaderboards"); }, [] { return OnScreen(EScreen::LeaderBoard); },
         kScreenIn, back},
        // An egg: bought with coins the bot brings, then the speed-up offer.
        {"egg-hatching",
         always,
         [](Bot& bot) {
             // Grants the price just before the tap, so the purchase does not depend on what the
             // wallet holds; this happens again in the second pass.
             Replay::GrantCoins(UserEggsManager::GetEggPrice(kSlot));
             return Tap(bot, kSlotPath + "EggSlotBuy/Available/Buy");
         },
         [] { return SlotView("EggSlotInProgress"); },
         kScreenIn,
         {}},
        {"speed-up",
         always,
         [](Bot& bot) { return Tap(bot, kSlotPath + "EggSlotInProgress/SpeedUp"); },
         [] { return Top<SpeedUpPopup>() != nullptr; },
         kPopupIn,
         {}},
        // Without a network the video cannot play: the game says so.
        {"no-video", NoNetwork, [](Bot& bot) { return Tap(bot, "PopupsController/Popups/SpeedUpPopup/Window/Panel/Yes"); },
         [] { return Top<UI::Popups::OkayPopup>() != nullptr; }, kPopupIn, back},
        // Online the video plays to its end and the egg hatches sooner.
        {"rewarded-video", [] { return !NoNetwork(); },
         [](Bot& bot) { return Tap(bot, "PopupsController/Popups/SpeedUpPopup/Window/Panel/Yes"); },
         [] {
             // Without a service the answer is no, and the wait goes on instead of reading through
             // null.
             const auto* ads = platform::ads::RewardedVideoService::Instance();
             return ads && ads->IsShowing();
         },
         kPopupIn,
         [](Bot& bot) -> engine::Routine {
             using platform::ads::RewardedVideoService;
             // Three waits in a fixed order: the video runs to its end, the service stops showing
             // it, and then Escape is used on whatever popup is left. Going back earlier would
             // send Escape while the ad is still up.
             engine::Routine watched = EndOfGameSteps::WatchVideoToItsEnd(bot, 60 * 60);
             co_await watched;
             engine::Routine closed =
                 bot.WaitFor([] { return !RewardedVideoService::Instance()->IsShowing(); }, "the video closed", 60 * 5);
             co_await closed;
             engine::Routine main = BackToMain(bot);
             co_await main;
         }},
        // Past the hatching time; the panel sees it when the main screen shows again.
        {"egg-ready",
         always,
         [](Bot& bot) -> engine::Routine {
             engine::Routine closed = BackToMain(bot);
             co_await closed;
             // The full duration plus one second is past the end whether or not a video shortened
             // the hatching: an egg of 3600 seconds gets 3601.
             EggClock::AdvanceSeconds(UserEggsManager::GetEggOpeningData(kSlot).DurationInSeconds + 1);
             // Opening another screen and hiding it again two frames later makes the main screen
             // show anew without a tap.
             UI::ScreensController::Instance()->OpenScreen(EScreen::CharacterSelect);
             engine::Routine wait = bot.WaitFrames(2);
             co_await wait;
             UI::ScreensController::Instance()->HideCurrentScreen();
         },
         [] { return OnScreen(EScreen::Main) && SlotView("EggSlotReady"); },
         kScreenIn,
         {}},
        {"unlock",
         always,
         [](Bot& bot) { return Tap(bot, kSlotPath + "EggSlotReady/Collect"); },
         [] { return Screen<CharacterUnlockScreen>() && Screen<CharacterUnlockScreen>()->Revealed(); },
         kScreenIn,
         {}},
        // The rating prompt comes after the first legendary reveal; otherwise the bot asks for it.
        {"rate-us", always,
         [](Bot& bot) -> engine::Routine {
             // A second prompt is not asked for when the reveal has already brought one up.
             if (!Top<UI::Popups::RateUsPopup>()) CharacterUnlockScreen::ShowRateUsPrompt();
             engine::Routine wait = bot.WaitFrames(1);
             co_await wait;
         },
         [] { return Top<UI::Popups::RateUsPopup>() != nullptr; }, kPopupIn,
         [](Bot& bot) -> engine::Routine {
             // The prompt lies over the unlock screen, so it is answered first; then the screen's
             // own Close is tapped, and BackToMain clears what may still be open. The "quit" row
             // needs the bare main screen this ends on.
             engine::Routine no = TapButton(bot, Top<UI::Popups::RateUsPopup>()->NoButton(), "not now");
             co_await no;
             engine::Routine close = Tap(bot, "Canvas/Safe/Screens/CharacterUnlockScreen/Close");
             co_await close;
             engine::Routine main = BackToMain(bot);
             co_await main;
         }},
        {"quit", always, Escape, [] { return Top<UI::Popups::QuitPopup>() != nullptr; }, kPopupIn,
         [](Bot& bot) { return TapButton(bot, Top<UI::Popups::QuitPopup>()->NoButton(), "no"); }},
    };
}

// The Spanish pass starts the main scene again in Spanish (the settings have no language switch).
engine::Routine SwitchLanguage(Bot& bot, ELanguage language) {
    // Set before the load, so the new scene comes up in this language from the start.
    Localisation::LocalizationManager::SetLanguage(language);
    const std::string menu = "MainScene";
    engine::Scenes::Load(menu);
    engine::Routine wait = bot.WaitForScene(menu);
    co_await wait;
}

}  // namespace

engine::Routine PlayTour(Bot& bot) {
    struct Language {
        ELanguage id;
        const char* code;
    };
    const std::vector<Step> steps = TourSteps();
    int screens = 0;
    std::string codes;
    // Starts the run as a cold start, whatever an earlier run left in the global.
    gPass = {};
    for (const Language language : {Language{ELanguage::English, "en"}, Language{ELanguage::Spanish, "es"}}) {
        if (!gPass.coldStart) {
            engine::Routine change = SwitchLanguage(bot, language.id);
            co_await change;
        } else if (Localisation::LocalizationManager::SelectedLanguage() != language.id) {
            // The first pass changes the language in place. Loading the scene as SwitchLanguage
            // does would restart what the splash rows are about to picture.
            Localisation::LocalizationManager::SetLanguage(language.id);
        }
        // Starts again for each language and counts pictures, not rows, so skipped rows leave no
        // gap. With splash and consent shown in the first pass, the main screen is "en-04-main"
        // there and "es-01-main" in the second.
        int number = 0;
        for (const Step& step : steps) {
            const std::string what = fmt::format("{} {}", language.code, step.name);
            if (step.available && !step.available()) {
                engine::log::Info("[Autoplay] tour: {} skipped", what);
                continue;
            }
            try {
                if (step.open) {
                    engine::Routine open = step.open(bot);
                    co_await open;
                }
                // Waited for even when the row has no `open`, as such a row comes by itself or
                // follows from the one before.
                engine::Routine shown = bot.WaitFor(step.shown, what, 60 * 20);
                co_await shown;
                engine::Routine settle = bot.WaitFrames(step.settle);
                co_await settle;
                engine::Routine shot = bot.ShotAs(fmt::format("{}-{:02}-{}", language.code, ++number, step.name));
                co_await shot;
                // Unlike `number`, this runs on through both languages.
                ++screens;
                if (step.leave) {
                    engine::Routine leave = step.leave(bot);
                    co_await leave;
                }
            } catch (const std::exception& e) {
                // Puts the step in front of the cause, as in "step en carousel-left-mid: no game
                // card beside the middle one". Errors from opening, waiting and leaving all pass
                // through here.
                throw std::runtime_error(fmt::format("step {}: {}", what, e.what()));
            }
        }
        codes += codes.empty() ? language.code : fmt::format(",{}", language.code);
        // Cleared only after the whole first pass. From here on the splash and consent rows are
        // skipped, the "main" row rejects a consent popup, and the next language reloads the
        // scene.
        gPass.coldStart = false;
    }
    bot.Finish(fmt::format("shots={} screens={} lang={}", bot.ShotCount(), screens, codes));
}

}  // namespace Autoplay
