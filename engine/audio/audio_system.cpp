/*
 * Turns clip paths into decoded clips, and once per frame brings the OpenAL listener and the live
 * sources up to date. A path goes through ResolveClip to a file, ReadClip decodes it, and LoadClip
 * keeps the result in two maps, one keyed by the resolved file and one by the path as asked.
 * LoadClipAsync writes to neither map; its caller hands the finished clip to Remember. A null
 * device in the backend stands for silence, and the code here tests for it before using OpenAL.
 */
#include "engine/audio/audio_system.h"

#include "engine/audio/audio_device.h"
#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/storage/paths.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace engine {
namespace {

// Not owning: set by the constructor, cleared by the destructor.
AudioSystem* g_current = nullptr;

// --assets as the App was given it, else the storage layer's search.
std::filesystem::path DefaultAssetsDir() {
    if (const App* app = App::TryCurrent(); app && app->Options().assetsDir) {
        // Made absolute at construction, so a later change of working directory does not move the
        // assets folder.
        return std::filesystem::absolute(*app->Options().assetsDir);
    }
    return Paths::AssetsDir();
}

std::optional<std::vector<std::uint8_t>> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // An empty file gives an empty vector, not nullopt, so it goes on to the decoder.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool StartsWith(const std::vector<std::uint8_t>& bytes, std::string_view magic) {
    // The size test must come first: std::equal would read past the end of a shorter file. The
    // cast matters where char is signed, for bytes of 0x80 and up.
    return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin(),
                                                      [](char m, std::uint8_t b) { return static_cast<std::uint8_t>(m) == b; });
}

void PlaceListener() {
    const std::vector<AudioListener*>& listeners = audio::Listeners();
    // Disabled listeners are passed over, so switching one off hands hearing to the next live one
    // in the list.
    const auto it = std::find_if(listeners.begin(), listeners.end(), [](const AudioListener* l) { return l->IsActiveAndEnabled(); });
    glm::vec3 position(0.0f);
    glm::vec3 forward(0.0f, 0.0f, 1.0f);
    glm::vec3 up(0.0f, 1.0f, 0.0f);
    if (it != listeners.end()) {
        const Node& node = (*it)->GetNode();
        position = node.WorldPosition();
        forward = node.Forward();
        up = node.Up();
    }
    float p[3];
    float f[3];
    float u[3];
    const float pin[3] = {position.x, position.y, position.z};
    const float fin[3] = {forward.x, forward.y, forward.z};
    const float uin[3] = {up.x, up.y, up.z};
    // All three vectors take the same conversion, so position and orientation stay in one
    // coordinate system.
    audio::ToAl(pin, p);
    audio::ToAl(fin, f);
    audio::ToAl(uin, u);
    // OpenAL wants the facing vector first, then up, in one array of six.
    const float orientation[6] = {f[0], f[1], f[2], u[0], u[1], u[2]};
    alListener3f(AL_POSITION, p[0], p[1], p[2]);
    alListenerfv(AL_ORIENTATION, orientation);
}

}  // namespace

AudioSystem::AudioSystem(bool silent)
    : _backend(std::make_unique<Backend>()), _assetsDir(DefaultAssetsDir()), _generatedDir(Paths::GeneratedAssetsDir()) {
    // Tested before g_current is assigned. A throw here runs no destructor for the new object, so
    // the existing system stays current.
    if (g_current) {
        throw std::logic_error("Only one AudioSystem may exist at a time");
    }
    g_current = this;
    if (silent) {
        return;
    }
    _backend->device = audio::DeviceContext::Open();
    if (!_backend->device) {
        // Once per process: a machine without sound says so at the first app, not at every test.
        static bool told = false;
        if (!told) {
            log::Warning("[Audio] No sound device could be opened; the game runs muted");
            told = true;
        }
    }
}

// Delegating with silent set keeps the single-instance check but opens no sound card; the given
// device is then put in place.
AudioSystem::AudioSystem(std::shared_ptr<audio::DeviceContext> device) : AudioSystem(true) {
    _backend->device = std::move(device);
}

std::unique_ptr<AudioSystem> AudioSystem::MakeLoopback(int sampleRate) {
    std::shared_ptr<audio::DeviceContext> device = audio::DeviceContext::OpenLoopback(sampleRate);
    if (!device) {
        throw std::runtime_error("OpenAL has no loopback device here");
    }
    // The constructor is private, so std::make_unique cannot call it.
    return std::unique_ptr<AudioSystem>(new AudioSystem(std::move(device)));
}

bool AudioSystem::RenderLoopback(std::span<std::int16_t> stereo) {
    // Render counts frames, one left and one right sample each: a span of 960 samples asks for 480
    // frames.
    return _backend->device && _backend->device->Render(stereo.data(), static_cast<int>(stereo.size() / 2));
}

AudioSystem::~AudioSystem() {
    // Sources can outlive the system. Their voices go back to the pool first, and only then is the
    // pool emptied, while the backend still holds the device.
    for (AudioSource* source : audio::Sources()) {
        source->ReleaseVoice();
    }
    _backend->idle.clear();
    g_current = nullptr;
}

AudioSystem* AudioSystem::Current() { return g_current; }

