#pragma once
// The tuning tables compiled into the game. Each call parses its text afresh and returns a new
// record, so callers may sort or change theirs freely. There are no embedded texts for
// EggUnlockConfig and DefaultConfig: their defaults are the record's own.

#include "game/config/egg_configs.h"
#include "game/config/game_configs.h"

#include <string_view>

namespace ConfigData::Remote {

class EmbedConfigs {
public:
    static Games::RunGameConfig RunGameConfig();
    static Games::StackGameConfig StackGameConfig();
    static Games::FutureTwistGameConfig FutureTwistGameConfig();
    static ConfigData::Remote::EggPriceConfig EggPriceConfig();

    // The texts themselves, for operators who upload them as remote values.
    static std::string_view RunGameConfigText();
    static std::string_view StackGameConfigText();
    static std::string_view FutureTwistGameConfigText();
    static std::string_view EggPriceConfigText();
};

}  // namespace ConfigData::Remote
