// links: pt_game
// What loading the generated clips costs: decoding one music loop (Ogg Vorbis, ~40 s stereo) as
// MusicManager does when a track starts, and the whole start-up preload of every effect and voice
// line (WAV, read and decoded; on a worker in the game, timed here on one thread).
//   build/release/bench/bench_audio_clips
// Files are read from the build's generated assets each time (the OS page cache makes the reads
// warm: the figures are decode-bound, not disk-bound).
#include "engine/audio/audio_clip.h"
#include "engine/storage/paths.h"
#include "game/audio/audio_resources.h"
#include "game/audio/clip_names.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::filesystem::path Generated(const std::string& path, const char* extension) {
    return engine::Paths::GeneratedAssetsDir() / (path + extension);
}

void BM_DecodeMusicLoop(benchmark::State& state) {
    const std::filesystem::path file = Generated(Audio::MusicPath(Audio::MusicClipName::RunMusic), ".ogg");
    double seconds = 0;
    for (auto _ : state) {
        const engine::ClipPtr clip = engine::DecodeOggVorbis("RunMusic", Read(file));
        seconds = clip->Length();
        benchmark::DoNotOptimize(clip);
    }
    state.counters["clip_s"] = seconds;
}
BENCHMARK(BM_DecodeMusicLoop)->Unit(benchmark::kMillisecond);

void BM_PreloadEffectsAndVoices(benchmark::State& state) {
    std::vector<std::filesystem::path> files;
    for (const auto& [name, text] : Audio::kSfxClipNames) {
        files.push_back(Generated(Audio::SfxPath(name), ".wav"));
    }
    for (const auto& [name, text] : Audio::kVoiceClipNames) {
        files.push_back(Generated(Audio::VoicePath(Audio::kVoiceLanguage, name), ".wav"));
    }
    for (auto _ : state) {
        for (const std::filesystem::path& file : files) {
            benchmark::DoNotOptimize(engine::DecodeWav(file.stem().string(), Read(file)));
        }
    }
    state.counters["clips"] = static_cast<double>(files.size());
}
BENCHMARK(BM_PreloadEffectsAndVoices)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
