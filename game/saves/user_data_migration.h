#pragma once
// Splits the single save file of the older layout (UserSaveData) into the coin record and the
// progression, once: the coin record it writes is what tells later starts that it has run.
// The old file stays where it was.

#include "game/saves/local_data_provider.h"

#include <memory>

namespace PlayerSavesResource {

class UserDataMigration {
public:
    UserDataMigration();  // files under the data folder, the game's pass phrase
    explicit UserDataMigration(std::unique_ptr<Utils::DataProvider::IDataProvider> dataProvider);

    void RunMigration();

private:
    std::unique_ptr<Utils::DataProvider::IDataProvider> _dataProvider;
};

}  // namespace PlayerSavesResource
