/*
 * Checks how save records reach the disk and come back, from the text of one encrypted file up to
 * whole records handled by a provider. The first tests work on strings alone: they encrypt, then
 * open the result by hand with OpenSSL, or damage it and expect a refusal. The later ones run in a
 * temporary data folder, where a provider on top of the encrypting writer saves, reads and deletes
 * records. Write faults are switched on for one scope at a time to see what stays on disk.
 */
#include "engine/core/log.h"
#include "engine/storage/atomic_file.h"
#include "game/saves/aes256_cbc_encrypter.h"
#include "game/saves/encrypted_data_writer.h"
#include "game/saves/local_data_provider.h"
#include "game/saves/save_records.h"
#include "game/saves/save_test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <fstream>
#include <sstream>

using namespace Utils::DataProvider;
using namespace Utils::DataProvider::Local;
using nlohmann::ordered_json;

namespace {

// Exactly 32 characters, the key length of AES-256, so the envelope test can hand these bytes
// straight to OpenSSL both as cipher key and as MAC key. The shorter phrase "KEY" further down
// covers the case where that is not possible.
constexpr std::string_view Key32 = "0123456789abcdefABCDEFGHIJKLMNOP";

// Takes the bytes as they lie on disk, still encrypted, so two snapshots can be compared without
// the provider. A file that cannot be opened gives an empty string, not an error.
std::string ReadRaw(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Catches EncryptionError alone, so any other exception type escapes and fails the calling test.
// Success gives a text that cannot match the error prefix the tests look for.
std::string DecryptError(const std::string& fileText, std::string_view key = Key32) {
    try {
        Aes256CbcEncrypter::Decrypt(fileText, key);
    } catch (const EncryptionError& e) {
        return e.what();
    }
    return "(no error)";
}

// Each layer owns the next: the provider holds the encrypting writer, which holds the plain file
// writer.
LocalDataProvider MakeProvider(std::string key = std::string(Key32)) {
    return LocalDataProvider(std::make_unique<EncryptedDataWriter>(std::make_unique<LocalDataWriter>(), std::move(key)));
}

}  // namespace

// With a 32-character phrase the file is exactly the shipped format: anyone holding the phrase can
// check and open it with plain OpenSSL.
TEST(Aes256CbcEncrypterTest, FileIsBase64EnvelopeWithMacOverIvAndValue) {
    const std::string file = Aes256CbcEncrypter::Encrypt(R"({"CurrencyCount":7})", Key32);
    EXPECT_EQ(file.find_first_of("\r\n"), std::string::npos);
    const ordered_json envelope = ordered_json::parse(Base64Decode(file));
    // Three fields and nothing else. ordered_json keeps them in file order, which lets the next
    // check insist that Iv comes first.
    ASSERT_EQ(envelope.size(), 3u);
    EXPECT_EQ(envelope.dump().substr(0, 7), R"({"Iv":")");
    const auto iv = Base64Decode(envelope["Iv"].get<std::string>());
    const auto ct = Base64Decode(envelope["Value"].get<std::string>());
    ASSERT_EQ(iv.size(), 16u);

    // The MAC covers the two base64 texts joined, Iv first, and not the decoded bytes; swapping
    // them or decoding them first would give another digest.
    const std::string macInput = envelope["Iv"].get<std::string>() + envelope["Value"].get<std::string>();
    unsigned char mac[32];
    unsigned int macLen = 0;
    HMAC(EVP_sha256(), Key32.data(), static_cast<int>(Key32.size()),
         reinterpret_cast<const unsigned char*>(macInput.data()), macInput.size(), mac, &macLen);
    std::string hex;
    // Two lowercase digits a byte with a leading zero, so 32 bytes give 64 characters. The
    // comparison below is case sensitive.
    for (unsigned i = 0; i < macLen; ++i) {
        hex += fmt::format("{:02x}", mac[i]);
    }
    EXPECT_EQ(envelope["Mac"], hex);

    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    std::string out(ct.size(), '\0');
    int n1 = 0, n2 = 0;
    EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, reinterpret_cast<const unsigned char*>(Key32.data()),
                       reinterpret_cast<const unsigned char*>(iv.data()));
    EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n1,
                      reinterpret_cast<const unsigned char*>(ct.data()), static_cast<int>(ct.size()));
    // The 19-byte text is padded to 32 bytes of ciphertext. Update hands out 16 and holds back the
    // last block; Final checks its padding and adds the other 3, so the resize below cuts the
    // buffer to 19.
    ASSERT_EQ(EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + n1, &n2), 1);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(static_cast<std::size_t>(n1 + n2));
    EXPECT_EQ(out, R"({"CurrencyCount":7})");
}

TEST(Aes256CbcEncrypterTest, TwoWritesDifferButDecryptAlike) {
    for (const std::string_view key : {Key32, std::string_view("KEY")}) {
        const std::string a = Aes256CbcEncrypter::Encrypt("same text", key);
        const std::string b = Aes256CbcEncrypter::Encrypt("same text", key);
        // With text and key equal, the difference has to come from the IV, so an IV used twice
        // would fail here.
        EXPECT_NE(a, b);
        EXPECT_EQ(Aes256CbcEncrypter::Decrypt(a, key), "same text");
        EXPECT_EQ(Aes256CbcEncrypter::Decrypt(b, key), "same text");
    }
}

