// links: pt_game
// One full save of the local save resource (three records serialised, encrypted and written) and
// one load (three files read, decrypted and parsed), in microseconds.
//   build/release/bench/bench_save_load
// "Memory" runs keep the files in memory: their time is the CPU work alone. "Disk" runs write real
// files in a temporary data folder, each flushed to disk and renamed; there the CPU column is the
// work done and the gap to the wall-clock column is the wait for the flush.
#include "engine/core/log.h"
#include "engine/storage/paths.h"
#include "game/saves/encrypted_data_writer.h"
#include "game/saves/local_data_provider.h"
#include "game/saves/persistence_saves_resource.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace {

using namespace Utils::DataProvider::Local;
using PlayerSavesResource::PersistenceSavesResource;

constexpr std::string_view Key = "BenchPassPhrase0123456789abcdefg";

class MemoryWriter final : public ILocalDataWriter {
public:
    void CreateDirectory(std::string_view, PathType) override {}
    void Delete(std::string_view path, PathType) override { _files.erase(std::string(path)); }
    bool FileExists(std::string_view path, PathType) override { return _files.contains(std::string(path)); }
    bool DirectoryExists(std::string_view, PathType) override { return true; }
    void WriteAllText(std::string_view path, std::string_view text, PathType) override {
        _files[std::string(path)] = text;
    }
    std::string ReadAllText(std::string_view path, PathType) override { return _files.at(std::string(path)); }
    void Move(std::string_view, std::string_view, PathType) override {}

private:
    std::map<std::string, std::string, std::less<>> _files;
};

// Shares one in-memory folder between the resources of a run, as the files on disk would be.
class SharedMemoryWriter final : public ILocalDataWriter {
public:
    explicit SharedMemoryWriter(std::shared_ptr<MemoryWriter> files) : _files(std::move(files)) {}
    void CreateDirectory(std::string_view p, PathType t) override { _files->CreateDirectory(p, t); }
    void Delete(std::string_view p, PathType t) override { _files->Delete(p, t); }
    bool FileExists(std::string_view p, PathType t) override { return _files->FileExists(p, t); }
    bool DirectoryExists(std::string_view p, PathType t) override { return _files->DirectoryExists(p, t); }
    void WriteAllText(std::string_view p, std::string_view text, PathType t) override { _files->WriteAllText(p, text, t); }
    std::string ReadAllText(std::string_view p, PathType t) override { return _files->ReadAllText(p, t); }
    void Move(std::string_view a, std::string_view b, PathType t) override { _files->Move(a, b, t); }

private:
    std::shared_ptr<MemoryWriter> _files;
};

// A resource over the folder, loaded: what start-up does.
std::unique_ptr<PersistenceSavesResource> Open(bool onDisk, const std::shared_ptr<MemoryWriter>& memory) {
    std::unique_ptr<ILocalDataWriter> plain;
    if (onDisk) {
        plain = std::make_unique<LocalDataWriter>();
    } else {
        plain = std::make_unique<SharedMemoryWriter>(memory);
    }
    auto resource = std::make_unique<PersistenceSavesResource>(std::make_unique<LocalDataProvider>(
        std::make_unique<EncryptedDataWriter>(std::move(plain), std::string(Key))));
    resource->Initialise();
    return resource;
}

// A player some way in: a dozen characters and eggs bought in every slot.
std::unique_ptr<PersistenceSavesResource> Player(bool onDisk, const std::shared_ptr<MemoryWriter>& memory) {
    auto resource = Open(onDisk, memory);
    resource->SaveOpenedCharacter({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    for (int slot = 0; slot < 4; ++slot) {
        resource->UpdateBoughtEggCount(slot, 3 + slot);
    }
    return resource;
}

class DataFolder {
public:
    DataFolder() {
        std::random_device rd;
        _dir = std::filesystem::temp_directory_path() / ("pt-bench-saves-" + std::to_string(rd()));
        std::filesystem::create_directories(_dir);
        engine::Paths::SetDataDirOverride(_dir);
    }
    ~DataFolder() {
        engine::Paths::SetDataDirOverride(std::nullopt);
        std::error_code ec;
        std::filesystem::remove_all(_dir, ec);
    }
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

private:
    std::filesystem::path _dir;
};

void BM_FullSave(benchmark::State& state) {
    engine::log::SetConsoleEnabled(false);
    const bool onDisk = state.range(0) != 0;
    const DataFolder folder;
    const auto memory = std::make_shared<MemoryWriter>();
    const auto resource = Player(onDisk, memory);
    int coins = 0;
    for (auto _ : state) {
        resource->SetCurrencyCount(++coins);  // writes all three records
    }
    state.SetLabel(onDisk ? "disk" : "memory");
}

void BM_Load(benchmark::State& state) {
    engine::log::SetConsoleEnabled(false);
    const bool onDisk = state.range(0) != 0;
    const DataFolder folder;
    const auto memory = std::make_shared<MemoryWriter>();
    Player(onDisk, memory);
    for (auto _ : state) {
        auto loaded = Open(onDisk, memory);  // reads all three records
        benchmark::DoNotOptimize(loaded);
    }
    state.SetLabel(onDisk ? "disk" : "memory");
}

}  // namespace

BENCHMARK(BM_FullSave)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Load)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
