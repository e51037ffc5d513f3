// Phrase tables, the language switch, formatted phrases and the phrase-bound label.

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/storage/paths.h"
#include "engine/storage/settings.h"
#include "engine/ui/label.h"
#include "game/localisation/locale_service.h"
#include "game/localisation/localised_name_data.h"
#include "game/localisation/localization_component.h"
#include "game/localisation/localization_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace Localisation {
namespace {

using engine::log::Level;

// The shipped tables, from the repository's assets folder. The selected language is the App's, so
// each test starts with none.
class LocalisationTest : public ::testing::Test {
protected:
    // The test framework builds a new fixture for each test, so each one gets its own App.
    engine::App app{engine::AppOptions{.headless = true}};
    // The override is static state that outlives the fixture, so TearDown has to clear it or later
    // tests in the same process would read from this folder.
    void SetUp() override { engine::Paths::SetAssetsDirOverride(std::filesystem::path(PT_SOURCE_DIR) / "assets"); }
    void TearDown() override { engine::Paths::SetAssetsDirOverride(std::nullopt); }
    // Declared after the App, so it starts capturing once the App exists and ends before the App
    // is destroyed.
    engine::log::Capture log;
};

// A private assets folder holding one small English table, to show what a table lacks or gets wrong.
class SmallTableTest : public LocalisationTest {
protected:
    // Leaves out the base SetUp because it installs its own folder as the override; the base
    // TearDown still clears it.
    void SetUp() override {
        std::random_device rd;
        // Two random numbers in the name keep test processes that run at the same time out of each
        // other's folders.
        _dir = std::filesystem::temp_directory_path() / ("pt-phrases-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(_dir / "LocalisationData");
        // The stream is a temporary, so the file is closed and complete at the end of this
        // statement. The entries are chosen for the tests below: one placeholder, an unclosed
        // brace, two placeholders, and number 2 given twice.
        std::ofstream(_dir / "LocalisationData" / "EnglishPhraseData.json") << R"({
            "_language": 1,
            "_phrasesList": [
                {"Phrase": 37, "Text": "Hatch {0} sooner"},
                {"Phrase": 1, "Text": "Tap {0"},
                {"Phrase": 13, "Text": "{0} and {1}"},
                {"Phrase": 2, "Text": "Purchase"},
                {"Phrase": 2, "Text": "Buy"}
            ],
            "_rarityList": [{"Rarity": 1, "Text": "Common"}]
        })";
        engine::Paths::SetAssetsDirOverride(_dir);
    }
    void TearDown() override {
        // The override goes first, so the assets path never points at a deleted folder.
        LocalisationTest::TearDown();
        std::error_code ec;
        // The overload with an error code does not throw, so a folder that can't be removed
        // doesn't fail the test.
        std::filesystem::remove_all(_dir, ec);
    }
    std::filesystem::path _dir;
};

TEST_F(LocalisationTest, EveryPhraseAndRarityHasTextInBothLanguages) {
    for (const ELanguage language : {ELanguage::English, ELanguage::Spanish}) {
        // Loads the table directly, so the selected language stays as it was.
        const auto table = PhraseTable::Load(language);
        ASSERT_NE(table, nullptr) << ToString(language);
        EXPECT_EQ(table->Language(), language);
        // Walks the table of names, so a phrase added there without a text in both languages fails
        // here.
        for (const PhraseName& entry : kPhraseNames) {
            // None is listed among the names but stands for no phrase, so no text is expected for
            // it.
            if (entry.phrase == EPhrase::None) continue;
            EXPECT_TRUE(table->HasPhrase(entry.phrase)) << ToString(language) << " lacks " << entry.name;
            // Checked apart from the presence above, because an entry can exist and still hold an
            // empty text.
            EXPECT_FALSE(table->GetPhraseText(entry.phrase).empty()) << ToString(language) << " " << entry.name;
        }
        for (const ECharacterRarity rarity : {ECharacterRarity::Common, ECharacterRarity::Rare, ECharacterRarity::Legendary}) {
            EXPECT_TRUE(table->HasRarity(rarity)) << ToString(language) << " lacks " << ToString(rarity);
        }
    }
    EXPECT_EQ(log.Count("", Level::Error), 0U);
}

