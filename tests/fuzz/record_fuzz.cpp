// links: pt_game
// Feeds arbitrary bytes to the path that loads a record file: decrypt, check, parse as each record
// type the game stores. The only errors allowed out are the two the loaders catch (a file that does
// not decrypt, a record that does not read); anything else escaping is a crash at start-up.
//
// First byte even: the bytes are the file as found on disk (mostly stopped by the Mac check).
// First byte odd: the bytes are the record's JSON, encrypted with the key first, so the fuzzer
// reaches the record readers behind the Mac.

#include "engine/core/log.h"
#include "game/config/default_config.h"
#include "game/config/egg_configs.h"
#include "game/config/game_configs.h"
#include "game/saves/aes256_cbc_encrypter.h"
#include "game/saves/encrypted_data_writer.h"
#include "game/saves/local_data_provider.h"
#include "game/saves/save_records.h"
#include "game/shared/json_fields.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

using namespace Utils::DataProvider;
using namespace Utils::DataProvider::Local;

constexpr std::string_view Key = "FuzzPassPhrase0123456789abcdefgh";

// One file, held in memory: every record type reads the same text.
class OneFileWriter final : public ILocalDataWriter {
public:
    explicit OneFileWriter(std::string text) : _text(std::move(text)) {}
    void CreateDirectory(std::string_view, PathType) override {}
    void Delete(std::string_view, PathType) override {}
    bool FileExists(std::string_view, PathType) override { return true; }
    bool DirectoryExists(std::string_view, PathType) override { return true; }
    void WriteAllText(std::string_view, std::string_view text, PathType) override { _text = text; }
    std::string ReadAllText(std::string_view, PathType) override { return _text; }
    void Move(std::string_view, std::string_view, PathType) override {}

private:
    std::string _text;
};

template <typename T, typename Use>
void Load(IDataProvider& provider, Use use) {
    try {
        if (auto record = provider.GetModel<T>()) {
            use(*record);
        }
    } catch (const EncryptionError&) {
    } catch (const json_fields::JsonFieldError&) {
    }
}

void NoUse(const auto&) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (engine::log::SetConsoleEnabled(false), true);
    static_cast<void>(quiet);
    if (size == 0) {
        return 0;
    }
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string file = body;
    if ((data[0] & 1) != 0) {
        file = Aes256CbcEncrypter::Encrypt(body, Key);
    }

    LocalDataProvider provider(
        std::make_unique<EncryptedDataWriter>(std::make_unique<OneFileWriter>(std::move(file)), std::string(Key)));

    Load<PlayerSavesResource::CurrencyData>(provider, NoUse<PlayerSavesResource::CurrencyData>);
    Load<PlayerSavesResource::UserProgression>(provider, NoUse<PlayerSavesResource::UserProgression>);
    Load<PlayerSavesResource::BackupScore>(provider, [](const PlayerSavesResource::BackupScore& s) {
        static_cast<void>(s.GetScore(EMiniGame::FutureTwist));
    });
    Load<PlayerSavesResource::UserSaveData>(provider, NoUse<PlayerSavesResource::UserSaveData>);
    // Tuning tables come from the network too: a table that reads must also answer lookups.
    using namespace ConfigData::Remote;
    Load<Games::RunGameConfig>(provider, [](Games::RunGameConfig c) {
        for (const int point : {-1, 0, 1, 100, 1 << 30}) {
            static_cast<void>(c.GetIncrementConfig(point));
        }
    });
    Load<Games::StackGameConfig>(provider, [](Games::StackGameConfig c) { static_cast<void>(c.GetIncrementConfig(61)); });
    Load<Games::FutureTwistGameConfig>(provider,
                                       [](Games::FutureTwistGameConfig c) { static_cast<void>(c.GetIncrementConfig(1)); });
    Load<EggPriceConfig>(provider, [](EggPriceConfig c) { static_cast<void>(c.GetPrice(3)); });
    Load<EggUnlockConfig>(provider, [](const EggUnlockConfig& c) { static_cast<void>(c.Get(EEggRarity::Gold)); });
    Load<DefaultConfig>(provider, NoUse<DefaultConfig>);
    return 0;
}