TEST(Aes256CbcEncrypterTest, DamagedFilesAreRefused) {
    const std::string good = Aes256CbcEncrypter::Encrypt(R"({"Id":"abc","CurrencyCount":100})", Key32);
    const ordered_json envelope = ordered_json::parse(Base64Decode(good));
    // Copies the good envelope, lets the case change one field and encodes it again, so the damage
    // sits behind valid base64 and JSON. The shared envelope stays as it was for the next case.
    auto rewrap = [&](auto change) {
        ordered_json e = envelope;
        change(e);
        return Base64Encode(e.dump());
    };
    struct Case { const char* name; std::string file; std::string key; };
    const Case cases[] = {
        {"mac digit", rewrap([](ordered_json& e) {
             std::string mac = e["Mac"];
             // The digit must change yet stay valid hex: "0" becomes "1", and anything else, such
             // as "a", becomes "0".
             mac[10] = mac[10] == '0' ? '1' : '0';
             e["Mac"] = mac;
         }), std::string(Key32)},
        {"ciphertext bit", rewrap([](ordered_json& e) {
             std::string ct = Base64Decode(e["Value"].get<std::string>());
             // Flipping one bit keeps the length and the encoding valid, while the MAC still
             // belongs to the old Value.
             ct[3] = static_cast<char>(ct[3] ^ 0x01);
             e["Value"] = Base64Encode(ct);
         }), std::string(Key32)},
        {"wrong phrase", good, "KEY"},
        {"truncated file", good.substr(0, good.size() / 2), std::string(Key32)},
        {"empty file", "", std::string(Key32)},
        {"not base64", "%%%%", std::string(Key32)},
        {"not an envelope", Base64Encode(R"([1,2,3])"), std::string(Key32)},
        {"mac missing", rewrap([](ordered_json& e) { e.erase("Mac"); }), std::string(Key32)},
    };
    for (const Case& c : cases) {
        // rfind with start 0 can match only at the very beginning, so this is a starts-with check;
        // anything else, "(no error)" included, gives npos.
        EXPECT_EQ(DecryptError(c.file, c.key).rfind("Error decrypting: ", 0), 0u) << c.name << ": " << DecryptError(c.file, c.key);
    }
}

class RecordFilesTest : public TempDataDir {};

TEST_F(RecordFilesTest, SaveCreatesAppDataAndReadsBackNonAscii) {
    LocalDataProvider provider = MakeProvider();
    // Building a provider touches no disk; the folder appears with the first save.
    EXPECT_FALSE(std::filesystem::exists(AppData()));
    PlayerSavesResource::CurrencyData record("jugador-ñandú-日本");
    record.CurrencyCount = 42;
    provider.SaveModel(record);
    EXPECT_TRUE(std::filesystem::is_regular_file(AppData("PlayerSavesResource.CurrencyData")));
    const auto back = provider.GetModel<PlayerSavesResource::CurrencyData>();
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->Id, "jugador-ñandú-日本");
    EXPECT_EQ(back->CurrencyCount, 42);
    EXPECT_TRUE(provider.ModelExist<PlayerSavesResource::CurrencyData>());
    provider.DeleteModel<PlayerSavesResource::CurrencyData>();
    EXPECT_FALSE(provider.ModelExist<PlayerSavesResource::CurrencyData>());
}

TEST_F(RecordFilesTest, MissingRecordIsNoneWithLogLine) {
    engine::log::Capture log;
    LocalDataProvider provider = MakeProvider();
    EXPECT_FALSE(provider.GetModel<PlayerSavesResource::BackupScore>().has_value());
    // The logged path starts at /AppData, without the temporary folder in front, and the line is
    // Info because a missing record is no error.
    EXPECT_EQ(log.Count("The specified path does not exist: /AppData/PlayerSavesResource.BackupScore",
                        engine::log::Level::Info), 1u);
}

// A crash mid-save must leave the previous record whole, never a torn file that fails to decrypt.
TEST_F(RecordFilesTest, FailedWriteKeepsThePreviousRecord) {
    LocalDataProvider provider = MakeProvider();
    PlayerSavesResource::CurrencyData record;
    record.CurrencyCount = 10;
    provider.SaveModel(record);
    const std::string before = ReadRaw(AppData("PlayerSavesResource.CurrencyData"));

    for (const auto stage : {engine::WriteStage::Write, engine::WriteStage::Sync, engine::WriteStage::Rename}) {
        engine::log::Capture log;
        record.CurrencyCount = 99;
        {
            // The fault lasts only for this block, so the reads below run on a working store.
            const engine::ScopedWriteFault fault(stage);
            provider.SaveModel(record);  // logged and swallowed
        }
        EXPECT_EQ(log.Count("", engine::log::Level::Error), 1u);
        EXPECT_EQ(ReadRaw(AppData("PlayerSavesResource.CurrencyData")), before);
        // The 99 never reached the disk, so a fresh read still gives 10.
        EXPECT_EQ(provider.GetModel<PlayerSavesResource::CurrencyData>()->CurrencyCount, 10);
    }
    // One entry after three failed saves: the record itself, with no temporary file left beside
    // it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(AppData()), std::filesystem::directory_iterator()), 1);
}
