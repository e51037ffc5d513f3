#pragma once
// What a player gets when a record file is damaged or was tampered with: the reader's error is
// logged, the file is kept beside the new one as "<name>.corrupt-<unix ms>" for support to
// inspect (pockettrio-save decode), and the record starts again from `fallback`, which is stored.
// Without this a damaged file would stop every start-up at the same place.

#include "engine/core/log.h"
#include "game/saves/aes256_cbc_encrypter.h"
#include "game/saves/local_data_provider.h"
#include "game/saves/save_records.h"
#include "game/shared/json_fields.h"

#include <fmt/format.h>

#include <string>

namespace Utils::DataProvider {

template <Record T>
T ReadOrReplaceDamaged(IDataProvider& provider, const T& fallback) {
    std::string error;
    try {
        std::optional<T> model = provider.GetModel<T>();
        return model ? std::move(*model) : fallback;  // a file that could not be created is logged already
    } catch (const Local::EncryptionError& e) {
        error = e.what();
    } catch (const json_fields::JsonFieldError& e) {
        error = e.what();
    }
    const std::string aside =
        provider.MoveModelAside<T>(std::to_string(PlayerSavesResource::NowUnixMilliseconds()));
    engine::log::Error("[Saves] {} cannot be read ({}); kept as {} and started from defaults", T::FullName, error,
                       aside);
    provider.SaveModel(fallback);
    return fallback;
}

}  // namespace Utils::DataProvider
