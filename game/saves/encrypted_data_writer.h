#pragma once
// A writer that encrypts every text it writes and decrypts every text it reads; everything else
// passes through to a plain LocalDataWriter.

#include "game/saves/local_data_writer.h"

#include <memory>
#include <string>

namespace Utils::DataProvider::Local {

// The pass phrase of record files: the setting "saveKey" (environment POCKETTRIO_SAVE_KEY). Never
// log it.
std::string SavePassPhrase();

class EncryptedDataWriter final : public ILocalDataWriter {
public:
    EncryptedDataWriter();  // the game's setting and the default roots
    EncryptedDataWriter(std::unique_ptr<ILocalDataWriter> inner, std::string key);

    void CreateDirectory(std::string_view path, PathType pathType) override;
    void Delete(std::string_view path, PathType pathType) override;
    bool FileExists(std::string_view path, PathType pathType) override;
    bool DirectoryExists(std::string_view path, PathType pathType) override;
    // Throws EncryptionError ("Error encrypting: ...") before anything is written.
    void WriteAllText(std::string_view path, std::string_view text, PathType pathType) override;
    // Throws EncryptionError ("Error decrypting: ...") for a file that fails any check.
    std::string ReadAllText(std::string_view path, PathType pathType) override;
    void Move(std::string_view from, std::string_view to, PathType pathType) override;

private:
    std::unique_ptr<ILocalDataWriter> _localDataWriter;
    std::string KEY;
};

}  // namespace Utils::DataProvider::Local