TEST_F(LocalisationTest, NothingLoadedYetGivesTheReplacementTexts) {
    EXPECT_EQ(LocalizationManager::SelectedLanguage(), ELanguage::None);
    EXPECT_EQ(LocalizationManager::GetPhrase(EPhrase::Buy), "No Seted Text");
    // The replacement text has no placeholder, so formatting it with an argument gives it back
    // unchanged.
    EXPECT_EQ(LocalizationManager::GetFormattedPhrase(EPhrase::SpeedUpBody, "1h"), "No Seted Text");
    EXPECT_EQ(LocalizationManager::GetRarity(ECharacterRarity::Rare), "No Seted Rarity");
    // Only the plain lookup of Buy matches; the formatted lookup above asked for a different
    // phrase.
    EXPECT_EQ(log.Count("No seted text for phrase Buy in language None", Level::Error), 1U);
}

TEST_F(LocalisationTest, SwitchingLanguageRaisesOnceAndShowsItsTexts) {
    int raised = 0;
    const engine::Subscription sub = LocalizationManager::OnLanguageChange().Add([&] { ++raised; });

    LocalizationManager::SetLanguage(ELanguage::Spanish);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(LocalizationManager::SelectedLanguage(), ELanguage::Spanish);
    EXPECT_EQ(LocalizationManager::GetPhrase(EPhrase::Ready), "¡Listo!");
    EXPECT_EQ(LocalizationManager::GetRarity(ECharacterRarity::Legendary), "Legendario");

    // Selecting the current language must not raise the event, or listeners would refresh for
    // nothing. The count therefore stays at 1 here and reaches 2 only with the switch to English.
    LocalizationManager::SetLanguage(ELanguage::Spanish);
    EXPECT_EQ(raised, 1) << "the same language again raises nothing";

    LocalizationManager::SetLanguage(ELanguage::English);
    EXPECT_EQ(raised, 2);
    EXPECT_EQ(LocalizationManager::GetPhrase(EPhrase::Ready), "Ready!");
    EXPECT_EQ(LocalizationManager::GetFormattedPhrase(EPhrase::SpeedUpBody, "1h"),
              "Watch a video and your egg hatches 1h sooner!");
}

TEST_F(LocalisationTest, ALanguageWithoutATableIsSelectedAndFallsBack) {
    LocalizationManager::SetLanguage(ELanguage::Ukrainian);
    // The selection changes even though no table could be loaded, so lookups fall back instead of
    // showing the previous language's texts.
    EXPECT_EQ(LocalizationManager::SelectedLanguage(), ELanguage::Ukrainian);
    EXPECT_EQ(LocalizationManager::GetPhrase(EPhrase::Buy), "No Seted Text");
    // One error covers both the switch and the lookup after it: asking for a phrase does not
    // report the missing table again.
    EXPECT_EQ(log.Count("LocalisationData/UkrainianPhraseData", Level::Error), 1U);
}

TEST_F(SmallTableTest, MissingTextsLogAndGiveTheReplacement) {
    LocalizationManager::SetLanguage(ELanguage::English);
    EXPECT_EQ(LocalizationManager::GetPhrase(EPhrase::Buy), "Buy") << "a later entry replaces the earlier";
    EXPECT_EQ(LocalizationManager::GetPhrase(EPhrase::Locked), "No Seted Text");
    // The message names both the phrase and the language, which is enough to find the gap in the
    // table.
    EXPECT_EQ(log.Count("No seted text for phrase Locked in language English", Level::Error), 1U);
    EXPECT_EQ(LocalizationManager::GetRarity(ECharacterRarity::Legendary), "No Seted Rarity");
    EXPECT_EQ(log.Count("No seted text for rarity Legendary in language English", Level::Error), 1U);
}

