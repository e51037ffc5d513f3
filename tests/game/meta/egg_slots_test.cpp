// The egg slots: prices, purchases, hatching on the clock, collection, and damaged saves.
#include "meta_test_support.h"

#include "game/config/config_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ConfigData::ConfigManager;
using PlayerSavesResource::EggOpeningData;

// Each test records what the three events report in one list, so the order across the collection
// and the slots can be compared as well as the content. Tests plant values in saves before Start()
// when loading has to see them, then call the manager and read back both the list and the save.
class EggSlots : public MetaTest {
protected:
    std::int64_t SecondsAgo(std::int64_t seconds) const { return EggClock::UtcNowTicks() - seconds * EggClock::kTicksPerSecond; }
    // Declared ahead of the subscriptions because members are destroyed in reverse order: the
    // handlers write into this vector, so it has to outlive them.
    std::vector<std::string> events;
    // The state is written as its number, so "slot 0 1" means that slot 0 became BuyEgg.
    engine::Subscription onSlot = UserEggsManager::OnSlotChange().Add([this](int slot, EEggState s) {
        events.push_back("slot " + std::to_string(slot) + " " + std::to_string(static_cast<int>(s)));
    });
    engine::Subscription onUnlock = CharacterContainerManager::OnCharacterUnlock().Add(
        [this](const CharacterData& d) { events.push_back("unlock " + std::to_string(d.Id())); });
    engine::Subscription onLock = UserEggsManager::OnLockBuyNewCharacterEvent().Add([this] { events.push_back("lock"); });
};

TEST_F(EggSlots, NewPlayerCollectsACommonFirst) {
    // Ids follow the letters, so the commons are 1, 5 and 6. Character 1 is already owned, which
    // leaves 5 or 6 for the waiting Bronze egg; the roll between them is left open below.
    Start("CRRLCC");
    EXPECT_EQ(UserEggsManager::GetEggSlotState(0), EEggState::Ready);
    EXPECT_EQ(UserEggsManager::GetEggSlotState(1), EEggState::LockedSlotSoft);
    EXPECT_EQ(UserEggsManager::GetEggSlotState(2), EEggState::BuyEgg);
    EXPECT_EQ(UserEggsManager::GetEggSlotState(3), EEggState::BuyEgg);
    EXPECT_EQ(UserEggsManager::GetSlotUnlockPriceSoft(), ConfigManager::DefaultConfig().SoftSlotPrice);
    EXPECT_THROW(UserEggsManager::GetEggSlotState(4), std::out_of_range);

    UserEggsManager::Collect(0);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(events[0] == "unlock 5" || events[0] == "unlock 6") << events[0];
    EXPECT_EQ(events[1], "slot 0 1") << "the unlock comes before the slot change";
    EXPECT_EQ(saves->states[0], EEggState::BuyEgg);
}

TEST_F(EggSlots, OpeningTheLockedSlotTakesExactlyThePrice) {
    Start("CCCC");
    const int price = UserEggsManager::GetSlotUnlockPriceSoft();
    // One coin short is the edge case: the slot must stay locked and the coins untouched. With
    // exactly the price, the balance ends at 0.
    Coins(price - 1);
    UserEggsManager::OpenSoftSlot(1);
    EXPECT_EQ(UserEggsManager::GetEggSlotState(1), EEggState::LockedSlotSoft);
    EXPECT_EQ(Coins(), price - 1);
    Coins(price);
    UserEggsManager::OpenSoftSlot(1);
    EXPECT_EQ(UserEggsManager::GetEggSlotState(1), EEggState::BuyEgg);
    EXPECT_EQ(Coins(), 0);
    UserEggsManager::OpenSoftSlot(2);  // not locked: nothing
    // Three calls leave one event, so a refused or pointless opening must stay silent.
    EXPECT_EQ(events, (std::vector<std::string>{"slot 1 1"}));
}

