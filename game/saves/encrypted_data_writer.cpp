#include "game/saves/encrypted_data_writer.h"

#include "game/saves/aes256_cbc_encrypter.h"

#include "engine/storage/settings.h"

namespace Utils::DataProvider::Local {

std::string SavePassPhrase() {
    // The default matches the files of earlier builds; deployments set POCKETTRIO_SAVE_KEY.
    return engine::Settings::GetString("saveKey", "KEY");
}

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
    _localDataWriter->WriteAllText(path, Aes256CbcEncrypter::Encrypt(text, KEY), pathType);
}

std::string EncryptedDataWriter::ReadAllText(std::string_view path, PathType pathType) {
    return Aes256CbcEncrypter::Decrypt(_localDataWriter->ReadAllText(path, pathType), KEY);
}

}  // namespace Utils::DataProvider::Local
