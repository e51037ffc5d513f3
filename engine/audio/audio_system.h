#pragma once
// Sound on OpenAL Soft: clips by path, sources on nodes, one listener.
//
//   auto& audio = app.AddSubsystem(std::make_unique<engine::AudioSystem>(options.headless));
//   engine::ClipPtr click = audio.LoadClip("Audio/SFX/ButtonPress");     // .ogg or .wav under assets/
//   auto& source = node.AddComponent<engine::AudioSource>();
//   source.SetClip(click); source.Play();
//
// Backends: a sound device when one opens; otherwise, and always when `silent` is asked for (headless
// runs, tests, CI), the silent backend. When no device opens the game runs muted and says so once in
// the log.
//
// Timing: sources play in real time, never in game time: a time scale of 0 freezes fades made by game
// code, not the playing sound. The silent backend follows the App's unscaled clock (RealTime), which
// headless apps advance by exactly 1/60 s per frame, so a source there is playing for its clip's
// length and then stops, deterministically. Main thread only.

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/subsystem.h"
#include "engine/core/task.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {

namespace audio {
class DeviceContext;
}

class AudioSystem final : public Subsystem {
public:
    explicit AudioSystem(bool silent);
    // On OpenAL's loopback device: nothing reaches a sound card, and RenderLoopback mixes what the
    // listener hears into memory, so tests can check positioning and volumes. Throws
    // std::runtime_error when the library has no loopback device.
    static std::unique_ptr<AudioSystem> MakeLoopback(int sampleRate);
    // Loopback only: mixes the next frames (interleaved left/right); returns false otherwise.
    bool RenderLoopback(std::span<std::int16_t> stereo);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    static AudioSystem* Current();

    // True when sound reaches a device (false on the silent backend, also after a failed open).
    bool HasDevice() const;

    // Where relative clip paths are looked up; defaults to --assets, else the first "assets" folder
    // found from the working directory or the program's folder upwards.
    void SetAssetsDir(std::filesystem::path dir) { _assetsDir = std::move(dir); }
    const std::filesystem::path& AssetsDir() const { return _assetsDir; }
    // Searched after the assets folder: the clips the build generates. Defaults to
    // Paths::GeneratedAssetsDir(); an empty path searches the assets folder alone.
    void SetGeneratedAssetsDir(std::filesystem::path dir) { _generatedDir = std::move(dir); }
    const std::filesystem::path& GeneratedAssetsDir() const { return _generatedDir; }

    // An absolute path, or one relative to the assets folder and then the generated one, with or
    // without its extension (".ogg" then ".wav" are tried). nullopt when no such file exists.
    std::optional<std::filesystem::path> ResolveClip(std::string_view path) const;
    // Loads and caches by resolved path (and by `path`: asking again reads no disk). A missing or
    // unreadable file logs an error and gives nullptr.
    ClipPtr LoadClip(std::string_view path);
    // Reads and decodes on a worker thread, so a preload does not stall frames. nullopt when no such
    // file exists (nothing is logged: the caller names what is missing). The task gives nullptr, after
    // logging why, for a file it cannot read or decode. A clip already cached completes at once.
    std::optional<Task<ClipPtr>> LoadClipAsync(std::string_view path);
    // Caches what LoadClipAsync gave for `path`, so that a later LoadClip of it is free. Ignores null.
    void Remember(std::string_view path, ClipPtr clip);

    // Master volume on top of every source, 0..1.
    float MasterVolume() const { return _masterVolume; }
    void SetMasterVolume(float volume);

    void PreRender(App& app) override;
    void Shutdown(App& app) override;

    // The backend behind the sources; internal to engine/audio.
    struct Backend;
    Backend& GetBackend() { return *_backend; }

private:
    explicit AudioSystem(std::shared_ptr<audio::DeviceContext> device);

    std::unique_ptr<Backend> _backend;
    std::filesystem::path _assetsDir;
    std::filesystem::path _generatedDir;
    std::unordered_map<std::string, ClipPtr> _clips;      // by resolved file
    std::unordered_map<std::string, ClipPtr> _requested;  // by the path LoadClip was given
    float _masterVolume = 1.0f;
};

}  // namespace engine