bool AudioSystem::HasDevice() const { return _backend->device != nullptr; }

std::optional<std::filesystem::path> AudioSystem::ResolveClip(std::string_view path) const {
    if (path.empty()) {
        return std::nullopt;
    }
    const std::filesystem::path given(path);
    const auto inFolder = [&given](const std::filesystem::path& base) -> std::optional<std::filesystem::path> {
        // With an error code, a path that cannot be examined counts as not found instead of
        // throwing.
        std::error_code ec;
        // Only these two endings count as an extension. "Step.01" falls through to the loop, which
        // appends to the whole name and tries "Step.01.ogg", then "Step.01.wav".
        if (base.has_extension() && (base.extension() == ".ogg" || base.extension() == ".wav")) {
            return std::filesystem::is_regular_file(base, ec) ? std::optional(base) : std::nullopt;
        }
        for (const char* extension : {".ogg", ".wav"}) {
            std::filesystem::path candidate = base;
            candidate += extension;
            if (std::filesystem::is_regular_file(candidate, ec)) {
                return candidate;
            }
        }
        return std::nullopt;
    };
    if (given.is_absolute()) {
        return inFolder(given);
    }
    if (auto found = inFolder(_assetsDir / given)) {
        return found;
    }
    // An empty base would turn the lookup into one relative to the working directory, and an equal
    // one would repeat the search just made.
    if (!_generatedDir.empty() && _generatedDir != _assetsDir) {
        return inFolder(_generatedDir / given);
    }
    return std::nullopt;
}

namespace {

// Reads and decodes one file; logs and gives nullptr when it cannot. Safe on any thread.
ClipPtr ReadClip(const std::filesystem::path& file) {
    const std::optional<std::vector<std::uint8_t>> bytes = ReadFile(file);
    if (!bytes) {
        log::Error("[Audio] Cannot read clip '{}'", file.string());
        return nullptr;
    }
    try {
        // The contents decide the decoder: a misnamed file still plays.
        const std::string name = file.stem().string();
        // Whatever does not start with the Ogg marker goes to the WAV decoder. A decoder's
        // exception ends in the handler below, so callers see only a null clip.
        return StartsWith(*bytes, "OggS") ? DecodeOggVorbis(name, *bytes) : DecodeWav(name, *bytes);
    } catch (const std::exception& e) {
        log::Error("[Audio] Cannot decode clip '{}': {}", file.string(), e.what());
        return nullptr;
    }
}

}  // namespace

ClipPtr AudioSystem::LoadClip(std::string_view path) {
    // A path asked for before is answered without touching the disk.
    if (const auto it = _requested.find(std::string(path)); it != _requested.end()) {
        return it->second;
    }
    const std::optional<std::filesystem::path> file = ResolveClip(path);
    if (!file) {
        log::Error("[Audio] No clip at '{}' (looked for .ogg and .wav under '{}' and '{}')", path, _assetsDir.string(),
                   _generatedDir.string());
        return nullptr;
    }
    // Different spellings meet here: "Audio/Click" and "Audio/Click.ogg" can resolve to one file
    // and then share one clip.
    const std::string key = file->string();
    if (const auto it = _clips.find(key); it != _clips.end()) {
        _requested.emplace(path, it->second);
        return it->second;
    }
    ClipPtr clip = ReadClip(*file);
    // Failures are not cached, so asking again retries the file and logs again.
    if (clip) {
        _clips.emplace(key, clip);
        _requested.emplace(path, clip);
    }
    return clip;
}

std::optional<Task<ClipPtr>> AudioSystem::LoadClipAsync(std::string_view path) {
    const std::optional<std::filesystem::path> file = ResolveClip(path);
    if (!file) {
        return std::nullopt;
    }
    if (const auto it = _clips.find(file->string()); it != _clips.end()) {
        TaskSource<ClipPtr> done;
        done.TrySetResult(it->second);
        return done.GetTask();
    }
    // The path is captured by value because the local is gone by the time the worker runs. The job
    // touches no member, so the maps need no lock.
    return RunOnWorker([file = *file] { return ReadClip(file); });
}

void AudioSystem::Remember(std::string_view path, ClipPtr clip) {
    if (!clip) {
        return;
    }
    if (const std::optional<std::filesystem::path> file = ResolveClip(path)) {
        // Copied here and moved on the next line; the order matters.
        _clips.emplace(file->string(), clip);
        _requested.emplace(path, std::move(clip));
    }
}

// Takes effect at the next PreRender, which passes it to the sources.
void AudioSystem::SetMasterVolume(float volume) { _masterVolume = std::clamp(volume, 0.0f, 1.0f); }

void AudioSystem::PreRender(App& /*app*/) {
    if (_backend->device) {
        PlaceListener();
    }
    // A snapshot is not needed: Refresh never adds or removes sources.
    for (AudioSource* source : audio::Sources()) {
        // Runs without a device too, since silent sources must also end when their clip runs out.
        source->Refresh(_masterVolume);
    }
}

void AudioSystem::Shutdown(App& /*app*/) {
    // App's destructor calls Shutdown before the scenes go and again after, so this must bear
    // repeating.
    for (AudioSource* source : audio::Sources()) {
        source->Stop();
    }
}

}  // namespace engine