TEST_F(EggSlots, EachSlotHasItsOwnPrice) {
    Start("CCCC");
    // The counts differ by slot, so a price taken from a neighbour's count or from a shared total
    // would show up. They are set after Start(), so the price has to follow the save's present
    // count rather than one read at loading.
    saves->bought = {3, 0, 0, 1};
    auto& table = ConfigManager::EggPriceConfig();
    EXPECT_EQ(UserEggsManager::GetEggPrice(2), table.GetPrice(0));
    EXPECT_EQ(UserEggsManager::GetEggPrice(0), table.GetPrice(3));
    EXPECT_EQ(UserEggsManager::GetEggPrice(3), table.GetPrice(1));
}

TEST_F(EggSlots, BuyingHatchesOnTheClockAndADoublePressChargesOnce) {
    Start("CCRL");
    Coins(100000);
    // Read before buying, because the purchase raises this slot's count to 1 and the next price is
    // looked up with that count.
    const int price = UserEggsManager::GetEggPrice(2);
    UserEggsManager::BuyEgg(2);
    // The slot is already hatching at the second press, so coins, count and events must all stay
    // as the first press left them.
    UserEggsManager::BuyEgg(2);
    EXPECT_EQ(Coins(), 100000 - price);
    EXPECT_EQ(saves->bought[2], 1);
    EXPECT_EQ(events, (std::vector<std::string>{"slot 2 2"}));
    const EggOpeningData egg = saves->Record(2);
    EXPECT_NE(egg.EggRarity, EEggRarity::None);
    EXPECT_EQ(egg.DurationInSeconds, ConfigManager::EggUnlockConfig().Get(egg.EggRarity));
    EXPECT_EQ(egg.SkippedTimeInSeconds, 0);
    EXPECT_FALSE(UserEggsManager::IsHatched(egg, EggClock::UtcNowTicks()));
    // Closed for longer than the hatching time: ready on the next look.
    EXPECT_TRUE(
        UserEggsManager::IsHatched(egg, EggClock::UtcNowTicks() + (egg.DurationInSeconds + 1) * EggClock::kTicksPerSecond));
}

// An egg hatches in its rarity's time: a roster with one rarity left to win can only roll that one.
TEST_F(EggSlots, EachRarityHatchesInItsOwnTime) {
    // Character 1 is owned from the start, so the second letter alone decides the egg: "CR" leaves
    // one rare to win, hence Silver and 16 * 3600 = 57600 seconds.
    struct Case {
        const char* roster;
        EEggRarity rarity;
        std::int32_t hours;
    };
    for (const Case c :
         {Case{"CC", EEggRarity::Bronze, 8}, Case{"CR", EEggRarity::Silver, 16}, Case{"CL", EEggRarity::Gold, 24}}) {
        SCOPED_TRACE(c.roster);
        // The rounds share one fixture. Without this reset, slot 2 would still hold the previous
        // round's egg and BuyEgg would do nothing.
        saves->states = {EEggState::BuyEgg, EEggState::BuyEgg, EEggState::BuyEgg, EEggState::BuyEgg};
        Start(c.roster);
        Coins(100000);
        UserEggsManager::BuyEgg(2);
        const EggOpeningData egg = saves->Record(2);
        EXPECT_EQ(egg.EggRarity, c.rarity);
        EXPECT_EQ(egg.DurationInSeconds, c.hours * 3600);
        // The time is passed in, so no waiting is needed and both sides of the limit can be
        // checked. For Bronze the egg is unhatched at 28799 seconds and hatched at exactly 28800.
        EXPECT_FALSE(UserEggsManager::IsHatched(egg, egg.StartTimeInTicks + (c.hours * 3600 - 1) * EggClock::kTicksPerSecond));
        EXPECT_TRUE(UserEggsManager::IsHatched(egg, egg.StartTimeInTicks + c.hours * 3600 * EggClock::kTicksPerSecond));
    }
}

