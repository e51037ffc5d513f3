#include "game/autoplay/eggs_scenario.h"

#include "game/autoplay/autoplay.h"
#include "game/autoplay/end_of_game_steps.h"
#include "game/autoplay/main_menu_steps.h"
#include "game/meta/character_container_manager.h"
#include "game/meta/character_select_screen.h"
#include "game/meta/character_unlock_screen.h"
#include "game/meta/egg_clock.h"
#include "game/meta/user_eggs_manager.h"
#include "game/replay/replay.h"
#include "game/saves/player_data.h"
#include "game/saves/user_data_manager.h"
#include "game/ui/screens_controller.h"

#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "platform/ads/rewarded_video_service.h"

#include <fmt/format.h>

#include <string>

namespace Autoplay {
namespace {

using PlayerSavesResource::PlayerData;
using PlayerSavesResource::UserDataManager;

constexpr int kSlot = 2;     // a new player's first free slot
constexpr int kChange = 37;  // coins beyond the price
const std::string kScreens = "Canvas/Safe/Screens/";
const std::string kSlotPath = kScreens + "MainScreen/EggsCard/EggsPanel/Slot" + std::to_string(kSlot) + "/";

constexpr const char* kSpeedUpYes = "PopupsController/Popups/SpeedUpPopup/Window/Panel/Yes";
constexpr const char* kNoVideoOk = "PopupsController/Popups/OkayPopup/Window/Panel/Ok";
constexpr const char* kRateUs = "PopupsController/Popups/RateUsPopup";
constexpr const char* kRateUsLater = "PopupsController/Popups/RateUsPopup/Window/Panel/No";

EEggState State() { return UserEggsManager::GetEggSlotState(kSlot); }

bool ViewIs(const char* view) { return engine::Scenes::FindNode(kSlotPath + view) != nullptr; }

template <typename T>
T* Current() {
    auto* screens = UI::ScreensController::Instance();
    return screens ? screens->CurrentScreenAs<T>() : nullptr;
}

// Taps the main screen's characters button and waits for the selection screen to settle.
engine::Routine OpenSelection(Bot& bot) {
    const engine::Routine tap = bot.TapPath(kScreens + "MainScreen/Stage/Characters");
    co_await tap;
    const engine::Routine shown =
        bot.WaitFor([] { return Current<CharacterSelectScreenController>() != nullptr; }, "the selection screen", 60 * 5);
    co_await shown;
    const engine::Routine settle = bot.WaitFrames(20);
    co_await settle;
}

}  // namespace

engine::Routine PlayEggs(Bot& bot) {
    // Each step is a named routine before it is awaited: the compiler mishandles awaited temporaries.
    const engine::Routine scene = bot.WaitForScene("MainScene");
    co_await scene;
    const engine::Routine consent = AnswerConsentIfAsked(bot);
    co_await consent;
    const engine::Routine settle = bot.WaitFrames(30);  // the icons are drawn and the panel has its views
    co_await settle;
    const engine::Routine shotNew = bot.Shot("panel-new-player");
    co_await shotNew;

    // The bot brings the egg's price and some change itself, as the developer buttons would: a fresh
    // player has none. The change is what must be left, in the wallet and in the saved record.
    const int price = UserEggsManager::GetEggPrice(kSlot);
    Replay::GrantCoins(price + kChange);
    const engine::Routine buy = bot.TapPath(kSlotPath + "EggSlotBuy/Available/Buy");
    co_await buy;
    const engine::Routine flying = bot.WaitFrames(12);
    co_await flying;
    const engine::Routine shotBird = bot.Shot("bird-delivers");
    co_await shotBird;
    const engine::Routine delivered = bot.WaitFor([] { return ViewIs("EggSlotInProgress"); }, "the hatching view", 60 * 5);
    co_await delivered;
    const engine::Routine ticking = bot.WaitFrames(10);
    co_await ticking;
    const engine::Routine shotHatching = bot.Shot("panel-hatching");
    co_await shotHatching;
    if (UserDataManager::CurrencyCount() != kChange) {
        bot.Fail(fmt::format("an egg priced {} left {} of {} coins", price, UserDataManager::CurrencyCount(), price + kChange));
        co_return;
    }

    // Asks for the speed-up. Without a network the video cannot play: the game says so and takes
    // no time off. With one, the video plays to its end and takes its time off.
    const engine::Routine speedUp = bot.TapPath(kSlotPath + "EggSlotInProgress/SpeedUp");
    co_await speedUp;
    const engine::Routine offer = bot.WaitFrames(20);
    co_await offer;
    const engine::Routine shotOffer = bot.Shot("speed-up-popup");
    co_await shotOffer;
    const bool network = VideosCanPlay();
    const engine::Routine yes = bot.TapPath(kSpeedUpYes);
    co_await yes;
    if (network) {
        using platform::ads::RewardedVideoService;
        const engine::Routine playing =
            bot.WaitFor([] { return RewardedVideoService::Instance() && RewardedVideoService::Instance()->IsShowing(); },
                        "the video", 60 * 10);
        co_await playing;
        const engine::Routine watched = EndOfGameSteps::WatchVideoToItsEnd(bot, 60 * 60);
        co_await watched;
    } else {
        const engine::Routine told =
            bot.WaitFor([] { return engine::Scenes::FindNode(kNoVideoOk) != nullptr; }, "the no-video message", 60 * 5);
        co_await told;
        const engine::Routine popIn = bot.WaitFrames(30);  // the popup scales in
        co_await popIn;
        const engine::Routine noVideo = bot.TapPath(kNoVideoOk);
        co_await noVideo;
    }
    const engine::Routine popupsGone = bot.WaitFor(
        [] {
            return engine::Scenes::FindNode("PopupsController/Popups/OkayPopup") == nullptr &&
                   engine::Scenes::FindNode("PopupsController/Popups/SpeedUpPopup") == nullptr &&
                   !(platform::ads::RewardedVideoService::Instance() &&
                     platform::ads::RewardedVideoService::Instance()->IsShowing());
        },
        "the popups to close", 60 * 5);
    co_await popupsGone;
    const int skipped = UserEggsManager::GetEggOpeningData(kSlot).SkippedTimeInSeconds;
    if (!network && skipped != 0) {
        bot.Fail(fmt::format("a video that did not play took {} s off", skipped));
        co_return;
    }
    if (network && skipped <= 0) {
        bot.Fail("a video watched to its end took no time off");
        co_return;
    }

    // The egg clock moves past the hatching time; the panel sees it when the main screen is shown
    // again, as after a long time away.
    const auto egg = UserEggsManager::GetEggOpeningData(kSlot);
    EggClock::AdvanceSeconds(egg.DurationInSeconds + 1);
    const engine::Routine openGrid = OpenSelection(bot);
    co_await openGrid;
    const engine::Routine shotGrid = bot.Shot("select-grid");
    co_await shotGrid;
    const engine::Routine back = bot.TapPath(kScreens + "CharacterSelectScreen/Back");
    co_await back;
    const engine::Routine hatched =
        bot.WaitFor([] { return State() == EEggState::Ready && ViewIs("EggSlotReady"); }, "the egg to hatch", 60 * 5);
    co_await hatched;
    const engine::Routine readySettle = bot.WaitFrames(5);
    co_await readySettle;
    const engine::Routine shotReady = bot.Shot("panel-ready");
    co_await shotReady;

    const int ownedBefore = CharacterContainerManager::GetOpenedCharacterCount(ECharacterRarity::None);
    const engine::Routine collect = bot.TapPath(kSlotPath + "EggSlotReady/Collect");
    co_await collect;
    const engine::Routine unlockShown =
        bot.WaitFor([] { return Current<CharacterUnlockScreen>() != nullptr; }, "the unlock screen", 60 * 5);
    co_await unlockShown;
    const engine::Routine cracked = bot.WaitFor([] { return EggAnimation::Loops() >= 2; }, "the egg to crack", 60 * 10);
    co_await cracked;
    const engine::Routine crackSettle = bot.WaitFrames(8);
    co_await crackSettle;
    const engine::Routine shotCrack = bot.Shot("unlock-crack");
    co_await shotCrack;
    const engine::Routine revealed = bot.WaitFor(
        [] { return Current<CharacterUnlockScreen>() && Current<CharacterUnlockScreen>()->Revealed(); }, "the reveal", 60 * 10);
    co_await revealed;
    const engine::Routine revealSettle = bot.WaitFrames(20);
    co_await revealSettle;
    const engine::Routine shotReveal = bot.Shot("unlock-reveal");
    co_await shotReveal;
    if (CharacterContainerManager::GetOpenedCharacterCount(ECharacterRarity::None) != ownedBefore + 1) {
        bot.Fail("collecting the egg opened no character");
        co_return;
    }
    // The new character is the one owned besides the starter.
    int newest = -1;
    for (const auto& data : CharacterContainerManager::GetListOfAllCharactersData()) {
        if (CharacterContainerManager::IsCharacterOpened(data->Id()) && data->Id() != 1) {
            newest = data->Id();
        }
    }
    if (newest == -1) {
        bot.Fail("no new character owned");
        co_return;
    }

    // The first legendary reveal asks for a rating once the unlock screen is left; the prompt covers
    // the main screen until the player answers it, so the bot says "Later" as a player would.
    const bool ratingAsked = !PlayerData::WasRateUsPopupShown() &&
                             CharacterContainerManager::GetCharacterData(newest).Rarity() == ECharacterRarity::Legendary;
    const engine::Routine close = bot.TapPath(kScreens + "CharacterUnlockScreen/Close");
    co_await close;
    if (ratingAsked) {
        const engine::Routine prompt =
            bot.WaitFor([] { return engine::Scenes::FindNode(kRateUsLater) != nullptr; }, "the rating prompt", 60 * 5);
        co_await prompt;
        const engine::Routine promptIn = bot.WaitFrames(30);  // the popup scales in
        co_await promptIn;
        const engine::Routine shotRate = bot.Shot("rate-us");
        co_await shotRate;
        const engine::Routine later = bot.TapPath(kRateUsLater);
        co_await later;
        const engine::Routine promptGone =
            bot.WaitFor([] { return engine::Scenes::FindNode(kRateUs) == nullptr; }, "the rating prompt to close", 60 * 5);
        co_await promptGone;
    }

    // Pick the new character in the grid and select it.
    const engine::Routine reopenGrid = OpenSelection(bot);
    co_await reopenGrid;
    CharacterSelectFrame* cell = Current<CharacterSelectScreenController>()->Selector().FrameOf(newest);
    if (!cell) {
        bot.Fail(fmt::format("no cell for character {}", newest));
        co_return;
    }
    const engine::Routine tapCell = bot.TapNode(cell->GetNode());
    co_await tapCell;
    const engine::Routine previewSettle = bot.WaitFrames(20);
    co_await previewSettle;
    const engine::Routine shotPreview = bot.Shot("select-new");
    co_await shotPreview;
    const engine::Routine select = bot.TapPath(kScreens + "CharacterSelectScreen/Select");
    co_await select;
    const engine::Routine selected =
        bot.WaitFor([newest] { return UserDataManager::UserSelectedCharacterId() == newest; }, "the selection", 60 * 3);
    co_await selected;
    const engine::Routine mainSettle = bot.WaitFrames(20);
    co_await mainSettle;
    const engine::Routine shotMain = bot.Shot("main-selected");
    co_await shotMain;
    const auto& data = CharacterContainerManager::GetCharacterData(newest);
    bot.Finish(fmt::format(
        "character={} name={} rarity={} owned={} spent={} video={} coins=+{} saved=UserProgression.SelectedCharacter:{}", newest,
        data.Name(), ToString(data.Rarity()), CharacterContainerManager::GetOpenedCharacterCount(ECharacterRarity::None), price,
        network, UserDataManager::CurrencyCount(), newest));
}

}  // namespace Autoplay
