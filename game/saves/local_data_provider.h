#pragma once
// Records stored one per file, each file named after the record type's full name:
//   <Persistent root>/AppData/PlayerSavesResource.CurrencyData
// A record type T declares `static constexpr std::string_view FullName` and JSON conversions
// (to_json / from_json on nlohmann::ordered_json).

#include "game/saves/local_data_writer.h"
#include "game/shared/json_fields.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Utils::DataProvider {

template <typename T>
concept Record = requires {
    { T::FullName } -> std::convertible_to<std::string_view>;
};

class IDataProvider {
public:
    virtual ~IDataProvider() = default;

    // None when the file is missing. Throws Local::EncryptionError or json_fields::JsonFieldError
    // for a file that cannot be decrypted or read as T.
    template <Record T>
    std::optional<T> GetModel() {
        const std::optional<std::string> text = ReadRecordText(T::FullName);
        if (!text) {
            return std::nullopt;
        }
        return json_fields::Parse(*text, T::FullName).template get<T>();
    }

    template <Record T>
    void SaveModel(const T& obj) {
        // Replace, not throw, on text that is not UTF-8: a save must never fail on a player's name.
        WriteRecordText(T::FullName,
                        nlohmann::ordered_json(obj).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    }

    template <Record T>
    bool ModelExist() {
        return RecordExists(T::FullName);
    }

    template <Record T>
    void DeleteModel() {
        DeleteRecord(T::FullName);
    }

    // Renames the record's file to "<name>.corrupt-<suffix>" so that a new one can take its place
    // while the damaged one stays for inspection. Returns the new path.
    template <Record T>
    std::string MoveModelAside(std::string_view suffix) {
        return MoveRecordAside(T::FullName, suffix);
    }

protected:
    virtual std::optional<std::string> ReadRecordText(std::string_view fullName) = 0;
    virtual void WriteRecordText(std::string_view fullName, std::string_view json) = 0;
    virtual bool RecordExists(std::string_view fullName) = 0;
    virtual void DeleteRecord(std::string_view fullName) = 0;
    virtual std::string MoveRecordAside(std::string_view fullName, std::string_view suffix) = 0;
};

namespace Local {

class LocalDataProvider final : public IDataProvider {
public:
    static constexpr std::string_view PathFolder = "AppData";

    explicit LocalDataProvider(std::unique_ptr<ILocalDataWriter> localDataWriter);

    // "/AppData/<full name>".
    static std::string BuildPath(std::string_view fullName);

protected:
    std::optional<std::string> ReadRecordText(std::string_view fullName) override;
    void WriteRecordText(std::string_view fullName, std::string_view json) override;
    bool RecordExists(std::string_view fullName) override;
    void DeleteRecord(std::string_view fullName) override;
    std::string MoveRecordAside(std::string_view fullName, std::string_view suffix) override;

private:
    std::unique_ptr<ILocalDataWriter> _localDataWriter;
};

}  // namespace Local

}  // namespace Utils::DataProvider
