/*
 * Puts encryption between the record code and the files. Text passes through Aes256CbcEncrypter on
 * its way to and from the inner writer, while paths and the other file operations go to that
 * writer unchanged. The pass phrase is taken once, at construction, and held for the writer's
 * lifetime, so a writer reads back only files made with the same phrase.
 */
#include "game/saves/encrypted_data_writer.h"

#include "game/saves/aes256_cbc_encrypter.h"

#include "engine/storage/settings.h"

namespace Utils::DataProvider::Local {

namespace {

// The one default: 32 ASCII letters and digits, so that its bytes are the AES-256 key as they stand.
// Deployments set their own with POCKETTRIO_SAVE_KEY or --set saveKey=....
constexpr std::string_view DefaultSavePassPhrase = "q7Vm2KxR9pLc4TzN8wHe3JbY6sAd1FgU";
// A phrase of any other length would be hashed into a key instead of being used byte for byte, so
// the length is pinned at compile time.
static_assert(DefaultSavePassPhrase.size() == 32);

}  // namespace

// Looks the setting up on each call, but a writer built earlier keeps the phrase it was given.
std::string SavePassPhrase() { return engine::Settings::GetString("saveKey", DefaultSavePassPhrase); }

EncryptedDataWriter::EncryptedDataWriter()
    : EncryptedDataWriter(std::make_unique<LocalDataWriter>(), SavePassPhrase()) {}

EncryptedDataWriter::EncryptedDataWriter(std::unique_ptr<ILocalDataWriter> inner, std::string key)
    : _localDataWriter(std::move(inner)), KEY(std::move(key)) {}

void EncryptedDataWriter::CreateDirectory(std::string_view path, PathType pathType) {
    _localDataWriter->CreateDirectory(path, pathType);
}
void EncryptedDataWriter::Delete(std::string_view path, PathType pathType) { _localDataWriter->Delete(path, pathType); }
bool EncryptedDataWriter::FileExists(std::string_view path, PathType pathType) {
    return _localDataWriter->FileExists(path, pathType);
}
bool EncryptedDataWriter::DirectoryExists(std::string_view path, PathType pathType) {
    return _localDataWriter->DirectoryExists(path, pathType);
}
void EncryptedDataWriter::Move(std::string_view from, std::string_view to, PathType pathType) {
    _localDataWriter->Move(from, to, pathType);
}

void EncryptedDataWriter::WriteAllText(std::string_view path, std::string_view text, PathType pathType) {
    // Encrypt runs to its end before the inner writer is called, so when it throws, the old file
    // is untouched.
    _localDataWriter->WriteAllText(path, Aes256CbcEncrypter::Encrypt(text, KEY), pathType);
}

std::string EncryptedDataWriter::ReadAllText(std::string_view path, PathType pathType) {
    return Aes256CbcEncrypter::Decrypt(_localDataWriter->ReadAllText(path, pathType), KEY);
}

}  // namespace Utils::DataProvider::Local