TEST_F(SmallTableTest, FormattedPhrasesFillTheirPlaceholdersOrStayAsWritten) {
    LocalizationManager::SetLanguage(ELanguage::English);
    struct Case {
        const char* name;
        std::string got;
        std::string want;
    };
    // Each lookup runs while this array is being built, so the log already holds all their
    // messages when the loop starts.
    const Case cases[] = {
        {"text argument", LocalizationManager::GetFormattedPhrase(EPhrase::SpeedUpBody, "2h 5m"), "Hatch 2h 5m sooner"},
        {"number argument", LocalizationManager::GetFormattedPhrase(EPhrase::SpeedUpBody, 3), "Hatch 3 sooner"},
        {"two arguments", LocalizationManager::GetFormattedPhrase(EPhrase::YouScored, "a", 7), "a and 7"},
        {"unclosed brace", LocalizationManager::GetFormattedPhrase(EPhrase::TapToPlay, "x"), "Tap {0"},
        {"argument missing", LocalizationManager::GetFormattedPhrase(EPhrase::YouScored, "a"), "{0} and {1}"},
        {"phrase missing", LocalizationManager::GetFormattedPhrase(EPhrase::Locked, "x"), "No Seted Text"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
    // The two are the unclosed brace and the missing argument, and both give back the phrase as
    // written. The missing phrase isn't one of them, since its replacement text formats without
    // trouble.
    EXPECT_EQ(log.Count("is not a valid format", Level::Error), 2U);
}

// One bad entry is enough to reject the whole table, so no half-filled table is ever handed out.
TEST_F(SmallTableTest, ADamagedTableIsLoggedAndReadsAsNone) {
    std::ofstream(_dir / "LocalisationData" / "SpanishPhraseData.json")
        << R"({"_language": 3, "_phrasesList": [{"Phrase": 21, "Text": "x"}], "_rarityList": []})";
    EXPECT_EQ(PhraseTable::Load(ELanguage::Spanish), nullptr);
    // Counted before the language switch below, so that only the direct load is measured.
    EXPECT_EQ(log.Count("_phrasesList[0]: \"Phrase\" names no phrase", Level::Error), 1U);
    LocalizationManager::SetLanguage(ELanguage::Spanish);
    EXPECT_EQ(LocalizationManager::GetPhrase(EPhrase::Buy), "No Seted Text");
}

// The code is compared exactly and with its case: "ES" gives English, and so does "pt", a language
// without a choice of its own.
TEST_F(LocalisationTest, OnlyTheCodeEsChoosesSpanish) {
    struct Case {
        const char* code;
        ELanguage want;
    };
    for (const Case& c : {Case{"es", ELanguage::Spanish}, Case{"en", ELanguage::English}, Case{"pt", ELanguage::English},
                          Case{"", ELanguage::English}, Case{"ES", ELanguage::English}}) {
        EXPECT_EQ(LocaleService::LanguageForCode(c.code), c.want) << '"' << c.code << '"';
    }
}

TEST_F(LocalisationTest, TheLanguageSettingStandsInForTheDevice) {
    // The setting takes the place of the device's language, which makes the result the same on
    // each machine.
    engine::Settings::ApplyOverrides(std::vector<std::string>{"language=es"});
    EXPECT_EQ(LocaleService::getLocaleLanguage(), "es");
    LocaleService::SetStartLanguage();
    // Settings are shared by the whole process, so the override is removed here. The language
    // already selected is not affected by that.
    engine::Settings::Reset();
    EXPECT_EQ(LocalizationManager::SelectedLanguage(), ELanguage::Spanish);
    // The direct query and the start-up call above write this line once between them.
    EXPECT_EQ(log.Count("[LocaleService] Got language code es", Level::Info), 1U);
}

TEST_F(LocalisationTest, ABoundLabelFollowsTheLanguageWhileActive) {
    engine::Node& node = engine::Scenes::Active().CreateNode("Title");
    engine::Label& label = node.AddComponent<engine::Label>();
    // The text is set before the component is added, so it stands as the authored text that the
    // component may keep.
    label.SetText("Tap to play");
    // The second argument names the language the label was written in. While that language is
    // selected, the label's own text is right and no lookup is needed.
    node.AddComponent<LocalizationComponent>(EPhrase::TapToPlay, ELanguage::English);
    EXPECT_EQ(label.Text(), "Tap to play") << "no language chosen yet: kept";

    LocalizationManager::SetLanguage(ELanguage::English);
    EXPECT_EQ(label.Text(), "Tap to play") << "authored in English: kept";
    LocalizationManager::SetLanguage(ELanguage::Spanish);
    EXPECT_EQ(label.Text(), "Toca para jugar");

    node.SetActive(false);
    // The label misses this change while hidden, so it must compare again when it becomes active.
    // Ukrainian has no table, which is why the refresh shows the replacement text.
    LocalizationManager::SetLanguage(ELanguage::Ukrainian);
    EXPECT_EQ(label.Text(), "Toca para jugar") << "an inactive label waits";
    node.SetActive(true);
    EXPECT_EQ(label.Text(), "No Seted Text") << "and refreshes when shown";
}

TEST(LocalisedNameDataTest, FindsTheNameOfALanguage) {
    const std::vector<LocalisedNameData> names = {{ELanguage::English, "Bob"}, {ELanguage::Spanish, "Roberto"}};
    EXPECT_EQ(FindLocalisedName(names, ELanguage::Spanish), "Roberto");
    // A language without a name gives an empty optional, so the caller decides what to show
    // instead.
    EXPECT_EQ(FindLocalisedName(names, ELanguage::Ukrainian), std::nullopt);
}

}  // namespace
}  // namespace Localisation