TEST_F(EggSlots, TheThirdEggForThreeCharactersLocksBuying) {
    // The default save has a waiting egg in slot 0 and a lock on slot 1, and the loop below buys
    // in both.
    saves->states = {EEggState::BuyEgg, EEggState::BuyEgg, EEggState::BuyEgg, EEggState::BuyEgg};
    Start("CCRL");  // 1 owned, 3 to win
    Coins(1000000);
    for (int slot : {0, 1}) {
        UserEggsManager::BuyEgg(slot);
    }
    // Eggs not yet collected count against the characters left: two eggs for three characters
    // leave room for one more, and the third uses it up.
    EXPECT_TRUE(UserEggsManager::IsNewEggIsAvailable());
    UserEggsManager::BuyEgg(2);
    EXPECT_FALSE(UserEggsManager::IsNewEggIsAvailable());
    // The lock is reported last, after the slot change of the purchase that caused it.
    EXPECT_EQ(events.back(), "lock");
    const int coins = Coins();
    UserEggsManager::BuyEgg(3);
    EXPECT_EQ(Coins(), coins) << "no egg without a character to win, and no charge for it";
    EXPECT_EQ(UserEggsManager::GetEggSlotState(3), EEggState::BuyEgg);
}

TEST_F(EggSlots, SpeedUpTakesAnHourOff) {
    saves->states[2] = EEggState::InProgress;
    // Started 28800 - 7200 = 21600 seconds ago, so two of the eight hours are left.
    saves->records[2] = EggOpeningData(EEggRarity::Bronze, SecondsAgo(28800 - 7200), 28800, 0).ToString();
    Start("CC");
    const EggOpeningData sped = UserEggsManager::SpeedUpProgress(2);
    EXPECT_EQ(sped.SkippedTimeInSeconds, 3600);
    EXPECT_EQ(saves->Record(2), sped) << "saved";
    // Elapsed time includes the skipped part: 21600 + 3600 = 25200, which leaves 28800 - 25200 =
    // 3600. The tolerance covers the real seconds that pass while the test runs.
    const double left = sped.DurationInSeconds - UserEggsManager::ElapsedSeconds(sped, EggClock::UtcNowTicks());
    EXPECT_NEAR(left, 3600.0, 2.0);
    EXPECT_TRUE(events.empty()) << "no slot change";
}

TEST_F(EggSlots, DamagedSavesAreMadeWhole) {
    // Two kinds of damage at once: the state list is two entries short, and slot 0 is hatching
    // with a record that does not parse. The missing slots become BuyEgg, and the egg counts as
    // hatched so that the slot cannot stay stuck.
    saves->states = {EEggState::InProgress, EEggState::LockedSlotSoft};
    saves->records = {"", "", "", ""};
    Start("CC");
    for (int slot = 0; slot < UserEggsManager::kSlotCount; ++slot) {
        EXPECT_NO_THROW(UserEggsManager::GetEggSlotState(slot));
    }
    EXPECT_EQ(UserEggsManager::GetEggSlotState(2), EEggState::BuyEgg);
    EXPECT_TRUE(UserEggsManager::IsHatched(UserEggsManager::GetEggOpeningData(0), EggClock::UtcNowTicks()))
        << "an unreadable hatching time is ready now";
}

TEST_F(EggSlots, AClockMovedBackKeepsTheProgressMade) {
    saves->states[2] = EEggState::InProgress;
    saves->records[2] = EggOpeningData(EEggRarity::Bronze, SecondsAgo(600), 3600, 0).ToString();
    Start("CC");                        // sees the clock now
    // The start time now lies ahead of the clock: plain subtraction would give 600 - 7200 = -6600
    // seconds. The next Initialise() has to make up for the jump so that the 600 seconds already
    // earned remain.
    EggClock::SetOffsetSeconds(-7200);  // two hours back, before the purchase
    UserEggsManager::Initialise();      // the next start
    const double elapsed = UserEggsManager::ElapsedSeconds(saves->Record(2), EggClock::UtcNowTicks());
    EXPECT_NEAR(elapsed, 600.0, 2.0);
}

}  // namespace
