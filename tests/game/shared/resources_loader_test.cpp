// Every resource path, what a missing resource gives, and the two that must exist.
#include "game/shared/resources_loader.h"

#include "engine/core/app.h"
#include "engine/storage/paths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A temporary assets folder for each test.
class ResourcesLoaderTest : public ::testing::Test {
protected:
    // The folder path is a member initialiser, so it is ready when this body runs. The folder is
    // created and set as the override before the test writes or loads anything.
    ResourcesLoaderTest() {
        fs::create_directories(assets);
        engine::Paths::SetAssetsDirOverride(assets);
    }
    // The body runs before the members are destroyed, so the app still exists while the override
    // is lifted and the folder deleted.
    ~ResourcesLoaderTest() override {
        engine::Paths::SetAssetsDirOverride(std::nullopt);
        fs::remove_all(assets);
    }
    // Creates the parent folders as needed. The temporary stream is closed at the end of the
    // statement, so the bytes are on disk before the next load.
    void Write(const std::string& relative, const std::string& bytes) const {
        fs::create_directories((assets / relative).parent_path());
        std::ofstream(assets / relative, std::ios::binary) << bytes;
    }
    // A valid mono 16-bit WAV of `frames` silent samples.
    static std::string Wav(std::uint32_t frames) {
        // Writes a number with its lowest byte first, as WAV headers need it: le(22050, 4) gives
        // the bytes 22 56 00 00 in hexadecimal.
        auto le = [](std::uint32_t v, int bytes) {
            std::string s;
            for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
            return s;
        };
        // Two bytes for each mono 16-bit sample: 2205 frames make 4410 bytes of data, and the RIFF
        // size field becomes 36 + 4410 = 4446.
        const std::uint32_t data = frames * 2;
        // The fields have to agree with each other: 22050 samples a second at 2 bytes each give
        // the 44100 bytes a second written after the rate.
        return "RIFF" + le(36 + data, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(22050, 4) + le(44100, 4) +
               le(2, 2) + le(16, 2) + "data" + le(data, 4) + std::string(data, '\0');
    }

    // Headless frames take no real time, and the load runs on a worker: wait in real time.
    template <typename Task>
    bool AwaitLoad(const Task& task) {
        // Bounds the wait at ten seconds, so a load that never finishes fails the caller's
        // assertion instead of hanging.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!task.IsDone() && std::chrono::steady_clock::now() < deadline) {
            app.Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return task.IsDone();
    }

    engine::App app{engine::AppOptions{.headless = true}};
    // The process id keeps test programs running at the same time apart. Tests within one process
    // reuse the name, which works because each deletes the folder when it ends.
    fs::path assets = fs::temp_directory_path() / ("pt-resources-" + std::to_string(::getpid()));
};

TEST(ResourcesLoaderPathsTest, EveryPathIsFormedWithTheNamesOfItsValues) {
    struct Case {
        std::string path;
        const char* expected;
    };
    // The paths carry no file extension; the loading test below writes its files under the same
    // paths with .json or .wav added.
    for (const Case& c : {
             Case{ResourcesLoader::PopupPath("RewardsPopup"), "Popups/RewardsPopup"},
             Case{ResourcesLoader::CharacterMaterialPath(7, "Penguin"), "CharactersData/Materials/7.PenguinMaterial"},
             Case{ResourcesLoader::ClipPath(ResourcesLoader::ClipKind::Sfx, "ButtonPress"), "Audio/SFX/ButtonPress"},
             Case{ResourcesLoader::ClipPath(ResourcesLoader::ClipKind::Music, "Menu"), "Audio/Music/Menu"},
             Case{ResourcesLoader::VoiceClipPath("LetsGo", ELanguage::Spanish), "Audio/Voice/Spanish/LetsGo"},
             Case{ResourcesLoader::LanguagePhraseDataPath(ELanguage::English), "LocalisationData/EnglishPhraseData"},
             Case{ResourcesLoader::NotificationDataPath(LocalNotifications::ENotification::EggReady1, ELanguage::Spanish),
                  "Notification/Spanish/EggReady1"},
         }) {
        EXPECT_EQ(c.path, c.expected);
    }
    // A value outside the enumeration has no name to build a path from, so it must throw and not
    // yield a path with a gap.
    EXPECT_THROW(ResourcesLoader::LanguagePhraseDataPath(static_cast<ELanguage>(9)), std::out_of_range);
}

// Nothing is written here, so each loader meets an empty assets folder and has to report that by
// an empty result, not an exception.
TEST_F(ResourcesLoaderTest, MissingResourcesComeBackEmpty) {
    EXPECT_FALSE(ResourcesLoader::LoadPopup("NoSuchPopup"));
    EXPECT_TRUE(ResourcesLoader::LoadCharactersData().empty()) << "no folder at all";
    EXPECT_FALSE(ResourcesLoader::LoadCharacterMaterial(1, "Nobody"));
    EXPECT_EQ(ResourcesLoader::GetClip(ResourcesLoader::ClipKind::Sfx, "Nothing"), nullptr);
    EXPECT_EQ(ResourcesLoader::GetClip(ResourcesLoader::ClipKind::Music, "Nothing"), nullptr);
    EXPECT_FALSE(ResourcesLoader::GetLanguagePhraseData(ELanguage::Ukrainian));
    // The same kind of request made synchronously throws, as the next test shows; here the task
    // completes with a null clip.
    auto pending = ResourcesLoader::GetVoiceClipAsync("Nothing", ELanguage::Spanish);
    ASSERT_TRUE(AwaitLoad(pending));
    EXPECT_EQ(pending.Result(), nullptr) << "an asynchronous load yields nothing instead of failing";
}

TEST_F(ResourcesLoaderTest, AMissingVoiceClipOrNotificationIsAnError) {
    struct Case {
        const char* name;
        std::function<void()> load;
        const char* message;
    };
    for (const Case& c : {
             Case{"voice", [] { ResourcesLoader::GetVoiceClip("LetsGo", ELanguage::Spanish); }, "Audio clip Spanish/LetsGo does not exist"},
             Case{"notification", [] { ResourcesLoader::GetNotificationData(LocalNotifications::ENotification::ComeBack2, ELanguage::English); },
                  "Notification English/ComeBack2 does not exist"},
         }) {
        SCOPED_TRACE(c.name);
        // Caught by hand so that the text can be compared. If nothing is thrown, the line after
        // the call records the failure.
        try {
            c.load();
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST_F(ResourcesLoaderTest, FoundResourcesLoadAndABrokenFileIsAnErrorNamingIt) {
    // Penguin is written before Bunny on purpose: Bunny must still come first, which shows that
    // the order follows the file names and not the time of writing.
    Write("CharactersData/Penguin.json", R"({"Id": 2})");
    Write("CharactersData/Bunny.json", R"({"Id": 1})");
    Write("CharactersData/Materials/1.BunnyMaterial.json", R"({"Color": "#ffffff"})");
    Write("LocalisationData/SpanishPhraseData.json", R"({"Language": 3})");
    Write("Notification/Spanish/EggReady1.json", R"({"_title": "¡Listo!", "_body": "Ven a verlo"})");
    Write("Audio/Voice/Spanish/LetsGo.wav", Wav(2205));
    Write("Audio/SFX/ButtonPress.wav", Wav(441));

    const auto characters = ResourcesLoader::LoadCharactersData();
    ASSERT_EQ(characters.size(), 2U) << "the materials below are not characters";
    EXPECT_EQ(characters[0]["Id"], 1) << "in file-name order";
    // Id and name together form the file name, here 1 and "Bunny" for 1.BunnyMaterial.
    EXPECT_EQ((*ResourcesLoader::LoadCharacterMaterial(1, "Bunny"))["Color"], "#ffffff");
    EXPECT_EQ((*ResourcesLoader::GetLanguagePhraseData(ELanguage::Spanish))["Language"], 3);
    EXPECT_EQ(ResourcesLoader::GetNotificationData(LocalNotifications::ENotification::EggReady1, ELanguage::Spanish).Title(),
              "¡Listo!");
    const engine::ClipPtr voice = ResourcesLoader::GetVoiceClip("LetsGo", ELanguage::Spanish);
    ASSERT_NE(voice, nullptr);
    // 2205 frames at 22050 a second last 0.1 seconds.
    EXPECT_NEAR(voice->Length(), 0.1, 1e-6);
    auto pending = ResourcesLoader::GetClipAsync(ResourcesLoader::ClipKind::Sfx, "ButtonPress");
    ASSERT_TRUE(AwaitLoad(pending));
    ASSERT_NE(pending.Result(), nullptr);
    EXPECT_EQ(pending.Result()->FrameCount(), 441U);

    // The file exists but cannot be parsed. Where a missing table gives an empty result, this one
    // must throw, so that damaged data is not mistaken for absent data.
    Write("LocalisationData/EnglishPhraseData.json", "{ not json");
    try {
        ResourcesLoader::GetLanguagePhraseData(ELanguage::English);
        ADD_FAILURE() << "a broken table is not a missing one";
    } catch (const std::runtime_error& e) {
        // Only the resource path is looked for, which leaves the rest of the message free to
        // change.
        EXPECT_NE(std::string(e.what()).find("LocalisationData/EnglishPhraseData"), std::string::npos) << e.what();
    }
}

}  // namespace
