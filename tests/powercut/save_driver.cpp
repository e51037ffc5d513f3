// Writes the player's record file over and over through the game's own save writer, for the
// power-cut test: "saved N" is printed only once the save of record N returned without error.
//
//   pt_powercut_save_driver write FOLDER FIRST   saves records FIRST, FIRST+1, … until killed
//   pt_powercut_save_driver read FOLDER          prints the saved record's number, or why not

#include <cstdio>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "game/saves/encrypted_data_writer.h"
#include "game/saves/local_data_writer.h"

namespace {

using Utils::DataProvider::Local::EncryptedDataWriter;
using Utils::DataProvider::Local::LocalDataWriter;
using Utils::DataProvider::Local::PathType;

constexpr const char* kRecord = "/PlayerData.sav";
constexpr const char* kKey = "power-cut-test-phrase";

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: pt_powercut_save_driver write FOLDER FIRST | read FOLDER\n", stderr);
        return 2;
    }
    const std::string mode = argv[1];
    const std::string folder = argv[2];
    engine::log::SetConsoleEnabled(false);
    engine::log::Capture log;
    EncryptedDataWriter writer(std::make_unique<LocalDataWriter>([folder](PathType) { return folder; }), kKey);

    if (mode == "read") {
        if (!writer.FileExists(kRecord, PathType::Persistent)) {
            std::puts("missing");
            return 1;
        }
        try {
            const auto record = nlohmann::json::parse(writer.ReadAllText(kRecord, PathType::Persistent));
            std::printf("%lld\n", record.at("Seq").get<long long>());
            return 0;
        } catch (const std::exception& e) {
            std::printf("unreadable: %s\n", e.what());
            return 1;
        }
    }
    if (mode != "write" || argc < 4) return 2;
    for (long long seq = std::stoll(argv[3]);; ++seq) {
        // A few pages, so that a torn write would show.
        const nlohmann::json record = {{"Seq", seq}, {"CurrencyCount", seq * 7},
                                       {"Characters", std::string(6000, static_cast<char>('a' + seq % 26))}};
        writer.WriteAllText(kRecord, record.dump(), PathType::Persistent);
        if (log.Count("", engine::log::Level::Error) > 0) {
            std::printf("failed %lld: %s\n", seq, log.Lines().back().text.c_str());
            std::fflush(stdout);
            return 1;
        }
        std::printf("saved %lld\n", seq);
        std::fflush(stdout);
    }
}
